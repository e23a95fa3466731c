// What a stranger at another address (127.0.0.2) can do to an account whose owner works at
// 127.0.0.1, knowing only its e-mail address or user id: the card gateway, the kept answers of the
// Idempotency-Key, the mail caps, the reset page's headers and the transfer's input checks.
#include "FromAddress.h"
#include "ServiceClient.h"
#include "ServiceProcess.h"
#include "TestMain.h"

#include <QUuid>
#include <QtTest>

#include <csignal>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_service_strangers {

namespace {

using namespace servicetest;
// Not the client library's namespace of the same name.
using servicetest::api;

const char* const owner = "127.0.0.1";
const char* const stranger = "127.0.0.2";
const std::string payment = api + "/payment/create";

// A card payment names its account by billing_email alone and carries no user_id, unlike the
// "iban" transfers further down. The phone steers the gateway's verdict: the tests expect
// 05000000000 to be declined and the other numbers to pass.
Json card(const std::string& email, int plan, const std::string& phone)
{
    return {{"plan_id", plan},
            {"payment_method", "paytr"},
            {"billing_name", "Kart Sahibi"},
            {"billing_email", email},
            {"billing_phone", phone}};
}

// Yields a raw header line, so the closing CRLF has to be part of it. It is for the from-address
// helpers; Client takes its headers as name and value pairs instead.
std::string keyHeader(const std::string& key)
{
    return "Idempotency-Key: " + key + "\r\n";
}

// A fresh key marks a request as a new one. Tests that want a repeat must hold on to the string
// and send it again with the same body.
std::string newKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// The condition is pasted into the SQL text as it stands, so callers pass only SQL they built
// themselves. The default "1" is true for each row and counts the whole table.
qint64 keptRows(const ServiceProcess& service, const std::string& condition = "1")
{
    return sql(service, "SELECT COUNT(*) FROM idempotency_keys WHERE " + condition);
}

// The account's plan name and end date, as its profile shows them.
std::pair<std::string, std::string> planOf(Client& client)
{
    // The reply is a temporary, so its data is copied here; the reference taken on the next line
    // points into this copy and lives as long as it does. An end date that is not a string becomes
    // an empty one, which lets the pairs of an account without an end date be compared too.
    const Json data = client.get(api + "/profile").body["data"];
    const Json& end = data["user"]["subscription_end_date"];
    return {data["plan"]["name"].get<std::string>(),
            end.is_string() ? end.get<std::string>() : std::string()};
}

Json paymentsOf(Client& client)
{
    // The list wants the user id, so each call makes two requests. Despite its route, the list
    // also holds settled payments: the tests below find approved and declined ones in it.
    const std::int64_t id = client.get(api + "/profile").body["data"]["user"]["id"];
    return client.get("/api/mobile/payment/pending?user_id=" + std::to_string(id)).body["data"]["payments"];
}

// A whole request, written as it stands, from an address; the answer of a connection that the
// service closes after it.
Reply rawFrom(const ServiceProcess& service, const char* source, const std::string& request)
{
    // Without a connection the caller gets an empty Reply instead of a failure here; it is the
    // caller's check of the status that has to notice.
    const auto socket = connectFrom(service, source);
    if (!socket)
        return {};
    // QByteArray carries the length, so the request goes out byte for byte. write() may only fill
    // Qt's buffer; flush() hands the bytes to the system before the wait for the answer begins.
    socket->write(QByteArray::fromStdString(request));
    socket->flush();
    return readAnswer(*socket);
}

} // namespace

// Qt Test runs the private slots as tests, initTestCase first, and feeds the slot ending in _data
// to its namesake. Each test starts a ServiceProcess of its own, so limits, mails and kept answers
// used up in one do not reach the next, and a new test should do the same.
class TestServiceStrangers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cardAnswersDoNotTellKnownAddresses_data();
    void cardAnswersDoNotTellKnownAddresses();
    void strangersCardPaymentsLeaveTheOwnerAlone();
    void aRunningPaidPlanIsNeverReplaced();
    void onlyChangesOfKnownAccountsAreKept();
    void keptAnswersHoldOnlyWhatARepeatNeeds();
    void keptAnswersGoWithTheirNoteAndStayBounded();
    void aChangeAndItsKeptAnswerAreOne();
    void strangersAtFourAddressesLeaveTheOwnerItsMails();
    void everyAnswerOfTheResetPageIsProtected();
    void aTransferChecksItsInputBeforeItsPayment();
};

