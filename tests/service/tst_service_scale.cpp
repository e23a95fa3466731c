// The stand-in service with many notes: pages that keep the shelf's order across their boundaries
// (equal times, pinned notes first), searches through the folded note texts matched the Turkish way
// (notes of a database made before those texts were kept included), the indexes that the list and
// search statements use, and the answer cache that stays within its budget.
// The service's headers come before Qt's, whose `slots` keyword they would not survive.
#include "core/AnswerCache.h"
#include "core/JsonText.h"
#include "core/Security.h"
#include "core/Service.h"
#include "routes/NoteRecords.h"

#include "ServiceProcess.h"

#include <httplib.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <QtTest>

#include <set>

using velmor::service::Json;
namespace service = velmor::service;

namespace {

// Put before each request path: "/notes" becomes "/api/mobile/api.php/notes".
const std::string api = "/api/mobile/api.php";
// Enough notes for each list in the paging test to span the three pages of 20 that it demands.
constexpr int seededNotes = 400;

// A signed-in client of the running service.
class Client {
public:
    // Reads the port and the certificate file from the process, so the service must be running by
    // then. The client has no cookie until login() succeeds.
    explicit Client(const ServiceProcess& process) : m_client("127.0.0.1", process.port())
    {
        m_client.set_ca_cert_path(process.caFile().toStdString().c_str());
        m_client.enable_server_certificate_verification(true);
        // Requests over many notes may take a while; 30 seconds keep a slow machine from looking
        // like a failed answer.
        m_client.set_read_timeout(30, 0);
    }
    // The password is fixed, so this works for accounts that have it, such as the one made by the
    // seed-notes command. False covers both a missing reply and a refusal.
    bool login(const std::string& username)
    {
        const auto reply = m_client.Post((api + "/auth/login").c_str(),
                                         Json{{"username", username}, {"password", "Velmor2026!"}}.dump(),
                                         "application/json");
        if (!reply || reply->status != 200)
            return false;
        const std::string setCookie = reply->get_header_value("Set-Cookie");
        // Keeps the part before the first ';': "name=value; path=/" gives "name=value". Without a
        // ';', find() returns npos and substr() keeps the whole text. The assignment replaces the
        // headers, so a second login drops the old cookie.
        m_headers = {{"Cookie", setCookie.substr(0, setCookie.find(';'))}};
        return true;
    }
    // The bytes of a successful GET answer, as sent; empty otherwise.
    std::string rawBody(const std::string& path)
    {
        const auto reply = m_client.Get((api + path).c_str(), m_headers);
        return reply && reply->status == 200 ? reply->body : std::string();
    }
    // `data` of a successful answer; null otherwise.
    Json data(const std::string& method, const std::string& path, const Json& body = Json::object())
    {
        const std::string url = api + path;
        // A method other than GET, PUT or POST is sent as DELETE. GET and DELETE ignore `body`.
        const auto reply =
            method == "GET"    ? m_client.Get(url.c_str(), m_headers)
            : method == "PUT"  ? m_client.Put(url.c_str(), m_headers, body.dump(), "application/json")
            : method == "POST" ? m_client.Post(url.c_str(), m_headers, body.dump(), "application/json")
                               : m_client.Delete(url.c_str(), m_headers);
        if (!reply || reply->status != 200)
            return nullptr;
        // With exceptions turned off, a body that is not JSON parses to a discarded value, which
        // is not an object and so ends as null like other failures.
        const Json parsed = Json::parse(reply->body, nullptr, false);
        return parsed.is_object() && parsed.value("success", false) ? parsed["data"] : Json();
    }

private:
    httplib::SSLClient m_client;
    httplib::Headers m_headers;
};

// Runs statements on a database file of the service while the service is stopped.
bool runSql(const QString& file, const std::string& sql)
{
    sqlite3* db = nullptr;
    // SQLite may hand out a handle even when opening fails, so the handle is closed below in
    // either case.
    bool ok = sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK;
    // Some callers write while the service has the same file open; wait up to 10 seconds for its
    // lock instead of failing at once.
    sqlite3_busy_timeout(db, 10000);
    char* error = nullptr;
    // Runs the statements in turn and stops at the first that fails. Without a BEGIN in the text,
    // those before it stay in effect.
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (error)
        qWarning("%s", error);
    // `error` is still null after a success, and sqlite3_free accepts null.
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

// Works on the bytes of the UTF-8 text, so "ş" becomes "%C5%9F" and a line break "%0A". The loop
// variable is unsigned because std::isalnum is undefined for negative values, which plain char
// could give for bytes from 0x80 up.
std::string percentEncoded(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c))
            out += static_cast<char>(c);
        else
            out += QByteArray(1, char(c)).toPercentEncoding().toStdString();
    }
    return out;
}

} // namespace

