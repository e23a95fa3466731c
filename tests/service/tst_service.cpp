// The stand-in service over HTTPS on loopback: every catalogue row, isolation between users, plan
// limits, hostile input and persistence across a restart.
#include "TestMain.h"
#include "ServiceClient.h"
#include "ServiceProcess.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QSslSocket>
#include <QTcpSocket>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_service {

using Json = nlohmann::ordered_json;

namespace {

// Routes are appended to this prefix, so "/notes" becomes "/api/mobile/api.php/notes". The
// requests that live elsewhere, such as "/admin/api.php", "/uploads/" and "/reset-password", spell
// out their path in full instead.
const std::string api = "/api/mobile/api.php";

using servicetest::Client;
using servicetest::Reply;

// Returns the newest mail in the outbox, or an empty array when there is none. The tests read it
// straight after the reply that should have sent the mail, so they count on the file being written
// before the answer and on no other mail being sent in between.
QByteArray lastMail(const ServiceProcess& service)
{
    QDir outbox(service.dataDir() + "/outbox");
    // QDir::Time sorts by modification time with the newest first, which is why first() below is
    // the latest mail and not the oldest.
    const QStringList mails = outbox.entryList({"*.eml"}, QDir::Files, QDir::Time);
    if (mails.isEmpty())
        return {};
    QFile file(outbox.filePath(mails.first()));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Counts mails, not occurrences: a mail that holds the text twice adds one. The bytes are compared
// as stored, with no decoding, so the text to look for should be plain ASCII.
int mailCount(const ServiceProcess& service, const char* containing)
{
    QDir outbox(service.dataDir() + "/outbox");
    int count = 0;
    for (const QString& name : outbox.entryList({"*.eml"}, QDir::Files)) {
        QFile file(outbox.filePath(name));
        file.open(QIODevice::ReadOnly);
        count += file.readAll().contains(containing) ? 1 : 0;
    }
    return count;
}

// Takes the lower-case hex digits after "token=" and stops at the first other character. A mail
// without a token gives an empty string, which the caller has to check before building a request
// from it.
std::string tokenIn(const QByteArray& mail)
{
    return QRegularExpression("token=([0-9a-f]+)").match(QString::fromUtf8(mail)).captured(1).toStdString();
}

// The status of a request whose head alone goes out by hand: the answer to an
// oversized body comes before the body has been sent, as a careful client reads it.
int statusOfHead(const ServiceProcess& service, const QByteArray& head)
{
    QSslSocket socket;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // The service's own CA file is trusted here; without it the certificate check would end the
    // handshake and the function would return -1 rather than a status.
    tls.setCaCertificates(QSslCertificate::fromPath(service.caFile()));
    socket.setSslConfiguration(tls);
    socket.connectToHostEncrypted("127.0.0.1", service.port());
    if (!socket.waitForEncrypted(10000))
        return -1;
    // The caller's head already ends its last header with a line break, so this second one makes
    // the blank line that closes the header block. Nothing is sent after it, whatever
    // Content-Length the head announced.
    socket.write(head + "\r\n");
    QByteArray answer;
    // One deadline covers the whole answer: each wait below gets just the time that is left, so an
    // answer arriving in small pieces cannot stretch the ten seconds.
    QDeadlineTimer deadline(10000);
    while (!answer.contains("\r\n") && !deadline.hasExpired() && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.readAll();
    const QList<QByteArray> words = answer.split(' ');
    // A status line such as "HTTP/1.1 413 ..." splits at the spaces into "HTTP/1.1", "413" and so
    // on, giving 413. No answer gives 0 and a failed handshake gives -1, so neither can pass for
    // an HTTP status.
    return words.size() > 1 ? words[1].toInt() : 0;
}

// Runs `work(i)` on `count` threads at once and waits for all of them.
template <typename Work>
void inParallel(int count, Work work)
{
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads start.
    // The callable is captured by reference, which holds because the function does not return
    // before the threads have ended.
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&work, i] { work(i); });
    // Joining is required: destroying a std::thread that is still joinable terminates the program,
    // and the threads use locals of the caller. It also makes results written by the workers
    // visible, so callers check them after this returns.
    for (auto& thread : threads)
        thread.join();
}

// Returns the six digits as text, so a code such as "004217" keeps its zeros. A mail without a
// code gives an empty string, which fails the later verification request instead of failing here.
std::string codeIn(const QByteArray& mail)
{
    const QRegularExpressionMatch match = QRegularExpression("kodunuz: (\\d{6})").match(QString::fromUtf8(mail));
    return match.captured(1).toStdString();
}

// Runs the request once and checks its status, showing the body when it differs.
#define CHECK_STATUS(request, expected)                                                                            \
    do {                                                                                                           \
        const Reply checked_ = (request);                                                                          \
        QVERIFY2(checked_.status == (expected), checked_.raw.c_str());                                             \
    } while (false)

} // namespace

// Qt Test runs the private slots in the order declared. Many of them share m_service and its
// database, so each account name has to be new across the tests, and changes to the demo account
// are seen by later ones. Tests that need short limits, an empty database or a restart start a
// ServiceProcess of their own.
class TestService : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before the first test; if it fails, the tests after it are not run, so
    // none of them has to ask whether the shared service is up.
    void initTestCase();
    void loginAndSessions();
    void registrationAndVerification();
    void passwordResetAnswersAlike();
    void deactivationAndReactivation();
    void noteLifecycle();
    void pagesFiltersAndLookups();
    void attachments();
    void aiHelpersAndPlanLimits();
    // A slot whose name ends in _data is not a test itself. Qt Test calls it to fill the table,
    // then runs the slot of the same name once for each row.
    void aiTagSuggestions_data();
    void aiTagSuggestions();
    void aiSummaries_data();
    void aiSummaries();
    void aiBadInputIsRefused_data();
    void aiBadInputIsRefused();
    void notifications();
    void plansAndPayments();
    void usersAreIsolated();
    void hostileInput();
    void dataSurvivesARestart();
    void consoleHoldsNoSecrets();
    void parallelUploadsAnswerTheirOwnRecord();
    void overlongFieldsAreRefused();
    void parallelSignUpsOfOneNameAreRefusedAlike();
    void undeliverableMailIsReported();
    void requestSizesAreBounded();
    void orphanFilesAreRemovedAtStart();
    void repeatedLoginFailuresAreRefusedForAWhile();
    void parallelLoginsHashWithinBoundedMemory();
    void mailsAreRateLimited();
    void codesExpireAndWrongTriesCountPerAccount();
    void sessionsEndIdleAfterALifetimeAndOnReset();
    void heldConnectionsDoNotStarveOthers();

private:
    // A new verified account on the free plan, signed in.
    Client newUser(const std::string& name);
    // Started once in initTestCase() and used by the tests that can live with its settings. Its
    // data grows from test to test, so checks against it use fresh accounts or values read
    // beforehand.
    ServiceProcess m_service;
};

void TestService::initTestCase()
{
    std::signal(SIGPIPE, SIG_IGN); // a refused request may be closed while its body is still going out
    // Many sign-ups and a few wrong logins come from this one loopback address.
    m_service.setSetting("VELMOR_MAILS_PER_CLIENT", "100000");
    // Settings are handed over before start(), here and in the tests with a process of their own.
    // With ordinary limits the tests would begin to get refusals depending on how many ran before
    // them.
    m_service.setSetting("VELMOR_CLIENT_FREE_FAILURES", "100000");
    QVERIFY2(m_service.start(), m_service.output().constData());
}

// Goes through the real sign-up: register, read the code from the newest mail, verify, sign in.
// The returned client carries the session. It must not run in parallel with anything that sends
// mail through m_service, or lastMail() may hand it another account's code. The password is the
// same for each account, and tests that sign in again rely on it.
Client TestService::newUser(const std::string& name)
{
    Client client(m_service);
    Reply reg = client.post(api + "/auth/register", {{"username", name}, {"email", name + "@example.org"}, {"password", "parola-123"}});
    // QVERIFY cannot be used in a function that returns a value, as it leaves with a bare return.
    // The body is logged here because get() on the next line throws when the reply carries no user
    // id.
    if (reg.status != 200)
        qWarning("register: %s", reg.raw.c_str());
    const std::int64_t id = reg.body["data"]["user_id"].get<std::int64_t>();
    client.post(api + "/auth/verify-email", {{"user_id", id}, {"code", codeIn(lastMail(m_service))}});
    client.login(name, "parola-123");
    return client;
}

void TestService::loginAndSessions()
{
    Client client(m_service);
    Reply reply = client.login("demo", "Velmor2026!");
    CHECK_STATUS(reply, 200);
    QVERIFY(reply.body["success"] == true);
    // The cookie keeps the PHPSESSID name, and deactivationAndReactivation() cuts exactly this
    // prefix off to obtain the token.
    QVERIFY(QByteArray::fromStdString(reply.header("Set-Cookie")).startsWith("PHPSESSID="));
    const std::string token = reply.body["data"]["token"];
    QCOMPARE(reply.body["data"]["user"]["username"], "demo");
    QCOMPARE(client.get(api + "/profile").status, 200);

    Client bare(m_service);
    bare.cookie = token; // a bare token as the whole Cookie value
    // A 200 here means the service accepts the session both as "PHPSESSID=token" and as the token
    // alone. The client in deactivationAndReactivation() depends on the second form as well.
    QCOMPARE(bare.get(api + "/notes?page=1").status, 200);

    Client stranger(m_service);
    QCOMPARE(stranger.get(api + "/notes?page=1").status, 401);
    stranger.cookie = "PHPSESSID=0123";
    QCOMPARE(stranger.get(api + "/profile").status, 401);
    // A wrong password for a known account and an unknown name must both give 401, so the status
    // does not tell which names exist. The message is checked for being text, not for its wording.
    for (const auto& [user, password] : std::vector<std::pair<std::string, std::string>>{{"demo", "yanlış"}, {"kimse", "x"}}) {
        Reply refused = stranger.post(api + "/auth/login", {{"username", user}, {"password", password}});
        CHECK_STATUS(refused, 401);
        QVERIFY(refused.body["success"] == false);
        QVERIFY(refused.body["message"].is_string());
    }
}