void TestServiceStrangers::initTestCase()
{
    // By default SIGPIPE would end the whole test program. Ignored, it leaves the write to fail
    // with an error, and the answer can still be looked at. The setting holds for the process, so
    // once before the first test is enough.
    std::signal(SIGPIPE, SIG_IGN); // a refused request may be closed while its body is still going out
}

// The rows cover a card that is refused, one that would be charged, and a second plan, since each
// could take its own path through the service and give the account away there.
void TestServiceStrangers::cardAnswersDoNotTellKnownAddresses_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<int>("plan");
    QTest::newRow("declined test card") << "05000000000" << 2;
    QTest::newRow("card that passes") << "0555 123 45 67" << 2;
    QTest::newRow("another plan") << "0555 123 45 67" << 3;
}

// The limit counts each e-mail address apart, known or not. In rounds 0 to 4 the stranger's ten
// requests all get 200; in round 5 the sixth for either address gets 429. A limit that held for
// known accounts only would itself tell them from the others.
void TestServiceStrangers::cardAnswersDoNotTellKnownAddresses()
{
    QFETCH(QString, phone);
    QFETCH(int, plan);
    ServiceProcess service(false);
    QVERIFY(service.start());
    Client account = newUser(service, "bilinen");
    const auto before = planOf(account);

    // A known address and an unknown one, sent alike by a stranger, until the limit: the same
    // status and the same bytes every time, and nothing happens to the account.
    for (int i = 0; i < 6; ++i) {
        const Reply known =
            postFrom(service, stranger, payment, card("bilinen@example.org", plan, phone.toStdString()));
        const Reply unknown =
            postFrom(service, stranger, payment, card("kimse@example.org", plan, phone.toStdString()));
        QCOMPARE(known.status, i < 5 ? 200 : 429);
        QCOMPARE(unknown.status, known.status);
        // Equal statuses are not enough: a different message or an id in the body would also tell
        // that the account exists, so the whole answers are compared.
        QCOMPARE(unknown.raw, known.raw);
    }
    // This matters most in the row whose card passes: even then a stranger's payment must neither
    // raise the account's plan nor appear in its list.
    QCOMPARE(planOf(account), before);
    QCOMPARE(paymentsOf(account).size(), 0u);
}

// The owner buys Premium first, so that there is a plan and a payment to disturb. Then strangers
// try to decline, to use up the limit and to swap the plan, and the owner's state is compared with
// the one noted before.
void TestServiceStrangers::strangersCardPaymentsLeaveTheOwnerAlone()
{
    ServiceProcess service(false);
    QVERIFY(service.start());
    Client ownerClient = newUser(service, "kart_sahibi");
    const std::string email = "kart_sahibi@example.org";
    const Reply paid = ownerClient.post(payment, card(email, 2, "05551112233"));
    QCOMPARE(paid.body["success"], true);
    const auto premium = planOf(ownerClient);
    QCOMPARE(premium.first, "Premium");

    // Five declined payments and a payment for another plan from a stranger.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(postFrom(service, stranger, payment, card(email, 2, "05000000000")).body["success"], false);
    CHECK_STATUS(postFrom(service, stranger, payment, card(email, 3, "05551112233")), 429);
    // The stranger's five payments are spent, as the 429 above shows. A third address has a count
    // of its own, so this attempt at another plan is not stopped by the stranger's limit.
    const Reply swap = postFrom(service, "127.0.0.3", payment, card(email, 3, "05551112233"));
    QCOMPARE(swap.body["success"], false);

    // The owner's plan and list are as they were; the owner's own payments still go through.
    QCOMPARE(planOf(ownerClient), premium);
    const Json payments = paymentsOf(ownerClient);
    // The one entry is the owner's purchase. None of the strangers' seven attempts, five declined,
    // one limited and one for another plan, may leave a row.
    QCOMPARE(payments.size(), 1u);
    QCOMPARE(payments[0]["status"], "approved");
    const Reply declined = ownerClient.post(payment, card(email, 2, "05000000000"));
    // Working from the usual address, the owner does learn that the card was declined. That the
    // request gets this far also shows that the stranger's 429 did not lock the owner out.
    QVERIFY2(declined.body["message"].get<std::string>().starts_with("Kart reddedildi."),
             declined.raw.c_str());
    const Reply again = ownerClient.post(payment, card(email, 2, "05551112233"));
    QVERIFY2(again.body["success"] == true, again.raw.c_str());
    // Three entries: the first purchase, the owner's own declined card and the renewal. Declined
    // payments of the owner are recorded; those of strangers are not.
    QCOMPARE(paymentsOf(ownerClient).size(), 3u);
    QCOMPARE(planOf(ownerClient).first, "Premium");
}

