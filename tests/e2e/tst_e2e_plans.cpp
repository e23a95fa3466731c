// Registration, e-mail verification, plan choice and payments through the client's screens against
// the real stand-in service on loopback.
#include "ServiceProcess.h"
#include "TestContext.h"
#include "TestMain.h"
#include "api/Requests.h"
#include "screens/account/EmailVerificationScreen.h"
#include "screens/account/LoginScreen.h"
#include "screens/account/RegisterScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/plans/PaymentDialogs.h"
#include "screens/plans/PaymentFormDialog.h"
#include "screens/plans/PendingPaymentsDialog.h"
#include "screens/plans/PlanSelectionScreen.h"
#include "screens/profile/ProfileScreen.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_e2e_plans {

namespace {

// Shared by registerAndVerify() and signIn(), so an account made by the one can be signed in by
// the other.
const QString password = QStringLiteral("parola-123");

// Starts at the login screen, as the program does.
struct Client : ServiceClient {
    // The base class takes the certificate file and the origin before the login screen is made
    // from its context.
    explicit Client(const ServiceProcess& service) : ServiceClient(service.caFile(), service.origin())
    {
        navigator.clearAndShow(new LoginScreen(context()));
    }
    // Null when the top screen is of another type, so the same call serves as a check and as
    // access.
    template <typename S> S* top() const { return qobject_cast<S*>(navigator.top()); }
    // Looks at the dialog opened last; null when none is open or when it is of another type, even
    // if a D lies beneath it.
    template <typename D> D* topDialog() const
    {
        return navigator.dialogs().isEmpty() ? nullptr : qobject_cast<D*>(navigator.dialogs().last());
    }
};

} // namespace

// Takes new accounts from registration to a plan and checks the outcome on the login, plan or
// profile screen. The tests share one service process, whose accounts and payments outlast a
// single test, so every test registers a user name of its own and starts with a fresh Client. The
// helpers drive the screens and report failure by a null pointer or false, which the tests then
// verify.
class TestEndToEndPlans : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void newUserRegistersVerifiesAndStartsFree();
    void bankTransferIsApprovedAndBringsThePaidPlan();
    void cardPaymentBringsThePlanToTheProfile();
    void cardPaymentFromTheProfileKeepsTheUserSignedIn();
    void declinedCardLeavesTheFreePlan();

private:
    // From the login screen to the plan selection of a new, verified account.
    PlanSelectionScreen* registerAndVerify(Client& client, const QString& name);
    // A failed check inside returns from this method alone and the caller runs on, so callers look
    // for the home screen themselves.
    void signIn(Client& client, const QString& name);
    // Signs in and opens the profile over the notes home; the loaded profile.
    ProfileScreen* openProfile(Client& client, const QString& name);
    // Pays for the plan card at `index` by card with these billing details; true once the service
    // has answered and the dialog has closed.
    bool payByCard(Client& client, PlanSelectionScreen* plans, int index, const QString& email,
                   const QString& phone);

    ServiceProcess m_service;
};

void TestEndToEndPlans::initTestCase()
{
    QVERIFY2(m_service.start(), m_service.output().constData());
}

// Goes through registration, code and plan screen in turn and gives null at the first step that
// does not arrive. QVERIFY cannot be used here, since it returns without a value; the callers
// verify the pointer. The login screen must be on top when it is called.
PlanSelectionScreen* TestEndToEndPlans::registerAndVerify(Client& client, const QString& name)
{
    client.top<LoginScreen>()->_openRegister();
    auto* registration = client.top<RegisterScreen>();
    if (!registration)
        return nullptr;
    registration->setUsername(name);
    registration->setEmail(name + QStringLiteral("@example.org"));
    registration->setPassword(password);
    registration->setPasswordAgain(password);
    registration->_register();
    if (!QTest::qWaitFor([&] { return client.top<EmailVerificationScreen>() != nullptr; }, 30000))
        return nullptr;
    auto* verification = client.top<EmailVerificationScreen>();
    // The newest code belongs to this account because registrations run one after another and the
    // verification screen has just opened.
    verification->setCode(m_service.newestVerificationCode());
    verification->_verifyEmail();
    if (!QTest::qWaitFor([&] { return client.top<PlanSelectionScreen>() != nullptr; }, 30000))
        return nullptr;
    auto* plans = client.top<PlanSelectionScreen>();
    // The callers choose plans by index, which needs the loaded cards.
    if (!QTest::qWaitFor([&] { return !plans->isLoading(); }, 30000))
        return nullptr;
    return plans;
}

