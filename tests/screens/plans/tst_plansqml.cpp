// The registration, verification, plan and payment views in the real window: each loads with its
// object without a QML warning and shows its texts.
#include "TestMain.h"
#include "QmlProbe.h"
#include "TestContext.h"
#include "app/MyApp.h"
#include "screens/account/EmailVerificationScreen.h"
#include "screens/account/LoginScreen.h"
#include "screens/account/RegisterScreen.h"
#include "screens/plans/PaymentDialogs.h"
#include "screens/plans/PaymentFormDialog.h"
#include "screens/plans/PendingPaymentsDialog.h"
#include "screens/plans/PlanSelectionScreen.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_plansqml {

namespace {

// Asks only for at least one match, in the whole window, so a text still visible in a dialog
// underneath counts too. Tests that care about the number count itemsWithText themselves.
bool shows(QQuickWindow* window, const QString& text)
{
    return !qmlprobe::itemsWithText(window, text).isEmpty();
}

} // namespace

// The message handler gathers warnings while a test runs; init empties the list and cleanup fails
// the test if anything is left in it. Each test starts its own MyApp, drives its screens through
// the navigator and then waits for texts, because views are drawn only while the event loop runs.
class TestPlansQml : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Qt Quick Controls takes its style when the first controls are loaded, so this has to
        // come before any MyApp starts.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        qInstallMessageHandler(qmlprobe::collect);
    }
    void init() { qmlprobe::warnings().clear(); }
    // Runs after every data row as well. Joining the warnings puts all of them into the failure
    // text, not just the first.
    void cleanup() { QVERIFY2(qmlprobe::warnings().isEmpty(), qPrintable(qmlprobe::warnings().join('\n'))); }
    void accountScreensDraw();
    void planAndPaymentViewsDraw();
    void signedInPaymentFormNamesTheRunningPlan();
    void transferDetailsButtonsHandBackTheirChoice_data();
    void transferDetailsButtonsHandBackTheirChoice();
};

void TestPlansQml::accountScreensDraw()
{
    MyApp app;
    QVERIFY(app.start());
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    // Relies on the app starting at the login screen.
    qobject_cast<LoginScreen*>(app.navigator().top())->_openRegister();
    // The text is also passed as the description, so a failure names the one that is missing.
    for (const char* text : {"Kullanıcı Adı", "E-posta", "Şifre", "Şifre Tekrar"})
        QTRY_VERIFY2(shows(app.window(), QString::fromUtf8(text)), text);
    qmlprobe::screenshot(app.window(), QStringLiteral("register"));
    // Takes the place of the registration screen instead of lying on top of it, so the texts found
    // next cannot come from that screen.
    app.navigator().replace(app.navigator().top(), new EmailVerificationScreen(
                                                       app.context(), 3, QStringLiteral("ayse@example.org")));
    for (const char* text : {"Email Doğrulama", "Email Adresinizi Doğrulayın",
                             "ayse@example.org adresine gönderilen 6 haneli doğrulama kodunu girin.",
                             "Doğrula", "Kodu Tekrar Gönder"})
        QTRY_VERIFY2(shows(app.window(), QString::fromUtf8(text)), text);
    qmlprobe::screenshot(app.window(), QStringLiteral("email-verification"));
}

