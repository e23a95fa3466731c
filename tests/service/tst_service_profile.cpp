// The stand-in service answers the profile, notification and settings screens as the real one
// would: usage that follows the account's notes and files, notifications kept per user, and a
// deactivation that is refused without changing anything, or that ends every session.
#include "TestMain.h"
#include "ServiceAccounts.h"
#include "ServiceProcess.h"
#include "TestContext.h"
#include "api/ReadError.h"
#include "api/Requests.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_service_profile {

namespace {

// This path is joined to ApiConfig::serverOrigin(), while the other requests go through api::url()
// and ApiConfig::apiBaseUrl().
const QString deactivatePath = QStringLiteral("/api/mobile/deactivate-account.php");

// Pairs the shared client with one account's cookie, so several accounts can take turns on one
// HttpClient. The client is held by reference and must outlive the session. An empty cookie makes
// an anonymous caller.
struct Session {
    HttpClient& http;
    QString cookie;

    // Whether a body is given picks the overload of api::request, so a call without one sends no
    // JSON at all. The status is left for the caller to judge.
    HttpResponse send(const QByteArray& method, const QString& path,
                      const std::optional<Json>& body = std::nullopt)
    {
        const QUrl url = api::url(ApiConfig::apiBaseUrl(), path);
        const HeaderList headers = ApiConfig::getHeaders(cookie);
        return sendAndWait(http, body ? api::request(method, url, headers, *body)
                                      : api::request(method, url, headers));
    }
    // `data` of a successful answer; an empty object otherwise.
    Json data(const QByteArray& method, const QString& path, const std::optional<Json>& body = std::nullopt)
    {
        const HttpResponse response = send(method, path, body);
        if (response.status != 200)
            return Json::object();
        const Json parsed = api::parseBody(response);
        const Json* value = json::member(parsed, "data");
        return value ? *value : Json::object();
    }
    // Identifies the account by a bearer token instead of the session's cookie, so a test can pass
    // a wrong or empty token while its own session stays usable for checks afterwards.
    HttpResponse deactivate(const QString& bearer, const Json& body)
    {
        HeaderList headers = ApiConfig::jsonHeader();
        headers.append(qMakePair(QByteArray("Authorization"), ("Bearer " + bearer).toUtf8()));
        return sendAndWait(
            http, api::request("POST", QUrl(ApiConfig::serverOrigin() + deactivatePath), headers, body));
    }
    // Cuts as many characters as "PHPSESSID=" has, ten, off the front: "PHPSESSID=abc" gives
    // "abc". The prefix is not checked, so the cookie has to begin with it.
    QString token() const { return cookie.mid(QStringLiteral("PHPSESSID=").size()); }
};

// An unreadable body gives the same empty text as a missing message, so a caller's isEmpty() check
// fails in the ordinary way instead of a ReadError leaving the test function.
QString messageOf(const HttpResponse& response)
{
    try {
        return json::textOr(api::parseBody(response), "message", QString());
    } catch (const ReadError&) {
        return {};
    }
}

} // namespace

// Qt Test runs the slots in the order declared, against one service whose accounts persist between
// them. Each test therefore signs up user names of its own.
class TestServiceProfile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void profileUsageFollowsNotesAndFiles();
    void notificationsBelongToTheirOwner();
    void refusedDeactivationChangesNothing_data();
    void refusedDeactivationChangesNothing();
    void deactivationEndsTheSessionUntilReactivation();

private:
    ServiceProcess m_service;
    HttpClient m_http;
};

void TestServiceProfile::initTestCase()
{
    // A failure in initTestCase keeps the other tests from running. The client needs the service's
    // certificate file, and ApiConfig its origin, before the first request.
    QVERIFY2(m_service.start(), m_service.output().constData());
    m_http.addTrustedCertificates(m_service.caFile());
    ApiConfig::configure(m_service.origin());
}