void TestEndToEndPlans::signIn(Client& client, const QString& name)
{
    auto* login = client.top<LoginScreen>();
    QVERIFY(login);
    login->setUsername(name);
    login->setPassword(password);
    login->_login();
    QTRY_VERIFY_WITH_TIMEOUT(client.top<HomeScreen>(), 30000);
}

ProfileScreen* TestEndToEndPlans::openProfile(Client& client, const QString& name)
{
    signIn(client, name);
    auto* home = client.top<HomeScreen>();
    // signIn() may have failed without stopping this method, so the home is checked before its
    // session is used.
    if (!home)
        return nullptr;
    auto* profile = new ProfileScreen(client.context(), home->sessionCookie(), name);
    client.navigator.push(profile, home);
    // Both conditions are needed: a load that fails also ends isLoading() but leaves no profile,
    // and the wait then runs out into null.
    if (!QTest::qWaitFor([&] { return profile->hasProfile() && !profile->isLoading(); }, 30000))
        return nullptr;
    return profile;
}

// Opens the payment form itself through _selectPlanAt(), so no form should be left open by the
// caller.
bool TestEndToEndPlans::payByCard(Client& client, PlanSelectionScreen* plans, int index, const QString& email,
                                  const QString& phone)
{
    plans->_selectPlanAt(index);
    auto* payment = client.topDialog<PaymentFormDialog>();
    if (!payment)
        return false;
    payment->setFields(QStringLiteral("Kart Sahibi"), email, phone);
    payment->_createPaytrPayment();
    // A closed dialog means the payment was answered, not that it was accepted: the declined
    // payments below return true as well. Callers tell the two apart by the messages and the top
    // screen.
    return QTest::qWaitFor([&] { return client.navigator.dialogs().isEmpty(); }, 30000);
}

void TestEndToEndPlans::newUserRegistersVerifiesAndStartsFree()
{
    Client client(m_service);
    PlanSelectionScreen* plans = registerAndVerify(client, QStringLiteral("yeni_uye"));
    QVERIFY(plans);
    // The plan choice lies over the login screen, which is why finishing it below brings the depth
    // down to 1.
    QCOMPARE(client.navigator.depth(), 2);
    QCOMPARE(plans->username(), QStringLiteral("yeni_uye"));
    QVERIFY(!plans->canGoBack());
    // The tests address these three cards by index: 0 is the free plan, 1 the one shown at 50 TL,
    // and 2 is bought as "Pro İşletme" further down.
    QCOMPARE(plans->planCards().size(), 3);
    QCOMPARE(plans->planCards().first().toMap()["priceText"].toString(), QStringLiteral("Ücretsiz"));
    QCOMPARE(plans->planCards()[1].toMap()["priceText"].toString(), QStringLiteral("50 TL/ay"));

    plans->_selectPlanAt(0);
    // The free plan needs no payment form; choosing it leads straight back to the login.
    QTRY_VERIFY_WITH_TIMEOUT(client.navigator.depth() == 1 && client.top<LoginScreen>(), 30000);
    QVERIFY(client.messages.requestedTexts().contains(QStringLiteral("Ücretsiz plan aktifleştirildi!")));
    signIn(client, QStringLiteral("yeni_uye"));
    QCOMPARE(client.top<HomeScreen>()->username(), QStringLiteral("yeni_uye"));
}

