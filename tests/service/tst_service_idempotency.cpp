// The stand-in service's Idempotency-Key: a change sent again with its key gets the kept part of the
// first answer (status, message, ids) and changes nothing, with and without a session; another
// request with a used key, a malformed key, a refusal and a secret-bearing answer are handled apart.
#include "TestMain.h"
#include "ServiceAccounts.h"
#include "ServiceProcess.h"
#include "TestContext.h"
#include "api/Requests.h"

#include <QDir>
#include <QUuid>
#include <QtTest>

#include <algorithm>
#include <functional>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_service_idempotency {

namespace {

// Two tests compare this with the "message" of a 422 answer by exact text, so a change of wording
// in the service, down to one Turkish letter, has to be made here too.
const char* const reusedKeyMessage = "Bu Idempotency-Key başka bir istek için kullanıldı.";

// Holds what the tests compare of a response. json() parses the body anew on each call, with
// exceptions off, so text that is not JSON yields a discarded value instead of throwing there. The
// result is a temporary: a reference taken from it, as by json()["data"], ends with the full
// expression.
struct Answer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    Json json() const { return Json::parse(body.toStdString(), nullptr, false); }
};

// A request below the API's base address, as the client sends it; a null body is none at all.
struct Call {
    QByteArray method = "POST";
    QString path;
    // The brace lists below fill the members in order, and an empty {} in this place
    // default-constructs to null. request() takes null as "send no body"; an empty JSON object
    // would still be sent as one.
    Json body;
    // Reaches the request only when body is null: request() leaves the files out of a call that
    // has a JSON body.
    QList<UploadFile> files;
    // Empty means a request without a session; request() then uses the plain JSON headers.
    QString cookie;
};

// One kind of change: the request, another request for the same key, what the service's state
// shows of the change (and should show after one run), and optionally a later change by other
// means that a second run of the request would undo or answer differently.
struct Change {
    Call call;
    // Has to differ from call in at least one value, since it goes out with the same key and is
    // expected to be refused with 422.
    Call other;
    // Read several times per row, before and after the repeat, so it must itself change nothing.
    // The result is bytes, so that counts, sizes and titles share one comparison.
    std::function<QByteArray()> state;
    QByteArray stateAfterOne;
    // Left empty where a second run would show in the state anyway, for instance as a count of 2;
    // the test checks for that before the call.
    std::function<void()> meanwhile;
};

// A note creation as the creation screen sends it.
Call noteCreation(const QString& cookie, const char* content)
{
    // Everything but the content is fixed, so two calls with the same content are the same
    // request, while "<p>Bir kez</p>" and "<p>Başka</p>" are two different ones for the same key.
    return {"POST",
            QStringLiteral("/notes"),
            Json{{"title", ""}, {"content", content}, {"tags", Json::array({"a"})}, {"category_id", nullptr}},
            {},
            cookie};
}

QByteArray newKey()
{
    // A random UUID without braces is 36 ASCII characters, within the length that
    // malformedKeysAreRefused expects to be accepted. A fresh one per test or row keeps them from
    // meeting each other's kept answers.
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

// Whether every member of a kept answer stands in the first answer with the same value: a repeat
// gets what the client needs of the first answer (ids, message), nothing else and nothing new.
bool partOf(const Json& kept, const Json& first)
{
    // Values that are not objects, arrays included, must be equal as a whole. Objects are compared
    // member by member: {"data":{"id":5}} is part of {"data":{"id":5,"title":"x"}}, but
    // {"data":{"id":6}} is not.
    if (!kept.is_object())
        return kept == first;
    // Needed for an empty kept object: it has no members to check, so all_of would be true and it
    // would pass against a plain number or string.
    if (!first.is_object())
        return false;
    // contains() has to come first, because reading a missing key of a const Json is undefined
    // behaviour.
    return std::all_of(kept.items().begin(), kept.items().end(), [&first](const auto& member) {
        return first.contains(member.key()) && partOf(member.value(), first[member.key()]);
    });
}

} // namespace

} // namespace tst_service_idempotency

// The macro specialises a template of Qt and so must stand at global scope, which is why the
// namespace is closed and opened again around it. It comes before the addColumn and QFETCH calls
// that use Change.
Q_DECLARE_METATYPE(tst_service_idempotency::Change)

