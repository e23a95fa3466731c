// PaymentFormDialog, its details and error dialogs, and PendingPaymentsDialog against the fake
// service.
#include "Opener.h"
#include "TestContext.h"
#include "TestMain.h"
#include "app/Routes.h"
#include "base/Palette.h"
#include "model/PlanRecords.h"
#include "screens/plans/PaymentDialogs.h"
#include "screens/plans/PaymentFormDialog.h"
#include "screens/plans/PendingPaymentsDialog.h"
#include "screens/plans/PlanSelectionScreen.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_payments {

namespace {

// Card, transfer and Bitcoin payments are all posted to this one path. The tests tell them apart
// by the payment_method in the body: "paytr", "iban" or "btc".
const QByteArray createPath = TestContext::api("/payment/create");
// A test network address: Bitcoin is offered only with a configured one.
const QString testBitcoinAddress = QStringLiteral("tb1q545vlfrwzy4hgd94wfm7cfstrjj43wtacs6j2y");
// The bank details come from a path outside the mobile API and are fetched with a POST whose body
// names the action, so the answer is registered for POST although nothing is changed.
const QByteArray settingsPath = "/admin/api.php";
const QByteArray pendingPath = "/api/mobile/payment/pending";

// The settings object stands at the top level of the answer, not inside "data" as with the plans
// and the payments. The row "settings inside data" below depends on that difference.
const QByteArray bankSettings =
    R"({"success":true,"settings":{"bank_name":"Velmor Bank","iban_number":"TR00 0001","account_holder":"Velmor A.Ş."}})";
// The amount is a text here, and the details dialog shows such a text unchanged: "49.99" becomes
// "₺49.99", with the dot and not the Turkish comma.
const QByteArray transferCreated =
    R"({"success":true,"data":{"payment_id":"PAY-1","iban":"TR00 0001","bank_name":"Velmor Bank",
    "account_holder":"Velmor A.Ş.","amount":"49.99","payment_instructions":"Açıklamaya PAY-1 yazın."}})";

// The plan selection (opened over another screen, or after a registration) with the payment
// dialog open for plan 2.
struct Fixture {
    // Holds the fake service, the navigator, the recorded messages and the clipboard that the
    // tests look at. Each test builds its own, so requests and messages are counted from zero.
    TestContext t;
    PlanSelectionScreen* plans = nullptr;
    // The form opened by the constructor, set once. When a test lets that form close and selects
    // the plan again, the new form has to be fetched with topDialog(), because this pointer still
    // means the first one.
    PaymentFormDialog* dialog = nullptr;
    // What the plan selection handed back to the screen it was opened from.
    QString handedBack;

    // Brings the screens to the point where the form for plan 2 is open. The defaults describe the
    // ordinary case: bank details available, plans opened over another screen, a Bitcoin address
    // configured and no account profile. The answers are registered before the screen exists, so
    // that its first request already finds one.
    explicit Fixture(const FakeAnswer& settings = FakeAnswer::json(200, bankSettings),
                     bool registrationStep = false, const QString& bitcoinAddress = testBitcoinAddress,
                     std::shared_ptr<const Json> accountProfile = {})
    {
        // The configuration is not part of the fixture object, so each fixture sets both values
        // anew. Otherwise the empty address of bitcoinNeedsAConfiguredAddress() could reach the
        // tests after it.
        ApiConfig::configure(t.service.origin(), bitcoinAddress);
        t.service.on(
            "GET", TestContext::api("/plans"),
            FakeAnswer::json(
                200, R"({"success":true,"data":{"plans":[{"id":2,"name":"Premium","price":49.99}]}})"));
        t.service.on("POST", settingsPath, settings);
        // In a registration the plan selection is the only screen, with nothing beneath it and no
        // one to hand an outcome to. Otherwise an Opener lies below, and the callback keeps what
        // the selection hands back when it closes.
        if (registrationStep) {
            plans = new PlanSelectionScreen(t.context(), 7, QStringLiteral("ayşe"), true, accountProfile);
            t.navigator.clearAndShow(plans);
        } else {
            t.navigator.push(new Opener);
            plans = new PlanSelectionScreen(t.context(), 7, QStringLiteral("ayşe"), false, accountProfile);
            t.navigator.push(plans, t.navigator.top(),
                             [this](const QVariant& outcome) { handedBack = outcome.toString(); });
        }
        // Plan 2 is known only once the list has been answered, so the selection has to wait for
        // the end of loading.
        QTRY_VERIFY(!plans->isLoading());
        plans->_selectPlan(2);
        // value(0) gives null for an empty list instead of asserting, and the cast gives null for
        // a dialog of another type.
        dialog = qobject_cast<PaymentFormDialog*>(t.navigator.dialogs().value(0));
        // This waits until the bank details have been asked for, not until their answer has
        // reached the form. A test that reads the bank lines must still wait for them itself.
        QTRY_VERIFY(t.service.requestCount() >= 2); // the plans and the bank details
    }

    // Returns the requests to exactly this path in the order they arrived, so first() and last()
    // mean the oldest and the newest. The query is recorded apart from the path: a request for the
    // pending list with "user_id=7" is found under pendingPath.
    QList<RecordedRequest> sentTo(const QByteArray& path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& request : t.service.requests()) {
            if (request.path == path)
                found.append(request);
        }
        return found;
    }
    // Gives the uppermost dialog if it is a D, otherwise null. With no dialog open the index is
    // -1, for which value() returns null as well, so the tests can poll this with QTRY_VERIFY
    // while a dialog is still to come.
    template <typename D> D* topDialog() const
    {
        return qobject_cast<D*>(t.navigator.dialogs().value(t.navigator.dialogs().size() - 1));
    }
};

// The pending list on its own, over an Opener and without plan selection or form. Opening it sends
// exactly one request, which is why the tests using it count the list as request 1 and what
// follows as 2 and up.
struct PendingFixture {
    TestContext t;
    PendingPaymentsDialog* dialog = nullptr;

    // runningPlan is the name of the paid plan that is active now, or nullopt when none is. The
    // rows and the status dialog use it to say that a pending payment is no longer needed.
    explicit PendingFixture(const FakeAnswer& list, const std::optional<QString>& runningPlan = std::nullopt)
    {
        t.service.on("GET", pendingPath, list);
        t.navigator.push(new Opener);
        dialog = new PendingPaymentsDialog(t.context(), 7, runningPlan);
        t.navigator.showDialog(dialog, true, t.navigator.top());
        // Waits up to 15 seconds instead of the five that QTRY_VERIFY allows by default, since the
        // answer handed in may be a dropped connection. It goes on as soon as loading ends.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isLoading(), 15000);
    }
};

// Each record covers a case of its own: an amount as a number, as a text, as a whole number and
// with a zero decimal; a missing plan name; a missing status and method. The fifth entry is a text
// instead of an object and must not become a row, so five entries give four rows.
const QByteArray fourPayments = R"({"success":true,"data":{"payments":[
    {"payment_id":"PAY-1","plan_name":"Premium","amount":49.90,"status":"pending","status_text":"Onay bekliyor","created_at":"2026-01-05 09:05:00","payment_method":"iban"},
    {"payment_id":"PAY-2","plan_name":"Pro","amount":"49.90","status":"approved","status_text":"Onaylandı","created_at":"x","payment_method":"btc"},
    {"payment_id":"PAY-3","amount":120,"status":"rejected","status_text":"Reddedildi","created_at":"y","payment_method":"paytr"},
    {"payment_id":"PAY-4","plan_name":"Eski","amount":99.0,"status_text":"?","created_at":"z"},
    "bir metin"]}})";

} // namespace