// Makes two transfers from one registration: the first is approved and brings the plan, the second
// waits and is then rejected. The approval and the rejection are commands to the service, so the
// client learns of them only when it asks again.
void TestEndToEndPlans::bankTransferIsApprovedAndBringsThePaidPlan()
{
    Client client(m_service);
    PlanSelectionScreen* plans = registerAndVerify(client, QStringLiteral("havaleci"));
    QVERIFY(plans);
    plans->_selectPlanAt(1);
    auto* payment = client.topDialog<PaymentFormDialog>();
    QVERIFY(payment);
    payment->setSelectedMethod(QStringLiteral("iban"));
    // The line holds a loading text until the bank details have arrived, so its start is compared
    // only after that text is gone.
    QTRY_VERIFY_WITH_TIMEOUT(!payment->ibanLine().contains(QStringLiteral("yükleniyor")), 30000);
    QVERIFY(payment->ibanLine().startsWith(QStringLiteral("IBAN: TR")));
    payment->_createIbanPayment();
    QTRY_VERIFY_WITH_TIMEOUT(client.topDialog<PaymentDetailsDialog>(), 30000);
    // The transfer names the exact amount, 49.99, where the plan card shows the rounded 50 TL.
    QCOMPARE(client.topDialog<PaymentDetailsDialog>()->amountLine(), QStringLiteral("Tutar: ₺49.99"));

    // The list of pending payments opens over the payment form, which stays open and is used again
    // for the second transfer.
    client.topDialog<PaymentDetailsDialog>()->choose(PaymentDetailsDialog::Choice::PendingPayments);
    auto* pending = client.topDialog<PendingPaymentsDialog>();
    QVERIFY(pending);
    QTRY_COMPARE_WITH_TIMEOUT(pending->paymentRows().size(), 1, 30000);
    QCOMPARE(pending->paymentRows().first().toMap()["icon"].toString(), QStringLiteral("hourglass_empty"));
    const QString paymentId =
        QString::fromStdString(pending->paymentList()[0]["payment_id"].get<std::string>());

    // Approved behind the client's back: the row keeps its hourglass until the payment is checked.
    QCOMPARE(m_service.runCommand({QStringLiteral("approve-payment"), paymentId}), 0);
    pending->_checkPaymentAt(0);
    QTRY_VERIFY_WITH_TIMEOUT(client.topDialog<PaymentStatusDialog>(), 30000);
    QCOMPARE(client.topDialog<PaymentStatusDialog>()->statusLine(), QStringLiteral("Durum: Onaylandı"));
    client.topDialog<PaymentStatusDialog>()->requestClose(true);
    // Closing the status dialog with true refreshes the list, and the row's icon goes from
    // hourglass_empty to check_circle. The rows are read anew on each poll.
    QTRY_COMPARE_WITH_TIMEOUT(pending->paymentRows().first().toMap()["icon"].toString(),
                              QStringLiteral("check_circle"), 30000);

    // Back in the payment dialog, another transfer for a higher plan; its "Tamam" tells that it
    // waits and, after a registration, leads on to the login.
    pending->requestClose();
    payment->_createIbanPayment();
    QTRY_VERIFY_WITH_TIMEOUT(client.topDialog<PaymentDetailsDialog>(), 30000);
    auto* details = client.topDialog<PaymentDetailsDialog>();
    // Cuts the label from the last line, so "Ödeme No: PAY-7" would leave "PAY-7". The prefix
    // check below fails if another line comes last.
    const QString secondId = details->lines().last().mid(QStringLiteral("Ödeme No: ").size());
    QVERIFY(secondId.startsWith(QStringLiteral("PAY-")));
    QVERIFY(secondId != paymentId);
    details->choose(PaymentDetailsDialog::Choice::Done);
    // Compared without waiting: the choice itself closes the dialogs and goes back to the login.
    QCOMPARE(client.navigator.depth(), 1);
    QVERIFY(client.top<LoginScreen>());
    QVERIFY(client.messages.requestedTexts().last().contains(QStringLiteral("onay bekliyor")));
    // The text about a successful payment must not appear, since this transfer is not yet
    // approved.
    QVERIFY(
        !client.messages.requestedTexts().contains(QStringLiteral("Ödeme başarılı! Giriş yapabilirsiniz.")));

    // Signed in, the profile names the approved plan and the transfer that still waits.
    ProfileScreen* profile = openProfile(client, QStringLiteral("havaleci"));
    QVERIFY(profile);
    QCOMPARE(profile->planName(), QStringLiteral("Premium"));
    // The count may arrive after the profile itself, so openProfile() having returned is not
    // enough and it is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(profile->pendingPaymentCount(), 1, 30000);

    // Rejected by the administrator, it no longer waits.
    QCOMPARE(m_service.runCommand({QStringLiteral("reject-payment"), secondId}), 0);
    profile->_openPendingPayments();
    auto* list = client.topDialog<PendingPaymentsDialog>();
    QVERIFY(list);
    // Both transfers stay listed, the approved and the rejected one; the profile's count covers
    // only those that wait.
    QTRY_COMPARE_WITH_TIMEOUT(list->paymentRows().size(), 2, 30000);
    list->requestClose();
    // Nothing on the profile is reloaded by hand here: closing the list is what makes it count
    // again, from 1 to 0.
    QTRY_COMPARE_WITH_TIMEOUT(profile->pendingPaymentCount(), 0, 30000);
}