namespace tst_service_idempotency {

// The tests run in the order of the slots and share one service, one HTTP client and the global
// ApiConfig. They are kept apart by their own accounts and keys, or by comparing a count with its
// earlier value, not by a fresh service.
class TestServiceIdempotency : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void aRepeatedChangeIsAnsweredOnce_data();
    void aRepeatedChangeIsAnsweredOnce();
    void parallelCopiesRunOnce();
    void keysBelongToTheirAccount();
    void requestsWithoutAKeyRunEveryTime();
    void malformedKeysAreRefused_data();
    void malformedKeysAreRefused();
    void loginAnswersAreNeverReplayed();
    void onlyChangesAreKept();
    // Has to stay last: it stops the shared service and points ApiConfig at a process that ends
    // with the test.
    void keptAnswersOutliveARestart();

private:
    HttpRequest request(const Call& call, const QByteArray& key) const;
    // The default key is a null QByteArray, which sends no Idempotency-Key header at all. A key
    // that is empty but not null would send the header with an empty value.
    Answer send(const Call& call, const QByteArray& key = {});
    Json profile(const QString& cookie);
    // A new verified account, signed in: its session cookie.
    QString newAccount(const QString& name);
    qint64 userId(const QString& cookie);
    qint64 noteCount(const QString& cookie);
    qint64 createNote(const QString& cookie, const QByteArray& key = {});
    QByteArray noteTitle(const QString& cookie, qint64 id);
    int mailsTo(const QString& address) const;

    ServiceProcess m_service;
    HttpClient m_http;
    // An account for requests whose effect is told by its note count.
    QString m_writer;
};

void TestServiceIdempotency::initTestCase()
{
    // Every account of this test signs up from the one loopback address.
    m_service.setSetting("VELMOR_MAILS_PER_CLIENT", "100000");
    // Without a card gateway, card payments fail with 503: an answer that is never kept.
    m_service.setSetting("VELMOR_CARD_GATEWAY", "off");
    // The origin and the certificate file are read from the running service, so start() comes
    // before them, and both are set before the first account is made. A failure in this slot makes
    // Qt Test skip the remaining tests.
    QVERIFY2(m_service.start(), m_service.output().constData());
    m_http.addTrustedCertificates(m_service.caFile());
    ApiConfig::configure(m_service.origin());
    m_writer = newAccount(QStringLiteral("yazan"));
    QVERIFY(!m_writer.isEmpty());
}

HttpRequest TestServiceIdempotency::request(const Call& call, const QByteArray& key) const
{
    HeaderList headers = call.cookie.isEmpty() ? ApiConfig::jsonHeader() : ApiConfig::getHeaders(call.cookie);
    // isNull() and not isEmpty(), so that "no key" and "an empty key" stay different requests.
    if (!key.isNull())
        headers.append({"Idempotency-Key", key});
    const QUrl url = api::url(ApiConfig::apiBaseUrl(), call.path);
    // Uploads take this path: their files are attached to a request without a JSON body. So do the
    // plain GET requests, whose file list is empty.
    if (call.body.is_null()) {
        HttpRequest bodiless = api::request(call.method, url, headers);
        bodiless.files = call.files;
        return bodiless;
    }
    return api::request(call.method, url, headers, call.body);
}

Answer TestServiceIdempotency::send(const Call& call, const QByteArray& key)
{
    // Waits for the response, so calls written one after another reach the service in that order.
    // parallelCopiesRunOnce therefore goes past this method and uses m_http directly.
    const HttpResponse response = sendAndWait(m_http, request(call, key));
    return {response.status, response.header("content-type"), response.body};
}

Json TestServiceIdempotency::profile(const QString& cookie)
{
    // Returned by value, as the parsed answer is a temporary. The userId and noteCount helpers
    // convert its members with get(), which throws if the answer holds something other than a
    // number.
    return send({"GET", QStringLiteral("/profile"), {}, {}, cookie}).json()["data"];
}

QString TestServiceIdempotency::newAccount(const QString& name)
{
    return signUpAndSignIn(m_http, m_service, name, QStringLiteral("parola-123"));
}

qint64 TestServiceIdempotency::userId(const QString& cookie)
{
    return profile(cookie)["user"]["id"].get<qint64>();
}

qint64 TestServiceIdempotency::noteCount(const QString& cookie)
{
    return profile(cookie)["statistics"]["total_notes"].get<qint64>();
}