// Follows one account from sign-up over a wrong code and a resent one to the first login, then
// tries sign-ups that must be refused. The order matters: the duplicate cases need "yeni_kisi" and
// its address to be taken already.
void TestService::registrationAndVerification()
{
    Client client(m_service);
    Reply reg = client.post(api + "/auth/register", {{"username", "yeni_kisi"}, {"email", "yeni@example.org"}, {"password", "parola-123"}});
    CHECK_STATUS(reg, 200);
    QVERIFY(reg.body["data"]["verification_required"] == true);
    const std::int64_t userId = reg.body["data"]["user_id"];
    const std::string code = codeIn(lastMail(m_service));
    QCOMPARE(code.size(), std::size_t(6));

    // The password is right but the address is not verified yet, so the answer is 403 and not the
    // 401 of a wrong password.
    CHECK_STATUS(client.post(api + "/auth/login", {{"username", "yeni_kisi"}, {"password", "parola-123"}}), 403);
    // The real code is random to the test, so a fixed wrong guess could be right by chance. If the
    // code is "000000" the guess becomes "111111"; in any other case "000000" is wrong.
    const std::string wrong = code == "000000" ? "111111" : "000000";
    CHECK_STATUS(client.post(api + "/auth/verify-email", {{"user_id", userId}, {"code", wrong}}), 400);
    Reply resend = client.post(api + "/auth/resend-verification", {{"user_id", userId}});
    CHECK_STATUS(resend, 200);
    // The code is read again after the resend, so the test does not assume that the first code is
    // still accepted.
    const std::string fresh = codeIn(lastMail(m_service));
    Reply verified = client.post(api + "/auth/verify-email", {{"user_id", userId}, {"code", fresh}});
    CHECK_STATUS(verified, 200);
    QCOMPARE(verified.body["data"]["username"], "yeni_kisi");
    CHECK_STATUS(client.login("yeni_kisi", "parola-123"), 200);

    // In order: a taken name, a taken address, a name of one letter, an address without an @ and a
    // password of three characters. "gecerli" can appear twice because the first attempt is
    // refused and so leaves the name free.
    for (const Json& body : {Json{{"username", "yeni_kisi"}, {"email", "baska@example.org"}, {"password", "parola-123"}},
                             Json{{"username", "diger"}, {"email", "yeni@example.org"}, {"password", "parola-123"}},
                             Json{{"username", "a"}, {"email", "a@example.org"}, {"password", "parola-123"}},
                             Json{{"username", "gecerli"}, {"email", "adres-degil"}, {"password", "parola-123"}},
                             Json{{"username", "gecerli"}, {"email", "g@example.org"}, {"password", "123"}}}) {
        Reply refused = client.post(api + "/auth/register", body);
        CHECK_STATUS(refused, 400);
        QVERIFY(refused.body["success"] == false);
    }

    CHECK_STATUS(client.post(api + "/auth/choose-plan", {{"user_id", userId}, {"plan_id", 1}}), 200);
    // Plan 1 can be picked directly, while plan 3 answers 403. plansAndPayments() shows the way to
    // a higher plan: a payment that is approved.
    CHECK_STATUS(client.post(api + "/auth/choose-plan", {{"user_id", userId}, {"plan_id", 3}}), 403);
}

void TestService::passwordResetAnswersAlike()
{
    Client client(m_service);
    Reply known = client.post(api + "/auth/forgot-password", {{"email", "demo@velmor.local"}});
    // The mail is looked at before the second request, since lastMail() knows just the newest one
    // and could not tell which request had sent it.
    QVERIFY(lastMail(m_service).contains("/reset-password?token="));
    Reply unknown = client.post(api + "/auth/forgot-password", {{"email", "yok@example.org"}});
    CHECK_STATUS(known, 200);
    // The whole body is compared, byte for byte. Any difference, even a changed word, would let a
    // caller find out which addresses have an account.
    QCOMPARE(unknown.raw, known.raw);
}

void TestService::deactivationAndReactivation()
{
    Client user = newUser("kapanan");
    // The client keeps the cookie as "PHPSESSID=token", but the Authorization header wants the
    // token alone after "Bearer ", so the name and equals sign are cut off.
    const std::string token = user.cookie.substr(std::string("PHPSESSID=").size());
    const std::string path = "/api/mobile/deactivate-account.php";
    // Both proofs are needed. A valid token with the wrong password gives 401, and so does the
    // right password without the Authorization header; the account must still be active after both
    // for the third request to succeed.
    CHECK_STATUS(user.withHeaders("POST", path, {{"Authorization", "Bearer " + token}}, {{"password", "yanlis"}, {"reason", ""}}), 401);
    CHECK_STATUS(user.withHeaders("POST", path, {}, {{"password", "parola-123"}}), 401);
    Reply done = user.withHeaders("POST", path, {{"Authorization", "Bearer " + token}}, {{"password", "parola-123"}, {"reason", "Kullanıcı talebi"}});
    CHECK_STATUS(done, 200);
    QCOMPARE(user.get(api + "/profile").status, 401); // the sessions went with it

    // A closed account with the right password gets 403 and a message that names the reason, which
    // sets it apart from the 401 for a wrong password.
    Reply refused = user.post(api + "/auth/login", {{"username", "kapanan"}, {"password", "parola-123"}});
    CHECK_STATUS(refused, 403);
    QVERIFY(QString::fromStdString(refused.body["message"]).contains("deaktif"));
    CHECK_STATUS(user.post(api + "/mobile/reactivate-account", {{"username", "kapanan"}, {"password", "yanlis"}}), 401);
    Reply back = user.post(api + "/mobile/reactivate-account", {{"username", "kapanan"}, {"password", "parola-123"}});
    CHECK_STATUS(back, 200);
    QCOMPARE(back.body["data"]["username"], "kapanan");
    // Reactivation signs the user in as well: its auth_token is used directly as the cookie value,
    // without a login in between.
    user.cookie = back.body["data"]["auth_token"];
    CHECK_STATUS(user.get(api + "/profile"), 200);
    // The account is active again by now, so a second reactivation is refused with 400 even though
    // the password is right. The route is not a second way to log in.
    CHECK_STATUS(user.post(api + "/mobile/reactivate-account", {{"username", "kapanan"}, {"password", "parola-123"}}), 400);
}

// Takes one note through its states: created, edited, pinned, archived, shared, trashed, restored
// and removed for good. Each step starts from the state the one before it left, so steps cannot be
// reordered or dropped without changing the statuses expected later.
void TestService::noteLifecycle()
{
    Client user = newUser("notcu");
    // The note has an empty title, which is allowed, and its tags come as a JSON list. The edit
    // further down sends them as one string instead.
    Reply created = user.post(api + "/notes", {{"title", ""}, {"content", "<p>İlk not</p>"}, {"tags", {"iş", "acil"}}, {"category_id", 2}});
    CHECK_STATUS(created, 200);
    const std::int64_t id = created.body["data"]["note"]["id"];
    const std::string note = api + "/notes/" + std::to_string(id);
    QCOMPARE(created.body["data"]["note"]["category"]["id"], 2);
    QCOMPARE(created.body["data"]["note"]["tags"], Json({"iş", "acil"}));
    QVERIFY(created.body["data"]["note"]["is_pinned"] == false);

    // Tags may also be comma-separated text. "a, b,,c " is split at the commas, the parts are
    // trimmed and the empty one is dropped, leaving a, b and c. A null category takes the note out
    // of category 2 rather than leaving it as it was.
    Reply saved = user.put(note, {{"title", "<b>Başlık</b>"}, {"content", "<p>İkinci</p>"}, {"category_id", nullptr}, {"tags", "a, b,,c "}, {"is_pinned", true}});
    CHECK_STATUS(saved, 200);
    Json page = user.get(api + "/notes?page=1").body["data"];
    QCOMPARE(page["notes"][0]["id"], id);
    QCOMPARE(page["notes"][0]["tags"], Json({"a", "b", "c"}));
    QVERIFY(page["notes"][0]["category"].is_null());
    QVERIFY(page["notes"][0]["is_pinned"] == true);
    QCOMPARE(page["pagination"]["total"], 1);
    QCOMPARE(page["pagination"]["total_pages"], 1);

    CHECK_STATUS(user.put(note + "/unpin"), 200);
    QVERIFY(user.get(api + "/notes?page=1").body["data"]["notes"][0]["is_pinned"] == false);
    CHECK_STATUS(user.put(note + "/pin"), 200);
    CHECK_STATUS(user.put(note + "/archive"), 200);
    // Archiving is not idempotent: the note is already archived, so the second request is an error
    // and not a silent success.
    CHECK_STATUS(user.put(note + "/archive"), 400);
    // An archived note leaves the ordinary list and shows up in the archive. Search follows the
    // same split, which is why the query two lines down asks for the archive explicitly; its
    // %C4%B0 is the letter İ in UTF-8.
    QCOMPARE(user.get(api + "/notes?page=1").body["data"]["notes"].size(), 0u);
    QCOMPARE(user.get(api + "/notes/archive?page=1").body["data"]["notes"].size(), 1u);
    QCOMPARE(user.get(api + "/notes/search?q=%C4%B0kinci&archive=true").body["data"]["notes"].size(), 1u);
    CHECK_STATUS(user.put(note + "/unarchive"), 200);
    CHECK_STATUS(user.post(note + "/reminder", {{"note_id", id}}), 200);
    // The note is named twice, in the path and in the body. When the two differ, here by one, the
    // request is refused instead of one of them quietly winning.
    CHECK_STATUS(user.post(note + "/reminder", {{"note_id", id + 1}}), 400);

    Reply share = user.post(note + "/share");
    CHECK_STATUS(share, 200);
    const std::string url = share.body["data"]["share_url"];
    QVERIFY(QString::fromStdString(url).startsWith(m_service.origin() + "/share/"));
    // The service hands out absolute addresses while the client wants a path, so the origin is cut
    // off the front. The startsWith check above makes sure that this length is the right one.
    Reply shared = user.get(url.substr(m_service.origin().size()));
    CHECK_STATUS(shared, 200);
    // Shown as text, never as markup.
    QVERIFY(shared.raw.find("&lt;b&gt;Başlık") != std::string::npos);
    // The title was saved as "<b>Başlık</b>". Finding the escaped form is not enough, as a page
    // could show the title twice, once raw, so the raw form must be absent too.
    QVERIFY(shared.raw.find("<b>Başlık") == std::string::npos);

    CHECK_STATUS(user.del(note + "/permanent"), 400); // only from the trash
    CHECK_STATUS(user.del(note), 200);
    QCOMPARE(user.get(api + "/notes/trash?page=1").body["data"]["notes"][0]["id"], id);
    // "kinci" is found inside "İkinci", so the search matches parts of words. It also keeps clear
    // of how the capital İ is folded.
    QCOMPARE(user.get(api + "/notes/search?q=kinci&trash=true").body["data"]["notes"].size(), 1u);
    CHECK_STATUS(user.post(note + "/restore"), 200);
    // The restore brought the note back to the list, so it has to go to the trash again before it
    // can be removed for good.
    CHECK_STATUS(user.del(note), 200);
    CHECK_STATUS(user.del(note + "/permanent"), 200);
    // After permanent removal the id is simply unknown, hence 404, the same answer another user's
    // note gives in usersAreIsolated().
    CHECK_STATUS(user.put(note, {{"content", "x"}}), 404);
}