// The slots run in declaration order on one seeded database and share one signed-in client, so
// what a test writes stays visible to later ones. The string, query plan and cache tests do not
// use the running service.
class TestServiceScale : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesKeepTheShelfOrderAcrossBoundaries_data();
    void pagesKeepTheShelfOrderAcrossBoundaries();
    void searchMatchesFoldedTextsOfEveryNote_data();
    void searchMatchesFoldedTextsOfEveryNote();
    void totalsFollowEveryChange();
    void stringsAreWrittenAsTheLibraryDumpsThem_data();
    void stringsAreWrittenAsTheLibraryDumpsThem();
    void notesOfAnotherWriterAreAnsweredAsJson();
    void statementsUseTheirIndexes_data();
    void statementsUseTheirIndexes();
    void answerCacheKeepsFreshAnswersWithinItsBudget_data();
    void answerCacheKeepsFreshAnswersWithinItsBudget();
    void sessionEndedByAnotherWriterIsRefusedWithinASecond();

private:
    ServiceProcess m_service{false};
    // Held by pointer because it can be built only once the service has started and its port is
    // known.
    std::unique_ptr<Client> m_client;
};

void TestServiceScale::initTestCase()
{
    QByteArray output;
    // Seeding happens before the service starts, through a command that must exit with 0.
    QCOMPARE(m_service.runCommand({"seed-notes", "sayfa", QString::number(seededNotes)}, &output), 0);
    // Three times only, so page boundaries fall among equal times; then the database is made as a version
    // before the folded search texts and the kept totals would have left it, with a note of its own in
    // the trash.
    const QString file = m_service.dataDir() + "/velmor.db";
    // 1 + id % 3 gives day 1, 2 or 3: id 4 gets 2026-01-02. Triggers and indexes go before the
    // column, because SQLite refuses to drop a column they still use, and the count triggers go
    // along with the table they serve. The insert comes last, so its note enters without a folded
    // text or a count. It adds one trashed note per user, dated later than the seeded ones.
    QVERIFY(runSql(file,
                   "UPDATE notes SET updated_at = '2026-01-0' || (1 + id % 3) || ' 10:00:00';"
                   "UPDATE notes SET archived_at = updated_at WHERE archived_at IS NOT NULL;"
                   "UPDATE notes SET deleted_at = updated_at WHERE deleted_at IS NOT NULL;"
                   "DROP TRIGGER notes_search_text_stale; DROP INDEX notes_unfolded;"
                   "DROP INDEX notes_folded_by_change; DROP INDEX notes_folded_in_trash_by_change;"
                   "ALTER TABLE notes DROP COLUMN search_text;"
                   "DROP TRIGGER note_counts_insert; DROP TRIGGER note_counts_delete;"
                   "DROP TRIGGER note_counts_update; DROP TABLE note_counts;"
                   "INSERT INTO notes (user_id, title, content, tags, deleted_at, created_at, updated_at) "
                   "SELECT id, 'Eski IŞIKLI not', '<p>Çalıştay <i>saatleri</i></p>', '[\"Arşivlik\"]', "
                   "'2026-02-01 10:00:00', '2026-02-01 10:00:00', '2026-02-01 10:00:00' FROM users;"));
    // The service now opens the older layout. The search and totals tests below can pass only if
    // this start, or later work of the service, brings the folded texts and the counts back.
    QVERIFY2(m_service.start(), m_service.output().constData());
    m_client = std::make_unique<Client>(m_service);
    QVERIFY(m_client->login("sayfa"));

    // Gives the new note's id, or -1 when the request was not answered with data.
    const auto create = [&](const std::string& title, const std::string& content, const Json& tags) {
        const Json made =
            m_client->data("POST", "/notes", {{"title", title}, {"content", content}, {"tags", tags}});
        return made.is_object() ? made["note"]["id"].get<std::int64_t>() : -1;
    };
    // The markup inside the body lets a search for two neighbouring words show that tags do not
    // separate them. The note is archived so that a search of the active notes must miss it.
    const std::int64_t archived = create("ÜSKÜDAR gezisi", "<p>Irmak <b>kıyısı</b> &amp; çay</p>", {"Şehir"});
    QVERIFY(!m_client->data("PUT", "/notes/" + std::to_string(archived) + "/archive").is_null());
    // Renamed after it was made: a search must find the new title and no longer the first one.
    const std::int64_t renamed = create("ilk başlık", "<p>taslak</p>", Json::array());
    QVERIFY(
        !m_client->data("PUT", "/notes/" + std::to_string(renamed), {{"title", "Güncel ÇİZELGE"}}).is_null());
    // Title and body are each one word, so a query of both words would match only if the two texts
    // were run together.
    QVERIFY(create("Kışlık", "<p>Ilıman</p>", Json::array()) > 0);
    QVERIFY(create("satır bir\nsatır İKİ", "", Json::array()) > 0);
    // A writer that does not keep the folded text (another tool on the same file).
    const std::int64_t outside = create("değişecek", "", Json::array());
    // Changes the title directly in the file while the service runs, so the folded text made for
    // "değişecek" no longer fits and must not be used for searches.
    QVERIFY(runSql(file, "UPDATE notes SET title = 'Dışarıdan İZMİR' WHERE id = " + std::to_string(outside)));
}