qint64 TestServiceIdempotency::createNote(const QString& cookie, const QByteArray& key)
{
    const Answer created = send(noteCreation(cookie, "<p>Bir not</p>"), key);
    // 0 stands for a refused creation. Callers that depend on the id check that it is greater than
    // 0, or compare it with another id.
    return created.status == 200 ? created.json()["data"]["note"]["id"].get<qint64>() : 0;
}

QByteArray TestServiceIdempotency::noteTitle(const QString& cookie, qint64 id)
{
    // Kept in a variable because the loop below walks a part of it; looping over a temporary's
    // member would leave the reference dangling. Only the first page is searched, which is enough
    // for an account with a single note.
    const Json page = send({"GET", QStringLiteral("/notes?page=1"), {}, {}, cookie}).json();
    for (const Json& note : page["data"]["notes"]) {
        if (note["id"] == id)
            return QByteArray::fromStdString(note["title"].get<std::string>());
    }
    // A note that is not found gives an empty title, which then fails the comparison with the
    // expected one.
    return {};
}

int TestServiceIdempotency::mailsTo(const QString& address) const
{
    // Looks at the mail files on disk instead of asking the service, so it also works for an
    // address that has no session.
    QDir outbox(m_service.dataDir() + "/outbox");
    int count = 0;
    for (const QString& name : outbox.entryList({"*.eml"}, QDir::Files)) {
        QFile mail(outbox.filePath(name));
        count +=
            mail.open(QIODevice::ReadOnly) && mail.readAll().contains(("To: " + address).toUtf8()) ? 1 : 0;
    }
    return count;
}