void TestService::pagesFiltersAndLookups()
{
    Client demo(m_service);
    demo.login("demo", "Velmor2026!");
    Json first = demo.get(api + "/notes?page=1").body["data"];
    // A page holds 20 notes. With two pages in all, the total has to be 20 plus whatever the
    // second page returns, which is checked below without fixing the number of demo notes.
    QCOMPARE(first["notes"].size(), 20u);
    QCOMPARE(first["pagination"]["total_pages"], 2);
    QVERIFY(first["notes"][0]["is_pinned"] == true);
    QVERIFY(first["notes"][0]["attachments"].is_array());
    Json second = demo.get(api + "/notes?page=2").body["data"];
    QCOMPARE(second["pagination"]["page"], 2);
    QCOMPARE(first["pagination"]["total"].get<int>(), 20 + int(second["notes"].size()));

    const Json inCategory = demo.get(api + "/notes?page=1&category=2").body["data"]["notes"];
    // A loop over an empty list checks nothing and passes, so each filter first has to return
    // something. The same holds for the tag filter below.
    QVERIFY(!inCategory.empty());
    for (const Json& n : inCategory)
        QCOMPARE(n["category"]["id"], 2);
    // The tag is "günlük", with each ü percent-encoded as %C3%BC.
    const Json tagged = demo.get(api + "/notes?page=1&tag=g%C3%BCnl%C3%BCk").body["data"]["notes"];
    QVERIFY(!tagged.empty());
    for (const Json& n : tagged)
        QVERIFY(std::find(n["tags"].begin(), n["tags"].end(), "günlük") != n["tags"].end());

    const Json categories = demo.get(api + "/categories").body["data"];
    QVERIFY(categories.is_array() && !categories.empty());
    QVERIFY(categories[0]["created_at"].is_string());
    Client anonymous(m_service);
    CHECK_STATUS(anonymous.get(api + "/demo/categories"), 200);
    QCOMPARE(anonymous.get(api + "/demo/categories").body["data"]["categories"].size(), 5u);
    const Json tags = demo.get(api + "/tags/popular").body["data"]["tags"];
    QCOMPARE(tags[0]["name"], "günlük");
    QVERIFY(tags[0]["count"].is_number_integer());

    const Json profile = demo.get(api + "/profile").body["data"];
    for (const char* key : {"user", "plan", "statistics", "subscription", "storage"})
        QVERIFY2(profile.contains(key), key);
    // These are lower bounds, so the demo data may gain archived or deleted notes without breaking
    // the test.
    QVERIFY(profile["statistics"]["archived_notes"].get<int>() >= 2);
    QVERIFY(profile["statistics"]["deleted_notes"].get<int>() >= 2);
    QVERIFY(profile["plan"]["features"].is_array());
}

void TestService::attachments()
{
    Client user = newUser("dosyaci");
    const std::int64_t id = user.post(api + "/notes", {{"title", ""}, {"content", "dosyalar"}, {"tags", Json::array()}, {"category_id", nullptr}}).body["data"]["note"]["id"];
    const std::string files = api + "/notes/" + std::to_string(id) + "/attachments";

    // The name tries to climb out of the folder and must be cut down to "passwd". The content has
    // a zero byte in the middle, so its length is given explicitly: k, ö as two bytes, k, the zero
    // and "veri" make 9. Without the length the string would end at the zero.
    Reply one = user.upload(files, {{"../../etc/passwd", std::string("kök\0veri", 9)}});
    CHECK_STATUS(one, 200);
    const Json record = one.body["data"];
    QCOMPARE(record["file_name"], "passwd");
    QCOMPARE(record["file_size"], 9);
    // The stored path must not contain the name the client sent, so that name has no say in where
    // the file lands or what it overwrites. The original name is kept in the record and comes back
    // in Content-Disposition.
    QVERIFY(!QString::fromStdString(record["file_path"]).contains("passwd"));
    QVERIFY(QFile::exists(m_service.dataDir() + "/uploads/" + QString::fromStdString(record["file_path"])));

    Reply three = user.upload(files, {{"a.txt", "1"}, {"b.pdf", "2"}, {"rapor ğ.png", "3"}});
    CHECK_STATUS(three, 200);
    // With several files in one request the reply's data carries a count. For the single file
    // above it was the record itself.
    QCOMPARE(three.body["data"]["count"], 3);

    const std::string downloadUrl = record["download_url"];
    QVERIFY(QString::fromStdString(downloadUrl).startsWith(m_service.origin()));
    Reply download = user.get(downloadUrl.substr(m_service.origin().size()));
    CHECK_STATUS(download, 200);
    QCOMPARE(download.raw, std::string("kök\0veri", 9));
    QVERIFY(QString::fromStdString(download.header("Content-Disposition")).contains("filename=\"passwd\""));
    Client anonymous(m_service);
    // The download address needs a session, so without one it answers 401. The address under
    // /uploads/ is served without a session to whoever knows the generated file name.
    CHECK_STATUS(anonymous.get(downloadUrl.substr(m_service.origin().size())), 401);
    CHECK_STATUS(anonymous.get("/uploads/" + record["file_path"].get<std::string>()), 200);
    // A path that steps out of the uploads folder must end in 404 and not reach files of the data
    // directory beside it.
    CHECK_STATUS(anonymous.get("/uploads/../velmor.db"), 404);

    const Json listed = user.get(api + "/notes?page=1").body["data"]["notes"][0]["attachments"];
    // One file from the first upload and three from the second make four, all listed with the
    // note.
    QCOMPARE(listed.size(), 4u);
    CHECK_STATUS(user.del(files + "/" + std::to_string(record["id"].get<int>())), 200);
    CHECK_STATUS(user.del(files + "/" + std::to_string(record["id"].get<int>())), 404);
    // Deleting removes the file from disk along with its record. The second delete above finds no
    // record any more and gives 404.
    QVERIFY(!QFile::exists(m_service.dataDir() + "/uploads/" + QString::fromStdString(record["file_path"])));
}

void TestService::aiHelpersAndPlanLimits()
{
    Client demo(m_service);
    demo.login("demo", "Velmor2026!");
    const std::string text = "<p>Toplantıda proje takvimi konuşuldu. Proje ekibi takvimi onayladı. Hava güzeldi. "
                             "Proje bütçesi de gözden geçirildi.</p>";
    Reply tags = demo.post(api + "/ai/suggest-tags", {{"content", text}});
    CHECK_STATUS(tags, 200);
    // "Proje" appears three times in the text and "takvimi" twice, so the most frequent word comes
    // first, in lower case.
    QCOMPARE(tags.body["data"]["tags"][0], "proje");
    Reply summary = demo.post(api + "/ai/generate-summary", {{"content", text}});
    CHECK_STATUS(summary, 200);
    QVERIFY(summary.body["data"]["summary"].get<std::string>().find("Proje") != std::string::npos);
    QCOMPARE(demo.post(api + "/ai/generate-summary", {{"content", text}}).raw, summary.raw); // deterministic

    Client free = newUser("ucretsiz");
    // A plan without the AI helpers gets an ordinary answer naming every plan that has them.
    std::vector<std::string> withAi, withoutAi;
    const Json plans = free.get(api + "/plans").body["data"]["plans"];
    // The plans are sorted by their feature list instead of by fixed names, so the test still
    // holds if a plan gains or loses the AI helpers.
    for (const Json& plan : plans) {
        const Json& features = plan["features"];
        const bool ai = std::find(features.begin(), features.end(), "ai_assistant") != features.end();
        (ai ? withAi : withoutAi).push_back(plan["name"]);
    }
    // Both groups must have members, or one of the loops over the names below would check nothing.
    QVERIFY(!withAi.empty() && !withoutAi.empty());
    for (const char* route : {"/ai/suggest-tags", "/ai/generate-summary"}) {
        Reply refused = free.post(api + route, {{"content", text}});
        CHECK_STATUS(refused, 200);
        // The refusal is an ordinary 200 with success set to false and no data, unlike the note
        // limit further down, which answers 403.
        QCOMPARE(refused.body["success"], false);
        QVERIFY(!refused.body.contains("data"));
        const std::string message = refused.body["message"];
        QVERIFY2(message.find("limit") != std::string::npos, message.c_str()); // shown as a warning
        for (const std::string& name : withAi)
            QVERIFY2(message.find(name) != std::string::npos, message.c_str());
        for (const std::string& name : withoutAi)
            QVERIFY2(message.find(name) == std::string::npos, message.c_str());
    }

    // A new account has no notes, so these 50 fill the free plan exactly and the next one, the
    // 51st, is refused.
    for (int i = 0; i < 50; ++i)
        free.post(api + "/notes", {{"title", ""}, {"content", std::to_string(i)}, {"tags", Json::array()}, {"category_id", nullptr}});
    Reply full = free.post(api + "/notes", {{"title", ""}, {"content", "51"}, {"tags", Json::array()}, {"category_id", nullptr}});
    CHECK_STATUS(full, 403);
    QVERIFY(full.body["message"].is_string());

    const std::int64_t id = free.get(api + "/notes?page=1").body["data"]["notes"][0]["id"];
    const std::string files = api + "/notes/" + std::to_string(id) + "/attachments";
    // The file has 6 MB and is refused on the free plan with 413, whereas requestSizesAreBounded()
    // uploads 9 MB on the demo's plan. The limit therefore depends on the plan and not just on the
    // route.
    CHECK_STATUS(free.upload(files, {{"buyuk.bin", std::string(6 * 1024 * 1024, 'x')}}), 413);
    // Four files in one request are too many for the free plan. attachments() sends three at once
    // to a note that already has one and succeeds, so what counts is the number in the request,
    // not the number on the note.
    CHECK_STATUS(free.upload(files, {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}}), 403);
}