// Qt Test calls the private slots in this order, and before each one the slot of the same name
// ending in _data, if there is one. QFETCH finds a column by its name, so the names in both must
// agree. The class has no fields: what a test needs lives in its local fixture and goes with it.
class TestPayments : public QObject {
    Q_OBJECT
private slots:
    void bankDetailsLoad_data();
    void bankDetailsLoad();
    void methodsSwitchAndKeepTheFields();
    void dialogNamesThePlanAndTheAmount();
    void bitcoinNeedsAConfiguredAddress();

    void cardNeedsEveryField();
    void cardSendsTrimmedFields();
    void cardOutcomes_data();
    void cardOutcomes();
    void cardPaidAfterRegistrationEndsAtTheLogin();
    void declinedCardKeepsWhatWasTyped();
    void signedInFormStartsWithTheAccountsAddress_data();
    void signedInFormStartsWithTheAccountsAddress();

    void transferSendsTheFieldsAsTyped();
    void transferDetailsLeadOn();
    void transferDetailsOpenThePendingList();
    void transferDetailsCanBeCopied();
    void transferAfterRegistrationEndsAtTheLogin_data();
    void transferAfterRegistrationEndsAtTheLogin();
    void transferFailures_data();
    void transferFailures();

    void bitcoinIsRecordedAsPendingAndNeverReportedPaid();
    void bitcoinFailureKeepsTheDialog();

    void pendingListRows();
    void pendingListSaysWhichPaymentsAreNoLongerNeeded_data();
    void pendingListSaysWhichPaymentsAreNoLongerNeeded();
    void pendingListFromTheFormKnowsTheRunningPlan();
    void pendingListFailures_data();
    void pendingListFailures();
    void failedReloadKeepsTheList();
    void olderReloadAnsweringLateIsDropped_data();
    void olderReloadAnsweringLateIsDropped();
    void statusAddressKeepsTheIdInOneSegment_data();
    void statusAddressKeepsTheIdInOneSegment();
    void idsOfDotsAloneAreNeverSent_data();
    void idsOfDotsAloneAreNeverSent();
    void statusDialogAndItsReload();
    void statusFailures_data();
    void statusFailures();
};

// Three results are possible: the given details, the loading texts left standing, or the "mevcut
// değil" texts. Which one applies depends on how the answer is formed, not on its HTTP status.
void TestPayments::bankDetailsLoad_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QStringList>("lines");
    // These lines stay when the answer is well formed but brings no settings: success is false, or
    // it is true with no settings at the top level.
    const QStringList loading{"Banka: Banka bilgisi yükleniyor...", "IBAN: IBAN bilgisi yükleniyor...",
                              "Hesap Sahibi: Hesap sahibi bilgisi yükleniyor..."};
    // These lines replace the loading texts when the answer cannot be used: none arrives, it is
    // not JSON, success is missing or not a boolean, or settings is not an object.
    const QStringList fallback{"Banka: Banka bilgisi mevcut değil", "IBAN: IBAN mevcut değil",
                               "Hesap Sahibi: Hesap sahibi mevcut değil"};
    QTest::newRow("given") << FakeAnswer::json(200, bankSettings)
                           << QStringList{"Banka: Velmor Bank", "IBAN: TR00 0001",
                                          "Hesap Sahibi: Velmor A.Ş."};
    // The body counts even with status 500. Card payments differ: there a 503 is an error whatever
    // its body says.
    QTest::newRow("given with status 500")
        << FakeAnswer::json(500, bankSettings)
        << QStringList{"Banka: Velmor Bank", "IBAN: TR00 0001", "Hesap Sahibi: Velmor A.Ş."};
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false})") << loading;
    QTest::newRow("no settings") << FakeAnswer::json(200, R"({"success":true})") << loading;
    QTest::newRow("settings inside data")
        << FakeAnswer::json(200, R"({"success":true,"data":{"settings":{"bank_name":"X"}}})") << loading;
    // A usable settings object does not help when success is missing: "X" must not appear as the
    // bank.
    QTest::newRow("success missing") << FakeAnswer::json(200, R"({"settings":{"bank_name":"X"}})")
                                     << fallback;
    QTest::newRow("success a text") << FakeAnswer::json(200, R"({"success":"true"})") << fallback;
    QTest::newRow("settings a list") << FakeAnswer::json(200, R"({"success":true,"settings":["X"]})")
                                     << fallback;
    QTest::newRow("not json") << FakeAnswer::text(404, "Not Found", "text/html") << fallback;
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << fallback;
}

void TestPayments::bankDetailsLoad()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QStringList, lines);
    Fixture f(answer);
    // Polled, because the fixture returns as soon as the request has been made and the answer may
    // still be on its way.
    QTRY_COMPARE(QStringList({f.dialog->bankLine(), f.dialog->ibanLine(), f.dialog->holderLine()}), lines);
    // value(0) yields an empty record if nothing was sent, so the comparison of the method fails
    // instead of the access asserting.
    const RecordedRequest sent = f.sentTo(settingsPath).value(0);
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.body, QByteArray(R"({"action":"get_iban_settings"})"));
    // The bank details are fetched without a session cookie. The create, pending and status
    // requests are checked for the same.
    QVERIFY(!sent.hasHeader("Cookie"));
}

// Card payment is the method chosen at first. Going to the transfer and back must leave the typed
// name in place, so switching may not rebuild or clear the fields.
void TestPayments::methodsSwitchAndKeepTheFields()
{
    Fixture f;
    QCOMPARE(f.dialog->selectedMethod(), QStringLiteral("paytr"));
    f.dialog->setFields(QStringLiteral("Ayşe"), QStringLiteral("a@b.c"), QStringLiteral("555"));
    f.dialog->setSelectedMethod(QStringLiteral("iban"));
    f.dialog->setSelectedMethod(QStringLiteral("paytr"));
    QCOMPARE(f.dialog->property("nameText").toString(), QStringLiteral("Ayşe"));
    QCOMPARE(f.dialog->bitcoinAddress(), testBitcoinAddress);
    QVERIFY(f.dialog->bitcoinAvailable());
    // True for the test network address of the fixture. With no address configured it is false, as
    // bitcoinNeedsAConfiguredAddress() checks.
    QVERIFY(f.dialog->bitcoinIsTestAddress());
}

// The form formats the price of the plan in the Turkish way, with a comma for decimals, a dot
// between thousands and two decimals throughout: 49.99 gives "₺49,99" and 1250 gives "₺1.250,00".
// The dialogs that show an amount sent with a payment keep its dot instead.
void TestPayments::dialogNamesThePlanAndTheAmount()
{
    Fixture f;
    QCOMPARE(f.dialog->planSummary(), QStringLiteral("Premium · Tutar: ₺49,99/ay"));
    QCOMPARE(plans::amountText(1250), QStringLiteral("₺1.250,00"));
}

void TestPayments::bitcoinNeedsAConfiguredAddress()
{
    Fixture f(FakeAnswer::json(200, bankSettings), false, QString());
    QVERIFY(f.dialog->bitcoinAddress().isEmpty());
    QVERIFY(!f.dialog->bitcoinAvailable());
    QVERIFY(!f.dialog->bitcoinIsTestAddress());
    // The method is set and the payment started directly, past whatever the form offers. So it is
    // _createBtcPayment() itself that has to refuse when no address is configured.
    f.dialog->setSelectedMethod(QStringLiteral("btc"));
    f.dialog->_createBtcPayment();
    QVERIFY(!f.dialog->isProcessing());
    // That something was not sent can only be seen after a pause: a request made by mistake gets
    // 50 ms to arrive before the list is checked.
    QTest::qWait(50);
    QVERIFY(f.sentTo(createPath).isEmpty());
    QCOMPARE(classNames(f.t.navigator.dialogs()), QStringList{"PaymentFormDialog"});
}