void TestEndToEndPlans::cardPaymentBringsThePlanToTheProfile()
{
    Client client(m_service);
    PlanSelectionScreen* plans = registerAndVerify(client, QStringLiteral("kartci"));
    QVERIFY(plans);
    plans->_selectPlanAt(2);
    auto* payment = client.topDialog<PaymentFormDialog>();
    QVERIFY(payment);
    QVERIFY(payment->planSummary().startsWith(QStringLiteral("Pro İşletme · Tutar: ₺")));
    // This form was opened only to read its summary. It is closed because payByCard() opens a new
    // one and waits until no dialog is left.
    payment->requestClose();
    // The billing e-mail is the account's address, in any letter case.
    QVERIFY(
        payByCard(client, plans, 2, QStringLiteral("KARTCI@example.org"), QStringLiteral("0555 123 45 67")));
    // After a registration nobody is signed in yet, so a paid plan ends at the login, as the free
    // one does.
    QTRY_VERIFY_WITH_TIMEOUT(client.navigator.depth() == 1 && client.top<LoginScreen>(), 30000);
    QVERIFY(
        client.messages.requestedTexts().contains(QStringLiteral("Ödeme başarılı! Giriş yapabilirsiniz.")));

    ProfileScreen* profile = openProfile(client, QStringLiteral("kartci"));
    QVERIFY(profile);
    QCOMPARE(profile->planName(), QStringLiteral("Pro İşletme"));
    QCOMPARE(profile->planAction(), ProfileScreen::PlanAction::ProBox);
    QVERIFY(profile->notesUnlimited());
    QVERIFY(profile->storageText().endsWith(QStringLiteral(" MB / Sınırsız")));
    // A card payment is settled at once and leaves nothing waiting, unlike a transfer.
    QCOMPARE(profile->pendingPaymentCount(), 0);
}