// While a paid plan runs, buying the same one extends it and each way to another plan is refused:
// by card, by choosing the free plan, and by approving a transfer. Only after its end date may
// another plan begin.
void TestServiceStrangers::aRunningPaidPlanIsNeverReplaced()
{
    ServiceProcess service(false);
    QVERIFY(service.start());
    Client ownerClient = newUser(service, "plan_sahibi");
    const std::string email = "plan_sahibi@example.org";
    const std::int64_t id = ownerClient.get(api + "/profile").body["data"]["user"]["id"];
    // The refusal arrives as status 200 with success false, so the status alone proves nothing.
    // The start of the message tells this refusal from a declined card, which would look the same
    // otherwise.
    const auto refusedBy = [](const Reply& reply) {
        return reply.status == 200 && reply.body["success"] == false &&
               reply.body["message"].get<std::string>().starts_with("Ücretli planınız sürerken");
    };

    QCOMPARE(ownerClient.post(payment, card(email, 2, "05551112233")).body["success"], true);
    const auto started = planOf(ownerClient);
    QCOMPARE(started.first, "Premium");
    QVERIFY(!started.second.empty());
    // The same plan again runs on from its end date.
    QCOMPARE(ownerClient.post(payment, card(email, 2, "05551112233")).body["success"], true);
    const auto extended = planOf(ownerClient);
    QCOMPARE(extended.first, "Premium");
    // The difference is taken between the two end dates, not from today. Had the second purchase
    // counted from the day it was made, both dates would nearly agree and the result would be
    // about 0 instead of 30.
    QCOMPARE(
        sql(service, "SELECT julianday('" + extended.second + "') - julianday('" + started.second + "')"),
        30);
    // Another plan, by card or as the free plan, is refused while it runs; nothing is recorded.
    const std::size_t recorded = paymentsOf(ownerClient).size();
    QVERIFY(refusedBy(ownerClient.post(payment, card(email, 3, "05551112233"))));
    QVERIFY(
        refusedBy(postFrom(service, stranger, api + "/auth/choose-plan", {{"user_id", id}, {"plan_id", 1}})));
    QCOMPARE(planOf(ownerClient), extended);
    QCOMPARE(paymentsOf(ownerClient).size(), recorded);
    // An approved transfer for another plan is refused alike, and waits.
    const std::string transfer =
        ownerClient.post(payment, {{"user_id", id}, {"plan_id", 3}, {"payment_method", "iban"}})
            .body["data"]["payment_id"];
    // Asking for the transfer succeeds and gives an id even though the plan differs; the refusal
    // comes at approval, seen as exit code 1. The transfer is created only after the payments were
    // counted above, as it is a payment of its own.
    QCOMPARE(service.runCommand({QStringLiteral("approve-payment"), QString::fromStdString(transfer)}), 1);
    QCOMPARE(planOf(ownerClient), extended);

    // Once the plan has ended, another one starts.
    QCOMPARE(sql(service, "UPDATE users SET subscription_end_date = '2001-01-01 00:00:00' WHERE id = " +
                              std::to_string(id)),
             1);
    // This is the same purchase of plan 3 that was refused above. Only the end date has moved into
    // the past since, so the date alone decides.
    QCOMPARE(ownerClient.post(payment, card(email, 3, "05551112233")).body["success"], true);
    QCOMPARE(planOf(ownerClient).first, "Pro İşletme");
}