// For each row, "first" is the tag that must lead, "present" lists tags that must be there in any
// position, and "absent" lists words that must not be offered.
void TestService::aiTagSuggestions_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    QTest::newRow("turkish casing") << "<p>IRMAK ırmak Irmak kenarı. İZMİR İzmir izmir yolu.</p>"
                                    << "ırmak" << QStringList{"izmir"} << QStringList{"irmak", "ızmir", "IRMAK"};
    // "için" stands there three times and "kahve" twice, yet "kahve" must win, so common Turkish
    // and English words are left out before the counting decides.
    QTest::newRow("stop words") << "Ve ve ve için için için bunlar bunlar çünkü çünkü ancak ancak Kahve kahve. "
                                   "The the and with with."
                                << "kahve" << QStringList{}
                                << QStringList{"için", "bunlar", "çünkü", "ancak", "the", "and", "with"};
    // Projeler, Projenin, Projeyi and Proje count as four uses of one word, takvimi and the two
    // takvim as three, and kalem as two. The inflected forms themselves must not show up as tags.
    QTest::newRow("inflected forms count as one")
        << "Projeler hazır. Projenin takvimi belli. Projeyi bitirdik. Proje güzel. Takvim takvim önemli. "
           "Kalem kalem."
        << "proje" << QStringList{"takvim", "kalem"} << QStringList{"projeler", "projenin", "projeyi", "takvimi"};
    // The ending after an apostrophe is dropped, for the straight and the curly one alike, so the
    // three forms add up to "istanbul".
    QTest::newRow("proper noun endings") << "İstanbul'da, İstanbul'a ve İstanbul’dan geçtik. Ankara yolu."
                                         << "istanbul" << QStringList{"ankara"} << QStringList{"istanbul'da"};
    // Scripts, styles, comments and attributes must not supply words. References are decoded
    // first: "&ccedil;ay&#x15F;&ouml;len" has to become the one word "çayşölen" and not fall apart
    // into pieces such as "ccedil" or "x15f". Unknown references such as "&bogus;" leave no word
    // behind either.
    QTest::newRow("markup and entities")
        << "<div class=\"kutu renk\"><script>var gizli = 1;</script><style>.renk{color:red}</style>"
           "<p>Kitap&nbsp;okuma &amp; kitap&#305; &lt;br&gt; kitaplar &ccedil;ay&#x15F;&ouml;len&hellip;"
           "<!-- yorum yorum yorum --> &bogus; &copy;</p></div>"
        << "kitap" << QStringList{"okuma", "çayşölen"}
        << QStringList{"div", "class", "kutu", "renk", "script", "var", "gizli", "style", "color", "red", "nbsp",
                       "amp", "305", "x15f", "ccedil", "ouml", "hellip", "lt", "gt", "br", "yorum", "bogus", "copy"};
}

void TestService::aiTagSuggestions()
{
    QFETCH(QString, content);
    QFETCH(QString, first);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    Client demo(m_service);
    demo.login("demo", "Velmor2026!");
    Reply reply = demo.post(api + "/ai/suggest-tags", {{"content", content.toStdString()}});
    CHECK_STATUS(reply, 200);
    QCOMPARE(reply.body["success"], true);
    QStringList tags;
    for (const Json& tag : reply.body["data"]["tags"])
        tags << QString::fromStdString(tag.get<std::string>());
    // The whole list is put into the failure messages, so a failing row shows what was offered and
    // not just which check failed.
    const QByteArray shown = tags.join(" | ").toUtf8();
    QVERIFY2(!tags.isEmpty() && tags.size() <= 5, shown.constData());
    QCOMPARE(tags.first(), first);
    for (const QString& tag : present)
        QVERIFY2(tags.contains(tag), shown.constData());
    for (const QString& tag : absent)
        QVERIFY2(!tags.contains(tag), shown.constData());
    // A space, an angle bracket, an ampersand or a semicolon in a tag would mean that two words
    // were joined or that markup leaked through.
    for (const QString& tag : tags)
        QVERIFY2(!tag.contains(QRegularExpression("[<>&;\\s]")), shown.constData());
    // removeDuplicates() returns how many entries it removed, so 0 means that all tags differ. It
    // changes the list, which is why it comes last.
    QCOMPARE(tags.removeDuplicates(), 0);
}

void TestService::aiSummaries_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("summary");

    // A text this short comes back complete. Tags vanish without leaving gaps and "&amp;" turns
    // into a plain ampersand.
    QTest::newRow("short note kept whole, markup removed")
        << "<p>Tek cümle &amp; biraz <b>kalın</b> yazı.</p>" << "Tek cümle & biraz kalın yazı.";
    // Two sentences remain, those that share the words about the project and its budget, and they
    // keep the order of the text. The heading and the unrelated sentences around them drop out.
    QTest::newRow("representative sentences in text order")
        << "<h1>Hava</h1><p>Hava bugün çok güzeldi. Proje bütçesi onaylandı. Kahve içtik! Yemek lezzetliydi. "
           "Proje bütçesi, proje takvimi ve projenin bütçe raporu toplantıda konuşuldu. Akşam erken yattım?</p>"
        << "Proje bütçesi onaylandı. Proje bütçesi, proje takvimi ve projenin bütçe raporu toplantıda konuşuldu.";
    // The same letter can be written in decimal or hex: &#305; and &#x131; are both ı and &#351;
    // is ş, which together give "Başlık satırı". The style and the script leave nothing behind.
    QTest::newRow("scripts, styles and character references")
        << "<style>p{color:red}</style><p>Ba&#351;l&#x131;k sat&#305;r&#305;</p><script>alert('x')</script>"
        << "Başlık satırı";
    // "kelime " is 7 characters long, so 57 of them make 399; without the last space and with the
    // ellipsis the summary has 399 characters again. One more word would bring it to 406. The cut
    // falls between words, never inside one.
    QTest::newRow("an endless sentence is cut at a word")
        << QString("kelime ").repeated(100) + "son." << QString("kelime ").repeated(57).chopped(1) + "…";
    // The list items carry no full stop, so their ends have to separate the text. Otherwise the
    // result would run together as "Süt alEkmek al".
    QTest::newRow("paragraphs end sentences")
        << "<ul><li>Süt al</li><li>Ekmek al</li></ul>" << "Süt al Ekmek al";
}

void TestService::aiSummaries()
{
    QFETCH(QString, content);
    QFETCH(QString, summary);
    Client demo(m_service);
    demo.login("demo", "Velmor2026!");
    Reply reply = demo.post(api + "/ai/generate-summary", {{"content", content.toStdString()}});
    CHECK_STATUS(reply, 200);
    QCOMPARE(reply.body["success"], true);
    // An exact comparison works because the helper gives the same summary for the same text, which
    // aiHelpersAndPlanLimits() checks.
    QCOMPARE(QString::fromStdString(reply.body["data"]["summary"].get<std::string>()), summary);
}

// Each row is a complete request body, kept as bytes, since several of them are not valid JSON and
// could not be built with the Json type.
void TestService::aiBadInputIsRefused_data()
{
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("no body") << QByteArray();
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("not json") << QByteArray("merhaba dünya");
    QTest::newRow("json list") << QByteArray("[\"metin\"]");
    QTest::newRow("number content") << QByteArray("{\"content\":5}");
    QTest::newRow("list content") << QByteArray("{\"content\":[\"a\",\"b\"]}");
    QTest::newRow("null content") << QByteArray("{\"content\":null}");
    QTest::newRow("empty content") << QByteArray("{\"content\":\"\"}");
    // Once the tags are gone just spaces remain, the non-breaking one included, so this counts as
    // empty content.
    QTest::newRow("markup only") << QByteArray("{\"content\":\"<p> &nbsp; </p><br/>\"}");
    // The length is given because the first byte is zero and would otherwise end the string at
    // once. The 16 bytes include the literal's closing zero.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{\"content\":1", 16);
    // The byte C3 opens a two-byte UTF-8 sequence, but 28 is a plain bracket and cannot continue
    // it.
    QTest::newRow("invalid utf-8") << QByteArray("{\"content\":\"ab\xc3\x28\"}");
    // 300 KB is refused, while the test itself ends with a note of about 100 KB that is accepted,
    // so the limit lies between the two.
    QTest::newRow("huge") << QByteArray("{\"content\":\"" + QByteArray(300 * 1024, 'a') + "\"}");
}

void TestService::aiBadInputIsRefused()
{
    QFETCH(QByteArray, body);
    Client demo(m_service);
    demo.login("demo", "Velmor2026!");
    for (const char* route : {"/ai/suggest-tags", "/ai/generate-summary"}) {
        // The demo account has the AI helpers, so a refusal here comes from the body and not from
        // the plan. postRaw() passes the bytes on as they are.
        Reply reply = demo.postRaw(api + route, body.toStdString());
        QVERIFY2(reply.status == 400, reply.raw.c_str());
        QCOMPARE(reply.body["success"], false);
        QVERIFY2(reply.body["message"].is_string() && !reply.body["message"].get<std::string>().empty(),
                 reply.raw.c_str());
    }
    // The service is still answering, and a long but allowed note is served.
    std::string note;
    // Whole paragraphs are added until the note reaches 102400 bytes, so it ends slightly above
    // that and its markup stays complete.
    while (note.size() < 100 * 1024)
        note += "<p>Uzun bir not yazıldı ve <i>kaydedildi</i>. </p>";
    CHECK_STATUS(demo.post(api + "/ai/suggest-tags", {{"content", note}}), 200);
    CHECK_STATUS(demo.post(api + "/ai/generate-summary", {{"content", note}}), 200);
}

void TestService::notifications()
{
    Client user = newUser("bildirimci");
    Json list = user.get(api + "/notifications").body["data"];
    // A new account starts with one unread notification. The counts below build on it: 2 after the
    // test notification, 1 after reading one and 0 after reading all.
    QCOMPARE(list["unread_count"], 1);
    CHECK_STATUS(user.post(api + "/notifications/test"), 200);
    Reply again = user.get(api + "/notifications");
    CHECK_STATUS(again, 200);
    list = again.body["data"];
    QCOMPARE(list["unread_count"], 2);
    const Json first = list["notifications"][0];
    for (const char* key : {"id", "title", "message", "type", "is_read", "created_at"})
        QVERIFY2(first.contains(key), key);
    CHECK_STATUS(user.put(api + "/notifications/" + std::to_string(first["id"].get<int>()) + "/read"), 200);
    QCOMPARE(user.get(api + "/notifications").body["data"]["unread_count"], 1);
    CHECK_STATUS(user.put(api + "/notifications/read-all"), 200);
    QCOMPARE(user.get(api + "/notifications").body["data"]["unread_count"], 0);
}