void TestServiceProfile::profileUsageFollowsNotesAndFiles()
{
    Session user{m_http, signUpAndSignIn(m_http, m_service, "kullanan", "parola-123")};
    QVERIFY(!user.cookie.isEmpty());
    Json profile = user.data("GET", "/profile");
    QCOMPARE(profile["statistics"]["total_notes"], 0);
    QCOMPARE(profile["plan"]["storage_used_mb"].get<double>(), 0.0);
    for (const char* key : {"max_notes", "max_storage_mb", "features", "name", "type"})
        QVERIFY2(profile["plan"].contains(key), key);
    for (const char* key :
         {"id", "username", "email", "role", "created_at", "is_active", "is_premium", "subscription_type"})
        QVERIFY2(profile["user"].contains(key), key);

    const Json created =
        user.data("POST", "/notes",
                  Json{{"title", ""}, {"content", "ilk"}, {"tags", Json::array()}, {"category_id", nullptr}});
    const qint64 noteId = created["note"]["id"];
    // Built by hand because Session::send carries JSON bodies, not files.
    HttpRequest upload = api::request(
        "POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/notes/%1/attachments").arg(noteId)),
        {{"Cookie", user.cookie.toUtf8()}});
    // 512 * 1024 bytes are half of 1024 * 1024, so the usage below must read 0.5 MB.
    upload.files = {{"yarım.bin", QByteArray(512 * 1024, 'x')}};
    QCOMPARE(sendAndWait(m_http, upload).status, 200);
    // This second note has no file: it raises the note count to 2 and must leave the storage
    // figure alone.
    user.data("POST", "/notes",
              Json{{"title", ""}, {"content", "ikinci"}, {"tags", Json::array()}, {"category_id", nullptr}});

    profile = user.data("GET", "/profile");
    QCOMPARE(profile["statistics"]["total_notes"], 2);
    QCOMPARE(profile["statistics"]["active_notes"], 2);
    QCOMPARE(profile["plan"]["storage_used_mb"].get<double>(), 0.5);

    // Archiving moves the first note between two counts: 2 active become 1 active and 1 archived.
    QCOMPARE(user.send("PUT", QStringLiteral("/notes/%1/archive").arg(noteId)).status, 200);
    profile = user.data("GET", "/profile");
    QCOMPARE(profile["statistics"]["archived_notes"], 1);
    QCOMPARE(profile["statistics"]["active_notes"], 1);
    // A plain DELETE only puts the note in the trash, so it still belongs to the total of 2. The
    // permanent one below takes the total down to 1.
    QCOMPARE(user.send("DELETE", QStringLiteral("/notes/%1").arg(noteId)).status, 200);
    profile = user.data("GET", "/profile");
    QCOMPARE(profile["statistics"]["deleted_notes"], 1);
    QCOMPARE(profile["statistics"]["total_notes"], 2);
    QCOMPARE(user.send("DELETE", QStringLiteral("/notes/%1/permanent").arg(noteId)).status, 200);
    profile = user.data("GET", "/profile");
    QCOMPARE(profile["statistics"]["total_notes"], 1);
    QCOMPARE(profile["plan"]["storage_used_mb"].get<double>(), 0.0); // the file went with its note
}

void TestServiceProfile::notificationsBelongToTheirOwner()
{
    Session first{m_http, signUpAndSignIn(m_http, m_service, "birinci", "parola-123")};
    Session second{m_http, signUpAndSignIn(m_http, m_service, "ikinci", "parola-123")};
    QVERIFY(!first.cookie.isEmpty() && !second.cookie.isEmpty());

    QCOMPARE(second.send("POST", "/notifications/test").status, 200);
    const Json secondList = second.data("GET", "/notifications");
    const Json top = secondList["notifications"][0];
    QCOMPARE(top["type"], "test"); // the newest at the top
    QCOMPARE(top["is_read"], false);
    // One notification was posted here, so a count of 2 means the new account already held an
    // unread one.
    QCOMPARE(secondList["unread_count"], 2);
    const Json firstList = first.data("GET", "/notifications");
    for (const Json& record : firstList["notifications"])
        QVERIFY(record["id"] != top["id"]);

    // Another user can neither mark it nor clear it.
    const HttpResponse foreign =
        first.send("PUT", QStringLiteral("/notifications/%1/read").arg(top["id"].get<qint64>()));
    QCOMPARE(foreign.status, 404);
    QVERIFY(!messageOf(foreign).isEmpty());
    QCOMPARE(first.send("PUT", "/notifications/read-all").status, 200);
    QCOMPARE(first.data("GET", "/notifications")["unread_count"], 0);
    // Still 2: neither the refused request nor the first user's read-all may reach the second
    // user's notifications.
    QCOMPARE(second.data("GET", "/notifications")["unread_count"], 2);

    QCOMPARE(second.send("PUT", QStringLiteral("/notifications/%1/read").arg(top["id"].get<qint64>())).status,
             200);
    // The list is fetched again because `top` is a copy from before the change; only its id is
    // still of use.
    QCOMPARE(second.data("GET", "/notifications")["unread_count"], 1);
    QCOMPARE(second.data("GET", "/notifications")["notifications"][0]["is_read"], true);
    // Without a session nothing is listed.
    QCOMPARE(Session({m_http, "PHPSESSID=yok"}).send("GET", "/notifications").status, 401);
}