// A kept answer costs a row, so rows may arise only from requests that changed something for an
// existing account. Otherwise anybody could fill the table by sending new keys.
void TestServiceStrangers::onlyChangesOfKnownAccountsAreKept()
{
    ServiceProcess service(false);
    // With one card payment allowed, the second one is already limited, which reaches the 429 case
    // in two requests. The service gets the setting before it starts.
    service.setSetting("VELMOR_CARD_PAYMENTS_PER_ACCOUNT", "1");
    QVERIFY(service.start());
    Client ownerClient = newUser(service, "saklanan");
    const std::int64_t id = ownerClient.get(api + "/profile").body["data"]["user"]["id"];
    // Later counts are measured against this one, so rows left by the sign-up, if there are some,
    // do not matter.
    const qint64 before = keptRows(service);

    // Requests without a session, for nobody, refused by a limit or changing nothing: no row.
    for (int i = 0; i < 40; ++i)
        CHECK_STATUS(postFrom(service, stranger, api + "/notes", {{"title", ""}, {"content", "x"}},
                              keyHeader(newKey())),
                     401);
    for (int i = 0; i < 10; ++i)
        CHECK_STATUS(postFrom(service, stranger, api + "/auth/choose-plan",
                              {{"user_id", 999999}, {"plan_id", 1}}, keyHeader(newKey())),
                     404);
    // Its answer is not looked at here: it uses up the single payment allowed for this address, so
    // that the next request meets the limit. Its key must still leave no row, which the count
    // below covers.
    postFrom(service, stranger, payment, card("kimse@example.org", 2, "05551112233"), keyHeader(newKey()));
    const std::string limited = newKey();
    CHECK_STATUS(
        postFrom(service, stranger, payment, card("kimse@example.org", 2, "05551112233"), keyHeader(limited)),
        429);
    QCOMPARE(keptRows(service), before);

    // A transfer that creates a payment is kept; asking again for the waiting one is not.
    const Json transfer{{"user_id", id}, {"plan_id", 2}, {"payment_method", "iban"}};
    // The two transfers are alike but carry different keys, so the second is no replay: the
    // service finds the payment already waiting and changes nothing. Hence one row more after the
    // first and none after the second.
    CHECK_STATUS(postFrom(service, stranger, payment, transfer, keyHeader(newKey())), 200);
    QCOMPARE(keptRows(service), before + 1);
    CHECK_STATUS(postFrom(service, stranger, payment, transfer, keyHeader(newKey())), 200);
    QCOMPARE(keptRows(service), before + 1);

    // The HTTP layer drops a header without a value: an empty or blank key is no key, and keeps nothing.
    for (const char* blank : {"", " ", "\t"}) {
        // The header line is built by hand, as keyHeader would put a space before the value and
        // blur the three cases. The request must go through as if it had no key, unlike a
        // malformed key, which gets 400 in the reset page's test.
        const Reply reply =
            postFrom(service, owner, api + "/auth/choose-plan", {{"user_id", id}, {"plan_id", 1}},
                     std::string("Idempotency-Key:") + blank + "\r\n");
        QVERIFY2(reply.status == 200 && reply.body["success"] == true, reply.raw.c_str());
    }
    QCOMPARE(keptRows(service), before + 1);
}

// Keeping whole answers would store each note's text a second time and leave reset tokens lying in
// the table. A repeat needs just the status, the message and the id.
void TestServiceStrangers::keptAnswersHoldOnlyWhatARepeatNeeds()
{
    // With true the service has the demo account that is used below; the tests that pass false
    // sign up their own users.
    ServiceProcess service(true);
    QVERIFY(service.start());
    Client demo(service);
    CHECK_STATUS(demo.login("demo", "Velmor2026!"), 200);
    const std::string text = "<p>" + std::string(100 * 1024, 'k') + "</p>";
    const std::string key = newKey();
    const Json note{{"title", ""}, {"content", text}, {"tags", Json::array()}, {"category_id", nullptr}};
    const Reply created = demo.post(api + "/notes", note, {{"Idempotency-Key", key}});
    CHECK_STATUS(created, 200);
    // The first answer carries the whole note, over 100 KB, which makes the short replay below a
    // real difference and not just a small note.
    QVERIFY(created.raw.size() > text.size());
    const Reply repeated = demo.post(api + "/notes", note, {{"Idempotency-Key", key}});
    CHECK_STATUS(repeated, 200);
    QCOMPARE(repeated.body["data"]["note"]["id"], created.body["data"]["note"]["id"]);
    QCOMPARE(repeated.body["message"], created.body["message"]);
    // The replay keeps the id and the message but drops the content: under 200 bytes where the
    // first answer had more than 102,000. The next check looks into the table itself, as a short
    // replay could still be cut from a long row.
    QVERIFY2(repeated.raw.size() < 200, repeated.raw.c_str());
    QVERIFY(keptRows(service, "length(body) > 300") == 0);

    // A reset form whose password is refused shows the link's token again: that answer is not kept.
    CHECK_STATUS(postFrom(service, owner, api + "/auth/forgot-password", {{"email", "demo@velmor.local"}}),
                 200);
    const std::string token = newestResetToken(service, "demo@velmor.local");
    const std::string formKey = newKey();
    // Sent as the browser's form would send it, not as JSON. The password is too weak to be taken,
    // so the page comes back with the token in it for another try.
    const Reply refused =
        requestFrom(service, owner, "POST", "/reset-password", "token=" + token + "&password=kisa",
                    "application/x-www-form-urlencoded", keyHeader(formKey));
    CHECK_STATUS(refused, 400);
    QVERIFY(refused.raw.find(token) != std::string::npos);
    QCOMPARE(keptRows(service, "instr(body, '" + token + "') > 0"), 0);
    const Reply again =
        requestFrom(service, owner, "POST", "/reset-password", "token=" + token + "&password=kisa",
                    "application/x-www-form-urlencoded", keyHeader(formKey));
    CHECK_STATUS(again, 400); // judged again, not replayed
}