void TestService::plansAndPayments()
{
    Client user = newUser("odeyen");
    const std::int64_t userId = user.get(api + "/profile").body["data"]["user"]["id"];
    const Json plans = user.get(api + "/plans").body["data"]["plans"];
    QCOMPARE(plans.size(), 3u);
    // Exactly one plan carries the recommendation. The flag is the number 1 and not a JSON true,
    // so it is compared as a number.
    QCOMPARE(std::count_if(plans.begin(), plans.end(), [](const Json& p) { return p["is_recommended"] == 1; }), 1);

    Reply iban = user.post(api + "/payment/create", {{"user_id", userId}, {"plan_id", 2}, {"payment_method", "iban"},
                                                     {"billing_name", "Mobile User"}, {"billing_email", ""}, {"billing_phone", ""}});
    CHECK_STATUS(iban, 200);
    for (const char* key : {"iban", "bank_name", "account_holder", "amount", "payment_instructions"})
        QVERIFY2(iban.body["data"].contains(key), key);
    Reply card = user.post(api + "/payment/create", {{"plan_id", 2}, {"payment_method", "paytr"}, {"billing_name", "A"},
                                                     {"billing_email", "a@b.c"}, {"billing_phone", "5"}});
    // The card method is turned down in an ordinary reply and must not leave a payment behind; the
    // pending list below would otherwise hold two entries instead of one.
    QVERIFY(card.body["success"] == false);
    Reply settings = user.post("/admin/api.php", {{"action", "get_iban_settings"}});
    QVERIFY(settings.body["settings"]["iban_number"].is_string());

    const Json pending = user.get("/api/mobile/payment/pending?user_id=" + std::to_string(userId)).body["data"]["payments"];
    QCOMPARE(pending.size(), 1u);
    QCOMPARE(pending[0]["status"], "pending");
    const std::string paymentId = pending[0]["payment_id"];
    QCOMPARE(user.get("/api/mobile/payment/status/" + paymentId).body["data"]["status_text"], "Onay bekliyor");

    QByteArray output;
    // Payments are approved from the command line while the service keeps running, and the
    // requests below must see the change without a restart. The second approval ends with exit
    // code 1, since the payment is no longer pending.
    QCOMPARE(m_service.runCommand({"approve-payment", QString::fromStdString(paymentId)}, &output), 0);
    QCOMPARE(m_service.runCommand({"approve-payment", QString::fromStdString(paymentId)}), 1);
    const Json status = user.get("/api/mobile/payment/status/" + paymentId).body["data"];
    QCOMPARE(status["status_text"], "Onaylandı");
    // Plan 2, the one paid for, is named Premium. The plan changes with the approval, not when the
    // payment is created.
    QCOMPARE(user.get(api + "/profile").body["data"]["plan"]["name"], "Premium");
    QVERIFY(user.get(api + "/notifications").body["data"]["notifications"][0]["title"] == "Ödemeniz onaylandı");

    Reply second = user.post(api + "/payment/create", {{"user_id", userId}, {"plan_id", 3}, {"payment_method", "iban"},
                                                       {"billing_name", "X"}, {"billing_email", ""}, {"billing_phone", ""}});
    const std::string rejected = second.body["data"]["payment_id"];
    // The note given on the command line reaches the user as admin_notes. A rejected payment for
    // plan 3 leaves the plan as it was, so the profile still says Premium.
    QCOMPARE(m_service.runCommand({"reject-payment", QString::fromStdString(rejected), "--note", "Tutar eksik"}), 0);
    const Json declined = user.get("/api/mobile/payment/status/" + rejected).body["data"];
    QCOMPARE(declined["admin_notes"], "Tutar eksik");
    QCOMPARE(user.get(api + "/profile").body["data"]["plan"]["name"], "Premium");
}

// Bob is signed in and tries to reach Alice's note, file and notification through each kind of
// request. The answer is 404 and not 403, the same as for an id that does not exist, so he does
// not even learn that there is something there.
void TestService::usersAreIsolated()
{
    Client alice = newUser("alice");
    Client bob = newUser("bob");
    const Json note = alice.post(api + "/notes", {{"title", ""}, {"content", "gizli"}, {"tags", {"özel"}}, {"category_id", nullptr}}).body["data"]["note"];
    const std::string path = api + "/notes/" + std::to_string(note["id"].get<int>());
    const Json record = alice.upload(path + "/attachments", {{"g.txt", "gizli"}}).body["data"];

    CHECK_STATUS(bob.put(path, {{"content", "ele geçti"}}), 404);
    for (const char* action : {"/pin", "/archive", "/unarchive"})
        CHECK_STATUS(bob.put(path + action), 404);
    CHECK_STATUS(bob.del(path), 404);
    CHECK_STATUS(bob.post(path + "/share"), 404);
    CHECK_STATUS(bob.upload(path + "/attachments", {{"x", "y"}}), 404);
    CHECK_STATUS(bob.del(path + "/attachments/" + std::to_string(record["id"].get<int>())), 404);
    // Without a session this address gives 401, as attachments() shows. Bob has one, so it is the
    // ownership check that turns him away.
    CHECK_STATUS(bob.get(record["download_url"].get<std::string>().substr(m_service.origin().size())), 404);
    QCOMPARE(bob.get(api + "/notes/search?q=gizli").body["data"]["notes"].size(), 0u);
    // The tag is "özel", which Alice's note carries, so an empty list shows that the filter stays
    // within Bob's own notes.
    QCOMPARE(bob.get(api + "/notes?page=1&tag=%C3%B6zel").body["data"]["notes"].size(), 0u);
    const int aliceNotification = alice.get(api + "/notifications").body["data"]["notifications"][0]["id"];
    CHECK_STATUS(bob.put(api + "/notifications/" + std::to_string(aliceNotification) + "/read"), 404);
    // A status alone does not prove that nothing was written, so Alice's note is read back at the
    // end.
    QCOMPARE(alice.get(api + "/notes?page=1").body["data"]["notes"][0]["content"], "gizli");
}

void TestService::hostileInput()
{
    Client demo(m_service);
    demo.login("demo", "Velmor2026!");
    // The total is taken before the odd queries and compared afterwards, so a statement slipped in
    // through the search or the login would show up as changed data.
    const int before = demo.get(api + "/notes?page=1").body["data"]["pagination"]["total"];
    // Decoded, these are a quote with "OR 1=1 --", the wildcards "%" and "_", and a "DROP TABLE
    // notes" after a closing bracket. Each must be treated as plain search text and answer 200.
    for (const char* q : {"%27%20OR%201%3D1%20--", "%25", "_", "%22%29%3B%20DROP%20TABLE%20notes%3B--"})
        CHECK_STATUS(demo.get(api + "/notes/search?q=" + std::string(q)), 200);
    // As a wildcard "%" would match all notes. No result means that it was looked for as the
    // character itself, which no demo note contains.
    QCOMPARE(demo.get(api + "/notes/search?q=%25").body["data"]["notes"].size(), 0u);
    CHECK_STATUS(demo.post(api + "/auth/login", {{"username", "demo' --"}, {"password", "x"}}), 401);
    QCOMPARE(demo.get(api + "/notes?page=1").body["data"]["pagination"]["total"], before);

    // From the top: unparsable text, JSON that is not an object, a title of the wrong type,
    // invalid UTF-8, tags given as an object, and a category that is no number or does not exist.
    // Each must come back as 400 with a message.
    const std::vector<std::pair<std::string, int>> bodies{
        {"{not json", 400}, {"[1,2,3]", 400}, {"\"text\"", 400}, {"{\"title\":5,\"content\":\"x\"}", 400},
        {std::string("{\"content\":\"\xff\xfe\"}"), 400}, {"{\"content\":\"x\",\"tags\":{\"a\":1}}", 400},
        {"{\"content\":\"x\",\"category_id\":\"abc\"}", 400}, {"{\"content\":\"x\",\"category_id\":999999}", 400}};
    for (const auto& [body, status] : bodies) {
        Reply reply = demo.postRaw(api + "/notes", body);
        QVERIFY2(reply.status == status, body.c_str());
        QVERIFY2(reply.body.is_object() && reply.body["message"].is_string(), reply.raw.c_str());
    }
    // Two megabytes pass the request limit but are too long for a note, hence 400. A 9 MB request
    // in requestSizesAreBounded() gets 413 before its body is read.
    CHECK_STATUS(demo.postRaw(api + "/notes", "{\"content\":\"" + std::string(2 * 1024 * 1024, 'a') + "\"}"), 400);
    CHECK_STATUS(demo.get(api + "/notes?page=abc"), 400);
    CHECK_STATUS(demo.get(api + "/notes?page=1&category=1%20OR%201"), 400);
    // Twenty nines do not fit into 64 bits. The id must neither wrap around to another note nor
    // cause a server error; it is just a note that is not there.
    CHECK_STATUS(demo.get(api + "/notes/99999999999999999999"), 404);
    CHECK_STATUS(demo.get("/nowhere"), 404);
    CHECK_STATUS(demo.get("/api/mobile/payment/status/PAY-../../etc"), 404);
    // The id comes as text that merely starts with a number, so it must be refused and not read as
    // user 1.
    CHECK_STATUS(demo.post(api + "/auth/verify-email", {{"user_id", "1 OR 1=1"}, {"code", "123456"}}), 400);
}