// A phone number of blanks alone counts as empty. The check runs before anything is sent; it
// closes the form at once and reports on the plan selection, which stays on top.
void TestPayments::cardNeedsEveryField()
{
    Fixture f;
    f.dialog->setFields(QStringLiteral("Ayşe"), QStringLiteral("a@b.c"), QStringLiteral("   "));
    f.dialog->_createPaytrPayment();
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QCOMPARE(f.t.messageTexts(), QStringList{"Ödeme başarısız: Lütfen tüm alanları doldurun"});
    QCOMPARE(f.t.messages.current().color, palette::error);
    QTest::qWait(50);
    QVERIFY(f.sentTo(createPath).isEmpty());
    QCOMPARE(f.t.navigator.top(), f.plans);
}

// Blanks and tabs around the card fields are removed before sending, whereas a transfer sends them
// as typed. The body is compared byte for byte, so the order of the keys counts too. It carries no
// user_id, which the transfer and Bitcoin requests do.
void TestPayments::cardSendsTrimmedFields()
{
    Fixture f;
    f.t.service.on("POST", createPath, FakeAnswer::json(200, R"({"success":false})"));
    f.dialog->setFields(QStringLiteral("  Ayşe Y "), QStringLiteral(" a@b.c"), QStringLiteral("555 \t"));
    f.dialog->_createPaytrPayment();
    // Checked straight after the call, before the event loop can deliver an answer: the form must
    // be marked as busy from the moment the payment starts.
    QVERIFY(f.dialog->isProcessing());
    QTRY_COMPARE(f.sentTo(createPath).size(), 1);
    const RecordedRequest sent = f.sentTo(createPath).first();
    QCOMPARE(
        sent.body,
        QByteArray(
            R"({"plan_id":2,"payment_method":"paytr","billing_name":"Ayşe Y","billing_email":"a@b.c","billing_phone":"555"})"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QVERIFY(!sent.hasHeader("Cookie"));
}

// "stack" lists the screens left at the end, and cardOutcomes() derives from its length whether
// the row counts as paid. A new row for a paid outcome therefore needs a stack of exactly one
// screen.
void TestPayments::cardOutcomes_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("stack");
    const QStringList stays{"Opener", "PlanSelectionScreen"};
    // Signed in already: back to the screen the plans were opened from, which shows the new plan.
    QTest::newRow("paid") << FakeAnswer::json(200, R"({"success":true})")
                          << "Ödeme başarılı! Planınız etkinleştirildi." << QStringList{"Opener"};
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false,"message":"Kart reddedildi"})")
                             << "Ödeme başarısız: Kart reddedildi" << stays;
    QTest::newRow("refused, no message")
        << FakeAnswer::json(200, R"({"success":false})") << "Ödeme başarısız: Ödeme oluşturulamadı" << stays;
    // Only the boolean true means paid. The text "true" is handled like a refusal without a
    // message.
    QTest::newRow("success a text") << FakeAnswer::json(200, R"({"success":"true"})")
                                    << "Ödeme başarısız: Ödeme oluşturulamadı" << stays;
    // The status is looked at before the body, so the server's message "x" is not shown and the
    // general connection text appears instead.
    QTest::newRow("503") << FakeAnswer::json(503, R"({"success":false,"message":"x"})")
                         << "Ödeme başarısız: Bağlantı hatası" << stays;
    QTest::newRow("not json") << FakeAnswer::text(200, "<p>", "text/html")
                              << "Ödeme başarısız: Ağ hatası: sunucunun yanıtı okunamadı" << stays;
    // The star leaves the end of the message open, since the wording of a network error is not
    // fixed by the form. matchesMessage() does the comparison.
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << "Ödeme başarısız: Ağ hatası: *" << stays;
}

void TestPayments::cardOutcomes()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, stack);
    Fixture f;
    // Answers registered for the same path are given out in order: this one goes to the first
    // request, the success below only to a second. If the card request were repeated, for instance
    // after a dropped connection, a row that expects a failure would end as paid.
    f.t.service.on("POST", createPath, answer);
    // A second copy of the payment would succeed: one press, one payment.
    f.t.service.on("POST", createPath, FakeAnswer::json(200, R"({"success":true})"));
    f.dialog->setFields(QStringLiteral("Ayşe"), QStringLiteral("a@b.c"), QStringLiteral("555"));
    f.dialog->_createPaytrPayment();
    // Paid or not, the form closes in every row, so the empty dialog list marks the end of the
    // attempt.
    QTRY_VERIFY_WITH_TIMEOUT(f.t.navigator.dialogs().isEmpty(), 15000);
    QCOMPARE(f.sentTo(createPath).size(), 1);
    QCOMPARE(classNames(f.t.navigator.screens()), stack);
    const QStringList texts = f.t.messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(matchesMessage(texts.first(), message), qPrintable(texts.first()));
    const bool paid = stack.size() == 1;
    QCOMPARE(f.t.messages.current().color, paid ? palette::success : palette::error);
    // Only a paid plan hands an outcome to the screen below. After a failure the plan selection is
    // still open and the callback has not run.
    QCOMPARE(f.handedBack, paid ? routes::planPaid : QString());
}

// After a registration the user is not signed in yet, so a paid plan leads to the login instead of
// back to an opener, and the message invites to sign in. The login replaces the plan selection and
// is the only screen left.
void TestPayments::cardPaidAfterRegistrationEndsAtTheLogin()
{
    Fixture f(FakeAnswer::json(200, bankSettings), true);
    f.t.service.on("POST", createPath, FakeAnswer::json(200, R"({"success":true})"));
    f.dialog->setFields(QStringLiteral("Ayşe"), QStringLiteral("a@b.c"), QStringLiteral("555"));
    f.dialog->_createPaytrPayment();
    QTRY_COMPARE(classNames(f.t.navigator.screens()), QStringList{"LoginScreen"});
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    // The message that leads there stays over the login.
    QCOMPARE(f.t.messages.current().text, QStringLiteral("Ödeme başarılı! Giriş yapabilirsiniz."));
    QCOMPARE(f.t.messages.current().color, palette::success);
}

// A declined card closes the form, yet the next form for the same plan shows the old input. What
// was typed must therefore be kept outside the dialog that closes. The test goes through this
// twice, after a refusal by the server and after the form's own check for empty fields.
void TestPayments::declinedCardKeepsWhatWasTyped()
{
    Fixture f;
    f.t.service.on("POST", createPath,
                   FakeAnswer::json(200, R"({"success":false,"message":"Kart reddedildi"})"));
    f.dialog->setFields(QStringLiteral("Ayşe Y"), QStringLiteral("ayse@example.org"),
                        QStringLiteral("555 01"));
    f.dialog->_createPaytrPayment();
    QTRY_VERIFY(f.t.navigator.dialogs().isEmpty());
    // Chosen again, the same plan's form holds what was typed, for another try.
    f.plans->_selectPlan(2);
    // Fetched anew, since f.dialog still points to the form that has just closed.
    auto* again = f.topDialog<PaymentFormDialog>();
    QVERIFY(again);
    QCOMPARE(again->property("nameText").toString(), QStringLiteral("Ayşe Y"));
    QCOMPARE(again->property("emailText").toString(), QStringLiteral("ayse@example.org"));
    QCOMPARE(again->property("phoneText").toString(), QStringLiteral("555 01"));
    // The empty-field check closes the form as well; what was typed still comes back.
    again->setFields(QStringLiteral("Ayşe Y"), QString(), QStringLiteral("555 01"));
    again->_createPaytrPayment();
    QTRY_VERIFY(f.t.navigator.dialogs().isEmpty());
    f.plans->_selectPlan(2);
    QCOMPARE(f.topDialog<PaymentFormDialog>()->property("nameText").toString(), QStringLiteral("Ayşe Y"));
    QCOMPARE(f.topDialog<PaymentFormDialog>()->property("emailText").toString(), QString());
}

