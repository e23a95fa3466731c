// The stand-in service's limits under bursts and against strangers: attempts counted before they
// are checked, limits kept per client so that another client's owner still gets in, paid plans that
// end, the reset page, connections told apart by their whole address, private files, swept
// sessions and the TLS suites on offer.
#include "FromAddress.h"
#include "ServiceClient.h"
#include "ServiceProcess.h"
#include "TestMain.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <QDir>
#include <QSslCipher>
#include <QSslSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <map>
#include <thread>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_service_limits {

namespace {

const char* const stranger = "127.0.0.1";
const char* const owner = "127.0.0.2";

using namespace servicetest;
// Not the client library's namespace of the same name.
using servicetest::api;

// Runs `work(i)` on `count` threads at once and waits for all of them.
template <typename Work> void inParallel(int count, Work work)
{
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int i = 0; i < count; ++i) {
        // The threads meet here: each one adds itself and spins until all of them have, so the
        // calls of work start together and not in the order of thread creation. The locals may be
        // captured by reference because the function joins the threads before it returns.
        threads.emplace_back([&work, &ready, count, i] {
            ++ready;
            while (ready.load() < count)
                std::this_thread::yield();
            work(i);
        });
    }
    for (auto& thread : threads)
        thread.join();
}

int permissions(const QString& path)
{
    // The mask 07777 keeps the set-id and sticky bits too, so a comparison with 0700 or 0600 also
    // catches those. A path that cannot be read gives -1, which equals no mode.
    struct stat info {};
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

// Apart from the TLS rows, each test or row starts its own service, so attempts, mails and
// sessions are counted from the beginning. A shared service would carry used-up limits from one
// test into the next.
class TestServiceLimits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void burstsAreCountedBeforeTheyAreChecked_data();
    void burstsAreCountedBeforeTheyAreChecked();
    void parallelUploadsStayWithinTheQuota();
    void strangerCannotLockTheOwnerOut();
    void paidPlanEndsOnItsEndDate();
    void resetPageSendsProtectiveHeaders();
    void resetTakesItsFieldsOnlyFromAPostBody_data();
    void resetTakesItsFieldsOnlyFromAPostBody();
    void resetFormGetsPages();
    void connectionsAreToldApartByTheirWholeAddress();
    void filesArePrivateWhateverTheUmask();
    void expiredSessionsAreSwept();
    void tlsOffersOnlyAeadSuitesInTheServersOrder_data();
    void tlsOffersOnlyAeadSuitesInTheServersOrder();

private:
    // Shared by the TLS rows, which only shake hands and leave nothing behind that the next row
    // could meet. It is started by the first of them.
    ServiceProcess m_tlsService{false};
};

void TestServiceLimits::initTestCase()
{
    std::signal(SIGPIPE, SIG_IGN); // a refused request may be closed while its body is still going out
}

void TestServiceLimits::burstsAreCountedBeforeTheyAreChecked_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("parallel");
    // How many of the parallel requests may get past the limit. It stays far below the number
    // sent, so that a check made before counting would let visibly more through.
    QTest::addColumn<int>("checked");
    // The default limits: 5 password checks per account and client, 5 codes per account and
    // client, 3 mails per address and client.
    QTest::newRow("login") << "login" << 100 << 5;
    QTest::newRow("deactivation password") << "deactivation" << 40 << 5;
    QTest::newRow("verification code") << "code" << 40 << 5;
    QTest::newRow("code resend") << "resend" << 40 << 3;
    QTest::newRow("reset mail") << "reset" << 40 << 3;
}