void TestService::dataSurvivesARestart()
{
    // A process of its own, because stopping the shared one would pull it away from the other
    // tests.
    ServiceProcess first(false);
    QVERIFY(first.start());
    Client client(first);
    Reply reg = client.post(api + "/auth/register", {{"username", "kalici"}, {"email", "k@example.org"}, {"password", "parola-123"}});
    const std::int64_t id = reg.body["data"]["user_id"];
    client.post(api + "/auth/verify-email", {{"user_id", id}, {"code", codeIn(lastMail(first))}});
    client.login("kalici", "parola-123");
    client.post(api + "/notes", {{"title", ""}, {"content", "kalıcı not"}, {"tags", Json::array()}, {"category_id", nullptr}});
    const std::string dataDir = first.dataDir().toStdString();
    const std::string oldCookie = client.cookie;
    // The first process has to be gone before the second opens the same data directory. The
    // directory and the cookie were copied out beforehand.
    first.stop();

    ServiceProcess second(false, QString::fromStdString(dataDir));
    QVERIFY(second.start());
    Client again(second);
    again.cookie = oldCookie; // sessions survive too
    QCOMPARE(again.get(api + "/notes?page=1").body["data"]["notes"][0]["content"], "kalıcı not");
    // After the old session and the note, this shows that the account, its password and its
    // verified state were stored as well.
    CHECK_STATUS(again.login("kalici", "parola-123"), 200);
}

void TestService::consoleHoldsNoSecrets()
{
    Client demo(m_service);
    Reply reply = demo.login("demo", "Velmor2026!");
    // The output covers all that the shared service has printed so far, not just this login. That
    // makes the check for "parola-123" worthwhile, as the accounts made by newUser() sent it
    // earlier in the run.
    const QByteArray output = m_service.output();
    QVERIFY(!output.contains("Velmor2026!"));
    QVERIFY(!output.contains(QByteArray::fromStdString(reply.body["data"]["token"].get<std::string>())));
    QVERIFY(!output.contains("parola-123"));
}

// Uploads many files at once for two users and checks that each reply describes the file of its
// own request. A service that looked up "the latest attachment" after storing one would mix up
// records here.
void TestService::parallelUploadsAnswerTheirOwnRecord()
{
    std::vector<Client> users;
    std::vector<std::string> paths;
    for (const char* name : {"yukleyen_a", "yukleyen_b"}) {
        users.push_back(newUser(name));
        const std::int64_t note = users.back().post(api + "/notes", {{"title", ""}, {"content", name}, {"tags", Json::array()}, {"category_id", nullptr}}).body["data"]["note"]["id"];
        paths.push_back(api + "/notes/" + std::to_string(note) + "/attachments");
    }
    // Eight threads with twelve uploads each make 96. Even threads act for the first user and odd
    // ones for the second, so four threads share each session and each note.
    constexpr int threads = 8;
    constexpr int perThread = 12;
    std::atomic<int> wrong{0};
    std::atomic<int> failed{0};
    // Each thread writes to its own slot, so no lock is needed. A thread keeps just its last
    // problem, which is enough for a message.
    std::vector<std::string> problems(threads);
    inParallel(threads, [&](int t) {
        Client client(m_service);
        client.cookie = users[t % 2].cookie;
        for (int i = 0; i < perThread; ++i) {
            // A name such as "u1-t3-7.txt" occurs once in the whole test and is also part of the
            // content, so a swapped record or a swapped file can be traced to its request.
            const std::string name = "u" + std::to_string(t % 2) + "-t" + std::to_string(t) + "-" + std::to_string(i) + ".txt";
            const Reply reply = client.upload(paths[t % 2], {{name, "içerik " + name}});
            if (reply.status != 200) {
                ++failed;
                continue;
            }
            const Json record = reply.body["data"];
            Client anonymous(m_service);
            const Reply file = anonymous.get("/uploads/" + record["file_path"].get<std::string>());
            // Two things can go wrong independently: the record may belong to another request, or
            // its path may lead to another request's bytes. Both are compared.
            if (record["file_name"] != name || file.raw != "içerik " + name) {
                ++wrong;
                problems[t] = name + " answered with " + record.dump();
            }
        }
    });
    QCOMPARE(failed.load(), 0);
    for (const std::string& problem : problems)
        QVERIFY2(problem.empty(), problem.c_str());
    QCOMPARE(wrong.load(), 0);
}

void TestService::overlongFieldsAreRefused()
{
    const std::string longMail = std::string(30000, 'a') + "@example.org";
    struct Case {
        const char* path;
        Json body;
    };
    // Besides the very long fields there are two narrow ones: mail addresses allow 64 characters
    // before the @, so 65 is one too many, and a domain may not exceed 255, so 260 letters are too
    // long.
    const std::vector<Case> cases{
        {"/auth/register", {{"username", "uzun_posta"}, {"email", longMail}, {"password", "parola-123"}}},
        {"/auth/register", {{"username", "uzun_alan"}, {"email", "a@b." + std::string(30000, 'c')}, {"password", "parola-123"}}},
        {"/auth/register", {{"username", std::string(100000, 'k')}, {"email", "k@example.org"}, {"password", "parola-123"}}},
        {"/auth/register", {{"username", "uzun_sifre"}, {"email", "s@example.org"}, {"password", std::string(100000, 'p')}}},
        {"/auth/register", {{"username", "ok_name"}, {"email", std::string(65, 'a') + "@example.org"}, {"password", "parola-123"}}},
        {"/auth/register", {{"username", "ok_name"}, {"email", "a@" + std::string(260, 'b') + ".org"}, {"password", "parola-123"}}},
        {"/auth/login", {{"username", "demo"}, {"password", std::string(100000, 'p')}}},
        {"/auth/forgot-password", {{"email", longMail}}},
    };
    Client client(m_service);
    for (const Case& c : cases) {
        const Reply reply = client.post(api + c.path, c.body);
        QVERIFY2(reply.status == 400, (std::string(c.path) + ": " + reply.raw).c_str());
        QVERIFY(reply.body["success"] == false);
        QVERIFY(reply.body["message"].is_string());
    }
    // A long user name at login is an unknown user, not a crash.
    CHECK_STATUS(client.post(api + "/auth/login", {{"username", std::string(100000, 'k')}, {"password", "x"}}), 401);
    // Long paths meet the route patterns without harm.
    QCOMPARE(client.get(api + "/notes/" + std::string(7000, '1')).body["success"], false);
    // An ordinary request at the end shows that the service is still running after all the long
    // ones.
    CHECK_STATUS(client.get(api + "/plans"), 200);
}

void TestService::parallelSignUpsOfOneNameAreRefusedAlike()
{
    // The first round gives eight sign-ups the same name and different addresses, the second the
    // same address and different names. Each uniqueness rule is thus tested alone, and the message
    // can be matched to it.
    for (const bool sameName : {true, false}) {
        const std::string tag = sameName ? "ayni_ad" : "ayni_posta";
        std::vector<Reply> replies(8);
        inParallel(8, [&](int i) {
            Client client(m_service);
            const std::string name = sameName ? tag : tag + std::to_string(i);
            const std::string mail = sameName ? tag + std::to_string(i) + "@example.org" : tag + "@example.org";
            // Each worker fills its own element of a vector that already has its full size, so the
            // threads do not touch each other's data.
            replies[i] = client.post(api + "/auth/register", {{"username", name}, {"email", mail}, {"password", "parola-123"}});
        });
        int created = 0;
        for (const Reply& reply : replies) {
            if (reply.status == 200) {
                ++created;
                continue;
            }
            // The sign-ups that lose the race get the ordinary message for a taken name or
            // address, even if they had passed an earlier check, and not a server error.
            QVERIFY2(reply.status == 400, reply.raw.c_str());
            QCOMPARE(reply.body["message"], sameName ? "Bu kullanıcı adı zaten kullanılıyor." : "Bu e-posta adresi zaten kayıtlı.");
        }
        QCOMPARE(created, 1);
    }
}