// Differs from the payment after a registration in where it ends: the plan screen is opened from a
// signed-in profile and has to return there with another message, not to the login.
void TestEndToEndPlans::cardPaymentFromTheProfileKeepsTheUserSignedIn()
{
    Client client(m_service);
    PlanSelectionScreen* plans = registerAndVerify(client, QStringLiteral("uye_kartci"));
    QVERIFY(plans);
    plans->_selectPlanAt(0);
    QTRY_VERIFY_WITH_TIMEOUT(client.top<LoginScreen>(), 30000);
    ProfileScreen* profile = openProfile(client, QStringLiteral("uye_kartci"));
    QVERIFY(profile);
    QCOMPARE(profile->planName(), QStringLiteral("Ücretsiz"));
    profile->_openPlanSelection();
    QTRY_VERIFY_WITH_TIMEOUT(
        client.top<PlanSelectionScreen>() && !client.top<PlanSelectionScreen>()->isLoading(), 30000);
    // The earlier pointer belonged to the registration's plan screen, which has been left; this is
    // the one opened from the profile.
    plans = client.top<PlanSelectionScreen>();
    // The form starts with the account's own address, which the card payment is matched by.
    plans->_selectPlanAt(2);
    auto* payment = client.topDialog<PaymentFormDialog>();
    QVERIFY(payment);
    QCOMPARE(payment->fields().email, QStringLiteral("uye_kartci@example.org"));
    // setFields() sets name, address and phone together, so the prefilled address is handed back
    // unchanged.
    payment->setFields(QStringLiteral("Kart Sahibi"), payment->fields().email,
                       QStringLiteral("0555 123 45 67"));
    payment->_createPaytrPayment();
    // Back on the profile, still signed in, which shows the plan just bought.
    QTRY_COMPARE_WITH_TIMEOUT(client.navigator.top(), profile, 30000);
    // The screen returns before its reload is done, so the new plan name needs a wait of its own.
    QTRY_COMPARE_WITH_TIMEOUT(profile->planName(), QStringLiteral("Pro İşletme"), 30000);
    QVERIFY(client.messages.requestedTexts().contains(
        QStringLiteral("Ödeme başarılı! Planınız etkinleştirildi.")));
    QVERIFY(
        !client.messages.requestedTexts().contains(QStringLiteral("Ödeme başarılı! Giriş yapabilirsiniz.")));
}

// Two refusals with different causes, then the free plan: a failed payment must neither change the
// plan nor block a later choice.
void TestEndToEndPlans::declinedCardLeavesTheFreePlan()
{
    Client client(m_service);
    PlanSelectionScreen* plans = registerAndVerify(client, QStringLiteral("karti_reddedilen"));
    QVERIFY(plans);
    // The address is the account's own here, so the refusal is about the card and not about a
    // missing account.
    QVERIFY(payByCard(client, plans, 1, QStringLiteral("karti_reddedilen@example.org"),
                      QStringLiteral("05000000000")));
    // The user stays on the plan choice, told why, and may choose again.
    QCOMPARE(client.top<PlanSelectionScreen>(), plans);
    // Read right after the dialog has closed, when the refusal is the latest message.
    const QString told = client.messages.requestedTexts().last();
    QVERIFY2(told.startsWith(QStringLiteral("Ödeme başarısız: Kart reddedildi.")), qPrintable(told));

    // An address that belongs to no account is declined too.
    QVERIFY(
        payByCard(client, plans, 1, QStringLiteral("baskasi@example.org"), QStringLiteral("05551234567")));
    QVERIFY(client.messages.requestedTexts().last().contains(QStringLiteral("hesap bulunamadı")));

    // The same screen object takes this third choice, which shows that it is still usable after
    // both refusals.
    plans->_selectPlanAt(0);
    QTRY_VERIFY_WITH_TIMEOUT(client.top<LoginScreen>(), 30000);
    ProfileScreen* profile = openProfile(client, QStringLiteral("karti_reddedilen"));
    QVERIFY(profile);
    QCOMPARE(profile->planName(), QStringLiteral("Ücretsiz"));
}

} // namespace tst_e2e_plans

VELMOR_TEST_GUILESS_MAIN(tst_e2e_plans::TestEndToEndPlans)
#include "tst_e2e_plans.moc"