void TestServiceScale::pagesKeepTheShelfOrderAcrossBoundaries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("time"); // the note field ordered newest first, after pinned notes
    QTest::addColumn<bool>("pinnedFirst");
    QTest::newRow("notes") << "/notes"
                           << "updated_at" << true;
    QTest::newRow("archive") << "/notes/archive"
                             << "archived_at" << false;
    QTest::newRow("trash") << "/notes/trash"
                           << "deleted_at" << false;
    // The path ends in '&' because the test function appends "page=" straight after it.
    QTest::newRow("notes of a category") << "/notes?category=2&"
                                         << "updated_at" << true;
}

void TestServiceScale::pagesKeepTheShelfOrderAcrossBoundaries()
{
    QFETCH(QString, path);
    QFETCH(QString, time);
    QFETCH(bool, pinnedFirst);
    // "/notes" becomes "/notes?page=", while "/notes?category=2&" already has its '?' and gets
    // just "page=".
    const std::string base = path.toStdString() + (path.contains('?') ? "page=" : "?page=");
    const std::string timeKey = time.toStdString();
    std::vector<Json> listed;
    const Json first = m_client->data("GET", base + "1");
    QVERIFY(first.is_object());
    const int total = first["pagination"]["total"];
    const int pages = first["pagination"]["total_pages"];
    QVERIFY2(pages >= 3, "the fixture must span several pages");
    // Division rounded up for pages of 20: 41 notes give 60 / 20 = 3 pages, 40 notes give 59 / 20
    // = 2.
    QCOMPARE(pages, (total + 19) / 20);
    // Goes one page past the end, which must be an empty page with the same total rather than an
    // error.
    for (int page = 1; page <= pages + 1; ++page) {
        const Json data = m_client->data("GET", base + std::to_string(page));
        QCOMPARE(data["pagination"]["page"], page);
        QCOMPARE(data["pagination"]["total"], total);
        // With 45 notes on 3 pages the sizes are 20, 20 and 5, then 0 for the page past the end.
        const auto expected = static_cast<std::size_t>(page < pages    ? 20
                                                       : page == pages ? total - 20 * (pages - 1)
                                                                       : 0);
        QCOMPARE(data["notes"].size(), expected);
        listed.insert(listed.end(), data["notes"].begin(), data["notes"].end());
    }
    QCOMPARE(int(listed.size()), total);

    // Pinned notes first, then newest first, equal times by the newer id; no note twice.
    const auto key = [&](const Json& note) {
        return std::make_tuple(pinnedFirst && note["is_pinned"].get<bool>(), note[timeKey].get<std::string>(),
                               note["id"].get<std::int64_t>());
    };
    std::set<std::int64_t> ids;
    bool tieAtBoundary = false;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        QVERIFY2(ids.insert(listed[i]["id"].get<std::int64_t>()).second, listed[i].dump().c_str());
        if (i == 0)
            continue;
        // Strictly greater: two neighbours with equal keys would be a fault in the order, since
        // ids differ.
        QVERIFY2(key(listed[i - 1]) > key(listed[i]),
                 (listed[i - 1].dump() + "\n" + listed[i].dump()).c_str());
        // Index 20 is the first note of page 2 and index 19 the last of page 1. Equal times there
        // are the case in which paging by time alone could repeat or lose a note.
        if (i % 20 == 0 && listed[i - 1][timeKey] == listed[i][timeKey])
            tieAtBoundary = true;
    }
    QVERIFY2(tieAtBoundary, "the fixture must put equal times on both sides of a page boundary");
    // Pinned notes come first although they are not the newest.
    if (QTest::currentDataTag() == QByteArray("notes")) {
        // The second check finds an unpinned note newer than the first listed one, which proves
        // that the pin outranks the time.
        QVERIFY(listed.front()["is_pinned"] == true);
        QVERIFY(std::any_of(listed.begin(), listed.end(), [&](const Json& note) {
            return note["is_pinned"] == false && note[timeKey] > listed.front()[timeKey];
        }));
    }
}