void TestServiceLimits::burstsAreCountedBeforeTheyAreChecked()
{
    QFETCH(QString, kind);
    QFETCH(int, parallel);
    QFETCH(int, checked);
    // A new service per row, because the rows share accounts and the client's address and would
    // otherwise use up each other's attempts.
    ServiceProcess service(true);
    QVERIFY(service.start());
    Client setup(service);
    std::string path = api + "/auth/login";
    Json body{{"username", "demo"}, {"password", "yanlis-parola"}};
    httplib::Headers headers;
    // The status of a request that got past the limit and was really judged: 401 for a wrong
    // password, 400 for a wrong code, 200 for a mail that was sent.
    int judgedStatus = 401;
    if (kind == "deactivation") {
        CHECK_STATUS(setup.login("demo", "Velmor2026!"), 200);
        path = "/api/mobile/deactivate-account.php";
        body = {{"password", "yanlis-parola"}, {"reason", ""}};
        // The session is passed as a bearer token here: the 10 characters of "PHPSESSID=" are cut
        // from the cookie and the rest is the token. The expected number of checks stays 5, so the
        // correct sign-in above must not use one up.
        headers.emplace("Authorization", "Bearer " + setup.cookie.substr(std::string("PHPSESSID=").size()));
    } else if (kind != "login") {
        const Reply registered = setup.post(
            api + "/auth/register",
            {{"username", "yeni_kisi"}, {"email", "yeni@example.org"}, {"password", "parola-123"}});
        const std::int64_t id = registered.body["data"]["user_id"];
        const std::string code = newestCode(service, "yeni@example.org");
        QVERIFY(!code.empty());
        if (kind == "code") {
            path = api + "/auth/verify-email";
            // The guess has to be wrong whatever code was mailed: it is 000000, or 000001 if that
            // happens to be the real one.
            body = {{"user_id", id}, {"code", code == "000000" ? "000001" : "000000"}};
            judgedStatus = 400;
        } else if (kind == "resend") {
            // The registration's mail counts as the first.
            path = api + "/auth/resend-verification";
            body = {{"user_id", id}};
            // Of the 3 mails allowed, the registration already took one, so 2 requests may still
            // succeed and the outbox ends with 3 mails.
            checked -= 1;
            judgedStatus = 200;
        } else {
            // Reset mails have their own count: all 3 may be sent although the registration has
            // mailed the same address. With that first mail the outbox ends with 4.
            path = api + "/auth/forgot-password";
            body = {{"email", "yeni@example.org"}};
            judgedStatus = 200;
        }
    }
    std::atomic<int> judged{0};
    std::atomic<int> other{0};
    inParallel(parallel, [&](int) {
        // Each thread has its own client, so the requests go out over separate connections and do
        // not wait for one another.
        Client client(service, 60);
        const Reply reply = client.post(path, body, headers);
        // A refusal has two forms: status 429, or 200 with "success" false. The mail requests need
        // the second test, since their refusals would otherwise be counted as judged.
        const bool refused = reply.status == 429 || (reply.status == 200 && reply.body["success"] == false);
        if (reply.status == judgedStatus && !refused)
            ++judged;
        else if (!refused)
            ++other;
    });
    // Catches what is neither a judgement nor a refusal, such as a server error. Without it,
    // requests lost under load could make the count below look right.
    QCOMPARE(other.load(), 0);
    // Exact in both directions: more would mean that attempts are counted too late, fewer that a
    // request was refused while the limit still had room.
    QCOMPARE(judged.load(), checked);
    if (kind == "resend" || kind == "reset")
        QCOMPARE(int(mails(service, "To: yeni@example.org").size()), kind == "resend" ? 3 : 4);
}