// Two bounds on what stays behind: the rows of a note go when the note is deleted for good, and
// the number of rows for one account has a ceiling.
void TestServiceStrangers::keptAnswersGoWithTheirNoteAndStayBounded()
{
    ServiceProcess service(false);
    QVERIFY(service.start());
    Client writer = newUser(service, "silen");
    const std::int64_t id = writer.get(api + "/profile").body["data"]["user"]["id"];
    const std::string mine = "account_id = " + std::to_string(id);
    const std::int64_t note =
        writer.post(api + "/notes", {{"title", ""}, {"content", "geçici"}}, {{"Idempotency-Key", newKey()}})
            .body["data"]["note"]["id"];
    const std::string path = api + "/notes/" + std::to_string(note);
    writer.send("PUT", path, {{"Idempotency-Key", newKey()}}, R"({"title":"yeni","content":"gizli metin"})",
                "application/json");
    writer.send("POST", path + "/reminder", {{"Idempotency-Key", newKey()}}, "{}", "application/json");
    CHECK_STATUS(writer.send("DELETE", path, {{"Idempotency-Key", newKey()}}, "", "application/json"), 200);
    // One row each for the creation, the edit, the reminder and the plain deletion. That deletion
    // leaves the rows alone, as the note still exists until the permanent one.
    QCOMPARE(keptRows(service, "note_id = " + std::to_string(note)), 4);
    CHECK_STATUS(
        writer.send("DELETE", path + "/permanent", {{"Idempotency-Key", newKey()}}, "", "application/json"),
        200);
    QCOMPARE(keptRows(service, "note_id = " + std::to_string(note)), 0);
    // The remaining row is found by account but not by note, as the count of 0 above shows. Tied
    // to the note, it would have gone with the others and a repeated deletion could not be
    // answered.
    QCOMPARE(keptRows(service, mine), 1); // the deletion's own answer

    // However many saves, an account's rows stay bounded.
    const std::int64_t saved =
        writer.post(api + "/notes", {{"title", ""}, {"content", "k"}}).body["data"]["note"]["id"];
    // Each save has a new key, so none is a replay. With the row left from above, 520 saves would
    // make 521 rows; 500 may remain. The note itself was created without a key and adds none.
    for (int i = 0; i < 520; ++i)
        writer.send("PUT", api + "/notes/" + std::to_string(saved), {{"Idempotency-Key", newKey()}},
                    R"({"content":")" + std::to_string(i) + "\"}", "application/json");
    QCOMPARE(keptRows(service, mine), 500);
}