void TestServiceScale::searchMatchesFoldedTextsOfEveryNote_data()
{
    // Each row expects one title at most, so the order of the answers plays no part.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("shelf");     // "archive", "trash" or empty for the notes
    QTest::addColumn<QStringList>("found"); // titles of the notes made for this test that are found
    const QStringList gezi{"ÜSKÜDAR gezisi"};
    const QStringList eski{"Eski IŞIKLI not"};
    QTest::newRow("title, lower case") << "üsküdar"
                                       << "archive" << gezi;
    QTest::newRow("title, as written") << "ÜSKÜDAR"
                                       << "archive" << gezi;
    // The same words as above without the archive, so the archived note must not appear.
    QTest::newRow("only in its shelf") << "üsküdar"
                                       << "" << QStringList();
    QTest::newRow("body across markup, I as ı") << "IRMAK KIYISI"
                                                << "archive" << gezi;
    // In Turkish the small form of "I" is "ı", so "Irmak" folds to "ırmak" and a query with a
    // dotted "i" has to miss it.
    QTest::newRow("dotless I is not i") << "irmak"
                                        << "archive" << QStringList();
    QTest::newRow("tag") << "şehir"
                         << "archive" << gezi;
    // These three rows look for the note that initTestCase inserted without a folded text.
    QTest::newRow("note of an older database: title") << "ışıklı"
                                                      << "trash" << eski;
    QTest::newRow("note of an older database: body") << "ÇALIŞTAY SAATLERİ"
                                                     << "trash" << eski;
    QTest::newRow("note of an older database: tag") << "arşivlik"
                                                    << "trash" << eski;
    QTest::newRow("changed title") << "çizelge"
                                   << "" << QStringList{"Güncel ÇİZELGE"};
    QTest::newRow("title before the change") << "ilk başlık"
                                             << "" << QStringList();
    QTest::newRow("title changed by another writer") << "izmir"
                                                     << "" << QStringList{"Dışarıdan İZMİR"};
    QTest::newRow("title before the other writer") << "değişecek"
                                                   << "" << QStringList();
    QTest::newRow("not across title and body") << "kışlık ılıman"
                                               << "" << QStringList();
    // Even a line break typed into the query must not bridge title and body; the row after the
    // next shows that a break inside a title does match.
    QTest::newRow("not across a line break between texts") << "kışlık\nılıman"
                                                           << "" << QStringList();
    QTest::newRow("line break within a title") << "bir\nsatır iki"
                                               << "" << QStringList{"satır bir\nsatır İKİ"};
    QTest::newRow("body") << "ılıman"
                          << "" << QStringList{"Kışlık"};
}

void TestServiceScale::searchMatchesFoldedTextsOfEveryNote()
{
    QFETCH(QString, query);
    QFETCH(QString, shelf);
    QFETCH(QStringList, found);
    std::string path = "/notes/search?q=" + percentEncoded(query.toStdString());
    // Gives "&archive=true" or "&trash=true"; an empty shelf adds nothing and searches the active
    // notes.
    if (!shelf.isEmpty())
        path += "&" + shelf.toStdString() + "=true";
    const Json data = m_client->data("GET", path);
    QVERIFY(data.is_object());
    QStringList titles;
    for (const Json& note : data["notes"]) {
        // Titles of one word, a number and perhaps " İstanbul" are taken for generated notes and
        // left out. The titles made for this test do not have that form.
        const QString title = QString::fromStdString(note["title"].get<std::string>());
        // The generated notes hold none of these words.
        if (!title.contains(QRegularExpression("^\\S+ \\d+( İstanbul)?$")))
            titles << title;
    }
    QCOMPARE(titles, found);
}