void TestService::undeliverableMailIsReported()
{
    ServiceProcess service(false);
    QVERIFY(service.start());
    const QString outbox = service.dataDir() + "/outbox";
    // An outbox that cannot take files: a plain file in its place.
    QVERIFY(QDir(outbox).removeRecursively());
    {
        QFile blocker(outbox);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    Client client(service);
    const Reply reg = client.post(api + "/auth/register", {{"username", "postasiz"}, {"email", "p@example.org"}, {"password", "parola-123"}});
    CHECK_STATUS(reg, 200);
    // The account is created although its mail could not be sent: the status is 200 and mail_sent
    // reports the failure. The resend at the end relies on the account having been kept.
    QVERIFY(reg.body["data"]["mail_sent"] == false);
    QVERIFY(reg.body["data"]["verification_required"] == true);
    QVERIFY(QString::fromStdString(reg.body["message"]).contains("gönderilemedi"));
    // The output comes from another process and may arrive after the reply, so this waits for it.
    // The next line can then check for the absence of a success message, because the log has
    // caught up.
    QTRY_VERIFY(service.output().contains("could not be written"));
    QVERIFY(!service.output().contains("\" written to"));
    const std::int64_t userId = reg.body["data"]["user_id"];

    const Reply resendFails = client.post(api + "/auth/resend-verification", {{"user_id", userId}});
    CHECK_STATUS(resendFails, 200);
    // The request itself was in order, so the status stays 200 and success carries the failure.
    QVERIFY(resendFails.body["success"] == false);
    QVERIFY(QString::fromStdString(resendFails.body["message"]).contains("gönderilemedi"));

    // Verify the account too: a reset link can only go to a verified user's known address.
    const Reply reset = client.post(api + "/auth/forgot-password", {{"email", "p@example.org"}});
    CHECK_STATUS(reset, 200);
    QVERIFY(reset.body["success"] == false);
    QVERIFY(QString::fromStdString(reset.body["message"]).contains("gönderilemedi"));

    // Once mail works again, a resend delivers a code for the kept account.
    QVERIFY(QFile::remove(outbox));
    QVERIFY(QDir().mkpath(outbox));
    const Reply resend = client.post(api + "/auth/resend-verification", {{"user_id", userId}});
    CHECK_STATUS(resend, 200);
    QVERIFY(resend.body["success"] == true);
    // The new outbox was empty, so lastMail() can return nothing but the resent mail and its code.
    CHECK_STATUS(client.post(api + "/auth/verify-email", {{"user_id", userId}, {"code", codeIn(lastMail(service))}}), 200);
}

void TestService::requestSizesAreBounded()
{
    Client demo(m_service);
    demo.login("demo", "Velmor2026!");
    const std::int64_t note = demo.get(api + "/notes?page=1").body["data"]["notes"][0]["id"];
    httplib::Headers many;
    // 150 tiny headers test the number of headers alone. The next case has just six, but at 7000
    // characters each they exceed 40000 bytes and test the total size.
    for (int i = 0; i < 150; ++i)
        many.emplace("X-Fazla-" + std::to_string(i), "1");
    struct Case {
        const char* what;
        std::string method;
        std::string path;
        httplib::Headers headers;
        std::string body;
        int status;
    };
    const std::vector<Case> cases{
        {"150 headers", "GET", api + "/plans", many, "", 431},
        {"40 kB of headers", "GET", api + "/plans",
         {{"X-Uzun-1", std::string(7000, 'x')}, {"X-Uzun-2", std::string(7000, 'x')}, {"X-Uzun-3", std::string(7000, 'x')},
          {"X-Uzun-4", std::string(7000, 'x')}, {"X-Uzun-5", std::string(7000, 'x')}, {"X-Uzun-6", std::string(7000, 'x')}},
         "", 431},
        {"a few headers", "GET", api + "/plans", {{"X-Kisa", "1"}}, "", 200},
    };
    for (const Case& c : cases) {
        // Each case gets a new client, since the service may close the connection after a refusal.
        // The demo's session is carried over by copying its cookie.
        Client client(m_service);
        client.cookie = demo.cookie;
        const Reply reply = client.send(c.method, c.path, c.headers, c.body, "application/json");
        QVERIFY2(reply.status == c.status, (std::string(c.what) + ": " + std::to_string(reply.status) + " " + reply.raw).c_str());
        const bool hasMessage =
            reply.body.is_object() && reply.body.contains("message") && reply.body["message"].is_string();
        // Refusals must be JSON with a message even at this early stage, while the plan list has
        // none. The comparison with the status checks both directions at once.
        QVERIFY2(reply.body.is_object() && hasMessage == (c.status != 200), c.what);
        CHECK_STATUS(client.get(api + "/plans"), 200); // the service goes on serving
    }
    const QByteArray cookie = QByteArray::fromStdString(demo.cookie);
    // The service refuses before reading the body and closes at once, so only the head is sent: body
    // bytes left unread at the close would reset the connection before the answer is read.
    const QByteArray lengthless = "POST " + QByteArray::fromStdString(api) + "/notes HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " +
                                  cookie + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n";
    // A chunked body announces no length, so its size cannot be judged in advance. The service
    // asks for a length with 411 instead of starting to read.
    QCOMPARE(statusOfHead(m_service, lengthless), 411);
    const QByteArray notePath = QByteArray::fromStdString(api + "/notes/" + std::to_string(note));
    const QByteArray multipart = "multipart/form-data; boundary=sinir";
    struct Sized {
        QByteArray method, path, type;
        qint64 length;
        int status;
    };
    // The shift by 20 turns the number into megabytes: 9 << 20 is 9437184 bytes. The same 9 MB are
    // too much for a note or a multipart request to /notes, but fine on the attachments route
    // below, which in turn refuses 600 MB.
    const std::vector<Sized> sized{
        {"POST", QByteArray::fromStdString(api) + "/notes", "application/json", 9 << 20, 413},
        {"PUT", notePath, "application/json", 9 << 20, 413},
        {"POST", QByteArray::fromStdString(api) + "/auth/login", "application/json", 64 << 20, 413},
        {"POST", QByteArray::fromStdString(api) + "/notes", multipart, 9 << 20, 413},        // not an upload route
        {"POST", notePath + "/attachments", multipart, qint64(600) << 20, 413},
    };
    for (const Sized& c : sized) {
        const QByteArray head = c.method + " " + c.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie +
                                "\r\nContent-Type: " + c.type + "\r\nContent-Length: " + QByteArray::number(c.length) + "\r\n";
        QCOMPARE(statusOfHead(m_service, head), c.status);
    }
    // The large limit stays for uploads: 9 MB fits the demo's Premium plan.
    const Reply upload = demo.upload(api + "/notes/" + std::to_string(note) + "/attachments", {{"buyuk.bin", std::string(9 * 1024 * 1024, 'b')}});
    CHECK_STATUS(upload, 200);
    // The file is removed again because the demo account is shared with the other tests.
    CHECK_STATUS(demo.del(api + "/notes/" + std::to_string(note) + "/attachments/" + std::to_string(upload.body["data"]["id"].get<int>())), 200);
}

void TestService::orphanFilesAreRemovedAtStart()
{
    ServiceProcess first(true);
    QVERIFY(first.start());
    const QString dataDir = first.dataDir();
    const int stored = int(QDir(dataDir + "/uploads").entryList(QDir::Files).size());
    // There must be files to keep, or a start that deleted the whole folder could pass the count
    // below.
    QVERIFY(stored > 0);
    first.stop();
    // What a kill between writing a file and recording it leaves behind.
    for (const char* name : {"0123456789abcdef0123456789abcdef.txt", "fedcba9876543210fedcba9876543210"}) {
        QFile orphan(dataDir + "/uploads/" + name);
        QVERIFY(orphan.open(QIODevice::WriteOnly));
        orphan.write("yetim");
    }
    ServiceProcess second(false, dataDir);
    QVERIFY(second.start());
    // The number of files is back to what it was. Together with "Removed 2" in the output and the
    // download below, this shows that the recorded files were left alone.
    QCOMPARE(int(QDir(dataDir + "/uploads").entryList(QDir::Files).size()), stored);
    QVERIFY(second.output().contains("Removed 2 stored file(s)"));
    Client demo(second);
    demo.login("demo", "Velmor2026!");
    const Json files = demo.get(api + "/notes/search?q=toplant").body["data"]["notes"][0]["attachments"];
    QVERIFY(!files.empty());
    CHECK_STATUS(demo.get(files[0]["download_url"].get<std::string>().substr(second.origin().size())), 200);
}

void TestService::repeatedLoginFailuresAreRefusedForAWhile()
{
    ServiceProcess service(true);
    // An account has three free failures and a client address six, so the account limit is reached
    // first and the address limit in the second half. The lock of one second keeps the wait short.
    service.setSetting("VELMOR_LOGIN_FREE_FAILURES", "3");
    service.setSetting("VELMOR_CLIENT_FREE_FAILURES", "6");
    service.setSetting("VELMOR_LOGIN_LOCK_SECONDS", "1");
    QVERIFY(service.start());
    Client client(service);
    auto login = [&](const std::string& user, const std::string& password) {
        return client.post(api + "/auth/login", {{"username", user}, {"password", password}});
    };
    for (int i = 0; i < 3; ++i)
        CHECK_STATUS(login("demo", "yanlis"), 401);
    // Locked for the account: even the right password waits, with a message the login screen shows.
    const Reply locked = login("demo", "Velmor2026!");
    CHECK_STATUS(locked, 429);
    QVERIFY(QString::fromStdString(locked.body["message"]).contains("tekrar deneyin"));
    // The login is repeated until it succeeds, for at most five seconds. Tries made during the
    // lock must therefore not keep extending it.
    QTRY_COMPARE_WITH_TIMEOUT(login("demo", "Velmor2026!").status, 200, 5000);

    // Per address: unknown names count too, and a fresh name is refused once the address is over
    // (three failures above, three more here).
    for (int i = 0; i < 3; ++i)
        CHECK_STATUS(login("kimse" + std::to_string(i), "x"), 401);
    // The three failures for demo and three for unknown names make six. The successful login in
    // between does not clear the address, or the count would stand at three and this request would
    // still get 401.
    CHECK_STATUS(login("baska_biri", "x"), 429);
    // The account's own lock is over and the password is right, so this refusal comes from the
    // address.
    CHECK_STATUS(login("demo", "Velmor2026!"), 429);
}

void TestService::parallelLoginsHashWithinBoundedMemory()
{
    // The client limit is raised so that the 24 wrong logins reach the password hashing instead of
    // being turned away early. Two workers are allowed to hash at once.
    ServiceProcess service(true);
    service.setSetting("VELMOR_CLIENT_FREE_FAILURES", "1000");
    service.setSetting("VELMOR_HASH_WORKERS", "2");
    QVERIFY(service.start());
    inParallel(24, [&](int i) {
        Client client(service);
        // Unknown and known users alike cost one Argon2 run each.
        client.post(api + "/auth/login", {{"username", i % 2 ? "demo" : "yok" + std::to_string(i)}, {"password", "yanlis"}});
    });
    // /proc exists on Linux. VmHWM is the largest resident memory the process has had so far, so a
    // short peak is still visible after the logins have ended.
    QFile status(QString("/proc/%1/status").arg(service.processId()));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch peak = QRegularExpression("VmHWM:\\s+(\\d+) kB").match(QString::fromUtf8(status.readAll()));
    QVERIFY(peak.hasMatch());
    // Two hashes of 64 MB at a time, not 24.
    QVERIFY2(peak.captured(1).toLongLong() < 400 * 1024, qPrintable(peak.captured(0)));
}

void TestService::mailsAreRateLimited()
{
    ServiceProcess service(true);
    service.setSetting("VELMOR_MAILS_PER_ADDRESS", "2");
    service.setSetting("VELMOR_MAILS_PER_CLIENT", "8");
    QVERIFY(service.start());
    Client client(service);
    // The first address has an account and the second has none. Both are limited after two
    // requests with the same message, so the limit does not give away which one exists either.
    for (const char* address : {"demo@velmor.local", "kimse@example.org"}) {
        for (int i = 0; i < 2; ++i) {
            const Reply sent = client.post(api + "/auth/forgot-password", {{"email", address}});
            QVERIFY2(sent.body["success"] == true, sent.raw.c_str());
        }
        const Reply refused = client.post(api + "/auth/forgot-password", {{"email", address}});
        CHECK_STATUS(refused, 200);
        QVERIFY(refused.body["success"] == false);
        QVERIFY(QString::fromStdString(refused.body["message"]).contains("Çok fazla"));
    }
    // The unknown address used up its allowance without a mail being written, so just the two for
    // the demo account are in the outbox.
    QCOMPARE(mailCount(service, "reset-password?token="), 2);

    // The mail sent at registration is the first for this address and the resend the second, so
    // the next resend is already over the limit of two.
    const Reply reg = client.post(api + "/auth/register", {{"username", "kodcu"}, {"email", "kodcu@example.org"}, {"password", "parola-123"}});
    const std::int64_t userId = reg.body["data"]["user_id"];
    QVERIFY(client.post(api + "/auth/resend-verification", {{"user_id", userId}}).body["success"] == true);
    const Reply tooMany = client.post(api + "/auth/resend-verification", {{"user_id", userId}});
    CHECK_STATUS(tooMany, 200);
    QVERIFY(tooMany.body["success"] == false);
    QVERIFY(QString::fromStdString(tooMany.body["message"]).contains("Çok fazla"));
    QCOMPARE(mailCount(service, "kodunuz:"), 2);

    // The client's own limit: 6 mails so far, 2 more to new addresses, then none.
    for (int i = 0; i < 2; ++i)
        QVERIFY(client.post(api + "/auth/forgot-password", {{"email", "yeni" + std::to_string(i) + "@example.org"}}).body["success"] == true);
    // Two requests each for demo, "kimse", "kodcu" and the new addresses make eight. The refused
    // ones do not count, otherwise the limit would have been reached earlier.
    QVERIFY(client.post(api + "/auth/forgot-password", {{"email", "son@example.org"}}).body["success"] == false);
    // Registration needs a mail too, so it is refused when the client has no mails left, here with
    // 400 and not with a 200 that reports failure.
    CHECK_STATUS(client.post(api + "/auth/register", {{"username", "gec_kalan"}, {"email", "g@example.org"}, {"password", "parola-123"}}), 400);
}

void TestService::codesExpireAndWrongTriesCountPerAccount()
{
    ServiceProcess service(false);
    // Three wrong tries and a lifetime of three seconds. The codes in the first two parts have to
    // be used quickly, before they run out by themselves.
    service.setSetting("VELMOR_CODE_MAX_TRIES", "3");
    service.setSetting("VELMOR_CODE_LIFETIME_SECONDS", "3");
    QVERIFY(service.start());
    Client client(service);
    auto registerUser = [&](const std::string& name) {
        return client.post(api + "/auth/register", {{"username", name}, {"email", name + "@example.org"}, {"password", "parola-123"}})
            .body["data"]["user_id"]
            .get<std::int64_t>();
    };
    // Wrong tries stay with the account across new codes.
    const std::int64_t guessed = registerUser("tahminci");
    for (const char* code : {"000001", "000002"})
        CHECK_STATUS(client.post(api + "/auth/verify-email", {{"user_id", guessed}, {"code", code}}), 400);
    QVERIFY(client.post(api + "/auth/resend-verification", {{"user_id", guessed}}).body["success"] == true);
    const std::string fresh = codeIn(lastMail(service));
    // The third wrong try, after two against the earlier code. It steps aside to "000004" if the
    // new code happens to be "000003".
    CHECK_STATUS(client.post(api + "/auth/verify-email", {{"user_id", guessed}, {"code", fresh == "000003" ? "000004" : "000003"}}), 400);
    // The code is correct, but the account has used up its three tries, so even that is refused.
    // If a resend reset the count, this would be a success.
    CHECK_STATUS(client.post(api + "/auth/verify-email", {{"user_id", guessed}, {"code", fresh}}), 429);

    // Parallel guesses cannot exceed the count either.
    const std::int64_t raced = registerUser("yarisci");
    const std::string code = codeIn(lastMail(service));
    std::atomic<int> judged{0};
    inParallel(8, [&](int i) {
        Client guesser(service);
        // The guesses run from 100000 to 100007. One that happens to equal the real code is
        // replaced by 999999, so that none of them can succeed.
        const std::string guess = std::to_string(100000 + i);
        if (guesser.post(api + "/auth/verify-email", {{"user_id", raced}, {"code", guess == code ? "999999" : guess}}).status == 400)
            ++judged;
    });
    // Exactly three guesses were judged and found wrong; the rest were turned away unjudged. A
    // count read and written in separate steps could have let more through.
    QCOMPARE(judged.load(), 3);

    // A code ends after its lifetime.
    const std::int64_t late = registerUser("gecikmeli");
    const std::string lateCode = codeIn(lastMail(service));
    // The request is repeated with "x", which is not a possible code, until the message says that
    // the code has expired. That happens far more than three times, so expiry has to be reported
    // in spite of the limit on tries.
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromStdString(client.post(api + "/auth/verify-email", {{"user_id", late}, {"code", "x"}}).body["message"]).contains("süresi doldu"), 6000);
    const Reply expired = client.post(api + "/auth/verify-email", {{"user_id", late}, {"code", lateCode}});
    CHECK_STATUS(expired, 400);
    QVERIFY(QString::fromStdString(expired.body["message"]).contains("süresi doldu"));
}