// The warning needs two things at once, the plan of the account being the selected plan 2 and its
// subscription being "active". Plan 2 with "expired" gives none, nor does plan 3 with "active".
void TestPayments::signedInFormStartsWithTheAccountsAddress_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("warned");
    QTest::newRow("free plan")
        << QByteArray(R"({"user":{"email":"ayse@example.org"},"plan":{"id":1},"subscription":null})")
        << "ayse@example.org" << false;
    QTest::newRow("this plan runs")
        << QByteArray(
               R"({"user":{"email":"ayse@example.org"},"plan":{"id":2},"subscription":{"status":"active"}})")
        << "ayse@example.org" << true;
    QTest::newRow("this plan ended")
        << QByteArray(
               R"({"user":{"email":"ayse@example.org"},"plan":{"id":2},"subscription":{"status":"expired"}})")
        << "ayse@example.org" << false;
    QTest::newRow("another plan runs")
        << QByteArray(
               R"({"user":{"email":"ayse@example.org"},"plan":{"id":3},"subscription":{"status":"active"}})")
        << "ayse@example.org" << false;
    // This profile also lacks a plan and a subscription, so the form has to cope with all three
    // missing.
    QTest::newRow("no address") << QByteArray(R"({"user":{}})") << QString() << false;
}

void TestPayments::signedInFormStartsWithTheAccountsAddress()
{
    QFETCH(QByteArray, profile);
    QFETCH(QString, email);
    QFETCH(bool, warned);
    Fixture f(FakeAnswer::json(200, bankSettings), false, testBitcoinAddress,
              std::make_shared<const Json>(Json::parse(profile.toStdString())));
    QCOMPARE(f.dialog->property("emailText").toString(), email);
    // Only the address is taken over from the profile; the name is left for the user to fill in.
    QCOMPARE(f.dialog->property("nameText").toString(), QString());
    QCOMPARE(!f.dialog->notice().isEmpty(), warned);
    // A transfer for a plan that already runs is still possible, but never without the warning.
    if (warned)
        QVERIFY(f.dialog->notice().contains(QStringLiteral("zaten etkin")));
}

// A transfer accepts empty fields. An empty name is sent as "Mobile User", while an empty address
// and phone go out as empty texts. Blanks around a value are kept, as " Ali " in the second
// request shows.
void TestPayments::transferSendsTheFieldsAsTyped()
{
    Fixture f;
    f.t.service.on("POST", createPath, FakeAnswer::json(200, R"({"success":false})"));
    f.dialog->setFields(QString(), QStringLiteral(" a@b.c "), QString());
    f.dialog->_createIbanPayment();
    QTRY_COMPARE(f.sentTo(createPath).size(), 1);
    QCOMPARE(
        f.sentTo(createPath).first().body,
        QByteArray(
            R"({"user_id":7,"plan_id":2,"payment_method":"iban","billing_name":"Mobile User","billing_email":" a@b.c ","billing_phone":""})"));
    f.dialog->setFields(QStringLiteral(" Ali "), QString(), QStringLiteral(" 5 "));
    // The first request must be over and its error dialog closed before the form can send again.
    // The refusal leaves the form open, so the same dialog makes the second payment.
    QTRY_VERIFY(!f.dialog->isProcessing());
    f.t.navigator.closeDialog(f.topDialog<ConfirmDialog>());
    f.dialog->_createIbanPayment();
    QTRY_COMPARE(f.sentTo(createPath).size(), 2);
    QCOMPARE(
        f.sentTo(createPath).last().body,
        QByteArray(
            R"({"user_id":7,"plan_id":2,"payment_method":"iban","billing_name":" Ali ","billing_email":"","billing_phone":" 5 "})"));
}

// A recorded transfer puts the details dialog on top of the form. It cannot be dismissed by a
// click outside: the user leaves it by one of its choices, and each choice leads somewhere else.
void TestPayments::transferDetailsLeadOn()
{
    Fixture f;
    f.t.service.on("POST", createPath, FakeAnswer::json(200, transferCreated));
    f.dialog->_createIbanPayment();
    QTRY_VERIFY(f.topDialog<PaymentDetailsDialog>());
    auto* details = f.topDialog<PaymentDetailsDialog>();
    QVERIFY(!f.t.navigator.isDismissible(details));
    QCOMPARE(details->title(), QStringLiteral("IBAN Ödeme Bilgileri"));
    QCOMPARE(details->lines(), QStringList({"IBAN: TR00 0001", "Banka: Velmor Bank",
                                            "Hesap Sahibi: Velmor A.Ş.", "Ödeme No: PAY-1"}));
    QCOMPARE(details->amountLine(), QStringLiteral("Tutar: ₺49.99"));
    QCOMPARE(details->instructions(), QStringLiteral("Açıklamaya PAY-1 yazın."));
    QCOMPARE(details->notes().last(),
             QStringLiteral("• Ödeme durumunuzu \"Bekleyen Ödemeler\" bölümünden takip edebilirsiniz."));
    // The form beneath is free again as soon as the details are shown, not only after a choice has
    // been made.
    QVERIFY(!f.dialog->isProcessing());
    // "Tamam" reports no payment made: the request waits for approval, and the user is back where
    // the plan selection was opened from.
    details->choose(PaymentDetailsDialog::Choice::Done);
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QCOMPARE(classNames(f.t.navigator.screens()), QStringList{"Opener"});
    QCOMPARE(f.t.messageTexts(),
             QStringList{"Havale/EFT ödeme talebiniz kaydedildi ve onay bekliyor (ödeme no: PAY-1). "
                         "Onaylandığında planınız etkinleşir; durumunu Profil sayfasındaki plan kartından "
                         "takip edebilirsiniz."});
}

// The bank's name is shown but not offered for copying. The test reads the flags from fields() and
// then tries _copy() itself, which has to follow the same flags.
void TestPayments::transferDetailsCanBeCopied()
{
    Fixture f;
    f.t.service.on("POST", createPath, FakeAnswer::json(200, transferCreated));
    f.dialog->_createIbanPayment();
    QTRY_VERIFY(f.topDialog<PaymentDetailsDialog>());
    auto* details = f.topDialog<PaymentDetailsDialog>();
    QStringList copyable;
    for (const QVariant& field : details->fields()) {
        if (field.toMap()["copyable"].toBool())
            copyable.append(field.toMap()["label"].toString());
    }
    // The indexes are 0 IBAN, 1 bank, 2 account holder and 3 payment number; -1 and 4 lie outside
    // the list. Of the six calls only 0, 2 and 3 put something on the clipboard, and the others do
    // nothing. The last message therefore names the payment number.
    QCOMPARE(copyable, QStringList({"IBAN", "Hesap Sahibi", "Ödeme No"}));
    for (int index : {0, 1, 2, 3, -1, 4})
        details->_copy(index);
    QCOMPARE(f.t.desktop.clipboard, QStringList({"TR00 0001", "Velmor A.Ş.", "PAY-1"}));
    QCOMPARE(f.t.messageTexts().last(), QStringLiteral("Ödeme No panoya kopyalandı."));
}