void TestServiceLimits::parallelUploadsStayWithinTheQuota()
{
    ServiceProcess service(false);
    QVERIFY(service.start());
    Client user = newUser(service, "dolduran");
    const std::int64_t note =
        user.post(api + "/notes",
                  {{"title", ""}, {"content", "dosyalar"}, {"tags", Json::array()}, {"category_id", nullptr}})
            .body["data"]["note"]["id"];
    const std::string path = api + "/notes/" + std::to_string(note) + "/attachments";
    constexpr std::int64_t mb = 1024 * 1024;
    // 45 MB of the free plan's 50 in files of 5 MB (its largest).
    const std::string five(5 * mb, 'x');
    // Three uploads of three 5 MB files make 45 MB and leave 5 MB. Two files of 2 MB bring the
    // total to 49 MB; a third would make 51.
    for (int i = 0; i < 3; ++i)
        CHECK_STATUS(user.upload(path, {{"a.bin", five}, {"b.bin", five}, {"c.bin", five}}), 200);

    // Then uploads of 2 MB whose bodies all end at once, so that their quota checks meet: two fit.
    constexpr int parallel = 24;
    std::vector<std::unique_ptr<QSslSocket>> uploads;
    std::vector<QByteArray> lastBytes;
    for (int i = 0; i < parallel; ++i) {
        // The multipart body is written by hand because the test must decide when its last bytes
        // leave. The boundary "grens" has to match the one in the Content-Type header below.
        const QByteArray body =
            "--grens\r\nContent-Disposition: form-data; name=\"attachments[]\"; filename=\"p" +
            QByteArray::number(i) + ".bin\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
            QByteArray(2 * mb, 'y') + "\r\n--grens--\r\n";
        uploads.push_back(connectFrom(service, stranger));
        QVERIFY(uploads.back());
        // Content-Length gives the whole body, but the closing line break is held back. The
        // service therefore has to wait with each upload almost complete and cannot finish one
        // before the others have caught up.
        uploads.back()->write(QByteArray::fromStdString(
                                  "POST " + path +
                                  " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " +
                                  user.cookie + "\r\nContent-Type: multipart/form-data; boundary=grens\r\n" +
                                  "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n") +
                              body.chopped(2));
        lastBytes.push_back(body.right(2));
    }
    // Both buffers have to be empty: one holds data not yet encrypted, the other encrypted data
    // not yet handed to the system. Waiting also runs the event loop, which does the sending for
    // all sockets.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(uploads.begin(), uploads.end(),
                                         [](const auto& socket) {
                                             return socket->encryptedBytesToWrite() == 0 &&
                                                    socket->bytesToWrite() == 0;
                                         }),
                             30000);
    // Empty buffers on this side do not mean that the service has read everything, so it gets half
    // a second more before the last bytes go out.
    QTest::qWait(500);
    for (int i = 0; i < parallel; ++i) {
        uploads[i]->write(lastBytes[i]);
        uploads[i]->flush();
    }
    int stored = 0;
    int refused = 0;
    for (const auto& upload : uploads) {
        const int status = readAnswer(*upload).status;
        // An answer with another status, or none, is counted in neither sum, so the two
        // comparisons below fail instead of hiding it.
        stored += status == 200 ? 1 : 0;
        refused += status == 403 ? 1 : 0;
    }
    QCOMPARE(stored, 2);
    QCOMPARE(refused, parallel - 2);
    const Reply profile = user.get(api + "/profile");
    // Checks the account's own total as well: 45 MB and twice 2 MB. A refused upload that was
    // still charged, or a stored one that was not, would show here.
    QCOMPARE(profile.body["data"]["storage"]["used_bytes"].get<std::int64_t>(), 49 * mb);
}

