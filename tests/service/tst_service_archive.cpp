// The stand-in service answering the archive and trash screens: searches scoped to a shelf and
// matched the Turkish way, reminders that notify, restore and unarchive back to the notes, and a
// permanent delete that takes the note's stored files along.
#include "TestMain.h"
#include "ServiceProcess.h"
#include "TestContext.h"
#include "api/Requests.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_service_archive {

namespace {

// A signed-in client of the running service.
struct Session {
    HttpClient http;
    QString cookie;

    // Logs in as part of construction. The certificates and the origin must be set first, because
    // call() builds its URL from ApiConfig. During the login the cookie member is still empty;
    // later calls send the one stored here.
    explicit Session(const ServiceProcess& service)
    {
        http.addTrustedCertificates(service.caFile());
        ApiConfig::configure(service.origin());
        const HttpResponse login =
            call("POST", "/auth/login", Json{{"username", "demo"}, {"password", "Velmor2026!"}});
        const QByteArray setCookie = login.header("set-cookie");
        // Keeps only the name=value pair before the first semicolon, so "PHPSESSID=abc; path=/"
        // becomes "PHPSESSID=abc". Attributes such as the path don't belong in a request's Cookie
        // header.
        cookie = QString::fromUtf8(setCookie.left(setCookie.indexOf(';')));
    }

    // Returns the response whatever its status, so tests can check refusals such as 400 and 404.
    // Use data() where success is expected.
    HttpResponse call(const QByteArray& method, const QString& path,
                      const std::optional<Json>& body = std::nullopt, const api::Query& query = {})
    {
        const QUrl url = api::url(ApiConfig::apiBaseUrl(), path, query);
        const HeaderList headers = ApiConfig::getHeaders(cookie);
        return sendAndWait(http, body ? api::request(method, url, headers, *body)
                                      : api::request(method, url, headers));
    }

    // `data` of a successful answer; a test failure otherwise.
    Json data(const QByteArray& method, const QString& path, const std::optional<Json>& body = std::nullopt,
              const api::Query& query = {})
    {
        const HttpResponse response = call(method, path, body, query);
        // A bad status is only logged here. The caller notices the failure through the null Json
        // returned below, which is why tests check is_object() or is_null().
        if (response.status != 200)
            qWarning() << method << path << response.status << response.body;
        const Json parsed = api::parseBody(response);
        return json::isTrue(parsed, "success") && parsed.contains("data") ? parsed["data"] : Json();
    }

    // A null answer from data() gives an empty list, just as an empty shelf does.
    QList<qint64> ids(const Json& data)
    {
        QList<qint64> list;
        if (data.is_object() && data.contains("notes"))
            for (const Json& note : data["notes"])
                list.append(note["id"].get<qint64>());
        return list;
    }
    // Reads the first page only, so a note on a later page counts as absent.
    QList<qint64> shelf(const QString& path) { return ids(data("GET", path, std::nullopt, {{"page", "1"}})); }
    // The flag is the name of the query parameter that picks the shelf: "archive" sends
    // archive=true, and an empty flag sends none, which searches the active notes.
    QList<qint64> search(const QString& text, const QString& flag)
    {
        api::Query query{{"q", text}};
        if (!flag.isEmpty())
            query.append({flag, "true"});
        return ids(data("GET", "/notes/search", std::nullopt, query));
    }
    qint64 create(const QString& title, const QString& content, const QStringList& tags)
    {
        // Starts as an explicit array so that a note without tags sends [] and not null.
        Json list = Json::array();
        for (const QString& tag : tags)
            list.push_back(tag.toStdString());
        const Json created =
            data("POST", "/notes",
                 Json{{"title", title.toStdString()}, {"content", content.toStdString()}, {"tags", list}});
        return created.is_object() ? created["note"]["id"].get<qint64>() : -1;
    }
};

} // namespace

// QtTest runs initTestCase() first and then the slots in the order declared, all against one
// service process. Each test logs in with its own Session, but the notes persist between them, so
// later tests see what earlier ones created.
class TestServiceArchive : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void searchIsTurkishAndScopedToTheShelf_data();
    void searchIsTurkishAndScopedToTheShelf();
    void reminderNotifiesTheUser();
    void restoreAndUnarchiveReturnTheNoteToTheNotes();
    void permanentDeleteRemovesTheStoredFiles();

private:
    ServiceProcess m_service;
    // Both ids are set once in initTestCase(), and the notes stay on their shelves for all the
    // tests; -1 is also what create() returns on failure.
    qint64 m_archived = -1;
    qint64 m_deleted = -1;
};