// One long walk through a single window: the plan list, the form with its payment methods, then
// the dialogs opened over it. The steps build on each other, so plans and payment must stay open
// until the dialogs are closed near the end.
void TestPlansQml::planAndPaymentViewsDraw()
{
    MyApp app;
    QVERIFY(app.start());
    FakeService service;
    // The client has to accept the fake service's own certificate before the first request goes
    // out.
    app.http().addTrustedCertificates(FakeService::caFile());
    const QString testAddress = QStringLiteral("tb1q545vlfrwzy4hgd94wfm7cfstrjj43wtacs6j2y");
    ApiConfig::configure(service.origin(), testAddress);
    // Two values take the less usual way: the feature {"x":1} has no name and must appear as
    // "Özellik", and the recommendation is the text "1", which must still bring up "ÖNERİLEN".
    service.on("GET", TestContext::api("/plans"), FakeAnswer::json(200, R"({"success":true,"data":{"plans":[
        {"id":1,"name":"Free","price":0,"features":["50 not",{"name":"Etiketler"}],"is_recommended":0},
        {"id":2,"name":"Premium","price":"49.90","features":[{"x":1}],"is_recommended":"1"}]}})"));
    service.on(
        "POST", "/admin/api.php",
        FakeAnswer::json(
            200,
            R"({"success":true,"settings":{"bank_name":"Velmor Bank","iban_number":"TR00","account_holder":"Velmor"}})"));
    service.on("GET", "/api/mobile/payment/pending",
               FakeAnswer::json(200, R"({"success":true,"data":{"payments":[
        {"payment_id":"PAY-1","plan_name":"Premium","amount":49.9,"status":"pending","status_text":"Onay bekliyor","created_at":"2026-01-05"}]}})"));
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));

    auto* plans = new PlanSelectionScreen(app.context(), 3, QStringLiteral("ayşe"), true);
    app.navigator().clearAndShow(plans);
    // Seeing the plan texts also proves that the list has arrived, which the selection below
    // depends on.
    for (const char* text : {"Plan Seçimi", "Hoş geldin ayşe!", "Devam etmek için bir plan seçin:",
                             "Ücretsiz", "50 TL/ay", "ÖNERİLEN", "50 not", "Etiketler", "Özellik"})
        QTRY_VERIFY2(shows(app.window(), QString::fromUtf8(text)), text);
    qmlprobe::screenshot(app.window(), QStringLiteral("plan-selection"));

    plans->_selectPlan(2);
    // The form opens within the call, so no wait is needed. value(0) gives null for an empty list,
    // which the next check reports instead of crashing.
    auto* payment = qobject_cast<PaymentFormDialog*>(app.navigator().dialogs().value(0));
    QVERIFY(payment);
    // The form names the exact price, 49,90 with a decimal comma, where the card showed it rounded
    // to 50.
    for (const char* text : {"Ödeme Seçenekleri", "Premium · Tutar: ₺49,90/ay", "Kredi Kartı",
                             "Fatura Bilgileri", "Kredi Kartı ile Öde"})
        QTRY_VERIFY2(shows(app.window(), QString::fromUtf8(text)), text);
    payment->setSelectedMethod(QStringLiteral("btc"));
    QTRY_VERIFY(shows(app.window(), testAddress));
    QTRY_VERIFY(shows(app.window(), QStringLiteral("Bitcoin ile Öde")));
    QTRY_VERIFY(
        shows(app.window(), QStringLiteral("Bu bir test ağı adresidir: gerçek Bitcoin göndermeyin.")));
    qmlprobe::screenshot(app.window(), QStringLiteral("payment-bitcoin"));
    payment->setSelectedMethod(QStringLiteral("iban"));
    // TR00 is the iban_number from the settings answer, so this also shows that the answer reached
    // the form.
    QTRY_VERIFY(shows(app.window(), QStringLiteral("IBAN: TR00")));
    qmlprobe::screenshot(app.window(), QStringLiteral("payment-transfer"));

    // Built straight from a record, with no transfer requested. The amount is text here and is
    // shown as it came, 49.99 with a point.
    app.navigator().showDialog(
        PaymentDetailsDialog::forBankTransfer(
            app.context(),
            json::parse(QStringLiteral(
                R"({"iban":"TR00","bank_name":"B","account_holder":"H","amount":"49.99","payment_id":"PAY-77"})"))),
        false, payment);
    QTRY_VERIFY(shows(app.window(), QStringLiteral("Tutar: ₺49.99")));
    for (const char* text : {"IBAN kopyala", "Hesap Sahibi kopyala", "Ödeme No kopyala", "PAY-77"})
        QTRY_VERIFY2(shows(app.window(), QString::fromUtf8(text)), text);
    qmlprobe::screenshot(app.window(), QStringLiteral("transfer-details"));
    app.navigator().showDialog(newPaymentErrorDialog(QStringLiteral("HTTP Error: 500 - x")), true, payment);
    QTRY_VERIFY(shows(app.window(), QStringLiteral("HTTP Error: 500 - x")));
    auto* pending = new PendingPaymentsDialog(app.context(), 3);
    app.navigator().showDialog(pending, true, payment);
    QTRY_VERIFY(shows(app.window(), QStringLiteral("Kontrol Et")));
    QTRY_VERIFY(shows(app.window(), QStringLiteral("Ödeme No: PAY-1")));
    qmlprobe::screenshot(app.window(), QStringLiteral("pending-payments"));
    app.navigator().showDialog(
        new PaymentStatusDialog(json::parse(QStringLiteral(
            R"({"plan_name":"Premium","amount":1,"status_text":"Reddedildi","admin_notes":"Eksik"})"))),
        true, pending);
    QTRY_VERIFY(shows(app.window(), QStringLiteral("Admin Notu:")));
    qmlprobe::screenshot(app.window(), QStringLiteral("payment-status"));

    // A list that brought no answer says so, in the place of "no pending payment".
    service.clearAnswers();
    service.on("GET", "/api/mobile/payment/pending", FakeAnswer::dropped());
    auto* unanswered = new PendingPaymentsDialog(app.context(), 3);
    app.navigator().showDialog(unanswered, true, payment);
    QTRY_VERIFY(!unanswered->loadError().isEmpty());
    QTRY_VERIFY(shows(app.window(), unanswered->loadError()));
    // Checked only once the error is visible, so the dialog has settled and the missing text is
    // not merely late.
    QVERIFY(!shows(app.window(), QStringLiteral("Bekleyen ödeme yok")));
    qmlprobe::screenshot(app.window(), QStringLiteral("pending-payments-unanswered"));
    QTest::qWait(100);
    // Closes from the newest to the oldest, since later dialogs lie over earlier ones. The loop
    // ends because closeDialog takes the dialog off the list it reads.
    while (!app.navigator().dialogs().isEmpty())
        app.navigator().closeDialog(app.navigator().dialogs().last());

    // Without a configured address, Bitcoin says that it cannot be paid.
    ApiConfig::configure(service.origin());
    // The form is opened anew after the address was taken away, and with the list emptied above it
    // is again the first dialog.
    plans->_selectPlan(2);
    auto* unconfigured = qobject_cast<PaymentFormDialog*>(app.navigator().dialogs().value(0));
    QVERIFY(unconfigured);
    unconfigured->setSelectedMethod(QStringLiteral("btc"));
    QTRY_VERIFY(shows(app.window(), QStringLiteral("Şu anda kullanılamıyor")));
    // Follows the wait for the unavailable text, so the button is missing by choice and not
    // because the view is still being built.
    QVERIFY(qmlprobe::buttons(app.window(), QStringLiteral("Bitcoin ile Öde")).isEmpty());
    qmlprobe::screenshot(app.window(), QStringLiteral("payment-bitcoin-unavailable"));
    // The configuration is not part of the app object, so it would outlast this test and still
    // point at a service that is gone.
    ApiConfig::configure(QStringLiteral("https://velmor.app"));
}