// A change stored without its answer would be made twice by a repeat, so both have to be written
// together or not at all. A trigger that refuses new keys forces the failure between the two.
void TestServiceStrangers::aChangeAndItsKeptAnswerAreOne()
{
    ServiceProcess service(false);
    QVERIFY(service.start());
    Client writer = newUser(service, "birlikte");
    const Json note{{"title", ""}, {"content", "tek"}};
    const auto count = [&] { return writer.get(api + "/profile").body["data"]["statistics"]["total_notes"]; };
    // A store that cannot keep the answer fails the change with it.
    QCOMPARE(sql(service, "CREATE TRIGGER refuse_keys BEFORE INSERT ON idempotency_keys "
                          "BEGIN SELECT RAISE(ABORT, 'full'); END"),
             0);
    const std::string key = newKey();
    // SQLite's RAISE(ABORT) undoes only the failing insert and leaves the transaction open. That
    // the count is 0 afterwards therefore shows the service rolling back the note as well.
    CHECK_STATUS(writer.post(api + "/notes", note, {{"Idempotency-Key", key}}), 500);
    QCOMPARE(count(), 0);
    // Without a key there is no answer to keep, so the trigger is not touched and the note is
    // saved. This shows that the 500 came from the key's row and not from the note.
    CHECK_STATUS(writer.post(api + "/notes", note), 200);
    QCOMPARE(count(), 1);
    sql(service, "DROP TRIGGER refuse_keys");
    // The key that failed before is used again on purpose: the failed attempt must leave no trace
    // of it, so this request counts as the first and creates the note.
    const Reply first = writer.post(api + "/notes", note, {{"Idempotency-Key", key}});
    CHECK_STATUS(first, 200);
    QCOMPARE(writer.post(api + "/notes", note, {{"Idempotency-Key", key}}).body["data"]["note"]["id"],
             first.body["data"]["note"]["id"]);
    // One note from the request without a key and one from the first success with it; the replay
    // adds none.
    QCOMPARE(count(), 2);
}