void TestService::sessionsEndIdleAfterALifetimeAndOnReset()
{
    ServiceProcess service(true);
    // The idle limit is two seconds and the absolute one four, far enough apart to tell from the
    // elapsed time which of them ended a session.
    service.setSetting("VELMOR_SESSION_IDLE_SECONDS", "2");
    service.setSetting("VELMOR_SESSION_MAX_SECONDS", "4");
    QVERIFY(service.start());

    Client idle(service);
    CHECK_STATUS(idle.login("demo", "Velmor2026!"), 200);
    CHECK_STATUS(idle.get(api + "/profile"), 200);
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE_WITH_TIMEOUT(idle.get(api + "/profile").status, 401, 6000);

    // In steady use a session still ends at its absolute lifetime, not before its idle one.
    Client busy(service);
    CHECK_STATUS(busy.login("demo", "Velmor2026!"), 200);
    clock.restart();
    // The repeated request is itself the steady use, as the gaps between the polls are much
    // shorter than the idle limit.
    QTRY_COMPARE_WITH_TIMEOUT(busy.get(api + "/notes?page=1").status, 401, 8000);
    // An end by idleness would come at about two seconds and the absolute one at about four. Three
    // seconds separates them and leaves room for rounding to whole seconds.
    QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));

    // A password reset ends every session of the account.
    Client first(service), second(service);
    CHECK_STATUS(first.login("demo", "Velmor2026!"), 200);
    CHECK_STATUS(second.login("demo", "Velmor2026!"), 200);
    QVERIFY(first.post(api + "/auth/forgot-password", {{"email", "demo@velmor.local"}}).body["success"] == true);
    const std::string token = tokenIn(lastMail(service));
    QVERIFY(!token.empty());
    // Opening the page must not use up the token, as the form is sent with it afterwards.
    CHECK_STATUS(first.get("/reset-password?token=" + token), 200);
    CHECK_STATUS(first.post("/reset-password", {{"token", token}, {"password", "yeni-parola-1"}}), 200);
    // A token works once. The last login with "yeni-parola-1" confirms that this second attempt
    // changed nothing.
    CHECK_STATUS(first.post("/reset-password", {{"token", token}, {"password", "yeni-parola-2"}}), 400);
    CHECK_STATUS(first.get(api + "/profile"), 401);
    CHECK_STATUS(second.get(api + "/profile"), 401);
    CHECK_STATUS(first.login("demo", "Velmor2026!"), 401);
    CHECK_STATUS(first.login("demo", "yeni-parola-1"), 200);
}

// Opens 384 connections that never finish their request, 128 of each of three kinds, and checks
// that ordinary requests are still served and that the held ones are closed in the end. A service
// with one waiting thread for each connection from a small pool would stall here.
void TestService::heldConnectionsDoNotStarveOthers()
{
    ServiceProcess service(true);
    service.setSetting("VELMOR_HEADER_SECONDS", "6");
    service.setSetting("VELMOR_IDLE_SECONDS", "2");
    QVERIFY(service.start());
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(service.caFile()));
    constexpr int perKind = 128;
    std::vector<std::unique_ptr<QTcpSocket>> silent; // connected, never a byte
    // The sockets are held through pointers because Qt objects can be neither copied nor moved,
    // which a growing vector would need.
    std::vector<std::unique_ptr<QSslSocket>> slowHeaders;
    std::vector<std::unique_ptr<QSslSocket>> slowBodies;
    // Opens one connection, sends the start of a request and leaves it there. The result says
    // whether the handshake worked; the check is left to the caller, as a QVERIFY in here would
    // leave just the lambda.
    auto held = [&](std::vector<std::unique_ptr<QSslSocket>>& list, const QByteArray& start) {
        list.push_back(std::make_unique<QSslSocket>());
        list.back()->setSslConfiguration(tls);
        list.back()->connectToHostEncrypted("127.0.0.1", service.port());
        const bool encrypted = list.back()->waitForEncrypted(10000);
        list.back()->write(start);
        list.back()->flush();
        return encrypted;
    };
    for (int i = 0; i < perKind; ++i) {
        silent.push_back(std::make_unique<QTcpSocket>());
        silent.back()->connectToHost(QHostAddress::LocalHost, service.port());
        // The text stops in the middle of a header line, so the service goes on waiting for the
        // rest of the head.
        QVERIFY(held(slowHeaders, "GET /api/mobile/api.php/plans HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Yavas: "));
        // The head is complete here and announces 100000 bytes, but only the 12 bytes of the
        // opening follow, so it is the body that stays unfinished.
        QVERIFY(held(slowBodies, "POST /api/mobile/api.php/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                 "Content-Type: application/json\r\nContent-Length: 100000\r\n\r\n{\"username\":"));
    }
    // A generic lambda, because the lists hold two socket types. A socket counts as open until Qt
    // has noticed the close, which needs the event loop; the QTRY macros below keep it running.
    auto open = [](const auto& sockets) {
        return int(std::count_if(sockets.begin(), sockets.end(),
                                 [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; }));
    };
    QTest::qWait(50); // let the partial requests leave
    Client client(service);
    // Five seconds is less than the header limit of six, so a request that was served just because
    // the slow headers had been dropped would come too late.
    client.setTimeout(5);
    CHECK_STATUS(client.get(api + "/plans"), 200);
    CHECK_STATUS(client.login("demo", "Velmor2026!"), 200);

    // All of them were still held while the requests above were served.
    QCOMPARE(open(slowHeaders) + open(slowBodies), 2 * perKind);
    // The header deadline and the minimum body rate close them.
    QTRY_COMPARE_WITH_TIMEOUT(open(slowHeaders), 0, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(open(slowBodies), 0, 15000);
    // These have not even begun the TLS handshake, so there is no request whose deadline could
    // apply. They have to be closed all the same.
    QTRY_COMPARE_WITH_TIMEOUT(open(silent), 0, 15000);
    CHECK_STATUS(client.get(api + "/plans"), 200);
}

} // namespace tst_service

// The class is defined in a .cpp file, so the code generated for Q_OBJECT is included at the very
// end, where the class is already known. The macro stands outside the namespace and therefore
// needs the qualified name.
VELMOR_TEST_GUILESS_MAIN(tst_service::TestService)
#include "tst_service.moc"
