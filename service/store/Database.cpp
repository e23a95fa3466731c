/*
 * Wraps one SQLite connection behind a recursive mutex and a cache of prepared statements.
 * execute(), insert() and queryOne() all go through query(), which fetches the statement from
 * prepared(), binds the values, steps to the end and copies the rows out, so no result refers to
 * SQLite's memory. Lock holds the same mutex across several calls and can wrap them in a
 * transaction that rolls back unless commit() was reached. SQLite failures in these calls become
 * DatabaseError.
 */
#include "Database.h"

#include <cstring>

namespace velmor::service {

namespace {

// Leaves a cached statement ready for its next use.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    // Runs on exceptions too. Without the reset, a half-stepped statement would keep its read
    // transaction open, and its next bind would fail.
    ~Statement()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

void check(sqlite3* db, int rc, const char* what)
{
    // sqlite3_step reports success as ROW or DONE instead of OK. sqlite3_errmsg describes the
    // connection's latest call, so check has to follow the failing call directly.
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw DatabaseError(std::string(what) + ": " + sqlite3_errmsg(db));
}

void bind(sqlite3* db, sqlite3_stmt* stmt, const std::vector<SqlValue>& params)
{
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers its placeholders from 1, so params[0] fills the first question mark.
        const int index = static_cast<int>(i + 1);
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(params[i]))
            rc = sqlite3_bind_null(stmt, index);
        else if (const auto* n = std::get_if<std::int64_t>(&params[i]))
            rc = sqlite3_bind_int64(stmt, index, *n);
        else if (const auto* d = std::get_if<double>(&params[i]))
            rc = sqlite3_bind_double(stmt, index, *d);
        else {
            const std::string& s = std::get<std::string>(params[i]);
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes. The explicit length
            // keeps text with embedded zero bytes whole.
            rc = sqlite3_bind_text(stmt, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        check(db, rc, "bind");
    }
}

} // namespace

std::int64_t Row::integer(std::size_t column) const
{
    // A column past the end throws std::out_of_range through at(). A real is cut toward zero, so
    // 2.9 gives 2, while text and NULL give 0; optionalInteger() is the way to tell NULL from a
    // stored 0.
    if (const auto* n = std::get_if<std::int64_t>(&values.at(column)))
        return *n;
    if (const auto* d = std::get_if<double>(&values.at(column)))
        return static_cast<std::int64_t>(*d);
    return 0;
}

std::optional<std::int64_t> Row::optionalInteger(std::size_t column) const
{
    if (isNull(column))
        return std::nullopt;
    return integer(column);
}

double Row::real(std::size_t column) const
{
    if (const auto* d = std::get_if<double>(&values.at(column)))
        return *d;
    if (const auto* n = std::get_if<std::int64_t>(&values.at(column)))
        return static_cast<double>(*n);
    return 0;
}

std::string Row::text(std::size_t column) const
{
    if (const auto* s = std::get_if<std::string>(&values.at(column)))
        return *s;
    if (const auto* n = std::get_if<std::int64_t>(&values.at(column)))
        return std::to_string(*n);
    return {};
}

std::optional<std::string> Row::optionalText(std::size_t column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

// contains_bytes(haystack, needle): 1 when the needle's bytes occur in the haystack's, 0 when not,
// NULL when either is NULL. instr() does the same a byte at a time; searches look through whole
// shelves with this one.
static void containsBytes(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The blob is fetched before its size because the fetch may convert the value, for example a
    // number into its text, and the size must describe the converted form. An empty value can come
    // back as a null pointer, hence the pointer tests before memmem; an empty needle counts as
    // found.
    const void* haystack = sqlite3_value_blob(values[0]);
    const int haystackSize = sqlite3_value_bytes(values[0]);
    const void* needle = sqlite3_value_blob(values[1]);
    const int needleSize = sqlite3_value_bytes(values[1]);
    const bool found = needleSize == 0 || (haystack && needle &&
                                           memmem(haystack, static_cast<std::size_t>(haystackSize), needle,
                                                  static_cast<std::size_t>(needleSize)) != nullptr);
    sqlite3_result_int(context, found ? 1 : 0);
}

Database::Database(const std::string& path)
{
    // Every call on the connection is made under m_mutex: SQLite's own lock around each call (one
    // per column read) would only be taken a second time.
    const int rc = sqlite3_open_v2(path.c_str(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails; it carries the message
        // and still has to be closed. The message is copied first because closing frees it.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw DatabaseError("cannot open database: " + message);
    }
    // Waits up to 5 seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    executeScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    // Pages are read through a memory map and kept in a larger cache than the default 2 MB: a search
    // looks through a whole shelf, which otherwise costs one read call per page, each time.
    executeScript("PRAGMA mmap_size=268435456; PRAGMA cache_size=-16384;");
    check(m_db,
          sqlite3_create_function_v2(m_db, "contains_bytes", 2,
                                     SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                     containsBytes, nullptr, nullptr, nullptr),
          "create function");
}

Database::~Database()
{
    // The statements must go first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    for (auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

sqlite3_stmt* Database::prepared(const std::string& sql)
{
    const auto it = m_statements.find(sql);
    if (it != m_statements.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    check(m_db, sqlite3_prepare_v3(m_db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr), "prepare");
    // Statements built with a varying number of placeholders are not worth keeping without bound.
    if (m_statements.size() >= 512) {
        // Dropping the whole cache is possible because query() finishes with one statement before
        // the next is prepared under the mutex. The new statement is not in the map yet and so
        // survives: with 512 entries, a new text leaves a map of one.
        for (auto& [text, old] : m_statements)
            sqlite3_finalize(old);
        m_statements.clear();
    }
    m_statements.emplace(sql, stmt);
    return stmt;
}

std::vector<Row> Database::query(const std::string& sql, const std::vector<SqlValue>& params)
{
    // The mutex is recursive, so this succeeds when execute(), insert() or a Lock on the same
    // thread already holds it.
    std::lock_guard lock(m_mutex);
    Statement s{prepared(sql)};
    bind(m_db, s.stmt, params);
    std::vector<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_DONE)
            break;
        check(m_db, rc, "step");
        Row row;
        const int columns = sqlite3_column_count(s.stmt);
        row.values.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(s.stmt, c)) {
            case SQLITE_INTEGER: row.values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(s.stmt, c))); break;
            case SQLITE_FLOAT: row.values.emplace_back(sqlite3_column_double(s.stmt, c)); break;
            case SQLITE_NULL: row.values.emplace_back(nullptr); break;
            default: {
                // The text is fetched before its byte count, so the count belongs to the text
                // form. Blobs take this branch too and end up as std::string with their bytes.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, c));
                row.values.emplace_back(std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, c))));
            }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<Row> Database::queryOne(const std::string& sql, const std::vector<SqlValue>& params)
{
    std::vector<Row> rows = query(sql, params);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::int64_t Database::execute(const std::string& sql, const std::vector<SqlValue>& params)
{
    std::lock_guard lock(m_mutex);
    query(sql, params);
    // Read under the same hold as the statement, so another thread cannot change the count in
    // between. SQLite counts the latest INSERT, UPDATE or DELETE; other statements leave the
    // number as it was.
    return sqlite3_changes(m_db);
}

std::int64_t Database::insert(const std::string& sql, const std::vector<SqlValue>& params)
{
    std::lock_guard lock(m_mutex);
    query(sql, params);
    return sqlite3_last_insert_rowid(m_db);
}

std::int64_t Database::changeCount()
{
    std::lock_guard lock(m_mutex);
    return sqlite3_total_changes64(m_db);
}

void Database::executeScript(const std::string& sql)
{
    std::lock_guard lock(m_mutex);
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown";
        sqlite3_free(error);
        throw DatabaseError("script: " + message);
    }
}

Database::Lock::Lock(Database& db, bool transaction) : m_db(db), m_lock(db.m_mutex), m_transaction(transaction)
{
    // IMMEDIATE takes the write lock at the start, so a group that reads and then writes does not
    // fail halfway when upgrading its lock. If BEGIN throws, the destructor body does not run, but
    // the m_lock member still releases the mutex.
    if (m_transaction)
        m_db.executeScript("BEGIN IMMEDIATE");
}

Database::Lock::~Lock()
{
    if (m_transaction && !m_done) {
        // An exception must not leave a destructor, and ROLLBACK can fail when SQLite has already
        // ended the transaction after an error. The mutex is released after this body, so no other
        // thread sees the open transaction.
        try {
            m_db.executeScript("ROLLBACK");
        } catch (...) {
        }
    }
}

void Database::Lock::commit()
{
    if (m_transaction && !m_done) {
        m_db.executeScript("COMMIT");
        // Set after COMMIT succeeds: if it throws, the destructor still rolls back.
        m_done = true;
    }
}

} // namespace velmor::service