// Totals come from counts kept beside the notes; after each change they must still equal the notes
// of each list, and every page must still be filled from either end.
void TestServiceScale::totalsFollowEveryChange()
{
    // A second connection to the file that the running service uses, so the expected numbers come
    // from the rows themselves and not from the service's answers.
    service::Database db((m_service.dataDir() + "/velmor.db").toStdString());
    const std::int64_t user = db.queryOne("SELECT id FROM users WHERE username = 'sayfa'")->integer(0);
    // The condition is pasted into the statement, which suits the fixed texts in this function;
    // the user id is bound as a parameter.
    const auto counted = [&](const std::string& condition) {
        return db.queryOne("SELECT COUNT(*) FROM notes n WHERE user_id = ? AND " + condition, {user})
            ->integer(0);
    };
    // Compares each list's reported total and the size of its last page with a fresh count, and
    // returns false at the first difference.
    const auto check = [&](const char* step) {
        // Each path is paired with the SQL condition that selects the same notes. Lists may
        // overlap: a note in category 2 counts in "/notes" as well.
        const std::vector<std::pair<std::string, std::string>> lists{
            {"/notes", "deleted_at IS NULL AND is_archived = 0"},
            {"/notes?category=2&", "deleted_at IS NULL AND is_archived = 0 AND category_id = 2"},
            {"/notes?category=3&", "deleted_at IS NULL AND is_archived = 0 AND category_id = 3"},
            {"/notes/archive", "deleted_at IS NULL AND is_archived = 1"},
            {"/notes/trash", "deleted_at IS NOT NULL"}};
        for (const auto& [path, condition] : lists) {
            const std::int64_t expected = counted(condition);
            const std::string base = path + (path.find('?') == std::string::npos ? "?page=" : "page=");
            const Json first = m_client->data("GET", base + "1");
            if (!first.is_object() || first["pagination"]["total"] != expected) {
                // QVERIFY leaves its function with a plain return, which a lambda returning bool
                // cannot do. The failure is recorded here by hand and the caller's
                // QVERIFY(check(...)) stops the test.
                QTest::qFail(
                    qPrintable(QString("%1: %2 total %3, %4 notes")
                                   .arg(step, path.c_str(),
                                        first.is_object() ? first["pagination"]["total"].dump().c_str() : "-")
                                   .arg(expected)),
                    __FILE__, __LINE__);
                return false;
            }
            // The last page, picked from the end, holds the rest.
            const std::int64_t pages = first["pagination"]["total_pages"];
            const Json last = m_client->data("GET", base + std::to_string(pages));
            // 45 notes on 3 pages leave 45 - 20 * 2 = 5 for the last one. The maximum with 0 below
            // keeps the expected size from going negative.
            const std::int64_t rest = expected - 20 * (pages - 1);
            if (!last.is_object() || std::int64_t(last["notes"].size()) != std::max<std::int64_t>(0, rest)) {
                QTest::qFail(qPrintable(QString("%1: %2 last page").arg(step, path.c_str())), __FILE__,
                             __LINE__);
                return false;
            }
        }
        return true;
    };
    // Run before any change, so it covers the counts that initTestCase dropped together with their
    // table.
    QVERIFY(check("at the start"));
    const Json made =
        m_client->data("POST", "/notes", {{"title", "sayılan"}, {"content", ""}, {"category_id", 2}});
    QVERIFY(made.is_object());
    const std::string note = "/notes/" + std::to_string(made["note"]["id"].get<std::int64_t>());
    QVERIFY(check("made"));
    // The order matters, as each step starts from the state the one before left: the note is
    // restored from the trash it was just put in. The check counts the rows anew after each step,
    // so it need not know which shelf a restored note returns to. The last step removes the note,
    // which leaves the totals as they were before this test.
    const std::vector<std::tuple<const char*, std::string, std::string, Json>> steps{
        {"moved to another category", "PUT", note, {{"category_id", 3}}},
        {"category taken off", "PUT", note, {{"category_id", nullptr}}},
        {"archived", "PUT", note + "/archive", Json::object()},
        {"trashed from the archive", "DELETE", note, Json::object()},
        {"restored", "POST", note + "/restore", Json::object()},
        {"back in a category", "PUT", note, {{"category_id", 2}}},
        {"trashed", "DELETE", note, Json::object()},
        {"deleted for good", "DELETE", note + "/permanent", Json::object()},
    };
    for (const auto& [step, method, path, body] : steps) {
        // The step's name is the failure message, which tells a refused request from a wrong
        // total.
        QVERIFY2(!m_client->data(method, path, body).is_null(), step);
        QVERIFY(check(step));
    }
}

void TestServiceScale::stringsAreWrittenAsTheLibraryDumpsThem_data()
{
    // Kept as bytes because a QString would already have replaced the malformed sequences that
    // these rows are about.
    QTest::addColumn<QByteArray>("text");
    QByteArray ascii;
    // Takes in the zero byte, the control characters, the quote and the backslash, which JSON has
    // to escape.
    for (int c = 0; c < 0x80; ++c)
        ascii += char(c);
    QTest::newRow("every ASCII byte") << ascii;
    QTest::newRow("Turkish letters, emoji") << QByteArray("İstanbul'da ışık, ğüşöç ÇĞÜŞÖ \xF0\x9F\x93\x9D");
    // These four bytes encode U+10FFFF, the last valid code point; a row below uses the next value
    // up.
    QTest::newRow("largest code point") << QByteArray("\xF4\x8F\xBF\xBF");
    // The literal is split because a hex escape takes in as many hex digits as follow, and 'b' is
    // one.
    QTest::newRow("a lone byte 0xFF") << QByteArray("a\xFF"
                                                    "b");
    // 0xC3 announces one more byte, but the text ends. In the next row a space stands where the
    // third byte of a sequence belongs.
    QTest::newRow("cut sequence at the end") << QByteArray("not \xC3");
    QTest::newRow("cut sequence inside") << QByteArray("\xE2\x82 x");
    // Two and three byte spellings of '/', which fits in one byte; UTF-8 allows only the shortest
    // form.
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF and \xE0\x80\xAF");
    // Would decode to U+D800, a surrogate, which UTF-8 does not allow.
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80");
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80");
    // A continuation byte without a lead byte, followed by characters that need escaping, so
    // replacement and escaping meet in one text.
    QTest::newRow("stray continuation") << QByteArray("\x80\"quote\"\\");
}