void TestServiceStrangers::strangersAtFourAddressesLeaveTheOwnerItsMails()
{
    ServiceProcess service(false);
    QVERIFY(service.start());
    // Signing up is done by hand from the owner's address, because the service is to recognise
    // that address later when the strangers have spent their share.
    const Reply registered =
        postFrom(service, owner, api + "/auth/register",
                 {{"username", "posta"}, {"email", "posta@example.org"}, {"password", "parola-123"}});
    CHECK_STATUS(registered, 200);
    const std::int64_t id = registered.body["data"]["user_id"];
    const auto accepted = [](const Reply& reply) {
        return reply.status == 200 && reply.body["success"] == true;
    };
    // Returns how many of six requests from one address were accepted: three for a code and three
    // for a link, each true counting as 1.
    const auto ask = [&](const char* source) {
        int sent = 0;
        for (int i = 0; i < 3; ++i) {
            sent += accepted(postFrom(service, source, api + "/auth/resend-verification", {{"user_id", id}}));
            sent += accepted(
                postFrom(service, source, api + "/auth/forgot-password", {{"email", "posta@example.org"}}));
        }
        return sent;
    };
    int strangers = 0;
    for (const char* source : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
        strangers += ask(source);
    // Ten codes and ten links from all strangers together, then the cap holds for them.
    QCOMPARE(strangers, 20);
    // This address has asked for nothing yet, so its refusal can come only from the cap that
    // strangers share, not from a count of its own.
    QVERIFY(!accepted(postFrom(service, "127.0.0.6", api + "/auth/resend-verification", {{"user_id", id}})));

    // The owner, who signed up from here, still gets a code, verifies, and gets a reset link.
    const qsizetype before = mails(service, "To: posta@example.org").size();
    QVERIFY(accepted(postFrom(service, owner, api + "/auth/resend-verification", {{"user_id", id}})));
    CHECK_STATUS(postFrom(service, owner, api + "/auth/verify-email",
                          {{"user_id", id}, {"code", newestCode(service, "posta@example.org")}}),
                 200);
    QVERIFY(
        accepted(postFrom(service, owner, api + "/auth/forgot-password", {{"email", "posta@example.org"}})));
    // Noted after the strangers were done, the earlier count leaves exactly the owner's two mails:
    // one code and one link. This proves that they were sent and not merely reported as accepted.
    QCOMPARE(mails(service, "To: posta@example.org").size(), before + 2);
    const std::string token = newestResetToken(service, "posta@example.org");
    CHECK_STATUS(postFrom(service, owner, "/reset-password", {{"token", token}, {"password", "yeni-parola"}}),
                 200);
}

// The page's address holds the token, so its answers must not be cached, framed or passed on as a
// referrer. Errors raised before the page's own code runs are easily left out, hence one request
// for each way to fail.
void TestServiceStrangers::everyAnswerOfTheResetPageIsProtected()
{
    ServiceProcess service(true);
    QVERIFY(service.start());
    CHECK_STATUS(postFrom(service, owner, api + "/auth/forgot-password", {{"email", "demo@velmor.local"}}),
                 200);
    const std::string token = newestResetToken(service, "demo@velmor.local");
    const std::string key = keyHeader(newKey());
    const Json reset{{"token", token}, {"password", "yeni-parola"}};
    // This reset must come first: it stores the answer that the first case below replays, and it
    // ties the key to this body, which lets the second case get 422 for a different one.
    CHECK_STATUS(postFrom(service, owner, "/reset-password", reset, key), 200);

    // Without the closing blank line, so that each raw request can add its own headers.
    // Connection: close is needed because the answer is read from a connection that the service
    // closes.
    const std::string head = "POST /reset-password HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    std::string manyHeaders;
    // Together with Host, Connection and Content-Length the request has 104 header lines.
    for (int i = 0; i < 101; ++i)
        manyHeaders += "X-Bos-" + std::to_string(i) + ": 1\r\n";
    // The large body is only announced: 9,000,000 bytes are declared and none sent, so the service
    // has to refuse on the headers alone. The chunked request is complete but states no length,
    // which is what 411 is for.
    const std::vector<std::pair<std::string, Reply>> answers{
        {"kept answer", postFrom(service, stranger, "/reset-password", reset, key)},
        {"key of another request", postFrom(service, stranger, "/reset-password", {{"token", "ab"}}, key)},
        {"malformed key", postFrom(service, stranger, "/reset-password", reset, keyHeader("iki kelime"))},
        {"long address",
         requestFrom(service, stranger, "GET", "/reset-password?token=" + std::string(9000, 'a'))},
        {"large body", rawFrom(service, stranger,
                               head + "Content-Type: application/json\r\nContent-Length: 9000000\r\n\r\n")},
        {"body without a length",
         rawFrom(service, stranger, head + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n")},
        {"many headers", rawFrom(service, stranger, head + manyHeaders + "Content-Length: 0\r\n\r\n")},
    };
    // Paired with the answers by position, so a new case needs its status at the same place.
    // Checking it proves that each request failed in the intended way and not earlier for some
    // other reason.
    const std::vector<int> statuses{200, 422, 400, 414, 413, 411, 431};
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const auto& [kind, answer] = answers[i];
        QVERIFY2(answer.status == statuses[i], (kind + ": " + std::to_string(answer.status)).c_str());
        // The policy may hold further directives, so this one is searched for, while the other
        // headers have to match exactly.
        QVERIFY2(answer.header("Content-Security-Policy").find("frame-ancestors 'none'") != std::string::npos,
                 kind.c_str());
        QVERIFY2(answer.header("Referrer-Policy") == "no-referrer", kind.c_str());
        QVERIFY2(answer.header("Cache-Control") == "no-store", kind.c_str());
        QVERIFY2(answer.header("X-Frame-Options") == "DENY", kind.c_str());
    }
}

// Asking again for a waiting transfer returns that payment, so a request with bad fields has to be
// refused before the lookup. Tried once with no payment and then with one waiting, it gets 400
// either way and tells a stranger nothing.
void TestServiceStrangers::aTransferChecksItsInputBeforeItsPayment()
{
    ServiceProcess service(false);
    QVERIFY(service.start());
    Client ownerClient = newUser(service, "havale_sahibi");
    const std::int64_t id = ownerClient.get(api + "/profile").body["data"]["user"]["id"];
    const Json wrong{{"user_id", id}, {"plan_id", 2}, {"payment_method", "iban"}, {"billing_name", 5}};
    CHECK_STATUS(postFrom(service, stranger, payment, wrong), 400);
    CHECK_STATUS(ownerClient.post(payment, {{"user_id", id}, {"plan_id", 2}, {"payment_method", "iban"}}),
                 200);
    // The owner's transfer is waiting now, so an answer built from it could show its id. An array
    // is the wrong type for each of these text fields, and the three are tried one at a time so
    // that a missing check on one is not hidden by another.
    for (const char* field : {"billing_name", "billing_email", "billing_phone"}) {
        Json body{{"user_id", id}, {"plan_id", 2}, {"payment_method", "iban"}};
        body[field] = Json::array();
        const Reply refused = postFrom(service, stranger, payment, body);
        QVERIFY2(refused.status == 400 && refused.raw.find("PAY-") == std::string::npos, refused.raw.c_str());
    }
}

} // namespace tst_service_strangers

// The class with Q_OBJECT is declared in this source file and not in a header, so moc's output has
// to be included at the end, after the declaration.
VELMOR_TEST_GUILESS_MAIN(tst_service_strangers::TestServiceStrangers)
#include "tst_service_strangers.moc"