// Both ways out of the details dialog are covered: "Tamam" leads straight to the login, while the
// detour over the pending list leaves the user to go back by hand.
void TestPayments::transferAfterRegistrationEndsAtTheLogin_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("viaPendingList");
    QTest::newRow("transfer, Tamam") << "iban" << false;
    QTest::newRow("Bitcoin, Tamam") << "btc" << false;
    QTest::newRow("transfer, pending list, then back") << "iban" << true;
}

// A registration offers no way back until a payment has been requested. Once one waits for
// approval, going back is allowed and means the login, because no screen lies beneath the plan
// selection.
void TestPayments::transferAfterRegistrationEndsAtTheLogin()
{
    QFETCH(QString, method);
    QFETCH(bool, viaPendingList);
    Fixture f(FakeAnswer::json(200, bankSettings), true);
    f.t.service.on("POST", createPath, FakeAnswer::json(200, transferCreated));
    f.t.service.on("GET", pendingPath, FakeAnswer::json(200, R"({"success":true,"data":{"payments":[]}})"));
    QVERIFY(!f.plans->canGoBack());
    // Before any request there is no way back from the last step of a registration.
    f.plans->_close();
    QCOMPARE(f.t.navigator.top(), f.plans);
    // Attached before the payment starts, so that it sees the one change of canGoBack() from false
    // to true. A second signal would fail the count below.
    QSignalSpy backChanged(f.plans, &PlanSelectionScreen::canGoBackChanged);
    f.dialog->setSelectedMethod(method);
    if (method == QLatin1String("btc"))
        f.dialog->_createBtcPayment();
    else
        f.dialog->_createIbanPayment();
    QTRY_VERIFY(f.topDialog<PaymentDetailsDialog>());
    QVERIFY(f.plans->canGoBack());
    QCOMPARE(backChanged.size(), 1);
    // The choice closes the details and opens the pending list over the form. The list and the
    // form have to be closed one after the other before the plan selection is on top again; no
    // message appears on this way.
    if (viaPendingList) {
        f.topDialog<PaymentDetailsDialog>()->choose(PaymentDetailsDialog::Choice::PendingPayments);
        f.t.navigator.dismissDialog(f.topDialog<PendingPaymentsDialog>());
        f.dialog->requestClose();
        QCOMPARE(f.t.navigator.top(), f.plans);
        QVERIFY(f.t.navigator.dialogs().isEmpty());
        // The back arrow (Escape, Alt+Left) now leads on to the login.
        f.plans->_close();
        QVERIFY(f.t.messageTexts().isEmpty());
    } else {
        f.topDialog<PaymentDetailsDialog>()->choose(PaymentDetailsDialog::Choice::Done);
        const QStringList texts = f.t.messageTexts();
        QCOMPARE(texts.size(), 1);
        QVERIFY(texts.first().contains(QStringLiteral("onay bekliyor")));
        QVERIFY(!texts.first().contains(QStringLiteral("başarılı")));
    }
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QCOMPARE(classNames(f.t.navigator.screens()), QStringList{"LoginScreen"});
}

// The answer holds nothing but an amount. Each missing detail is shown as "-", and the
// instructions fall back to asking for the user name in the transfer's description. The amount is
// a number this time and is shown as "₺49.9", without a second decimal.
void TestPayments::transferDetailsOpenThePendingList()
{
    Fixture f;
    f.t.service.on("POST", createPath, FakeAnswer::json(200, R"({"success":true,"data":{"amount":49.9}})"));
    f.t.service.on("GET", pendingPath, FakeAnswer::json(200, R"({"success":true,"data":{"payments":[]}})"));
    f.dialog->_createIbanPayment();
    QTRY_VERIFY(f.topDialog<PaymentDetailsDialog>());
    auto* details = f.topDialog<PaymentDetailsDialog>();
    QCOMPARE(details->lines().first(), QStringLiteral("IBAN: -"));
    QCOMPARE(details->amountLine(), QStringLiteral("Tutar: ₺49.9"));
    QCOMPARE(details->instructions(), QStringLiteral("Lütfen açıklama kısmına kullanıcı adınızı yazınız."));
    details->choose(PaymentDetailsDialog::Choice::PendingPayments);
    // The details dialog is gone, but the form stays beneath the list, so closing the list returns
    // to it.
    QCOMPARE(classNames(f.t.navigator.dialogs()),
             QStringList({"PaymentFormDialog", "PendingPaymentsDialog"}));
    QVERIFY(f.t.navigator.isDismissible(f.topDialog<PendingPaymentsDialog>()));
    QTRY_COMPARE(f.sentTo(pendingPath).size(), 1);
    // The 7 is the user id the fixture gave to the plan selection. It goes out in the query, since
    // the request has no cookie that could tell whose payments are meant.
    QCOMPARE(f.sentTo(pendingPath).first().rawQuery, QByteArray("user_id=7"));
    QVERIFY(!f.sentTo(pendingPath).first().hasHeader("Cookie"));
    f.t.navigator.dismissDialog(f.topDialog<PendingPaymentsDialog>());
    QCOMPARE(classNames(f.t.navigator.dialogs()), QStringList{"PaymentFormDialog"});
    QVERIFY(f.t.messageTexts().isEmpty());
}

// A transfer is stricter than a card payment about a success: it needs "data" as an object,
// because the details dialog is built from it. A bare {"success":true} is enough for the card but
// unreadable here.
void TestPayments::transferFailures_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("text");
    // With an error status the message shows the number and the body of the answer. The card form
    // shows only a general connection error in that case.
    QTest::newRow("500 with its body") << FakeAnswer::text(500, "Sunucu çöktü", "text/plain; charset=utf-8")
                                       << "HTTP Error: 500 - Sunucu çöktü";
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false,"message":"Plan yok"})")
                             << "Plan yok";
    QTest::newRow("refused, no message")
        << FakeAnswer::json(200, R"({"success":false})") << "IBAN ödeme oluşturulamadı";
    QTest::newRow("success missing") << FakeAnswer::json(200, R"({"data":{}})")
                                     << "Ağ hatası: sunucunun yanıtı okunamadı";
    QTest::newRow("data not a map") << FakeAnswer::json(200, R"({"success":true,"data":[1]})")
                                    << "Ağ hatası: sunucunun yanıtı okunamadı";
    QTest::newRow("data missing") << FakeAnswer::json(200, R"({"success":true})")
                                  << "Ağ hatası: sunucunun yanıtı okunamadı";
    QTest::newRow("not json") << FakeAnswer::text(200, "{\"success\":", "application/json")
                              << "Ağ hatası: sunucunun yanıtı okunamadı";
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << "Ağ hatası: *";
}

// A failed transfer opens an error dialog over the form, which stays open for another try. A
// failed card payment closes the form and reports in a message instead.
void TestPayments::transferFailures()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, text);
    Fixture f;
    f.t.service.on("POST", createPath, answer);
    f.dialog->_createIbanPayment();
    // Until the error appears the uppermost dialog is the form, for which the cast gives null, so
    // the loop simply goes on waiting.
    QTRY_VERIFY_WITH_TIMEOUT(f.topDialog<ConfirmDialog>(), 15000);
    auto* error = f.topDialog<ConfirmDialog>();
    QVERIFY2(matchesMessage(error->text(), text), qPrintable(error->text()));
    QVERIFY(f.t.navigator.isDismissible(error));
    QVERIFY(!f.dialog->isProcessing());
    error->requestClose();
    QCOMPARE(classNames(f.t.navigator.dialogs()), QStringList{"PaymentFormDialog"});
    QVERIFY(f.t.messageTexts().isEmpty());
}