void TestServiceScale::stringsAreWrittenAsTheLibraryDumpsThem()
{
    QFETCH(QByteArray, text);
    // Starts with a letter already in it, to show that appendString adds to the text and does not
    // overwrite it.
    std::string written = "x";
    service::json::appendString(written, text.toStdString());
    // Compact output, non-ASCII letters left as they are and malformed bytes replaced. The
    // library's default handling would throw on such bytes instead.
    QCOMPARE(written, "x" + Json(text.toStdString()).dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Notes that another tool wrote (texts that are not UTF-8, control characters, tags in any JSON
// layout or none) come out in the same bytes as the library would write them.
void TestServiceScale::notesOfAnotherWriterAreAnsweredAsJson()
{
    // The first note has a tab and a control character in its title, a body of bytes that are not
    // UTF-8, loosely spaced tags and 7 as its pin flag. The second has tags that are not JSON. It
    // is dated an hour earlier, and not pinned, so it comes second in the answer.
    QVERIFY(runSql(
        m_service.dataDir() + "/velmor.db",
        "INSERT INTO notes (user_id, title, content, tags, category_id, is_pinned, created_at, updated_at) "
        "SELECT id, 'yabancı \"tırnak\" ' || char(9) || char(1), CAST(X'61FF62C0AF' AS TEXT), "
        "'[ \"a\" , 1, {\"b\": null} ]', 4, 7, '2026-03-01 10:00:00', '2026-03-01 10:00:00' "
        "FROM users WHERE username = 'sayfa';"
        "INSERT INTO notes (user_id, title, content, tags, created_at, updated_at) "
        "SELECT id, 'yabancı ikinci', '', 'etiket değil', '2026-03-01 09:00:00', "
        "'2026-03-01 09:00:00' FROM users WHERE username = 'sayfa';"));
    // "%C4%B1" is the "ı" of "yabancı". The raw body is needed because data() returns a parsed
    // value, which has lost the bytes as sent.
    const std::string body = m_client->rawBody("/notes/search?q=yabanc%C4%B1");
    const Json answer = Json::parse(body, nullptr, false);
    QVERIFY2(answer.is_object(), body.c_str());
    // Parsing the answer and dumping it again must give identical bytes, so spacing and escapes
    // have to be the library's own.
    QCOMPARE(body, answer.dump());
    const Json& notes = answer["data"]["notes"];
    QCOMPARE(notes.size(), std::size_t(2));
    QCOMPARE(notes[0]["title"], "yabancı \"tırnak\" \t\x01");
    // The expected text is made by the library: dumping replaces the malformed bytes, and parsing
    // the result back gives the string a client would read.
    QCOMPARE(notes[0]["content"], Json::parse(Json(std::string("a\xFF"
                                                               "b\xC0\xAF"))
                                                  .dump(-1, ' ', false, Json::error_handler_t::replace)));
    QCOMPARE(notes[0]["tags"], Json::parse(R"(["a", 1, {"b": null}])"));
    // The stored 7 must come out as a JSON boolean, not as a number.
    QCOMPARE(notes[0]["is_pinned"], true);
    QCOMPARE(notes[0]["category_id"], 4);
    QCOMPARE(notes[0]["category"]["id"], 4);
    QCOMPARE(notes[0]["attachments"], Json::array());
    // Tags that cannot be read as JSON are answered as an empty list, so the note itself is still
    // returned.
    QCOMPARE(notes[1]["tags"], Json::array());
    QCOMPARE(notes[1]["category"], nullptr);
    // For a note outside the trash the key is left out, not sent as null.
    QVERIFY(!notes[1].contains("deleted_at"));
}

void TestServiceScale::statementsUseTheirIndexes_data()
{
    using service::notes::Shelf;
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("step"); // the step that reads the notes (a pattern)
    const auto list = [](Shelf shelf, bool byCategory, bool byTag) {
        return service::notes::listStatements(shelf, byCategory, byTag);
    };
    const auto search = [](Shelf shelf) { return service::notes::searchStatement(shelf, true, true); };
    // Totals are kept per shelf and category: a shelf's total is a few rows of note_counts.
    const QString shelfCount = "^SEARCH note_counts USING PRIMARY KEY \\(user_id=\\? AND shelf=\\?\\)$";
    const auto row = [](const char* name, const std::string& sql, const QString& step) {
        QTest::newRow(name) << QString::fromStdString(sql) << step;
    };
    row("notes: count", list(Shelf::Active, false, false).count, shelfCount);
    // COVERING means that SQLite takes the page's rows from the index alone, without visiting the
    // table for notes that the page skips.
    row("notes: page", list(Shelf::Active, false, false).page,
        "^SEARCH n USING COVERING INDEX notes_by_user \\(");
    row("notes: page from the end", list(Shelf::Active, false, false).pageFromEnd,
        "^SEARCH n USING COVERING INDEX notes_by_user \\(");
    row("notes of a category: count", list(Shelf::Active, true, false).count,
        "^SEARCH note_counts USING PRIMARY KEY \\(user_id=\\? AND shelf=\\? AND category=\\?\\)$");
    row("notes of a category: page", list(Shelf::Active, true, false).page,
        "^SEARCH n USING COVERING INDEX notes_by_category \\(.*category_id=\\?\\)$");
    // The tag is looked up in each note's own list, so this one reads the notes it skips.
    row("notes with a tag: count", list(Shelf::Active, false, true).count,
        "^SEARCH n USING INDEX notes_\\w+ \\(user_id=\\? AND deleted_at=\\? AND is_archived=\\?\\)$");
    row("notes with a tag: page", list(Shelf::Active, false, true).page,
        "^SEARCH n USING INDEX notes_by_user \\(");
    row("archive: count", list(Shelf::Archive, false, false).count, shelfCount);
    row("archive: page", list(Shelf::Archive, false, false).page,
        "^SEARCH n USING COVERING INDEX notes_by_archive_time \\(");
    row("archive: page from the end", list(Shelf::Archive, false, false).pageFromEnd,
        "^SEARCH n USING COVERING INDEX notes_by_archive_time \\(");
    row("trash: count", list(Shelf::Trash, false, false).count, shelfCount);
    row("trash: page", list(Shelf::Trash, false, false).page,
        "^SEARCH n USING COVERING INDEX notes_by_trash_time \\(");
    row("trash: page from the end", list(Shelf::Trash, false, false).pageFromEnd,
        "^SEARCH n USING COVERING INDEX notes_by_trash_time \\(");
    // Searches match the folded texts in the index and read only the notes that match.
    row("search notes", search(Shelf::Active), "^SEARCH n USING INDEX notes_folded_by_change \\(");
    row("search archive", search(Shelf::Archive), "^SEARCH n USING INDEX notes_folded_by_change \\(");
    row("search trash", search(Shelf::Trash), "^SEARCH n USING INDEX notes_folded_in_trash_by_change \\(");
    // A scan is accepted in this row because it runs over the index notes_unfolded and not over
    // the table.
    row("notes without a folded text", "SELECT id FROM notes WHERE search_text IS NULL LIMIT 1",
        "^SCAN notes USING INDEX notes_unfolded$");
}

// The plans are printed: they show which index serves each statement.
void TestServiceScale::statementsUseTheirIndexes()
{
    QFETCH(QString, sql);
    QFETCH(QString, step);
    // Static, so the first row builds the store and the later rows reuse it with its 300 notes.
    // The directory is declared before the store and is therefore destroyed after it.
    static QTemporaryDir dir;
    static std::unique_ptr<service::Service> store;
    if (!store) {
        QVERIFY(service::security::initialise());
        store = std::make_unique<service::Service>(dir.path().toStdString(), "https://127.0.0.1");
        service::seedNotes(*store, "plan", "parola-123", 300);
    }
    QStringList plan;
    // Column 3 of EXPLAIN QUERY PLAN holds the readable description of a step.
    for (const service::Row& row : store->db().query("EXPLAIN QUERY PLAN " + sql.toStdString()))
        plan << QString::fromStdString(row.text(3));
    qInfo().noquote() << QTest::currentDataTag() << "\n  " << plan.join("\n   ");
    // The rows that make a page are picked in the index's order: the only sort is of the page itself,
    // after the picked rows (the last step of the plan).
    const QString notesStep =
        plan.filter(QRegularExpression("^(SEARCH|SCAN) (n|notes|note_counts) ")).value(0);
    QVERIFY2(QRegularExpression(step).match(notesStep).hasMatch(), qPrintable(plan.join('\n')));
    // SQLite names a temporary B-tree for each sort that no index could serve. One is allowed, as
    // the last step and only in a statement with "AS page", where it orders rows already picked.
    const qsizetype sorts = plan.filter("TEMP B-TREE").size();
    QVERIFY2(sorts == 0 ||
                 (sorts == 1 && plan.last().contains("TEMP B-TREE FOR ORDER BY") && sql.contains("AS page")),
             qPrintable(plan.join('\n')));
}

void TestServiceScale::answerCacheKeepsFreshAnswersWithinItsBudget_data()
{
    // Steps: "store USER KEY CHANGE BYTES" or "fill USERS BYTES CHANGE" (one answer each for many
    // users, key "p"); then one lookup.
    QTest::addColumn<int>("budget");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("lookup"); // "USER KEY CHANGE"
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("maxEntries"); // at the end
    QTest::newRow("unchanged data") << 4096 << QStringList{"store 1 a 5 10"} << "1 a 5" << true << 1;
    QTest::newRow("changed data") << 4096 << QStringList{"store 1 a 5 10"} << "1 a 6" << false << 1;
    QTest::newRow("another user's key") << 4096 << QStringList{"store 1 a 5 10"} << "2 a 5" << false << 1;
    // The store at change 6 must throw out both answers of change 5, which leaves one entry.
    QTest::newRow("a newer read drops older answers")
        << 4096 << QStringList{"store 1 a 5 10", "store 2 a 5 10", "store 1 b 6 10"} << "1 b 6" << true << 1;
    // The other way round: the cache already stands at change 6, so an answer read at change 5 is
    // refused and the first entry stays.
    QTest::newRow("a read older than the cache is not kept")
        << 4096 << QStringList{"store 1 a 6 10", "store 1 b 5 10"} << "1 b 5" << false << 1;
    // 5000 answers of 100 bytes are 500000 bytes against a budget of 10000, so at most 10000 / 100
    // = 100 can remain. The newest one must be among them.
    QTest::newRow("many users within the budget")
        << 10000 << QStringList{"fill 5000 100 1", "store 1 last 1 100"} << "1 last 1" << true << 100;
    // An eighth of 8000 is 1000, so an answer whose text alone has 1000 bytes must already be
    // turned away.
    QTest::newRow("an answer over an eighth of the budget")
        << 8000 << QStringList{"store 1 a 1 1000"} << "1 a 1" << false << 0;
    QTest::newRow("no budget") << 0 << QStringList{"store 1 a 1 1"} << "1 a 1" << false << 0;
}

void TestServiceScale::answerCacheKeepsFreshAnswersWithinItsBudget()
{
    QFETCH(int, budget);
    QFETCH(QStringList, steps);
    QFETCH(QString, lookup);
    QFETCH(bool, found);
    QFETCH(int, maxEntries);
    service::AnswerCache cache(static_cast<std::size_t>(budget));
    std::size_t mostBytes = 0;
    // Called after each store, so the check below sees the peak and not just the size at the end.
    const auto observe = [&] { mostBytes = std::max(mostBytes, cache.bytes()); };
    for (const QString& step : steps) {
        // For "store" the words after the command are user, key, change and size; for "fill" they
        // are the number of users, the size and the change.
        const QStringList w = step.split(' ');
        if (w[0] == "store") {
            cache.store(w[1].toLongLong(), w[2].toStdString(), w[3].toLongLong(),
                        std::string(w[4].toUInt(), 'x'));
            observe();
        } else {
            for (int user = 1; user <= w[1].toInt(); ++user) {
                cache.store(user, "p", w[3].toLongLong(), std::string(w[2].toUInt(), 'x'));
                observe();
            }
        }
    }
    const QStringList l = lookup.split(' ');
    QCOMPARE(cache.find(l[0].toLongLong(), l[1].toStdString(), l[2].toLongLong()).has_value(), found);
    QVERIFY2(mostBytes <= std::size_t(budget), qPrintable(QString::number(mostBytes)));
    // An upper bound, not an exact count: the cache may hold fewer entries than the row allows.
    QVERIFY2(cache.entries() <= std::size_t(maxEntries), qPrintable(QString::number(cache.entries())));
}

// Sessions seen in the last second are not looked up again while the service itself changes
// nothing; one that another tool removes from the store is refused within that second.
void TestServiceScale::sessionEndedByAnotherWriterIsRefusedWithinASecond()
{
    // Makes the service see this session just now, so the removal below meets a session that it
    // may still accept without a lookup.
    QVERIFY(m_client->data("GET", "/notes?page=1").is_object());
    QVERIFY(runSql(m_service.dataDir() + "/velmor.db",
                   "DELETE FROM sessions WHERE user_id = (SELECT id FROM users WHERE username = 'sayfa');"));
    // Started once the row is gone from the file, so the time measured is how long the service
    // goes on accepting the session.
    QElapsedTimer clock;
    clock.start();
    // Repeats the request until it is refused. The limit of 3 seconds is wider than the one below,
    // so a late refusal is reported with the time it took.
    QTRY_VERIFY_WITH_TIMEOUT(m_client->data("GET", "/notes?page=1").is_null(), 3000);
    // One second for the remembered session plus half a second of slack for the requests and the
    // pauses between them.
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    // Signing in again replaces the dead cookie, and the list that follows shows that the account
    // itself was not harmed.
    QVERIFY(m_client->login("sayfa"));
    QVERIFY(m_client->data("GET", "/notes?page=1").is_object());
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestServiceScale)
#include "tst_service_scale.moc"