void TestServiceIdempotency::aRepeatedChangeIsAnsweredOnce_data()
{
    QTest::addColumn<Change>("change");

    // Qt Test runs this function once, before the first row is tested, so the accounts and notes
    // of all rows exist by then. The lambdas capture by copy because they run long after these
    // locals are gone.
    const QString writer = newAccount(QStringLiteral("tekrar_yazan"));
    QTest::newRow("note creation") << Change{noteCreation(writer, "<p>Bir kez</p>"),
                                             noteCreation(writer, "<p>Başka</p>"),
                                             [=, this] { return QByteArray::number(noteCount(writer)); },
                                             "1",
                                             {}};

    const QString editor = newAccount(QStringLiteral("tekrar_duzenleyen"));
    // Made without a key, so the row's own key meets only the updates.
    const qint64 edited = createNote(editor);
    const QString notePath = QStringLiteral("/notes/%1").arg(edited);
    const Json update{{"title", "Yeni başlık"},
                      {"content", "<p>Yeni</p>"},
                      {"category_id", nullptr},
                      {"tags", "a, b"},
                      {"is_pinned", false}};
    Json otherUpdate = update;
    otherUpdate["title"] = "Başka başlık";
    // Sent between the two copies. If the repeat ran again, the title would go from "Araya giren"
    // back to "Yeni başlık" and differ from the state read before it; comparing with "Yeni başlık"
    // alone could not show a second run.
    Json laterUpdate = update;
    laterUpdate["title"] = "Araya giren";
    QTest::newRow("note update") << Change{{"PUT", notePath, update, {}, editor},
                                           {"PUT", notePath, otherUpdate, {}, editor},
                                           [=, this] { return noteTitle(editor, edited); },
                                           "Yeni başlık",
                                           [=, this] {
                                               send({"PUT", notePath, laterUpdate, {}, editor});
                                           }};

    const QString uploader = newAccount(QStringLiteral("tekrar_yukleyen"));
    const QString attachments = QStringLiteral("/notes/%1/attachments").arg(createNote(uploader));
    // "birinci" has 7 bytes, so one run leaves 7 used bytes and a second would leave 14. The other
    // request has the same path and file name and differs only in the file's content, so the 422
    // shows that the content counts as part of the request.
    QTest::newRow("attachment upload") << Change{
        {"POST", attachments, {}, {{QStringLiteral("bir.txt"), "birinci"}}, uploader},
        {"POST", attachments, {}, {{QStringLiteral("bir.txt"), "ikinci"}}, uploader},
        [=, this] { return QByteArray::number(profile(uploader)["storage"]["used_bytes"].get<qint64>()); },
        "7",
        {}};

    // The payment calls carry no cookie; the account is named by user_id in the body. This makes
    // them the case of a repeated change without a session.
    const qint64 payer = userId(newAccount(QStringLiteral("tekrar_odeyen")));
    const Json payment{{"user_id", payer},
                       {"plan_id", 2},
                       {"payment_method", "iban"},
                       {"billing_name", "Ayşe Yılmaz"},
                       {"billing_email", "ayse@example.org"},
                       {"billing_phone", ""}};
    Json otherPayment = payment;
    otherPayment["plan_id"] = 3;
    // Built from the server's origin because this address is given in full from there, while the
    // path of a Call is appended to the API's base address. The state below therefore sends its
    // own request instead of using send().
    const QUrl pending(ApiConfig::serverOrigin() +
                       QStringLiteral("/api/mobile/payment/pending?user_id=%1").arg(payer));
    QTest::newRow("payment") << Change{{"POST", QStringLiteral("/payment/create"), payment, {}, {}},
                                       {"POST", QStringLiteral("/payment/create"), otherPayment, {}, {}},
                                       [=, this] {
                                           const HttpResponse list = sendAndWait(
                                               m_http, api::request("GET", pending, ApiConfig::jsonHeader()));
                                           const Json payments = api::parseBody(list)["data"]["payments"];
                                           return QByteArray::number(qsizetype(payments.size()));
                                       },
                                       "1",
                                       {}};

    const Json registration{
        {"username", "tekrar_kayit"}, {"email", "tekrar_kayit@example.org"}, {"password", "parola-123"}};
    // Has the same username and password but another address. The state counts mails to the first
    // address: a second run of the first request would have to leave that count at 1 to go
    // unnoticed.
    Json otherRegistration = registration;
    otherRegistration["email"] = "baska_kayit@example.org";
    QTest::newRow("registration") << Change{
        {"POST", QStringLiteral("/auth/register"), registration, {}, {}},
        {"POST", QStringLiteral("/auth/register"), otherRegistration, {}, {}},
        [=, this] { return QByteArray::number(mailsTo("tekrar_kayit@example.org")); },
        "1",
        {}};

    // The free plan changes nothing to be seen on a new account; once a paid plan runs, a second
    // run of the choice would be refused, so only the kept answer can equal the first.
    const QString chooser = newAccount(QStringLiteral("tekrar_plan"));
    const qint64 chooserId = userId(chooser);
    Json paidPlan = payment;
    // Copies the other row's payment for this account, with plan 2. The state is "Free" both
    // before and after the first choice, so it tells nothing until this plan is running.
    paidPlan["user_id"] = chooserId;
    QTest::newRow("free plan choice") << Change{
        {"POST", QStringLiteral("/auth/choose-plan"), Json{{"user_id", chooserId}, {"plan_id", 1}}, {}, {}},
        {"POST", QStringLiteral("/auth/choose-plan"), Json{{"user_id", chooserId}, {"plan_id", 2}}, {}, {}},
        [=, this] { return QByteArray::fromStdString(profile(chooser)["plan"]["name"].get<std::string>()); },
        "Free",
        [=, this] {
            // Sent without a key, so it runs as an ordinary payment. The approval is given as a
            // command to the service with the id from this answer, which has to be a JSON string.
            const Answer paid = send({"POST", QStringLiteral("/payment/create"), paidPlan, {}, {}});
            const std::string id = paid.json()["data"]["payment_id"].get<std::string>();
            m_service.runCommand({QStringLiteral("approve-payment"), QString::fromStdString(id)});
        }};
}

void TestServiceIdempotency::aRepeatedChangeIsAnsweredOnce()
{
    QFETCH(Change, change);
    const QByteArray key = newKey();
    const Answer first = send(change.call, key);
    QVERIFY2(first.status == 200, first.body.constData());
    QCOMPARE(change.state(), change.stateAfterOne);
    if (change.meanwhile)
        change.meanwhile();
    // Read after the change in between, so the repeat is compared with what should survive it.
    // Without such a change it equals stateAfterOne.
    const QByteArray settled = change.state();

    const Answer again = send(change.call, key);
    QCOMPARE(again.status, first.status);
    QCOMPARE(again.contentType, first.contentType);
    // Compared separately because partOf() accepts a kept answer that lacks a member. A missing
    // "success" or "message" reads as null here and so differs from the first answer's value.
    QCOMPARE(again.json()["success"], first.json()["success"]);
    QCOMPARE(again.json()["message"], first.json()["message"]);
    QVERIFY2(partOf(again.json(), first.json()), again.body.constData());
    // An answer without "data" would also pass partOf(); the member has to be there as an object,
    // even if little of it was kept.
    QVERIFY(again.json()["data"].is_object());
    QCOMPARE(change.state(), settled);

    // Sent last, once an answer is kept for the key. 422 with an unchanged state means that the
    // request was neither run nor given the kept answer of the first one.
    const Answer other = send(change.other, key);
    QCOMPARE(other.status, 422);
    QCOMPARE(other.json()["success"], false);
    QCOMPARE(other.json()["message"], reusedKeyMessage);
    QCOMPARE(change.state(), settled);
}