// The server only records the request, so the details dialog and the message after it must speak
// of waiting for approval and not of success.
void TestPayments::bitcoinIsRecordedAsPendingAndNeverReportedPaid()
{
    Fixture f;
    f.t.service.on(
        "POST", createPath,
        FakeAnswer::json(
            200,
            R"({"success":true,"data":{"payment_id":"PAY-9","amount":"49.99","payment_instructions":"PAY-9"}})"));
    f.dialog->setSelectedMethod(QStringLiteral("btc"));
    f.dialog->_createBtcPayment();
    QVERIFY(f.dialog->isProcessing());
    QTRY_VERIFY(f.topDialog<PaymentDetailsDialog>());
    QCOMPARE(
        f.sentTo(createPath).first().body,
        QByteArray(
            R"({"user_id":7,"plan_id":2,"payment_method":"btc","billing_name":"Mobile User","billing_email":"","billing_phone":""})"));
    auto* details = f.topDialog<PaymentDetailsDialog>();
    // The answer carries no address; the one shown is the configured one. No bank lines appear,
    // only the payment number and the address.
    QCOMPARE(details->address(), testBitcoinAddress);
    QCOMPARE(details->lines(), QStringList({"Ödeme No: PAY-9", "Bitcoin Adresi: " + testBitcoinAddress}));
    QCOMPARE(details->amountLine(), QStringLiteral("Tutar: ₺49.99"));
    QVERIFY(details->notes().join(' ').contains(QStringLiteral("transfer onaylandığında")));
    details->choose(PaymentDetailsDialog::Choice::Done);
    // Nothing is confirmed: the user is told that it waits, back where the plans were opened from.
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QCOMPARE(classNames(f.t.navigator.screens()), QStringList({"Opener"}));
    const QStringList texts = f.t.messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY(!texts.first().contains(QStringLiteral("başarılı")));
    QVERIFY(texts.first().contains(QStringLiteral("onay bekliyor")));
}

// The payment is started without choosing the method first, as _createBtcPayment() sends "btc" of
// its own accord. Status 400 comes before the body, even though the body is a well-formed refusal,
// so only the start of the text is compared.
void TestPayments::bitcoinFailureKeepsTheDialog()
{
    Fixture f;
    f.t.service.on("POST", createPath,
                   FakeAnswer::json(400, R"({"success":false,"message":"Bilinmeyen ödeme yöntemi."})"));
    f.dialog->_createBtcPayment();
    QTRY_VERIFY(f.topDialog<ConfirmDialog>());
    QVERIFY(f.topDialog<ConfirmDialog>()->text().startsWith(QStringLiteral("HTTP Error: 400 - ")));
    QCOMPARE(classNames(f.t.navigator.screens()), QStringList({"Opener", "PlanSelectionScreen"}));
    QVERIFY(f.t.messageTexts().isEmpty());
}

// Checks the four rows field by field. Status "pending" gives the hourglass and is the only one
// that can be checked, "approved" gives the tick, and both "rejected" and a missing status give
// the cancel icon.
void TestPayments::pendingListRows()
{
    PendingFixture f(FakeAnswer::json(200, fourPayments));
    const QVariantList rows = f.dialog->paymentRows();
    QCOMPARE(rows.size(), 4);
    // A key that a row does not have reads as an empty text, so a missing line and an empty one
    // look the same to these comparisons.
    auto row = [&](int i, const char* key) { return rows[i].toMap()[QString::fromLatin1(key)]; };
    QCOMPARE(row(0, "icon").toString(), QStringLiteral("hourglass_empty"));
    QCOMPARE(row(0, "color").value<QColor>(), palette::warning);
    QVERIFY(row(0, "checkable").toBool());
    QCOMPARE(row(0, "planName").toString(), QStringLiteral("Premium"));
    QCOMPARE(row(0, "statusLine").toString(), QStringLiteral("Durum: Onay bekliyor"));
    QCOMPARE(row(0, "paymentLine").toString(), QStringLiteral("Ödeme No: PAY-1"));
    // The number 49.90 loses its last zero once it is read as JSON, whereas the text "49.90" of
    // row 1 is shown unchanged. The whole number 120 gets no decimals, and 99.0 keeps the one it
    // has.
    QCOMPARE(row(0, "amountLine").toString(), QStringLiteral("Tutar: ₺49.9"));
    QCOMPARE(row(0, "dateLine").toString(), QStringLiteral("Tarih: 2026-01-05 09:05:00"));
    QCOMPARE(row(1, "icon").toString(), QStringLiteral("check_circle"));
    QCOMPARE(row(1, "color").value<QColor>(), palette::success);
    QVERIFY(!row(1, "checkable").toBool());
    QCOMPARE(row(1, "amountLine").toString(), QStringLiteral("Tutar: ₺49.90"));
    QCOMPARE(row(2, "icon").toString(), QStringLiteral("cancel"));
    QCOMPARE(row(2, "color").value<QColor>(), palette::error);
    QVERIFY(!row(2, "checkable").toBool());
    QCOMPARE(row(2, "planName").toString(), QStringLiteral("Bilinmeyen Plan"));
    QCOMPARE(row(2, "amountLine").toString(), QStringLiteral("Tutar: ₺120"));
    QCOMPARE(row(3, "icon").toString(), QStringLiteral("cancel"));
    QCOMPARE(row(3, "amountLine").toString(), QStringLiteral("Tutar: ₺99.0"));
    QCOMPARE(row(3, "statusLine").toString(), QStringLiteral("Durum: ?"));
    // Each row names how it was paid; a record without a method names none.
    QCOMPARE(row(0, "methodLine").toString(), QStringLiteral("Yöntem: Banka Havalesi"));
    QCOMPARE(row(1, "methodLine").toString(), QStringLiteral("Yöntem: Bitcoin"));
    QCOMPARE(row(2, "methodLine").toString(), QStringLiteral("Yöntem: Kredi Kartı"));
    QCOMPARE(row(3, "methodLine").toString(), QString());
}

// The running plan is compared with the plan name of each payment, and the names must be equal as
// a whole: "Premium Plus" does not match the "Premium" of the first row.
void TestPayments::pendingListSaysWhichPaymentsAreNoLongerNeeded_data()
{
    QTest::addColumn<std::optional<QString>>("runningPlan");
    // Per row of the four: is it said to be no longer needed.
    QTest::addColumn<QList<bool>>("needless");
    QTest::newRow("no paid plan runs") << std::optional<QString>() << QList<bool>{false, false, false, false};
    QTest::newRow("the pending one's plan runs")
        << std::optional<QString>(QStringLiteral("Premium")) << QList<bool>{true, false, false, false};
    // Only a pending payment waits for anything: an approved or refused one is history.
    QTest::newRow("an approved one's plan runs")
        << std::optional<QString>(QStringLiteral("Pro")) << QList<bool>{false, false, false, false};
    QTest::newRow("another plan runs")
        << std::optional<QString>(QStringLiteral("Premium Plus")) << QList<bool>{false, false, false, false};
}