void TestServiceArchive::initTestCase()
{
    QVERIFY2(m_service.start(), m_service.output().constData());
    Session s(m_service);
    QVERIFY(s.cookie.startsWith("PHPSESSID="));
    // The title has a dotted İ, while the body has a dotless I, a tag inside the phrase and an
    // entity. The search rows each pick out one of these.
    m_archived = s.create("İSTANBUL gezisi", "<p>Irmak <b>kıyısı</b> &amp; çay</p>", {"Şehir", "Tatil"});
    // "istanbul" is in this body as well as in the archived title, so a search that ignored the
    // shelf would return both notes.
    m_deleted = s.create("Çöpteki IŞIK", "<p>istanbul değil</p>", {"ışık"});
    QVERIFY(m_archived > 0 && m_deleted > 0);
    QVERIFY(!s.data("PUT", QStringLiteral("/notes/%1/archive").arg(m_archived)).is_null());
    // A plain DELETE moves the note to the trash; it doesn't destroy it.
    QVERIFY(!s.data("DELETE", QStringLiteral("/notes/%1").arg(m_deleted)).is_null());
}

void TestServiceArchive::searchIsTurkishAndScopedToTheShelf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("archived"); // the archived note is found
    QTest::addColumn<bool>("deleted");  // the deleted note is found
    QTest::newRow("title, dotted capital İ") << "istanbul"
                                             << "archive" << true << false;
    QTest::newRow("title as written") << "İstanbul"
                                      << "archive" << true << false;
    // "Irmak" folds to "ırmak", which doesn't contain "irmak". Ordinary case folding would wrongly
    // find it.
    QTest::newRow("dotless capital I is not i") << "irmak"
                                                << "archive" << false << false;
    QTest::newRow("body, I as ı") << "IRMAK"
                                  << "archive" << true << false;
    // The stored body has <b> between the two words, so this matches only if the markup is removed
    // before comparing.
    QTest::newRow("body across markup") << "IRMAK KIYISI"
                                        << "archive" << true << false;
    QTest::newRow("body text, not markup") << "<b>"
                                           << "archive" << false << false;
    QTest::newRow("body entity decoded") << "& ÇAY"
                                         << "archive" << true << false;
    QTest::newRow("tag") << "ŞEHİR"
                         << "archive" << true << false;
    // The text "," is what stands between two tags in a JSON array such as ["Şehir","Tatil"], so
    // it would match if the raw array were searched.
    QTest::newRow("tag JSON is not searched") << "\",\""
                                              << "archive" << false << false;
    QTest::newRow("trash: title") << "ışık"
                                  << "trash" << false << true;
    QTest::newRow("trash: body") << "İSTANBUL"
                                 << "trash" << false << true;
    QTest::newRow("active notes hold neither") << "istanbul"
                                               << "" << false << false;
    // As SQL LIKE wildcards, %_ would match any text that isn't empty; taken literally, it is in
    // neither note.
    QTest::newRow("percent and underscore are plain") << "%_"
                                                      << "archive" << false << false;
}

void TestServiceArchive::searchIsTurkishAndScopedToTheShelf()
{
    QFETCH(QString, text);
    QFETCH(QString, flag);
    QFETCH(bool, archived);
    QFETCH(bool, deleted);
    Session s(m_service);
    const QList<qint64> found = s.search(text, flag);
    // Checks membership, not the whole list, since other notes may match too.
    QCOMPARE(found.contains(m_archived), archived);
    QCOMPARE(found.contains(m_deleted), deleted);
    // Nothing from another shelf.
    const QList<qint64> shelf =
        flag.isEmpty() ? s.shelf("/notes") : s.shelf(flag == "archive" ? "/notes/archive" : "/notes/trash");
    // The shelf list is just one page, so a hit may be missing from it when there are many;
    // membership is required only for results of up to 20 notes.
    for (qint64 id : found)
        QVERIFY(shelf.contains(id) || found.size() > 20);
}

void TestServiceArchive::reminderNotifiesTheUser()
{
    Session s(m_service);
    const Json before = s.data("GET", "/notifications");
    // Later counts are compared with this starting value, so notifications that already exist
    // don't matter.
    const qint64 unread = before["unread_count"].get<qint64>();
    const Json set =
        s.data("POST", QStringLiteral("/notes/%1/reminder").arg(m_archived), Json{{"note_id", m_archived}});
    QVERIFY(set.is_object());
    const Json after = s.data("GET", "/notifications");
    QCOMPARE(after["unread_count"].get<qint64>(), unread + 1);
    // Relies on the service listing the newest notification first.
    const Json& newest = after["notifications"][0];
    QCOMPARE(newest["type"], Json("reminder"));
    QVERIFY(newest["message"].get<std::string>().find("İSTANBUL gezisi") != std::string::npos);

    // Another note's id in the body is refused and notifies nobody.
    QCOMPARE(
        s.call("POST", QStringLiteral("/notes/%1/reminder").arg(m_archived), Json{{"note_id", m_deleted}})
            .status,
        400);
    QCOMPARE(s.data("GET", "/notifications")["unread_count"].get<qint64>(), unread + 1);
}

