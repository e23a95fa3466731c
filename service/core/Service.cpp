/*
 * Holds what the service's routes share: the database schema and its upkeep, sessions, password
 * checks, mail files and the reading and writing of JSON. The constructor brings the data folder
 * and tables up to date before anything uses them. A request's token goes from its header to
 * userForToken, which asks a brief in-memory store before the database; that store and the cached
 * list answers are tied to the database's change count, so a write outdates them. Refusals are
 * thrown as HttpError and become JSON in http::answerError.
 */
#include "Service.h"
#include "JsonText.h"

#include "Security.h"
#include "TextTools.h"

#include <httplib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>

namespace velmor::service {

namespace {

// The shelf of a note row (`row` names it in SQL) as note_counts keeps it: 2 in the trash, 1 in the
// archive, 0 in the notes, 3 for a flag that no list shows.
std::string shelfNumberOf(const std::string& row)
{
    // The trash is asked first, so an archived note that was deleted counts on shelf 2, not 1. The
    // result is SQL text, used with OLD and NEW in the triggers and with n in recountNotes.
    return "(CASE WHEN " + row + ".deleted_at IS NOT NULL THEN 2 WHEN " + row +
           ".is_archived = 1 THEN 1 WHEN " + row + ".is_archived = 0 THEN 0 ELSE 3 END)";
}

// Writes a new file that only the service's user may read, whatever the umask; false (and no file
// left) when it could not be written whole.
bool writePrivateFile(const std::filesystem::path& path, const std::string& content)
{
    // O_EXCL makes the call fail when the name exists, so an existing file is never overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
        // A signal may interrupt the call before a byte is written; that is no failure, so the
        // same stretch is tried again.
        if (wrote < 0 && errno == EINTR)
            continue;
        // Any other error, such as a full disk, leaves `done` short of the size, which the check
        // after the loop turns into a failure.
        if (wrote <= 0)
            break;
        done += static_cast<std::size_t>(wrote);
    }
    // Closing may report a write error that was held back until then, so it counts towards
    // success.
    const bool closed = ::close(fd) == 0;
    if (done == content.size() && closed)
        return true;
    // Reached only when the open above succeeded, so the file removed is the one made here.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
}

// The data folder, its folders and the database are the service's user's alone (0700 and 0600),
// whatever the umask they were made with, also when an earlier version made them.
void makePrivate(const std::filesystem::path& dataDir)
{
    // The empty name stands for the data folder itself.
    for (const char* folder : {"", "uploads", "outbox"})
        ::chmod((folder[0] ? dataDir / folder : dataDir).c_str(), 0700);
    // Some of these files may not exist yet; chmod then fails for that name and the loop goes on.
    for (const char* file : {"velmor.db", "velmor.db-wal", "velmor.db-shm", "server.key"})
        ::chmod((dataDir / file).c_str(), 0600);
}

} // namespace

// C++ initialises members in the order the class declares them, not in the order of this list:
// m_settings must be declared before the members that take their limits from it.
Service::Service(const std::filesystem::path& dataDir, std::string origin)
    : m_dataDir(dataDir), m_db((dataDir / "velmor.db").string()), m_origin(std::move(origin)),
      m_settings(Settings::fromEnvironment()), m_hashes(m_settings.hashWorkers),
      m_accountFailures(m_settings.loginFreeFailures, m_settings.loginLockSeconds),
      m_clientFailures(m_settings.clientFreeFailures, m_settings.loginLockSeconds),
      m_accountDelays(m_settings.loginFreeFailures, m_settings.loginDelayMs, m_settings.loginDelayMaxMs),
      m_codeTries(m_settings.codeMaxTries, m_settings.codeLockSeconds, m_settings.codeLockSeconds),
      m_addressMails(m_settings.mailsPerAddress, m_settings.mailWindowSeconds),
      m_allAddressMails(m_settings.mailsPerAddressAll, m_settings.mailWindowSeconds),
      m_clientMails(m_settings.mailsPerClient, m_settings.mailWindowSeconds),
      m_answers(static_cast<std::size_t>(m_settings.answerCacheKilobytes) * 1024), m_idempotencyKeys(m_db)
{
    std::filesystem::create_directories(uploadsDir());
    std::error_code ignored; // an unwritable outbox is reported when a mail cannot be written
    std::filesystem::create_directories(m_dataDir / "outbox", ignored);
    // Runs once the folders are made and the database is open, so their modes can be set before
    // data is written below.
    makePrivate(m_dataDir);
    // Comes before the steps below, which read and fill the tables and columns it makes.
    createSchema();
    m_idempotencyKeys.removeExpired();
    removeExpiredSessions();
    seedReferenceData();
    // The hash of a random token that is kept nowhere; verifyPassword works against it when there
    // is no real hash.
    m_standInHash = security::hashPassword(security::randomToken());
}