// The hint has to appear both in the row and in the status dialog opened from it. It is only a
// hint, since the row stays checkable.
void TestPayments::pendingListSaysWhichPaymentsAreNoLongerNeeded()
{
    QFETCH(std::optional<QString>, runningPlan);
    QFETCH(QList<bool>, needless);
    PendingFixture f(FakeAnswer::json(200, fourPayments), runningPlan);
    const QVariantList rows = f.dialog->paymentRows();
    QCOMPARE(rows.size(), needless.size());
    const QString notNeeded = QStringLiteral("Planınız zaten etkin, bu ödeme artık gerekmiyor");
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i].toMap().value("needlessLine").toString(), needless[i] ? notNeeded : QString());
    // The pending row can still be checked; its state says the same, and nothing is paid anew.
    QVERIFY(rows[0].toMap().value("checkable").toBool());
    f.t.service.on(
        "GET", "/api/mobile/payment/status/PAY-1",
        FakeAnswer::json(200,
                         R"({"success":true,"data":{"plan_name":"Premium","status_text":"Onay bekliyor"}})"));
    f.dialog->_checkPaymentAt(0);
    QTRY_VERIFY(qobject_cast<PaymentStatusDialog*>(f.t.navigator.dialogs().last()));
    auto* status = qobject_cast<PaymentStatusDialog*>(f.t.navigator.dialogs().last());
    QCOMPARE(status->notice(), needless[0] ? notNeeded : QString());
    // The complete traffic of the test, in order. Exactly two GET requests means that checking a
    // payment starts neither a new payment nor a reload of the list.
    QStringList sent;
    for (const RecordedRequest& request : f.t.service.requests())
        sent.append(QString::fromLatin1(request.method + ' ' + request.path));
    QCOMPARE(sent, QStringList({"GET " + QString::fromLatin1(pendingPath),
                                QStringLiteral("GET /api/mobile/payment/status/PAY-1")}));
}

// The list opened from the bank details of a payment for a plan that already runs.
void TestPayments::pendingListFromTheFormKnowsTheRunningPlan()
{
    // The profile needs both the id and the name of the plan. The form compares the id 2 with the
    // selected plan for its own warning, and the list can only match its payments by the name
    // "Premium".
    Fixture f(FakeAnswer::json(200, bankSettings), false, testBitcoinAddress,
              std::make_shared<const Json>(Json::parse(
                  R"({"plan":{"id":2},"subscription":{"status":"active","plan_name":"Premium"}})")));
    QVERIFY(!f.dialog->notice().isEmpty());
    f.t.service.on("GET", pendingPath, FakeAnswer::json(200, fourPayments));
    f.dialog->_showPendingPayments();
    // The list is open as soon as the call returns; only its content has to be waited for.
    auto* pending = f.topDialog<PendingPaymentsDialog>();
    QVERIFY(pending);
    QTRY_VERIFY(!pending->isLoading());
    QCOMPARE(pending->paymentRows().size(), 4);
    QCOMPARE(pending->paymentRows().first().toMap().value("needlessLine").toString(),
             QStringLiteral("Planınız zaten etkin, bu ödeme artık gerekmiyor"));
    QCOMPARE(pending->paymentRows().at(1).toMap().value("needlessLine").toString(), QString());
}

// The first rows carry a pending payment that would show up if success were not checked, so an
// empty list proves that the answer was rejected and not merely empty.
void TestPayments::pendingListFailures_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::newRow("refused") << FakeAnswer::json(
        200, R"({"success":false,"data":{"payments":[{"status":"pending"}]}})");
    QTest::newRow("success missing") << FakeAnswer::json(200,
                                                         R"({"data":{"payments":[{"status":"pending"}]}})");
    QTest::newRow("payments not a list")
        << FakeAnswer::json(200, R"({"success":true,"data":{"payments":{"status":"pending"}}})");
    QTest::newRow("payments missing") << FakeAnswer::json(200, R"({"success":true,"data":{}})");
    QTest::newRow("not json") << FakeAnswer::text(200, "[", "application/json");
    QTest::newRow("connection dropped") << FakeAnswer::dropped();
    QTest::newRow("empty list") << FakeAnswer::json(200, R"({"success":true,"data":{"payments":[]}})");
}

// A first load that fails leaves an empty list, with no error dialog on top and no message. A
// refusal or an unreadable answer looks the same as having no payments; only a lost connection is
// named.
void TestPayments::pendingListFailures()
{
    QFETCH(FakeAnswer, answer);
    PendingFixture f(answer);
    QVERIFY(f.dialog->paymentRows().isEmpty());
    QVERIFY(f.t.messageTexts().isEmpty());
    QCOMPARE(f.t.navigator.dialogs().size(), 1);
    // Only a load that brought no answer says so, in the dialog (in the place of "no payment").
    if (QTest::currentDataTag() == QByteArray("connection dropped"))
        QVERIFY2(matchesMessage(f.dialog->loadError(), "Ödemeler yüklenemedi: *"),
                 qPrintable(f.dialog->loadError()));
    else
        QCOMPARE(f.dialog->loadError(), QString());
}

// An unusable answer empties nothing once a list is shown. The same kind of answer on the first
// load leaves no rows, as pendingListFailures() shows.
void TestPayments::failedReloadKeepsTheList()
{
    PendingFixture f(FakeAnswer::json(200, fourPayments));
    // Without this the answer registered by the fixture would still stand before the new one for
    // the same path.
    f.t.service.clearAnswers();
    f.t.service.on("GET", pendingPath,
                   FakeAnswer::json(200, R"({"success":true,"data":{"payments":"yok"}})"));
    f.dialog->_loadPendingPayments();
    // A reload does not count as loading: the list stays on view while the request is under way.
    QVERIFY(!f.dialog->isLoading());
    QTRY_COMPARE(f.t.service.requestCount(), 2);
    // The service has received the request at this point, but its answer may not have been handled
    // yet. The pause gives it time to do harm before the rows are counted.
    QTest::qWait(100);
    QCOMPARE(f.dialog->paymentRows().size(), 4);
}

// "Yenile" pressed twice: the first reload's late answer (an old list, or a failure) does not
// replace the list of the second.
void TestPayments::olderReloadAnsweringLateIsDropped_data()
{
    QTest::addColumn<FakeAnswer>("older");
    // The time limit of the loads (0: the ordinary one).
    QTest::addColumn<int>("timeLimitMs");
    // Both rows let the first reload end about 600 ms after it began, one with an old list and the
    // other by running into its time limit.
    QTest::newRow("an older list") << FakeAnswer::json(200, fourPayments).after(600) << 0;
    QTest::newRow("an older failure: no answer in time") << FakeAnswer::never() << 600;
}

void TestPayments::olderReloadAnsweringLateIsDropped()
{
    QFETCH(FakeAnswer, older);
    QFETCH(int, timeLimitMs);
    PendingFixture f(FakeAnswer::json(200, fourPayments));
    // Set after the fixture has loaded its first list, so the short limit applies only to the two
    // reloads.
    f.t.http.setTimeLimitForTesting(timeLimitMs);
    f.t.service.clearAnswers();
    f.t.service.on("GET", pendingPath, older);
    f.t.service.on("GET", pendingPath, FakeAnswer::json(200, R"({"success":true,"data":{"payments":[
        {"payment_id":"PAY-1","plan_name":"Premium","amount":49.90,"status":"approved","status_text":"Onaylandı","created_at":"x"}]}})"));
    // Drops the fixture's own request from the record, so that the count of 1 below means the
    // first reload.
    f.t.service.clearRequests();
    f.dialog->_loadPendingPayments();
    // The first reload has to reach the service before the second one starts, for it must be the
    // one that takes the older answer. Sent together, the two could arrive the other way round.
    QTRY_COMPARE(f.t.service.requestCount(), 1);
    f.dialog->_loadPendingPayments();
    QTRY_COMPARE(f.dialog->paymentRows().size(), 1);
    // Longer than the 600 ms of the first reload, so its result has come in by the end of the
    // wait. If it were used, either the four old rows would return or loadError() would be set.
    QTest::qWait(900);
    QCOMPARE(f.dialog->paymentRows().size(), 1);
    QCOMPARE(f.dialog->paymentRows().first().toMap()["statusLine"].toString(), QStringLiteral("Durum: Onaylandı"));
    QCOMPARE(f.dialog->loadError(), QString());
}