void TestServiceLimits::strangerCannotLockTheOwnerOut()
{
    ServiceProcess service(true);
    QVERIFY(service.start());
    const std::string login = api + "/auth/login";
    // A stranger's wrong passwords lock only the stranger out of the account.
    for (int i = 0; i < 5; ++i)
        CHECK_STATUS(postFrom(service, stranger, login, {{"username", "demo"}, {"password", "tahmin"}}), 401);
    // The password is correct this time, so 429 instead of 200 shows that the lock is applied
    // whatever the password is.
    const Reply lockedOut =
        postFrom(service, stranger, login, {{"username", "demo"}, {"password", "Velmor2026!"}});
    CHECK_STATUS(lockedOut, 429);
    QVERIFY(lockedOut.body["message"].get<std::string>().find("tekrar deneyin") != std::string::npos);
    const Reply ownerIn =
        postFrom(service, owner, login, {{"username", "demo"}, {"password", "Velmor2026!"}});
    CHECK_STATUS(ownerIn, 200);
    QCOMPARE(ownerIn.body["data"]["user"]["username"], "demo");
    // The owner's successful sign-in must not clear the stranger's count, or each visit of the
    // owner would give the stranger new guesses.
    CHECK_STATUS(postFrom(service, stranger, login, {{"username", "demo"}, {"password", "tahmin"}}), 429);

    // A new account at the owner's address; the stranger guesses codes and spends mails.
    const Reply registered =
        postFrom(service, owner, api + "/auth/register",
                 {{"username", "sahip"}, {"email", "sahip@example.org"}, {"password", "parola-123"}});
    CHECK_STATUS(registered, 200);
    const std::int64_t id = registered.body["data"]["user_id"];
    const std::string firstCode = newestCode(service, "sahip@example.org");
    for (int i = 0; i < 5; ++i) {
        // The guesses run from 100000 to 100004. One that equals the real code is replaced by
        // 999999, so that all five are wrong and are counted as failures.
        const std::string guess = std::to_string(100000 + i);
        CHECK_STATUS(postFrom(service, stranger, api + "/auth/verify-email",
                              {{"user_id", id}, {"code", guess == firstCode ? "999999" : guess}}),
                     400);
    }
    // The right code from the locked-out address gets 429 and must not verify the account, which
    // the owner still does further down.
    CHECK_STATUS(
        postFrom(service, stranger, api + "/auth/verify-email", {{"user_id", id}, {"code", firstCode}}), 429);
    // Three resends succeed here, against two in the burst test: the registration's mail was asked
    // for from the owner's address and so is not counted against the stranger.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(
            postFrom(service, stranger, api + "/auth/resend-verification", {{"user_id", id}}).body["success"],
            true);
    QCOMPARE(
        postFrom(service, stranger, api + "/auth/resend-verification", {{"user_id", id}}).body["success"],
        false);
    // These succeed although the stranger's code mails are used up, so the two kinds of mail are
    // counted separately.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(postFrom(service, stranger, api + "/auth/forgot-password", {{"email", "sahip@example.org"}})
                     .body["success"],
                 true);
    QCOMPARE(postFrom(service, stranger, api + "/auth/forgot-password", {{"email", "sahip@example.org"}})
                 .body["success"],
             false);

    // The owner still gets a code mail and verifies with it, and still gets a reset mail.
    const qsizetype mailsBefore = mails(service, "To: sahip@example.org").size();
    QCOMPARE(postFrom(service, owner, api + "/auth/resend-verification", {{"user_id", id}}).body["success"],
             true);
    QCOMPARE(mails(service, "To: sahip@example.org").size(), mailsBefore + 1);
    // The code is read again from the newest mail, since mails were sent after firstCode was taken
    // and an earlier code may no longer hold.
    const Reply verified = postFrom(service, owner, api + "/auth/verify-email",
                                    {{"user_id", id}, {"code", newestCode(service, "sahip@example.org")}});
    CHECK_STATUS(verified, 200);
    QCOMPARE(verified.body["data"]["username"], "sahip");
    QCOMPARE(postFrom(service, owner, api + "/auth/forgot-password", {{"email", "sahip@example.org"}})
                 .body["success"],
             true);
    QCOMPARE(mails(service, "To: sahip@example.org").size(), mailsBefore + 2);
    const std::string token = newestResetToken(service, "sahip@example.org");
    CHECK_STATUS(postFrom(service, owner, "/reset-password", {{"token", token}, {"password", "yeni-parola"}}),
                 200);
    CHECK_STATUS(postFrom(service, owner, login, {{"username", "sahip"}, {"password", "yeni-parola"}}), 200);
}