// Adds a column unless the table has it, since SQLite's ADD COLUMN has no IF NOT EXISTS. Names
// cannot be bound as parameters and go into the SQL as they are, so pass only constants of the
// code.
void Service::addColumn(const std::string& table, const std::string& column, const std::string& declaration)
{
    for (const Row& row : m_db.query("PRAGMA table_info(" + table + ")")) {
        // Field 1 of a table_info row is the column's name.
        if (row.text(1) == column)
            return;
    }
    m_db.executeScript("ALTER TABLE " + table + " ADD COLUMN " + column + " " + declaration);
}

void Service::createSchema()
{
    // Kept answers of earlier versions held whole answers and no account: they give way (they are
    // only a day's retries).
    if (m_db.queryOne("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'idempotency_keys'") &&
        !m_db.queryOne("SELECT name FROM pragma_table_info('idempotency_keys') WHERE name = 'account_id'"))
        m_db.executeScript("DROP TABLE idempotency_keys");
    // IF NOT EXISTS leaves an existing table as it is, even when its definition here has changed.
    // A new column for a table that may already be in use therefore has to go through addColumn,
    // as below.
    m_db.executeScript(R"SQL(
CREATE TABLE IF NOT EXISTS plans (
  id INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL, price REAL NOT NULL,
  features TEXT NOT NULL, max_notes INTEGER NOT NULL, max_storage_mb INTEGER NOT NULL,
  max_file_size TEXT NOT NULL, max_files INTEGER NOT NULL, is_recommended INTEGER NOT NULL DEFAULT 0,
  ai_enabled INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY AUTOINCREMENT, username TEXT NOT NULL UNIQUE, email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL, role TEXT NOT NULL DEFAULT 'user', is_verified INTEGER NOT NULL DEFAULT 0,
  is_active INTEGER NOT NULL DEFAULT 1, plan_id INTEGER NOT NULL DEFAULT 1 REFERENCES plans(id),
  subscription_start_date TEXT, subscription_end_date TEXT,
  verification_code_hash TEXT, verification_expires INTEGER, verification_attempts INTEGER NOT NULL DEFAULT 0,
  reset_token_hash TEXT, reset_expires INTEGER, deactivation_reason TEXT,
  created_at TEXT NOT NULL, last_login_at TEXT);
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS categories (
  id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL, color TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS notes (
  id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL DEFAULT '', content TEXT NOT NULL DEFAULT '', category_id INTEGER,
  tags TEXT NOT NULL DEFAULT '[]', is_pinned INTEGER NOT NULL DEFAULT 0, is_archived INTEGER NOT NULL DEFAULT 0,
  archived_at TEXT, deleted_at TEXT, reminder_at TEXT, share_token TEXT UNIQUE,
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS notes_by_user ON notes(user_id, deleted_at, is_archived, is_pinned, updated_at);
CREATE TABLE IF NOT EXISTS attachments (
  id INTEGER PRIMARY KEY AUTOINCREMENT, note_id INTEGER NOT NULL REFERENCES notes(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL, file_name TEXT NOT NULL, stored_name TEXT NOT NULL UNIQUE,
  mime_type TEXT NOT NULL, file_size INTEGER NOT NULL, created_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS attachments_by_note ON attachments(note_id);
CREATE TABLE IF NOT EXISTS notifications (
  id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  title TEXT NOT NULL, message TEXT NOT NULL, type TEXT NOT NULL, is_read INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS payments (
  id INTEGER PRIMARY KEY AUTOINCREMENT, payment_id TEXT NOT NULL UNIQUE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, plan_id INTEGER NOT NULL REFERENCES plans(id),
  method TEXT NOT NULL, amount REAL NOT NULL, status TEXT NOT NULL, billing_name TEXT, billing_email TEXT,
  billing_phone TEXT, admin_notes TEXT, created_at TEXT NOT NULL, decided_at TEXT);
CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS idempotency_keys (
  scope TEXT NOT NULL, key_digest TEXT NOT NULL, fingerprint TEXT NOT NULL, status INTEGER NOT NULL,
  content_type TEXT NOT NULL, body BLOB NOT NULL, created_at INTEGER NOT NULL,
  account_id INTEGER REFERENCES users(id) ON DELETE CASCADE,
  note_id INTEGER REFERENCES notes(id) ON DELETE CASCADE,
  PRIMARY KEY (scope, key_digest));
CREATE INDEX IF NOT EXISTS idempotency_keys_by_age ON idempotency_keys(created_at);
CREATE INDEX IF NOT EXISTS idempotency_keys_by_account ON idempotency_keys(account_id, scope, created_at);
CREATE INDEX IF NOT EXISTS idempotency_keys_by_note ON idempotency_keys(note_id);
CREATE TABLE IF NOT EXISTS account_clients (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, client TEXT NOT NULL,
  proven_at INTEGER NOT NULL, PRIMARY KEY (user_id, client)) WITHOUT ROWID;
)SQL");
    // Columns that later versions added to databases made before them.
    addColumn("sessions", "started_at", "INTEGER");
    addColumn("sessions", "seen_at", "INTEGER");
    addColumn("users", "verification_failed_at", "INTEGER");
    // Old rows hold NULL in the new columns, and a comparison with NULL matches nothing, so the
    // sweep would never remove them. Their lifetime starts now; started_at is filled first because
    // the next statement copies it.
    m_db.execute("UPDATE sessions SET started_at = CAST(strftime('%s','now') AS INTEGER) WHERE started_at IS NULL");
    m_db.execute("UPDATE sessions SET seen_at = started_at WHERE seen_at IS NULL");

    // Searches look in a folded copy of each note's texts instead of folding every note per query;
    // the lists page through indexes in their own order (notes_by_user for the notes), so no page
    // sorts the shelf or reads the table rows it skips. The indexes that searches walk (newest change
    // first) hold the folded texts too: a note is only read from the table when it matches.
    addColumn("notes", "search_text", "BLOB");
    // The trigger marks a note's folded text as stale by setting it to NULL when a text changes
    // and search_text does not change with it. A statement that writes a new folded text along
    // with the new title keeps it. The partial index notes_unfolded lists the stale notes, which
    // refreshSearchText looks for.
    m_db.executeScript(R"SQL(
CREATE INDEX IF NOT EXISTS notes_unfolded ON notes(id) WHERE search_text IS NULL;
CREATE TRIGGER IF NOT EXISTS notes_search_text_stale AFTER UPDATE OF title, content, tags ON notes
  WHEN NEW.search_text IS OLD.search_text
   AND (NEW.title IS NOT OLD.title OR NEW.content IS NOT OLD.content OR NEW.tags IS NOT OLD.tags)
BEGIN UPDATE notes SET search_text = NULL WHERE id = NEW.id; END;
CREATE INDEX IF NOT EXISTS notes_by_category
  ON notes(user_id, deleted_at, is_archived, category_id, is_pinned, updated_at);
CREATE INDEX IF NOT EXISTS notes_by_archive_time ON notes(user_id, deleted_at, is_archived, archived_at);
CREATE INDEX IF NOT EXISTS notes_by_trash_time ON notes(user_id, deleted_at) WHERE deleted_at IS NOT NULL;
DROP INDEX IF EXISTS notes_by_change;
DROP INDEX IF EXISTS notes_in_trash_by_change;
CREATE INDEX IF NOT EXISTS notes_folded_by_change
  ON notes(user_id, deleted_at, is_archived, updated_at, id, search_text);
CREATE INDEX IF NOT EXISTS notes_folded_in_trash_by_change
  ON notes(user_id, updated_at, id, search_text) WHERE deleted_at IS NOT NULL;
)SQL");

    // The number of notes on each shelf (0 the notes, 1 the archive, 2 the trash) and in each
    // category (-1 for none), kept by triggers in the same transaction as every change, so a list
    // page knows its total without counting the shelf. Recounted at every start.
    const std::string oldShelf = shelfNumberOf("OLD");
    const std::string newShelf = shelfNumberOf("NEW");
    // A missing category is counted as -1 because the column belongs to the primary key and may
    // not be NULL, and because "= NULL" would match no row.
    const std::string countOld =
        "UPDATE note_counts SET count = count - 1 WHERE user_id = OLD.user_id AND shelf = " + oldShelf +
        " AND category = COALESCE(OLD.category_id, -1);";
    // The first note of a shelf and category creates the row with 1, later ones add to it. A row
    // that falls to 0 stays.
    const std::string countNew =
        "INSERT INTO note_counts (user_id, shelf, category, count) VALUES (NEW.user_id, " + newShelf +
        ", COALESCE(NEW.category_id, -1), 1) "
        "ON CONFLICT (user_id, shelf, category) DO UPDATE SET count = count + 1;";
    // The update trigger takes the note off its old place and adds it to the new one: with 5 notes
    // on shelf 0, deleting one leaves 4 there and adds 1 to shelf 2. Its WHEN uses IS NOT, which
    // also compares NULL categories. A change that keeps owner, category and shelf, such as a new
    // deleted_at for a note already in the trash, writes no counts.
    m_db.executeScript(
        "CREATE TABLE IF NOT EXISTS note_counts ("
        "  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE, shelf INTEGER NOT NULL,"
        "  category INTEGER NOT NULL, count INTEGER NOT NULL, PRIMARY KEY (user_id, shelf, category)) "
        "WITHOUT ROWID;"
        "CREATE TRIGGER IF NOT EXISTS note_counts_insert AFTER INSERT ON notes BEGIN " +
        countNew +
        " END;"
        "CREATE TRIGGER IF NOT EXISTS note_counts_delete AFTER DELETE ON notes BEGIN " +
        countOld +
        " END;"
        "CREATE TRIGGER IF NOT EXISTS note_counts_update"
        "  AFTER UPDATE OF user_id, deleted_at, is_archived, category_id ON notes"
        "  WHEN OLD.user_id IS NOT NEW.user_id OR OLD.category_id IS NOT NEW.category_id OR " +
        oldShelf + " IS NOT " + newShelf + " BEGIN " + countOld + " " + countNew + " END;");
    recountNotes();
    refreshSearchText();
}

void Service::recountNotes()
{
    Database::Lock lock(m_db, true);
    m_db.execute("DELETE FROM note_counts");
    // GROUP BY 1, 2, 3 names the first three selected columns: owner, shelf and category. Three
    // uncategorised notes of user 7 outside archive and trash give the row (7, 0, -1, 3). The
    // shelf rule is the triggers' own, so both count alike.
    m_db.execute("INSERT INTO note_counts (user_id, shelf, category, count) SELECT user_id, " +
                 shelfNumberOf("n") + ", COALESCE(category_id, -1), COUNT(*) FROM notes n GROUP BY 1, 2, 3");
    // Deletion and refill share this one commit, so an empty count table is never committed by
    // itself.
    lock.commit();
}

void Service::refreshSearchText()
{
    // Most of the work is skipped when no note is stale; the partial index answers this without
    // walking the notes.
    if (!m_db.queryOne("SELECT id FROM notes WHERE search_text IS NULL LIMIT 1"))
        return;
    Database::Lock lock(m_db, true);
    // The update names only search_text, and neither the stale-text trigger nor the count trigger
    // watches that column, so the new value is not cleared again.
    for (const Row& row : m_db.query("SELECT id, title, content, tags FROM notes WHERE search_text IS NULL"))
        m_db.execute("UPDATE notes SET search_text = CAST(? AS BLOB) WHERE id = ?",
                     {text::searchText(row.text(1), row.text(2), row.text(3)), row.integer(0)});
    lock.commit();
}

void Service::seedReferenceData()
{
    Database::Lock lock(m_db, true);
    // Each group is filled only when its own test finds nothing, so plans, shared categories or
    // bank details changed later survive a restart.
    if (!m_db.queryOne("SELECT id FROM plans LIMIT 1")) {
        // Without column names the eleven values must follow the order of the CREATE TABLE; a
        // column added to plans breaks these inserts. Id 1 has to exist, as it is the default
        // plan_id of a new user.
        m_db.execute("INSERT INTO plans VALUES (1,'Free','free',0,'[\"tags\",\"file_attachments\"]',50,50,'5M',3,0,0)");
        m_db.execute("INSERT INTO plans VALUES (2,'Premium','premium',49.99,"
                     "'[\"tags\",\"file_attachments\",\"ai_assistant\"]',1000,1024,'25M',10,1,1)");
        m_db.execute("INSERT INTO plans VALUES (3,'Pro İşletme','pro',149.99,"
                     "'[\"unlimited_notes\",\"unlimited_storage\",\"file_attachments\",\"tags\",\"ai_assistant\"]',"
                     "100000,102400,'100M',20,0,1)");
    }
    // A category without a user belongs to no account; only these are looked for, so users' own
    // categories do not stop the seeding.
    if (!m_db.queryOne("SELECT id FROM categories WHERE user_id IS NULL LIMIT 1")) {
        const std::string at = now();
        for (const auto& [name, color] : std::vector<std::pair<std::string, std::string>>{
                 {"Kişisel", "#667eea"}, {"İş", "#10b981"}, {"Fikirler", "#f59e0b"}, {"Alışveriş", "#ef4444"},
                 {"Okul", "#06b6d4"}})
            m_db.execute("INSERT INTO categories (user_id, name, color, created_at) VALUES (NULL, ?, ?, ?)",
                         {name, color, at});
    }
    // The iban_number row stands for all three settings: when it is there, none of them is
    // touched.
    if (!m_db.queryOne("SELECT key FROM settings WHERE key = 'iban_number'")) {
        m_db.execute("INSERT INTO settings VALUES ('bank_name', 'Velmor Örnek Bankası')");
        m_db.execute("INSERT INTO settings VALUES ('iban_number', 'TR00 0000 0000 0000 0000 0000 00')");
        m_db.execute("INSERT INTO settings VALUES ('account_holder', 'Velmor Yazılım A.Ş.')");
    }
    lock.commit();
}

std::string Service::now()
{
    return dateAfterDays(0);
}

// Gives local time with every part padded to full width, from year down to second, so that
// comparing two such texts also compares their times. userForToken relies on this for the
// subscription's end date.
std::string Service::dateAfterDays(int days)
{
    // A day counts as 86400 seconds, so across a daylight-saving change the local hour shifts by
    // one.
    const std::time_t t = std::time(nullptr) + static_cast<std::time_t>(days) * 86400;
    std::tm local{};
    // localtime_r fills this call's own struct, whereas localtime would share one among threads.
    localtime_r(&t, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

void Service::removeExpiredSessions()
{
    const auto seconds = static_cast<std::int64_t>(std::time(nullptr));
    // The next sweep is due within an hour, or sooner when the idle limit is shorter: with a limit
    // of 600 seconds, after ten minutes.
    m_nextSessionSweep = seconds + std::min<std::int64_t>(3600, m_settings.sessionIdleSeconds);
    // Draws the same line as userForToken: a session idle for exactly the limit is still alive,
    // one second more ends it.
    m_db.execute("DELETE FROM sessions WHERE seen_at < ? OR started_at < ?",
                 {seconds - m_settings.sessionIdleSeconds, seconds - m_settings.sessionMaxSeconds});
}

std::string Service::createSession(std::int64_t userId)
{
    const std::string token = security::randomToken();
    const auto seconds = static_cast<std::int64_t>(std::time(nullptr));
    // Sessions that ended unused are swept now and then, as new ones begin.
    if (seconds >= m_nextSessionSweep)
        removeExpiredSessions();
    // Only the digest is stored. The token itself exists just in the return value and cannot be
    // read back from the table.
    m_db.execute("INSERT INTO sessions (token_hash, user_id, created_at, started_at, seen_at) VALUES (?, ?, ?, ?, ?)",
                 {security::digest(token), userId, now(), seconds, seconds});
    return token;
}

void Service::endSessions(std::int64_t userId)
{
    m_db.execute("DELETE FROM sessions WHERE user_id = ?", {userId});
}

std::optional<User> Service::userForToken(const std::string& token)
{
    // Tokens from createSession have 64 characters; an overlong text is turned away before it
    // costs a digest and a query.
    if (token.empty() || token.size() > 256)
        return std::nullopt;
    const std::string digest = security::digest(token);
    const auto seconds = static_cast<std::int64_t>(std::time(nullptr));
    // Two limits apply: time since the last recorded use, and total age, which no amount of use
    // extends.
    const auto expired = [&](std::int64_t startedAt, std::int64_t seenAt) {
        return seconds - seenAt > m_settings.sessionIdleSeconds ||
               seconds - startedAt > m_settings.sessionMaxSeconds;
    };
    // Written rarely: every write also ends the cached list answers.
    const auto seenIsOld = [&](std::int64_t seenAt) {
        // The recorded use may lag the real one by up to a minute, or a quarter of a short idle
        // limit: 3600 seconds give 60, 120 give 30. The lag thus stays well inside the limit.
        return seconds - seenAt >= std::min<std::int64_t>(60, m_settings.sessionIdleSeconds / 4);
    };
    // Taken before the query: if a write slips in between, the remembered session carries the
    // older count and is dropped, instead of passing old data off as current.
    const std::int64_t readAtChange = m_db.changeCount();
    // Time passes without any write, so both limits are tested again on a remembered session. One
    // whose last use needs recording goes on to the database.
    if (const auto known = knownSession(digest, readAtChange);
        known && !expired(known->startedAt, known->seenAt) && !seenIsOld(known->seenAt))
        return known->user;

    // The plan in force: a paid plan whose end date has passed gives way to the cheapest plan, so
    // every limit and feature check of the request reads the plan as it stands today.
    const auto row = m_db.queryOne(
        "SELECT u.id, u.username, CASE WHEN COALESCE(p.price, 0) > 0 AND u.subscription_end_date < ? "
        "THEN (SELECT id FROM plans ORDER BY price, id LIMIT 1) ELSE u.plan_id END, s.started_at, s.seen_at "
        "FROM sessions s JOIN users u ON u.id = s.user_id LEFT JOIN plans p ON p.id = u.plan_id "
        "WHERE s.token_hash = ? AND u.is_active = 1",
        {now(), digest});
    // An unknown token and an account that is not active end alike, as not signed in.
    if (!row)
        return std::nullopt;
    const std::int64_t started = row->integer(3);
    const std::int64_t seen = row->integer(4);
    if (expired(started, seen)) {
        // Removed at once rather than left for the next sweep.
        m_db.execute("DELETE FROM sessions WHERE token_hash = ?", {digest});
        return std::nullopt;
    }
    const User user{row->integer(0), row->text(1), row->integer(2)};
    // Either the use is recorded or the session is remembered, not both: the update moves the
    // change count, so an entry under readAtChange would already be outdated. A later request
    // remembers it.
    if (seenIsOld(seen))
        m_db.execute("UPDATE sessions SET seen_at = ? WHERE token_hash = ?", {seconds, digest});
    else
        rememberSession(digest, readAtChange, {user, started, seen, std::chrono::steady_clock::now()});
    return user;
}

std::optional<Service::KnownSession> Service::knownSession(const std::string& digest,
                                                           std::int64_t currentChange)
{
    std::lock_guard lock(m_sessionsMutex);
    // All entries belong to one change count; after any counted write none of them is used, so an
    // ended session or a changed plan is seen at once.
    if (currentChange != m_sessionsChange)
        return std::nullopt;
    const auto it = m_sessions.find(digest);
    // An entry lasts under a second because a plan can also end by the clock alone, with no write
    // to reveal it. The steady clock keeps this right when the system time is set.
    if (it == m_sessions.end() ||
        std::chrono::steady_clock::now() - it->second.checkedAt >= std::chrono::seconds(1))
        return std::nullopt;
    return it->second;
}

void Service::rememberSession(const std::string& digest, std::int64_t readAtChange, KnownSession session)
{
    constexpr std::size_t maxSessions = 4096;
    std::lock_guard lock(m_sessionsMutex);
    // A slow thread may arrive with a read older than the stored ones. With entries at count 42,
    // one read at 41 is discarded.
    if (readAtChange < m_sessionsChange)
        return;
    // A newer count makes every entry useless, so the map is emptied and moves on to it. A full
    // map is emptied the same way, which costs its sessions one more query each.
    if (readAtChange > m_sessionsChange || m_sessions.size() >= maxSessions) {
        m_sessions.clear();
        m_sessionsChange = readAtChange;
    }
    m_sessions.insert_or_assign(digest, std::move(session));
}

std::string Service::hashPassword(const std::string& password)
{
    return m_hashes.run([&] { return security::hashPassword(password); });
}

bool Service::verifyPassword(const std::string& hash, const std::string& password)
{
    const std::string& against = hash.empty() ? m_standInHash : hash;
    const bool matches = m_hashes.run([&] { return security::verifyPassword(against, password); });
    return matches && !hash.empty();
}

std::optional<User> Service::sessionUser(const httplib::Request& request)
{
    const std::string cookie = request.get_header_value("Cookie");
    std::string token;
    const std::string name = "PHPSESSID=";
    std::size_t start = 0;
    // Cuts the header at semicolons and takes the first piece with the session's name: "a=1;
    // PHPSESSID=abc" gives "a=1", then "PHPSESSID=abc" and the token "abc". The last piece has no
    // semicolon, so it ends with the header.
    while (start <= cookie.size()) {
        std::size_t end = cookie.find(';', start);
        if (end == std::string::npos)
            end = cookie.size();
        std::string piece = cookie.substr(start, end - start);
        // For a piece of blanks only, the search gives npos and the erase empties it.
        piece.erase(0, piece.find_first_not_of(' '));
        // Searching backwards from position 0 can match only at the start, so a cookie whose name
        // merely ends in PHPSESSID is passed over.
        if (piece.rfind(name, 0) == 0) {
            token = piece.substr(name.size());
            break;
        }
        start = end + 1;
    }
    // An equals sign means ordinary named cookies, which must not be taken for a token.
    if (token.empty() && cookie.find('=') == std::string::npos) {
        // A bare token as the whole Cookie value (a login without a session cookie, a reactivation).
        token = cookie;
        token.erase(0, token.find_first_not_of(' '));
        while (!token.empty() && token.back() == ' ')
            token.pop_back();
    }
    // An empty token needs no check here, since userForToken answers it with no user.
    return userForToken(token);
}

User Service::requireUser(const httplib::Request& request)
{
    if (auto user = sessionUser(request))
        return *user;
    throw HttpError{401, "Oturumunuzun süresi doldu. Lütfen tekrar giriş yapın."};
}

std::optional<std::string> Service::cachedAnswer(std::int64_t userId, const std::string& key)
{
    return m_answers.find(userId, key, m_db.changeCount());
}

// `readAtChange` is the change count from before the body's data was read, as in userForToken; a
// count taken afterwards could label old data as current.
void Service::cacheAnswer(std::int64_t userId, const std::string& key, std::int64_t readAtChange, std::string body)
{
    m_answers.store(userId, key, readAtChange, std::move(body));
}

User Service::requireBearer(const httplib::Request& request)
{
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.rfind(prefix, 0) == 0) {
        // The bearer value is an ordinary session token and obeys the same limits as one from the
        // cookie.
        if (auto user = userForToken(header.substr(prefix.size())))
            return *user;
    }
    throw HttpError{401, "Yetkisiz istek."};
}

bool Service::sendMail(const std::string& to, const std::string& subject, const std::string& body)
{
    // Eight random hex digits keep mails of the same second apart; writePrivateFile would refuse a
    // name already taken.
    const std::string name = std::to_string(std::time(nullptr)) + "-" + security::randomToken(4) + ".eml";
    const std::filesystem::path path = m_dataDir / "outbox" / name;
    // Mail lines end in CRLF, and the empty line after Content-Type divides the headers from the
    // text.
    const std::string mail = "To: " + to + "\r\nFrom: Velmor <no-reply@velmor.local>\r\nSubject: " + subject +
                             "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + body + "\r\n";
    bool written = writePrivateFile(path, mail);
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored); // no empty or cut mail left behind
        // The log names the subject and the place, not the recipient or the text, which may hold a
        // code or a link.
        std::printf("Mail \"%s\" could not be written to %s\n", subject.c_str(), (m_dataDir / "outbox").c_str());
    } else {
        std::printf("Mail \"%s\" written to %s\n", subject.c_str(), path.string().c_str());
    }
    std::fflush(stdout);
    return written;
}

void Service::removeOrphanFiles()
{
    std::error_code error;
    std::vector<std::filesystem::path> orphans;
    // With the error code passed in, a folder that cannot be opened gives an empty walk instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(uploadsDir(), error)) {
        if (!entry.is_regular_file(error))
            continue;
        const std::string name = entry.path().filename().string();
        // A file is an orphan as soon as no row names it, so this must not run while an upload has
        // stored its file but not yet its row.
        if (!m_db.queryOne("SELECT id FROM attachments WHERE stored_name = ?", {name}))
            orphans.push_back(entry.path());
    }
    // Removal waits until the walk is over, so the folder does not change under the iterator.
    for (const auto& path : orphans) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    if (!orphans.empty()) {
        std::printf("Removed %zu stored file(s) that no attachment names\n", orphans.size());
        std::fflush(stdout);
    }
}

void Service::notify(std::int64_t userId, const std::string& title, const std::string& message, const std::string& type)
{
    m_db.execute("INSERT INTO notifications (user_id, title, message, type, created_at) VALUES (?, ?, ?, ?, ?)",
                 {userId, title, message, type, now()});
}

void Service::keepAnswer(std::optional<std::int64_t> account, const Json& data, const std::string& message,
                         std::optional<std::int64_t> note)
{
    // Built by okBody with the dump settings of http::ok, so a repeated request gets an answer of
    // the same form as a first one.
    m_idempotencyKeys.keep(account, 200, http::jsonType,
                           http::okBody(data.dump(-1, ' ', false, Json::error_handler_t::replace), message),
                           note);
}

void Service::proveClient(std::int64_t userId, const httplib::Request& request)
{
    Database::Lock lock(m_db, false);
    // An address seen before gets a new time instead of a second row.
    m_db.execute("INSERT INTO account_clients (user_id, client, proven_at) VALUES (?, ?, ?) "
                 "ON CONFLICT (user_id, client) DO UPDATE SET proven_at = excluded.proven_at",
                 {userId, request.remote_addr, static_cast<std::int64_t>(std::time(nullptr))});
    // Keeps the ten addresses proven last: an eleventh pushes out the one whose proof is oldest.
    m_db.execute("DELETE FROM account_clients WHERE user_id = ? AND client NOT IN "
                 "(SELECT client FROM account_clients WHERE user_id = ? ORDER BY proven_at DESC LIMIT 10)",
                 {userId, userId});
}

bool Service::clientProven(std::int64_t userId, const httplib::Request& request)
{
    // An address stops counting once its proof is older than provenClientSeconds, even while its
    // row is still there.
    return m_db
        .queryOne("SELECT 1 FROM account_clients WHERE user_id = ? AND client = ? AND proven_at > ?",
                  {userId, request.remote_addr,
                   static_cast<std::int64_t>(std::time(nullptr)) - provenClientSeconds})
        .has_value();
}

namespace http {

Json body(const httplib::Request& request)
{
    // No body counts as an object without fields, so a route with only optional fields accepts it
    // and a required one is reported by name.
    if (request.body.empty())
        return Json::object();
    // The false turns parse exceptions off: bad JSON comes back as a discarded value and gets the
    // same refusal as an array or a bare number.
    Json value = Json::parse(request.body, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        throw HttpError{400, "Geçersiz istek gövdesi: bir JSON nesnesi bekleniyor."};
    return value;
}

std::string text(const Json& body, const char* key, bool required)
{
    const auto it = body.find(key);
    // Null is treated as absent. An empty string is present, so it passes even when the field is
    // required.
    if (it == body.end() || it->is_null()) {
        if (required)
            throw HttpError{400, std::string("Eksik alan: ") + key};
        return {};
    }
    if (!it->is_string())
        throw HttpError{400, std::string("Alan metin olmalı: ") + key};
    return it->get<std::string>();
}

std::optional<std::int64_t> integer(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return std::nullopt;
    // A number with a fraction part, even 5.0, is not an integer here and is refused below.
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        // At most 17 digits always fit in 64 bits, so stoll cannot overflow. A minus sign is no
        // digit: the number -5 is accepted, the text "-5" is not.
        if (s.size() < 18 && isDigits(s))
            return std::stoll(s);
    }
    throw HttpError{400, std::string("Alan sayı olmalı: ") + key};
}

std::int64_t requireInteger(const Json& body, const char* key)
{
    if (auto value = integer(body, key))
        return *value;
    throw HttpError{400, std::string("Eksik alan: ") + key};
}

bool isDigits(const std::string& text)
{
    // Compares with the characters themselves, since std::isdigit is undefined for the negative
    // char values that UTF-8 bytes can have.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads the capture group `index` of the route's pattern. The pattern must let only digits
// through, because stoll throws on a text that does not start with a number.
std::int64_t pathId(const httplib::Request& request, std::size_t index)
{
    const std::string s = request.matches[index];
    // Up to 15 digits fit in 64 bits; a longer id is answered like a record that does not exist.
    if (s.empty() || s.size() > 15)
        throw HttpError{404, "Kayıt bulunamadı."};
    return std::stoll(s);
}

void send(httplib::Response& response, int status, const Json& body)
{
    response.status = status;
    // With replace, bytes that are not UTF-8 become U+FFFD; the default handling would throw and
    // turn the answer into an error.
    response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), jsonType);
}

void ok(httplib::Response& response, const Json& data, const std::string& message)
{
    okText(response, data.dump(-1, ' ', false, Json::error_handler_t::replace), message);
}

void okText(httplib::Response& response, std::string_view data, const std::string& message)
{
    response.status = 200;
    response.set_content(okBody(data, message), jsonType);
}

// Puts `data` in as it is, so it must already be valid JSON, while the message is escaped. The
// data [1] with the message Ok gives {"success":true,"message":"Ok","data":[1]}; an empty message
// leaves its field out.
std::string okBody(std::string_view data, const std::string& message)
{
    std::string body = "{\"success\":true";
    body.reserve(data.size() + message.size() + 64);
    if (!message.empty()) {
        // The += runs first and returns the body, so the comma lands before the key.
        json::appendKey(body += ',', "message");
        json::appendString(body, message);
    }
    json::appendKey(body += ',', "data");
    body += data;
    body += '}';
    return body;
}

void fail(httplib::Response& response, int status, const std::string& message)
{
    send(response, status, Json{{"success", false}, {"message", message}});
}

void answerError(const httplib::Request& request, httplib::Response& response, std::exception_ptr error)
{
    // Rethrowing is how the stored exception gets its type back, so that the handlers below can
    // tell the cases apart.
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& refusal) {
        return fail(response, refusal.status, refusal.message);
    } catch (const Json::exception&) {
        return fail(response, 400, "Geçersiz istek.");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Error in %s %s: %s\n", request.method.c_str(), request.path.c_str(), failure.what());
    } catch (...) {
        std::fprintf(stderr, "Error in %s %s\n", request.method.c_str(), request.path.c_str());
    }
    // Only unexpected failures get here. Their details go to stderr, and the client sees just this
    // general message.
    fail(response, 500, "Sunucu hatası. Lütfen daha sonra tekrar deneyin.");
}

} // namespace http

} // namespace velmor::service