void TestServiceIdempotency::parallelCopiesRunOnce()
{
    // A registration hashes its password, so the first copy is still running when the others come.
    const Call registration{"POST",
                            QStringLiteral("/auth/register"),
                            Json{{"username", "paralel_kayit"},
                                 {"email", "paralel_kayit@example.org"},
                                 {"password", "parola-123"}},
                            {},
                            {}};
    const QByteArray key = newKey();
    // The network layer opens a connection per request in flight, so the copies meet in the service.
    QObject waiting;
    // The sends below only start the requests; the answers are appended while QTRY_COMPARE
    // processes events, for up to 30 seconds.
    QList<HttpResponse> answers;
    for (int i = 0; i < 4; ++i)
        m_http.send(request(registration, key), &waiting,
                    [&answers](const HttpResponse& response) { answers.append(response); });
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 4, 30000);
    for (const HttpResponse& answer : answers) {
        QVERIFY2(answer.status == 200, answer.body.constData());
        // Stricter than partOf(): the copies must get the same bytes, whichever of them ran. The
        // mail count below then tells one run from four that merely answered alike.
        QCOMPARE(answer.body, answers.first().body);
    }
    QCOMPARE(mailsTo("paralel_kayit@example.org"), 1);
}

void TestServiceIdempotency::keysBelongToTheirAccount()
{
    const QString first = newAccount(QStringLiteral("ilk_hesap"));
    const QString second = newAccount(QStringLiteral("ikinci_hesap"));
    const QByteArray key = newKey();
    // Both accounts send the same key and the same note. Different ids show that the second
    // creation ran; the first account's repeat then has to bring back its own note, not the newer
    // one.
    const qint64 firstNote = createNote(first, key);
    const qint64 secondNote = createNote(second, key);
    QVERIFY(firstNote > 0);
    QVERIFY(secondNote > 0);
    QVERIFY(secondNote != firstNote);
    QCOMPARE(noteCount(second), 1);
    QCOMPARE(createNote(first, key), firstNote);
    QCOMPARE(noteCount(first), 1);
}

void TestServiceIdempotency::requestsWithoutAKeyRunEveryTime()
{
    const QString cookie = newAccount(QStringLiteral("anahtarsiz"));
    const qint64 first = createNote(cookie);
    const qint64 second = createNote(cookie);
    QVERIFY(first > 0);
    // A later note has a larger id, so a replayed first answer, with an equal id, would fail here
    // even before the count of 2 is checked.
    QVERIFY(second > first);
    QCOMPARE(noteCount(cookie), 2);
}

void TestServiceIdempotency::malformedKeysAreRefused_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("status");
    // The accepted lengths are tested at both ends, 1 and 255, and refused from 256. Accepted keys
    // have to run, so each is used once for this account: repeating one with the same note would
    // get the kept answer and leave the count unchanged.
    QTest::newRow("one character") << QByteArray("k") << 200;
    QTest::newRow("255 characters") << QByteArray(255, 'k') << 200;
    QTest::newRow("256 characters") << QByteArray(256, 'k') << 400;
    QTest::newRow("inner space") << QByteArray("iki kelime") << 400;
    QTest::newRow("Turkish letter") << QByteArray("anahtar-ğ") << 400;
    // The z ends the hexadecimal escape. A digit or a letter from a to f in its place would be
    // read as part of the character's number.
    QTest::newRow("control character") << QByteArray("a\x01z") << 400;
    QTest::newRow("delete character") << QByteArray("a\x7fz") << 400;
}

void TestServiceIdempotency::malformedKeysAreRefused()
{
    QFETCH(QByteArray, key);
    QFETCH(int, status);
    // The account is shared by the rows and gains a note with each accepted key, so the test
    // compares with the count just before instead of a fixed number.
    const qint64 before = noteCount(m_writer);
    const Answer answer = send(noteCreation(m_writer, "<p>Anahtarlı</p>"), key);
    QVERIFY2(answer.status == status, answer.body.constData());
    QCOMPARE(noteCount(m_writer), before + (status == 200 ? 1 : 0));
    if (status == 400) {
        QCOMPARE(answer.json()["success"], false);
        QVERIFY(
            QString::fromStdString(answer.json()["message"].get<std::string>()).contains("Idempotency-Key"));
    }
}