void TestServiceLimits::paidPlanEndsOnItsEndDate()
{
    ServiceProcess service(true);
    QVERIFY(service.start());
    Client demo(service);
    CHECK_STATUS(demo.login("demo", "Velmor2026!"), 200);
    const Json tags = {{"content", "<p>Toplantı notları: bütçe, bütçe planı ve takvim</p>"}};
    // Serves as the sign that the paid plan is running: the same request has to fail once the plan
    // has ended and work again when it is extended.
    QCOMPARE(demo.post(api + "/ai/suggest-tags", tags).body["success"], true);
    const std::int64_t note =
        demo.post(api + "/notes",
                  {{"title", ""}, {"content", "ekler"}, {"tags", Json::array()}, {"category_id", nullptr}})
            .body["data"]["note"]["id"];
    const std::string attachments = api + "/notes/" + std::to_string(note) + "/attachments";
    // Four files in one request are one more than the 3 the free plan allows, so the same upload
    // is accepted with 200 now and refused with 403 after the end date.
    const std::vector<std::pair<std::string, std::string>> fourFiles{
        {"1.txt", "1"}, {"2.txt", "2"}, {"3.txt", "3"}, {"4.txt", "4"}};
    CHECK_STATUS(demo.upload(attachments, fourFiles), 200);

    // The date is written straight into the service's database while it runs. The result is the
    // number of changed rows, so 1 confirms that the account was found.
    QCOMPARE(sql(service,
                 "UPDATE users SET subscription_end_date = '2001-02-03 04:05:06' WHERE username = 'demo'"),
             1);
    // The same session, without signing in again: the plan in force is the free one.
    QTRY_COMPARE_WITH_TIMEOUT(demo.post(api + "/ai/suggest-tags", tags).body["success"], false, 5000);
    CHECK_STATUS(demo.upload(attachments, fourFiles), 403);
    const Json data = demo.get(api + "/profile").body["data"];
    // The subscription still names the paid plan, as expired, so that it can be renewed.
    QCOMPARE(data["plan"]["name"], "Premium");
    QCOMPARE(data["subscription"]["status"], "expired");
    // Plan name and rights are told apart: the name stays "Premium", while this flag and the
    // limits below are those of the free plan.
    QCOMPARE(data["user"]["is_premium"], false);
    QCOMPARE(data["plan"]["max_notes"], 50);
    QCOMPARE(data["plan"]["max_storage_mb"], 50);
    QCOMPARE(data["plan"]["max_files"], 3);
    QCOMPARE(data["plan"]["max_file_size"], "5M");
    QCOMPARE(data["storage"]["limit_mb"], 50);
    for (const Json& feature : data["plan"]["features"])
        QVERIFY(feature != "ai_assistant");
    // A plan that ends later than now runs again.
    QCOMPARE(sql(service,
                 "UPDATE users SET subscription_end_date = '2999-01-01 00:00:00' WHERE username = 'demo'"),
             1);
    QTRY_COMPARE_WITH_TIMEOUT(demo.post(api + "/ai/suggest-tags", tags).body["success"], true, 5000);
}

void TestServiceLimits::resetPageSendsProtectiveHeaders()
{
    ServiceProcess service(true);
    QVERIFY(service.start());
    // The link's page, a form post and a JSON post, the last two with a token that was not issued
    // here. The headers are required on all three, whatever the outcome.
    const std::vector<Reply> answers{
        requestFrom(service, stranger, "GET", "/reset-password?token=abc123"),
        requestFrom(service, stranger, "POST", "/reset-password", "token=abc123&password=yeni-parola",
                    "application/x-www-form-urlencoded"),
        postFrom(service, stranger, "/reset-password", {{"token", "abc123"}, {"password", "yeni-parola"}}),
    };
    for (const Reply& answer : answers) {
        // Status 0 stands for no answer at all; checking it first keeps a failed connection from
        // being reported as a missing header.
        QVERIFY(answer.status != 0);
        const QString policy = QString::fromStdString(answer.header("Content-Security-Policy"));
        QVERIFY2(policy.contains("frame-ancestors 'none'"), qPrintable(policy));
        QVERIFY2(policy.contains("default-src 'none'"), qPrintable(policy));
        QCOMPARE(answer.header("Referrer-Policy"), "no-referrer");
        QCOMPARE(answer.header("Cache-Control"), "no-store");
    }
    const Reply page = answers[0];
    CHECK_STATUS(page, 200);
    QVERIFY(page.header("Content-Type").starts_with("text/html"));
    // The token abc123 consists of hexadecimal digits only, so it has to appear in the form
    // unchanged.
    QVERIFY(page.raw.find("name=\"token\" value=\"abc123\"") != std::string::npos);
    QVERIFY(page.raw.find("method=\"post\"") != std::string::npos);
    // Only hexadecimal digits of the address reach the page.
    const Reply hostile = requestFrom(service, stranger, "GET", "/reset-password?token=%22%3E%3Cscript%3Eab");
    QVERIFY(hostile.raw.find("<script") == std::string::npos);
}

void TestServiceLimits::resetTakesItsFieldsOnlyFromAPostBody_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("changes");
    // %1 marks the place of the token, which exists only once the row runs. The last column tells
    // whether the request may change the password.
    QTest::newRow("GET with the fields in the address") << "GET"
                                                        << "?token=%1&password=yeni-parola"
                                                        << ""
                                                        << "" << false;
    QTest::newRow("POST with the fields in the address") << "POST"
                                                         << "?token=%1&password=yeni-parola"
                                                         << ""
                                                         << "application/x-www-form-urlencoded" << false;
    // The body has a valid token and the address a password. The row fails if the service puts the
    // two together instead of reading both fields from the body.
    QTest::newRow("POST with the password in the address") << "POST"
                                                           << "?password=yeni-parola"
                                                           << "token=%1"
                                                           << "application/x-www-form-urlencoded" << false;
    QTest::newRow("browser form") << "POST"
                                  << ""
                                  << "token=%1&password=yeni-parola"
                                  << "application/x-www-form-urlencoded" << true;
    QTest::newRow("JSON body") << "POST"
                               << ""
                               << "{\"token\":\"%1\",\"password\":\"yeni-parola\"}"
                               << "application/json" << true;
}

