// Registration, e-mail verification, plan choice and payments through the client's screens against
// the real stand-in service on loopback.
#include "TestMain.h"
#include "ServiceProcess.h"
#include "TestContext.h"
#include "api/Requests.h"
#include "screens/account/EmailVerificationScreen.h"
#include "screens/account/LoginScreen.h"
#include "screens/account/RegisterScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/plans/PaymentDialogs.h"
#include "screens/plans/PaymentFormDialog.h"
#include "screens/plans/PendingPaymentsDialog.h"
#include "screens/plans/PlanSelectionScreen.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_e2e_plans {

namespace {

const QString password = QStringLiteral("parola-123");

// Starts at the login screen, as the program does.
struct Client : ServiceClient {
    explicit Client(const ServiceProcess& service) : ServiceClient(service.caFile(), service.origin())
    {
        navigator.clearAndShow(new LoginScreen(context()));
    }
    template <typename S> S* top() const { return qobject_cast<S*>(navigator.top()); }
    template <typename D> D* topDialog() const
    {
        return navigator.dialogs().isEmpty() ? nullptr : qobject_cast<D*>(navigator.dialogs().last());
    }
};

} // namespace

class TestEndToEndPlans : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void newUserRegistersVerifiesAndStartsFree();
    void bankTransferIsApprovedAndBringsThePaidPlan();

private:
    // From the login screen to the plan selection of a new, verified account.
    PlanSelectionScreen* registerAndVerify(Client& client, const QString& name);
    void signIn(Client& client, const QString& name);

    ServiceProcess m_service;
};

void TestEndToEndPlans::initTestCase()
{
    QVERIFY2(m_service.start(), m_service.output().constData());
}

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
    verification->setCode(m_service.newestVerificationCode());
    verification->_verifyEmail();
    if (!QTest::qWaitFor([&] { return client.top<PlanSelectionScreen>() != nullptr; }, 30000))
        return nullptr;
    auto* plans = client.top<PlanSelectionScreen>();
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

void TestEndToEndPlans::newUserRegistersVerifiesAndStartsFree()
{
    Client client(m_service);
    PlanSelectionScreen* plans = registerAndVerify(client, QStringLiteral("yeni_uye"));
    QVERIFY(plans);
    QCOMPARE(client.navigator.depth(), 2);
    QCOMPARE(plans->username(), QStringLiteral("yeni_uye"));
    QVERIFY(!plans->canGoBack());
    QCOMPARE(plans->planCards().size(), 3);
    QCOMPARE(plans->planCards().first().toMap()["priceText"].toString(), QStringLiteral("Ücretsiz"));
    QCOMPARE(plans->planCards()[1].toMap()["priceText"].toString(), QStringLiteral("50 TL/ay"));

    plans->_selectPlanAt(0);
    QTRY_VERIFY_WITH_TIMEOUT(client.navigator.depth() == 1 && client.top<LoginScreen>(), 30000);
    QVERIFY(client.messages.requestedTexts().contains(QStringLiteral("Ücretsiz plan aktifleştirildi!")));
    signIn(client, QStringLiteral("yeni_uye"));
    QCOMPARE(client.top<HomeScreen>()->username(), QStringLiteral("yeni_uye"));
}

void TestEndToEndPlans::bankTransferIsApprovedAndBringsThePaidPlan()
{
    Client client(m_service);
    PlanSelectionScreen* plans = registerAndVerify(client, QStringLiteral("havaleci"));
    QVERIFY(plans);
    plans->_selectPlanAt(1);
    auto* payment = client.topDialog<PaymentFormDialog>();
    QVERIFY(payment);
    payment->setSelectedMethod(QStringLiteral("iban"));
    QTRY_VERIFY_WITH_TIMEOUT(!payment->ibanLine().contains(QStringLiteral("yükleniyor")), 30000);
    QVERIFY(payment->ibanLine().startsWith(QStringLiteral("IBAN: TR")));
    payment->_createIbanPayment();
    QTRY_VERIFY_WITH_TIMEOUT(client.topDialog<PaymentDetailsDialog>(), 30000);
    QCOMPARE(client.topDialog<PaymentDetailsDialog>()->amountLine(), QStringLiteral("Tutar: ₺49.99"));

    client.topDialog<PaymentDetailsDialog>()->requestClose(PaymentDetailsDialog::pendingChoice);
    auto* pending = client.topDialog<PendingPaymentsDialog>();
    QVERIFY(pending);
    QTRY_COMPARE_WITH_TIMEOUT(pending->paymentRows().size(), 1, 30000);
    QCOMPARE(pending->paymentRows().first().toMap()["icon"].toString(), QStringLiteral("hourglass_empty"));
    const QString paymentId =
        QString::fromStdString(pending->paymentList()[0]["payment_id"].get<std::string>());

    QCOMPARE(m_service.runCommand({QStringLiteral("approve-payment"), paymentId}), 0);
    pending->_checkPaymentAt(0);
    QTRY_VERIFY_WITH_TIMEOUT(client.topDialog<PaymentStatusDialog>(), 30000);
    QCOMPARE(client.topDialog<PaymentStatusDialog>()->statusLine(), QStringLiteral("Durum: Onaylandı"));
    client.topDialog<PaymentStatusDialog>()->requestClose(true);
    QTRY_COMPARE_WITH_TIMEOUT(pending->paymentRows().first().toMap()["icon"].toString(),
                              QStringLiteral("check_circle"), 30000);

    // Back in the payment dialog, "Tamam" of the transfer ends at the login; signed in, the
    // profile names the paid plan.
    pending->requestClose();
    payment->_createIbanPayment();
    QTRY_VERIFY_WITH_TIMEOUT(client.topDialog<PaymentDetailsDialog>(), 30000);
    client.topDialog<PaymentDetailsDialog>()->requestClose(PaymentDetailsDialog::doneChoice);
    QCOMPARE(client.navigator.depth(), 1);
    signIn(client, QStringLiteral("havaleci"));
    const HttpResponse profile = sendAndWait(
        client.http, api::request("GET", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/profile")),
                                  ApiConfig::getHeaders(client.top<HomeScreen>()->sessionCookie())));
    QCOMPARE(profile.status, 200);
    QCOMPARE(json::parseUtf8(profile.body)["data"]["plan"]["name"], "Premium");
}

} // namespace tst_e2e_plans

VELMOR_TEST_GUILESS_MAIN(tst_e2e_plans::TestEndToEndPlans)
#include "tst_e2e_plans.moc"