void TestPlansQml::signedInPaymentFormNamesTheRunningPlan()
{
    MyApp app;
    QVERIFY(app.start());
    FakeService service;
    app.http().addTrustedCertificates(FakeService::caFile());
    ApiConfig::configure(service.origin(), {});
    service.on("GET", TestContext::api("/plans"), FakeAnswer::json(200, R"({"success":true,"data":{"plans":[
        {"id":2,"name":"Premium","price":"49.90","features":["Sınırsız not"]}]}})"));
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    // PAY-1 is for Premium, the plan that the profile below reports as active, and PAY-2 is for
    // Pro. Only the first may be marked as no longer needed.
    service.on("GET", "/api/mobile/payment/pending",
               FakeAnswer::json(200, R"({"success":true,"data":{"payments":[
        {"payment_id":"PAY-1","plan_name":"Premium","amount":49.9,"status":"pending","status_text":"Onay bekliyor","created_at":"2026-01-05"},
        {"payment_id":"PAY-2","plan_name":"Pro","amount":99,"status":"pending","status_text":"Onay bekliyor","created_at":"2026-01-06"}]}})"));
    service.on(
        "GET", "/api/mobile/payment/status/PAY-1",
        FakeAnswer::json(
            200,
            R"({"success":true,"data":{"plan_name":"Premium","amount":49.9,"status_text":"Onay bekliyor"}})"));
    const auto profile = std::make_shared<const Json>(json::parse(QStringLiteral(
        R"({"user":{"email":"ayse@example.org"},"plan":{"id":2},"subscription":{"status":"active","plan_name":"Premium"}})")));
    auto* plans = new PlanSelectionScreen(app.context(), 3, QStringLiteral("ayşe"), false, profile);
    app.navigator().push(plans);
    // The plan has to be in the loaded list before it can be selected by its id.
    QTRY_VERIFY(!plans->isLoading());
    plans->_selectPlan(2);
    // The expected text is asked of the screen itself, so the test does not repeat its wording.
    QTRY_VERIFY(shows(app.window(), plans->runningPlanNotice(2)));
    // Nothing here types this address in, so the form must have taken it from the profile.
    QTRY_VERIFY(!qmlprobe::itemsWithText(app.window(), QStringLiteral("ayse@example.org")).isEmpty());
    qmlprobe::screenshot(app.window(), QStringLiteral("payment-running-plan"));

    // Its pending payments say which one the running plan made needless, and its state says so too.
    auto* payment = qobject_cast<PaymentFormDialog*>(app.navigator().dialogs().value(0));
    QVERIFY(payment);
    payment->_showPendingPayments();
    const QString notNeeded = QStringLiteral("Planınız zaten etkin, bu ödeme artık gerekmiyor");
    QTRY_VERIFY(shows(app.window(), QStringLiteral("Ödeme No: PAY-2")));
    // Waiting for PAY-2, the second row, comes first so that both payments are drawn. Exactly one
    // notice then means that PAY-1 has it and PAY-2 does not.
    QCOMPARE(qmlprobe::itemsWithText(app.window(), notNeeded).size(), 1);
    qmlprobe::screenshot(app.window(), QStringLiteral("pending-payments-running-plan"));
    // The newest dialog is the list of pending payments, and row 0 is PAY-1, the payment whose
    // status the service answers.
    qobject_cast<PendingPaymentsDialog*>(app.navigator().dialogs().last())->_checkPaymentAt(0);
    QTRY_VERIFY(qobject_cast<PaymentStatusDialog*>(app.navigator().dialogs().last()));
    // The list stays open underneath: one notice is still in its row and the second is in the
    // status dialog.
    QTRY_COMPARE(qmlprobe::itemsWithText(app.window(), notNeeded).size(), 2);
    qmlprobe::screenshot(app.window(), QStringLiteral("payment-status-running-plan"));
}