void TestServiceArchive::restoreAndUnarchiveReturnTheNoteToTheNotes()
{
    Session s(m_service);
    // Note a goes from the archive straight back to the notes; note b goes from the archive
    // through the trash.
    const qint64 a = s.create("Arşivden dönen", "x", {});
    const qint64 b = s.create("Arşivden çöpe", "y", {});
    for (qint64 id : {a, b})
        QVERIFY(s.data("PUT", QStringLiteral("/notes/%1/archive").arg(id)).is_object());
    QVERIFY(!s.shelf("/notes").contains(a));
    QVERIFY(s.shelf("/notes/archive").contains(a));

    QVERIFY(s.data("PUT", QStringLiteral("/notes/%1/unarchive").arg(a)).is_object());
    QVERIFY(s.shelf("/notes").contains(a));
    QVERIFY(!s.shelf("/notes/archive").contains(a));

    // Moved to the trash from the archive, then restored: back among the notes, not the archive.
    QVERIFY(s.data("DELETE", QStringLiteral("/notes/%1").arg(b)).is_object());
    QVERIFY(s.shelf("/notes/trash").contains(b));
    QVERIFY(!s.shelf("/notes/archive").contains(b));
    QVERIFY(s.data("POST", QStringLiteral("/notes/%1/restore").arg(b)).is_object());
    QVERIFY(s.shelf("/notes").contains(b));
    QVERIFY(!s.shelf("/notes/archive").contains(b));
    QVERIFY(!s.shelf("/notes/trash").contains(b));
    const Json page = s.data("GET", "/notes", std::nullopt, {{"page", "1"}});
    for (const Json& note : page["notes"]) {
        // The key itself must be gone: contains() is true even for a null value.
        if (note["id"] == Json(b))
            QVERIFY(!note.contains("archived_at"));
    }
}

void TestServiceArchive::permanentDeleteRemovesTheStoredFiles()
{
    Session s(m_service);
    const qint64 id = s.create("Dosyalı", "z", {});
    // Built directly because call() only sends JSON or no body, while this request carries files.
    HttpRequest upload = api::request(
        "POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/notes/%1/attachments").arg(id)),
        {{"Cookie", s.cookie.toUtf8()}});
    upload.files = {{"bir.txt", "birinci"}, {"iki.txt", "ikinci"}};
    QCOMPARE(sendAndWait(s.http, upload).status, 200);
    // Looks at the service's own data directory on disk, so the test sees the files themselves and
    // not just what the API reports.
    QDir uploads(m_service.dataDir() + "/uploads");
    QStringList stored;
    const Json page = s.data("GET", "/notes", std::nullopt, {{"page", "1"}});
    for (const Json& note : page["notes"]) {
        if (note["id"] != Json(id))
            continue;
        for (const Json& file : note["attachments"])
            stored.append(QString::fromStdString(file["file_path"].get<std::string>()));
    }
    // Without this check, an empty list would let the file loops below pass without testing
    // anything.
    QCOMPARE(stored.size(), 2);
    for (const QString& name : stored)
        QVERIFY(uploads.exists(name));

    // Only a note in the trash can go for good; its files stay until then.
    QCOMPARE(s.call("DELETE", QStringLiteral("/notes/%1/permanent").arg(id)).status, 400);
    QVERIFY(s.data("DELETE", QStringLiteral("/notes/%1").arg(id)).is_object());
    for (const QString& name : stored)
        QVERIFY(uploads.exists(name));
    QVERIFY(s.data("DELETE", QStringLiteral("/notes/%1/permanent").arg(id)).is_object());
    for (const QString& name : stored)
        QVERIFY2(!uploads.exists(name), qPrintable(name));
    QVERIFY(!s.shelf("/notes/trash").contains(id));
    // Once permanently deleted, the note is unknown to the service, so restoring it gives 404,
    // unlike the 400 above for a note not in the trash.
    QCOMPARE(s.call("POST", QStringLiteral("/notes/%1/restore").arg(id)).status, 404);
}

} // namespace tst_service_archive

// Stands outside the namespace, hence the qualified name. The .moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
VELMOR_TEST_GUILESS_MAIN(tst_service_archive::TestServiceArchive)
#include "tst_service_archive.moc"