void TestServiceProfile::refusedDeactivationChangesNothing_data()
{
    // The data function runs before the test function signs up its account, so the real token is
    // not known yet and "*" holds its place.
    QTest::addColumn<QString>("bearer"); // "*": the account's own token
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::newRow("wrong token") << "yanlis-token" << QByteArray(R"({"password":"parola-123","reason":"x"})")
                                 << 401;
    QTest::newRow("empty token") << "" << QByteArray(R"({"password":"parola-123","reason":"x"})") << 401;
    QTest::newRow("wrong password") << "*" << QByteArray(R"({"password":"yanlis","reason":"x"})") << 401;
    // From here on the token is right but the body is malformed, which is answered with 400; wrong
    // credentials in the rows above give 401.
    QTest::newRow("password missing") << "*" << QByteArray(R"({"reason":"x"})") << 400;
    QTest::newRow("password a number") << "*" << QByteArray(R"({"password":123,"reason":"x"})") << 400;
    QTest::newRow("body a list") << "*" << QByteArray(R"(["parola-123"])") << 400;
}

void TestServiceProfile::refusedDeactivationChangesNothing()
{
    QFETCH(QString, bearer);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // The function runs once per data row. The static counter lives across those calls and gives
    // each row a fresh account: kalan1, kalan2 and so on.
    static int round = 0;
    const QString name = QStringLiteral("kalan%1").arg(++round);
    Session user{m_http, signUpAndSignIn(m_http, m_service, name, "parola-123")};
    QVERIFY(!user.cookie.isEmpty());
    const HttpResponse refused =
        user.deactivate(bearer == "*" ? user.token() : bearer, json::parseUtf8(body));
    QCOMPARE(refused.status, status);
    QVERIFY(!messageOf(refused).isEmpty());
    QVERIFY(!json::isTrue(api::parseBody(refused), "success"));
    // Two proofs that nothing changed: the old session still opens the profile, and a new login
    // with the same password succeeds.
    QCOMPARE(user.send("GET", "/profile").status, 200);
    const HttpResponse login = Session{m_http, {}}.send(
        "POST", "/auth/login", Json{{"username", name.toStdString()}, {"password", "parola-123"}});
    QCOMPARE(login.status, 200);
}

void TestServiceProfile::deactivationEndsTheSessionUntilReactivation()
{
    Session user{m_http, signUpAndSignIn(m_http, m_service, "giden", "parola-123")};
    const HttpResponse done =
        user.deactivate(user.token(), Json{{"password", "parola-123"}, {"reason", "Kullanıcı talebi"}});
    QCOMPARE(done.status, 200);
    QVERIFY(json::isTrue(api::parseBody(done), "success"));
    QVERIFY(!messageOf(done).isEmpty());
    QCOMPARE(user.send("GET", "/profile").status, 401);
    // The ended session's token is refused here too, even with the right password.
    QCOMPARE(user.deactivate(user.token(), Json{{"password", "parola-123"}, {"reason", ""}}).status, 401);

    Session anonymous{m_http, {}};
    const HttpResponse refused =
        anonymous.send("POST", "/auth/login", Json{{"username", "giden"}, {"password", "parola-123"}});
    // The password is correct, so the answer is 403 with a message about the deactivated account,
    // unlike the 401 of a wrong password above.
    QCOMPARE(refused.status, 403);
    QVERIFY(messageOf(refused).contains("deaktif"));
    // Reactivation goes by user name and password, as the account has no session left.
    const Json back = anonymous.data("POST", "/mobile/reactivate-account",
                                     Json{{"username", "giden"}, {"password", "parola-123"}});
    const QString token = json::textOr(back, "auth_token", QString());
    QVERIFY(!token.isEmpty());

    // The reactivation's token is both the session and the deactivation's credential.
    Session reactivated{m_http, token};
    QCOMPARE(reactivated.send("GET", "/profile").status, 200);
    // The token is passed as received, since token() would cut ten characters off it.
    QCOMPARE(reactivated.deactivate(token, Json{{"password", "parola-123"}, {"reason", "ara"}}).status, 200);
    QCOMPARE(reactivated.send("GET", "/profile").status, 401);
}

} // namespace tst_service_profile

VELMOR_TEST_MAIN(tst_service_profile::TestServiceProfile)
#include "tst_service_profile.moc"