void TestServiceLimits::resetTakesItsFieldsOnlyFromAPostBody()
{
    QFETCH(QString, method);
    QFETCH(QString, query);
    QFETCH(QString, body);
    QFETCH(QString, type);
    QFETCH(bool, changes);
    ServiceProcess service(true);
    QVERIFY(service.start());
    QCOMPARE(postFrom(service, owner, api + "/auth/forgot-password", {{"email", "demo@velmor.local"}})
                 .body["success"],
             true);
    const QString token = QString::fromStdString(newestResetToken(service, "demo@velmor.local"));
    QVERIFY(!token.isEmpty());
    // The answer is left unread on purpose of the check: what counts is which password works
    // afterwards. In a row without %1 the replacement leaves the text as it is.
    requestFrom(service, owner, method.toStdString(),
                "/reset-password" + QString(query).replace("%1", token).toStdString(),
                QString(body).replace("%1", token).toStdString(), type.toStdString());
    const std::string login = api + "/auth/login";
    // Both passwords are tried, and exactly one may work. Together they tell a refused change from
    // a reset that left the account with neither password. One wrong attempt stays well below the
    // limit of 5.
    CHECK_STATUS(postFrom(service, owner, login, {{"username", "demo"}, {"password", "yeni-parola"}}),
                 changes ? 200 : 401);
    CHECK_STATUS(postFrom(service, owner, login, {{"username", "demo"}, {"password", "Velmor2026!"}}),
                 changes ? 401 : 200);
}

void TestServiceLimits::resetFormGetsPages()
{
    ServiceProcess service(true);
    QVERIFY(service.start());
    QCOMPARE(postFrom(service, owner, api + "/auth/forgot-password", {{"email", "demo@velmor.local"}})
                 .body["success"],
             true);
    const std::string token = newestResetToken(service, "demo@velmor.local");
    const auto form = [&](const std::string& fields) {
        return requestFrom(service, owner, "POST", "/reset-password", fields,
                           "application/x-www-form-urlencoded");
    };
    // A refused password: the message and the form again, for the same link.
    const Reply tooShort = form("token=" + token + "&password=kisa");
    CHECK_STATUS(tooShort, 400);
    QVERIFY(tooShort.header("Content-Type").starts_with("text/html"));
    QVERIFY(tooShort.raw.find("Şifre en az 6 karakter olmalı.") != std::string::npos);
    QVERIFY(tooShort.raw.find("value=\"" + token + "\"") != std::string::npos);
    QVERIFY(tooShort.raw.find("\"success\"") == std::string::npos);

    // In form encoding + is a space and %21 an exclamation mark, so the new password is "yeni
    // parola!". Signing in with that text shows that the fields were decoded before they were
    // stored.
    const Reply done = form("token=" + token + "&password=yeni+parola%21");
    CHECK_STATUS(done, 200);
    QVERIFY(done.header("Content-Type").starts_with("text/html"));
    QVERIFY(done.raw.find("Şifreniz değiştirildi.") != std::string::npos);
    QVERIFY(done.raw.find("<form") == std::string::npos);
    CHECK_STATUS(
        postFrom(service, owner, api + "/auth/login", {{"username", "demo"}, {"password", "yeni parola!"}}),
        200);

    // A used link: a page that says so, without a form.
    const Reply used = form("token=" + token + "&password=baska-parola");
    CHECK_STATUS(used, 400);
    QVERIFY(used.header("Content-Type").starts_with("text/html"));
    QVERIFY(used.raw.find("Bağlantı geçersiz") != std::string::npos);
    QVERIFY(used.raw.find("<form") == std::string::npos);
    // JSON callers keep the envelope.
    const Reply json =
        postFrom(service, owner, "/reset-password", {{"token", token}, {"password", "baska-parola"}});
    CHECK_STATUS(json, 400);
    QCOMPARE(json.body["success"], false);
}