// The label finds the button and the choice is what the dialog must hand back, so a swapped pair
// of buttons fails both rows.
void TestPlansQml::transferDetailsButtonsHandBackTheirChoice_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<PaymentDetailsDialog::Choice>("choice");
    QTest::newRow("Bekleyen Ödemeler")
        << "Bekleyen Ödemeler" << PaymentDetailsDialog::Choice::PendingPayments;
    QTest::newRow("Tamam") << "Tamam" << PaymentDetailsDialog::Choice::Done;
}

// A click on a button of the transfer's details in the real window closes it with that button's choice.
void TestPlansQml::transferDetailsButtonsHandBackTheirChoice()
{
    QFETCH(QString, label);
    QFETCH(PaymentDetailsDialog::Choice, choice);
    MyApp app;
    QVERIFY(app.start());
    // The whole dialog in view, so that its buttons can be clicked.
    app.window()->resize(1920, 1080);
    QVERIFY(QTest::qWaitForWindowExposed(app.window()));
    // Stays empty if the dialog closes without a choice, which keeps that case apart from either
    // button.
    std::optional<PaymentDetailsDialog::Choice> chosen;
    int closed = 0;
    app.navigator().showDialog(PaymentDetailsDialog::forBankTransfer(
                                   app.context(), json::parse(QStringLiteral(R"({"payment_id":"PAY-77"})"))),
                               false, app.navigator().top(), [&](const QVariant& value) {
                                   chosen = closingChoice<PaymentDetailsDialog::Choice>(value);
                                   // Counted last, so once closed is 1 the choice has already been
                                   // stored. A second call would show as 2.
                                   ++closed;
                               });
    QList<QQuickItem*> found;
    // The search is repeated on each try and its latest result kept. Asking for exactly one match
    // makes sure that the click cannot land on another button with the same label.
    QTRY_VERIFY((found = qmlprobe::buttons(app.window(), label)).size() == 1);
    QQuickItem* button = found.first();
    // The click needs a point in the window, so the middle of the button is mapped from its own
    // coordinates to the scene.
    QTest::mouseClick(app.window(), Qt::LeftButton, Qt::NoModifier,
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QTRY_COMPARE(closed, 1);
    QVERIFY(chosen);
    QCOMPARE(*chosen, choice);
}

} // namespace tst_plansqml

VELMOR_TEST_MAIN(tst_plansqml::TestPlansQml)
#include "tst_plansqml.moc"