void TestServiceIdempotency::loginAnswersAreNeverReplayed()
{
    // The cookie is not needed; the call is here to leave a verified account that can sign in.
    newAccount(QStringLiteral("iki_giris"));
    const Call login{"POST",
                     QStringLiteral("/auth/login"),
                     Json{{"username", "iki_giris"}, {"password", "parola-123"}},
                     {},
                     {}};
    const QByteArray key = newKey();
    const Answer first = send(login, key);
    const Answer second = send(login, key);
    QCOMPARE(first.status, 200);
    QCOMPARE(second.status, 200);
    const std::string firstToken = first.json()["data"]["token"].get<std::string>();
    QVERIFY(!firstToken.empty());
    // Two different tokens show that the second sign-in ran, as a kept answer would have repeated
    // the first token.
    QVERIFY(second.json()["data"]["token"].get<std::string>() != firstToken);
    // The same key on another request is no reuse either: the key is not looked at.
    const Answer refused = send({"POST",
                                 QStringLiteral("/auth/login"),
                                 Json{{"username", "iki_giris"}, {"password", "yanlis-123"}},
                                 {},
                                 {}},
                                key);
    QCOMPARE(refused.status, 401);
}

void TestServiceIdempotency::onlyChangesAreKept()
{
    const qint64 payer = userId(newAccount(QStringLiteral("ret_odeyen")));
    // The requests differ only in the payment method, so each change of method under one key is
    // another request for the service.
    const auto payment = [payer](const char* method) {
        return Call{"POST",
                    QStringLiteral("/payment/create"),
                    Json{{"user_id", payer},
                         {"plan_id", 2},
                         {"payment_method", method},
                         {"billing_name", "Ali Veli"},
                         {"billing_email", "ali@example.org"},
                         {"billing_phone", ""}},
                    {},
                    {}};
    };
    // The card gateway is off (503): a retry of the same action with the key may succeed.
    const QByteArray unavailable = newKey();
    // The second call is a different request with the same key. Had the 503 bound the key to the
    // first one, the answer would be 422 and not 200.
    QCOMPARE(send(payment("paytr"), unavailable).status, 503);
    QCOMPARE(send(payment("iban"), unavailable).status, 200);
    // A refusal changed nothing and is not kept: the corrected request with the same key runs, once.
    const QByteArray refused = newKey();
    // Walks one key through its states: "nakit" is refused with 400 and leaves it free, "btc" runs
    // and binds it, the repeated "btc" gets the same payment id, and "iban" then meets the 422.
    QCOMPARE(send(payment("nakit"), refused).status, 400);
    const Answer corrected = send(payment("btc"), refused);
    QCOMPARE(corrected.status, 200);
    const Answer repeated = send(payment("btc"), refused);
    QCOMPARE(repeated.json()["data"]["payment_id"], corrected.json()["data"]["payment_id"]);
    const Answer reused = send(payment("iban"), refused);
    QCOMPARE(reused.status, 422);
    QCOMPARE(reused.json()["message"], reusedKeyMessage);
}

void TestServiceIdempotency::keptAnswersOutliveARestart()
{
    const QString cookie = newAccount(QStringLiteral("yeniden_baslatan"));
    const QByteArray key = newKey();
    const Call create = noteCreation(cookie, "<p>Kalıcı</p>");
    const Answer first = send(create, key);
    QCOMPARE(first.status, 200);
    // The old process is ended before another one opens the same data directory; what the new one
    // knows of the key can only come from there.
    m_service.stop();
    ServiceProcess restarted(false, m_service.dataDir());
    QVERIFY2(restarted.start(), restarted.output().constData());
    // Sends the following requests to the new process. The session cookie and the client's trusted
    // certificate are those from before, so the session and the certificate have to outlast the
    // restart as well as the kept answer.
    ApiConfig::configure(restarted.origin());
    const Answer again = send(create, key);
    QCOMPARE(again.status, 200);
    QCOMPARE(again.json()["data"]["note"]["id"], first.json()["data"]["note"]["id"]);
    QCOMPARE(noteCount(cookie), 1);
}

} // namespace tst_service_idempotency

VELMOR_TEST_MAIN(tst_service_idempotency::TestServiceIdempotency)
#include "tst_service_idempotency.moc"