void TestServiceLimits::connectionsAreToldApartByTheirWholeAddress()
{
    ServiceProcess service(true);
    service.setSetting("VELMOR_HEADER_SECONDS", "2");
    QVERIFY(service.start());
    // An honest request from 127.0.0.1:P, then a silent connection from 127.0.0.2:P, the same port.
    const auto honest = connectFrom(service, stranger);
    QVERIFY(honest);
    const quint16 port = honest->localPort();
    // Bound to the port that the first connection already has, which works because the address
    // differs. If the service knew connections by port alone, the deadline of this silent one
    // would hit the honest one too.
    const auto silent = connectFrom(service, owner, port);
    QVERIFY2(silent, "no connection from the same port at 127.0.0.2");
    QCOMPARE(silent->localPort(), port);

    // The honest body takes longer than the header deadline, at a good rate.
    constexpr int chunks = 8;
    const std::string padding(32 * 1024 * chunks, 'a');
    const std::string body = Json{{"username", "demo"}, {"password", "yanlis"}, {"dolgu", padding}}.dump();
    honest->write(
        QByteArray::fromStdString("POST " + api +
                                  "/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                  "Connection: close\r\nContent-Type: application/json\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n"));
    // Rounded up by one so that the remainder of the division is covered and the body goes out in
    // 8 pieces, not 9.
    const std::size_t piece = body.size() / chunks + 1;
    // Eight pieces half a second apart take about 4 seconds, twice the header deadline of 2, so
    // the silent connection runs out of time while this body is still on its way.
    for (std::size_t at = 0; at < body.size(); at += piece) {
        honest->write(QByteArray::fromStdString(body.substr(at, piece)));
        honest->flush();
        QTest::qWait(500);
    }
    const Reply answer = readAnswer(*honest);
    // 401 means that the whole body arrived and its password was checked. A connection cut in
    // between could not give this answer.
    CHECK_STATUS(answer, 401);
}

void TestServiceLimits::filesArePrivateWhateverTheUmask()
{
    QTemporaryDir root;
    const QString data = root.filePath("veri");
    QVERIFY(QDir().mkpath(data + "/outbox"));
    // The folders exist before the start and are open to everyone, so the service has to tighten
    // what it finds and not only create its own folders with narrow rights.
    QVERIFY(QFile::setPermissions(data, QFileDevice::Permissions(0x7777)));
    // With a umask of 0, a file gets exactly the rights its creator asks for, and the service
    // inherits this from the test. The old value is restored before the first check, since a
    // failing QVERIFY returns at once.
    const mode_t saved = ::umask(0);
    ServiceProcess service(true, data);
    const bool started = service.start();
    ::umask(saved);
    QVERIFY(started);
    Client client(service, 60);
    // Done for the traces it leaves: a mail in the outbox and, with the sign-in below, a session
    // in the database. Their files are then checked along with the rest.
    QCOMPARE(client.post(api + "/auth/forgot-password", {{"email", "demo@velmor.local"}}).body["success"],
             true);
    CHECK_STATUS(client.login("demo", "Velmor2026!"), 200);

    for (const QString& folder : {data, data + "/outbox", data + "/uploads"})
        QCOMPARE(permissions(folder), 0700);
    QStringList files{data + "/velmor.db", data + "/server.key"};
    for (const QString& name : QDir(data + "/outbox").entryList({"*.eml"}, QDir::Files))
        files.append(data + "/outbox/" + name);
    for (const QString& name : QDir(data + "/uploads").entryList(QDir::Files))
        files.append(data + "/uploads/" + name);
    // The database's side files come and go with its use, so they are checked only if present;
    // they can hold the same data as the database.
    for (const char* journal : {"/velmor.db-wal", "/velmor.db-shm"}) {
        if (QFile::exists(data + journal))
            files.append(data + journal);
    }
    // Two files are listed by name, so more than 3 means that the folders or the side files gave
    // at least two more and the loop does not check the fixed names alone.
    QVERIFY(files.size() > 3);
    for (const QString& file : files)
        QVERIFY2(permissions(file) == 0600, qPrintable(file + " " + QString::number(permissions(file), 8)));
}

void TestServiceLimits::expiredSessionsAreSwept()
{
    ServiceProcess service(true);
    service.setSetting("VELMOR_SESSION_IDLE_SECONDS", "4");
    QVERIFY(service.start());
    // Each turn signs in with a temporary client that is gone afterwards, so three sessions are
    // left that nobody continues. The sign-ins and the count have to finish within the 4 seconds,
    // or a later sign-in could already sweep an earlier session.
    for (int i = 0; i < 3; ++i)
        CHECK_STATUS(Client(service, 60).login("demo", "Velmor2026!"), 200);
    QCOMPARE(sql(service, "SELECT COUNT(*) FROM sessions"), 3);
    // Two seconds longer than the idle time, so the newest of the three has ended as well.
    QTest::qWait(6000);
    // Nobody uses the ended sessions again; a new one sweeps them away.
    CHECK_STATUS(Client(service, 60).login("demo", "Velmor2026!"), 200);
    // The one left is the session just made. Counting the rows in the database, and not trying the
    // old cookies, shows that the ended sessions were removed and not merely refused.
    QCOMPARE(sql(service, "SELECT COUNT(*) FROM sessions"), 1);
}

void TestServiceLimits::tlsOffersOnlyAeadSuitesInTheServersOrder_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("chosen");
    // An empty name in the second column means that no suite is shared and the handshake has to
    // fail.
    QTest::newRow("CBC with SHA-256") << QStringList{"ECDHE-ECDSA-AES128-SHA256"} << QString();
    QTest::newRow("CBC with SHA-1") << QStringList{"ECDHE-ECDSA-AES256-SHA"} << QString();
    QTest::newRow("AES-GCM") << QStringList{"ECDHE-ECDSA-AES128-GCM-SHA256"}
                             << "ECDHE-ECDSA-AES128-GCM-SHA256";
    // The client puts a CBC suite first and AES-256-GCM last. A server that followed the client's
    // order would take AES-128-GCM, the first AEAD suite in the list, so the expected name tells
    // the two orders apart.
    QTest::newRow("the server's order, not the client's")
        << QStringList{"ECDHE-ECDSA-AES128-SHA256", "ECDHE-ECDSA-AES128-GCM-SHA256",
                       "ECDHE-ECDSA-CHACHA20-POLY1305", "ECDHE-ECDSA-AES256-GCM-SHA384"}
        << "ECDHE-ECDSA-AES256-GCM-SHA384";
}

void TestServiceLimits::tlsOffersOnlyAeadSuitesInTheServersOrder()
{
    QFETCH(QStringList, offered);
    QFETCH(QString, chosen);
    ServiceProcess& service = m_tlsService;
    // The origin is empty until the service has started, so the first row starts it and the others
    // reuse it. This also works when a single row is run alone.
    if (service.origin().isEmpty())
        QVERIFY(service.start());
    QList<QSslCipher> ciphers;
    for (const QString& name : offered) {
        const QSslCipher cipher(name);
        // A suite that this Qt build does not know gives a null cipher. Without this check, the
        // rows that expect a failure could pass because the client offered nothing usable.
        QVERIFY2(!cipher.isNull(), qPrintable(name));
        ciphers.append(cipher);
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Read after the start, when the service has its certificate. Without this trust the handshake
    // would fail for a reason that has nothing to do with the suites.
    tls.setCaCertificates(QSslCertificate::fromPath(service.caFile()));
    tls.setProtocol(QSsl::TlsV1_2); // TLS 1.3 has only AEAD suites
    tls.setCiphers(ciphers);
    QSslSocket socket;
    socket.setSslConfiguration(tls);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), service.port());
    const bool encrypted = socket.waitForEncrypted(10000);
    // Both outcomes are checked: a row without an expected suite fails if the connection succeeds,
    // and the others fail if it does not come about within 10 seconds.
    QCOMPARE(encrypted, !chosen.isEmpty());
    if (encrypted)
        QCOMPARE(socket.sessionCipher().name(), chosen);
}

} // namespace tst_service_limits

VELMOR_TEST_GUILESS_MAIN(tst_service_limits::TestServiceLimits)
#include "tst_service_limits.moc"