// The id is put into the path of the address, so each character that could end or split the
// segment must be encoded. "/" becomes %2F, "?" becomes %3F and "#" becomes %23. A "%" becomes
// %25, which turns "%2F" into "%252F" and keeps it from being read as a slash. Dots between other
// characters stay as they are.
void TestPayments::statusAddressKeepsTheIdInOneSegment_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("target");
    const QByteArray base = "/api/mobile/payment/status/";
    QTest::newRow("plain") << "PAY-0123456789abcdef" << base + "PAY-0123456789abcdef";
    QTest::newRow("climbing up") << "../../admin/api.php" << base + "..%2F..%2Fadmin%2Fapi.php";
    QTest::newRow("query and fragment") << "a?b=1#c" << base + "a%3Fb%3D1%23c";
    QTest::newRow("dots inside") << "a..b" << base + "a..b";
    QTest::newRow("spaces and Turkish") << "öde me" << base + "%C3%B6de%20me";
    QTest::newRow("percent") << "%2F" << base + "%252F";
}

void TestPayments::statusAddressKeepsTheIdInOneSegment()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, target);
    PendingFixture f(FakeAnswer::json(200, R"({"success":true,"data":{"payments":[]}})"));
    f.dialog->_checkPaymentStatus(id);
    // Request 1 is the list loaded by the fixture, request 2 the status. The target is compared in
    // its encoded form, as it was sent.
    QTRY_COMPARE(f.t.service.requestCount(), 2);
    QCOMPARE(f.t.service.lastRequest().target, target);
    QVERIFY(!f.t.service.lastRequest().hasHeader("Cookie"));
}

// Encoding does not help with these ids: dots are left unchanged, and a segment of "." or ".." is
// resolved away as a step in the path. An empty id would leave no segment at all.
void TestPayments::idsOfDotsAloneAreNeverSent_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("dot dot") << "..";
    QTest::newRow("dot") << ".";
    QTest::newRow("empty") << "";
}

// Such an id is turned down before any request, which is why the error dialog is there without
// waiting. The count stays at 1, the request for the list.
void TestPayments::idsOfDotsAloneAreNeverSent()
{
    QFETCH(QString, id);
    PendingFixture f(FakeAnswer::json(200, R"({"success":true,"data":{"payments":[]}})"));
    f.dialog->_checkPaymentStatus(id);
    auto* error = qobject_cast<ConfirmDialog*>(f.t.navigator.dialogs().last());
    QVERIFY(error);
    QCOMPARE(error->text(), QStringLiteral("Ödeme durumu kontrol edilemedi"));
    QTest::qWait(100);
    QCOMPARE(f.t.service.requestCount(), 1);
}

// The request count tells whether a reload took place: 1 is the list, 2 the status of PAY-1, 3 the
// reload after "Tamam" and 4 the status of PAY-2. It must still be 4 after the second dialog has
// been dismissed.
void TestPayments::statusDialogAndItsReload()
{
    PendingFixture f(FakeAnswer::json(200, fourPayments));
    f.t.service.on(
        "GET", "/api/mobile/payment/status/PAY-1",
        FakeAnswer::json(
            200,
            R"({"success":true,"data":{"plan_name":"Premium","amount":49.9,"status_text":"Onay bekliyor","message":"İnceleniyor","admin_notes":"Dekont eksik"}})"));
    f.t.service.on(
        "GET", "/api/mobile/payment/status/PAY-2",
        FakeAnswer::json(
            200,
            R"({"success":true,"data":{"plan_name":"Pro","amount":"10","status_text":"Onaylandı","admin_notes":null}})"));
    f.dialog->_checkPaymentAt(0);
    QTRY_VERIFY(qobject_cast<PaymentStatusDialog*>(f.t.navigator.dialogs().last()));
    auto* status = qobject_cast<PaymentStatusDialog*>(f.t.navigator.dialogs().last());
    QCOMPARE(status->planLine(), QStringLiteral("Plan: Premium"));
    QCOMPARE(status->amountLine(), QStringLiteral("Tutar: ₺49.9"));
    QCOMPARE(status->statusLine(), QStringLiteral("Durum: Onay bekliyor"));
    QCOMPARE(status->message(), QStringLiteral("İnceleniyor"));
    QVERIFY(status->hasAdminNotes());
    QCOMPARE(status->adminNotes(), QStringLiteral("Dekont eksik"));
    // "Tamam" reloads the list; a click outside does not.
    status->requestClose(true);
    QTRY_COMPARE(f.t.service.requestCount(), 3);
    QCOMPARE(f.t.service.lastRequest().path, pendingPath);
    // Row 1 is approved and not marked as checkable, yet asking for it by its index still works;
    // the flag concerns the row, not this method.
    f.dialog->_checkPaymentAt(1);
    QTRY_VERIFY(qobject_cast<PaymentStatusDialog*>(f.t.navigator.dialogs().last()));
    status = qobject_cast<PaymentStatusDialog*>(f.t.navigator.dialogs().last());
    // A null note counts as no note, and a missing message reads as an empty text.
    QVERIFY(!status->hasAdminNotes());
    QCOMPARE(status->message(), QString());
    f.t.navigator.dismissDialog(status);
    QTest::qWait(100);
    QCOMPARE(f.t.service.requestCount(), 4);
}

// A refusal gives one fixed text, and the server's own message is not shown. An answer without
// success, or with a list as its data, counts as unreadable and is reported as a network error.
void TestPayments::statusFailures_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("text");
    QTest::newRow("refused") << FakeAnswer::json(404, R"({"success":false,"message":"Ödeme bulunamadı."})")
                             << "Ödeme durumu kontrol edilemedi";
    const QString unreadable = QStringLiteral("Ağ hatası: sunucunun yanıtı okunamadı");
    QTest::newRow("success missing") << FakeAnswer::json(200, R"({"data":{}})") << unreadable;
    QTest::newRow("data a list") << FakeAnswer::json(200, R"({"success":true,"data":[]})") << unreadable;
    QTest::newRow("not json") << FakeAnswer::text(200, "ok", "text/html") << unreadable;
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << "Ağ hatası: *";
}

void TestPayments::statusFailures()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, text);
    PendingFixture f(FakeAnswer::json(200, fourPayments));
    f.t.service.on("GET", "/api/mobile/payment/status/PAY-1", answer);
    f.dialog->_checkPaymentAt(0);
    // The pending list is the uppermost dialog until the error opens over it; the cast gives null
    // for it, so the wait goes on.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ConfirmDialog*>(f.t.navigator.dialogs().last()), 15000);
    auto* error = qobject_cast<ConfirmDialog*>(f.t.navigator.dialogs().last());
    QVERIFY2(matchesMessage(error->text(), text), qPrintable(error->text()));
    // A failed status check leaves the list beneath untouched.
    QCOMPARE(f.dialog->paymentRows().size(), 4);
}

} // namespace tst_payments

// The test class is declared in a source file and not in a header, so the moc output for its
// Q_OBJECT has to be included here, after the class. Qt Test finds the slots through it.
VELMOR_TEST_GUILESS_MAIN(tst_payments::TestPayments)
#include "tst_payments.moc"
