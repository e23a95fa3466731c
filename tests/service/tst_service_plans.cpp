// The stand-in service's plan and payment routes: what an unauthenticated caller can and cannot
// do with a known user id, Bitcoin transfers recorded as pending payments, the test card gateway and
// the bounds on payment requests.
#include "TestMain.h"
#include "ServiceProcess.h"
#include "TestContext.h"
#include "api/Requests.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_service_plans {

namespace {

struct Answer {
    int status = 0;
    Json body;
};

} // namespace

class TestServicePlans : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void freePlanNeverReplacesARunningPaidPlan();
    void bitcoinTransferWaitsForADecision();
    void pendingListShowsNoBillingDetails();
    void cardPaymentStartsThePlanOfTheBillingAddress();
    void cardPaymentIsDeclined_data();
    void cardPaymentIsDeclined();
    void repeatedTransferRequestsShareOnePendingPayment();
    void paymentRequestsAreBoundedPerClientAndAccount();

private:
    Answer post(const QString& path, const Json& body, const QString& base = {});
    Answer get(const QString& pathAndQuery, const QString& cookie = {});
    // A verified account of its own; its id.
    qint64 newAccount(const QString& name);
    QString signIn(const QString& name);
    QString planOf(const QString& name);
    QString pay(qint64 userId, int planId, const char* method);
    Answer payByCard(int planId, const QString& email, const QString& phone, const QString& base = {});

    ServiceProcess m_service;
    HttpClient m_http;
};

void TestServicePlans::initTestCase()
{
    QVERIFY2(m_service.start(), m_service.output().constData());
    m_http.addTrustedCertificates(m_service.caFile());
    ApiConfig::configure(m_service.origin());
}

Answer TestServicePlans::post(const QString& path, const Json& body, const QString& base)
{
    const HttpResponse response = sendAndWait(
        m_http, api::request("POST", api::url(base.isEmpty() ? ApiConfig::apiBaseUrl() : base, path),
                             ApiConfig::jsonHeader(), body));
    return {response.status, response.body.isEmpty() ? Json() : json::parseUtf8(response.body)};
}

Answer TestServicePlans::get(const QString& pathAndQuery, const QString& cookie)
{
    HttpRequest request =
        api::request("GET", QUrl(ApiConfig::serverOrigin() + pathAndQuery),
                     cookie.isEmpty() ? ApiConfig::jsonHeader() : ApiConfig::getHeaders(cookie));
    const HttpResponse response = sendAndWait(m_http, request);
    return {response.status, response.body.isEmpty() ? Json() : json::parseUtf8(response.body)};
}

qint64 TestServicePlans::newAccount(const QString& name)
{
    const Answer registered = post(QStringLiteral("/auth/register"),
                                   {{"username", name.toStdString()},
                                    {"email", (name + QStringLiteral("@example.org")).toStdString()},
                                    {"password", "parola-123"}});
    const qint64 id = registered.body["data"]["user_id"].get<qint64>();
    const Answer verified =
        post(QStringLiteral("/auth/verify-email"),
             {{"user_id", id}, {"code", m_service.newestVerificationCode().toStdString()}});
    if (verified.status != 200)
        qWarning() << "verification failed" << verified.status;
    return id;
}

QString TestServicePlans::signIn(const QString& name)
{
    const HttpResponse response = sendAndWait(
        m_http, api::request("POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/auth/login")),
                             ApiConfig::jsonHeader(),
                             {{"username", name.toStdString()}, {"password", "parola-123"}}));
    return QString::fromUtf8(response.header("set-cookie").split(';').first());
}

QString TestServicePlans::planOf(const QString& name)
{
    const Answer profile = get(QStringLiteral("/api/mobile/api.php/profile"), signIn(name));
    return QString::fromStdString(profile.body["data"]["plan"]["name"].get<std::string>());
}

QString TestServicePlans::pay(qint64 userId, int planId, const char* method)
{
    const Answer created = post(QStringLiteral("/payment/create"), {{"user_id", userId},
                                                                    {"plan_id", planId},
                                                                    {"payment_method", method},
                                                                    {"billing_name", "Ayşe Yılmaz"},
                                                                    {"billing_email", "ayse@example.org"},
                                                                    {"billing_phone", "+90 555 000 00 00"}});
    if (created.status != 200)
        return {};
    return QString::fromStdString(created.body["data"]["payment_id"].get<std::string>());
}

Answer TestServicePlans::payByCard(int planId, const QString& email, const QString& phone,
                                   const QString& base)
{
    return post(QStringLiteral("/payment/create"),
                {{"plan_id", planId},
                 {"payment_method", "paytr"},
                 {"billing_name", "Ayşe Yılmaz"},
                 {"billing_email", email.toStdString()},
                 {"billing_phone", phone.toStdString()}},
                base);
}

void TestServicePlans::freePlanNeverReplacesARunningPaidPlan()
{
    const qint64 id = newAccount(QStringLiteral("ucretli_kisi"));
    QCOMPARE(post(QStringLiteral("/auth/choose-plan"), {{"user_id", id}, {"plan_id", 1}}).body["success"],
             true);
    const QString payment = pay(id, 2, "iban");
    QVERIFY(!payment.isEmpty());
    QCOMPARE(m_service.runCommand({QStringLiteral("approve-payment"), payment}), 0);
    QCOMPARE(planOf(QStringLiteral("ucretli_kisi")), QStringLiteral("Premium"));

    // Anyone who knows the id could send this: the paid plan stays.
    const Answer refused = post(QStringLiteral("/auth/choose-plan"), {{"user_id", id}, {"plan_id", 1}});
    QCOMPARE(refused.status, 200);
    QCOMPARE(refused.body["success"], false);
    QVERIFY(refused.body["message"].get<std::string>().find("Ücretli planınız") != std::string::npos);
    QCOMPARE(planOf(QStringLiteral("ucretli_kisi")), QStringLiteral("Premium"));
    // Paid plans never come through this route.
    QCOMPARE(post(QStringLiteral("/auth/choose-plan"), {{"user_id", id}, {"plan_id", 3}}).status, 403);
}

void TestServicePlans::bitcoinTransferWaitsForADecision()
{
    const qint64 id = newAccount(QStringLiteral("bitcoinci"));
    const Answer created = post(QStringLiteral("/payment/create"), {{"user_id", id},
                                                                    {"plan_id", 2},
                                                                    {"payment_method", "btc"},
                                                                    {"billing_name", "Mobile User"},
                                                                    {"billing_email", ""},
                                                                    {"billing_phone", ""}});
    QCOMPARE(created.status, 200);
    QCOMPARE(created.body["success"], true);
    const Json& data = created.body["data"];
    QCOMPARE(data["amount"], "49.99");
    QVERIFY(data["payment_instructions"].get<std::string>().find(data["payment_id"].get<std::string>()) !=
            std::string::npos);
    QVERIFY(!data.contains("iban"));
    const QString payment = QString::fromStdString(data["payment_id"].get<std::string>());

    const Json pending =
        get(QStringLiteral("/api/mobile/payment/pending?user_id=%1").arg(id)).body["data"]["payments"];
    QCOMPARE(pending.size(), 1u);
    QCOMPARE(pending[0]["status"], "pending");
    QCOMPARE(planOf(QStringLiteral("bitcoinci")), QStringLiteral("Free"));

    QCOMPARE(m_service.runCommand({QStringLiteral("approve-payment"), payment}), 0);
    QCOMPARE(get(QStringLiteral("/api/mobile/payment/status/") + payment).body["data"]["status"], "approved");
    QCOMPARE(planOf(QStringLiteral("bitcoinci")), QStringLiteral("Premium"));

    const QString second = pay(id, 3, "btc");
    QCOMPARE(m_service.runCommand({QStringLiteral("reject-payment"), second, QStringLiteral("--note"),
                                   QStringLiteral("Transfer görülmedi")}),
             0);
    const Json declined = get(QStringLiteral("/api/mobile/payment/status/") + second).body["data"];
    QCOMPARE(declined["status"], "rejected");
    QCOMPARE(declined["admin_notes"], "Transfer görülmedi");
    QCOMPARE(planOf(QStringLiteral("bitcoinci")), QStringLiteral("Premium"));

    QCOMPARE(
        post(QStringLiteral("/payment/create"), {{"user_id", id}, {"plan_id", 2}, {"payment_method", "eth"}})
            .status,
        400);
}

void TestServicePlans::pendingListShowsNoBillingDetails()
{
    const qint64 id = newAccount(QStringLiteral("gizli_fatura"));
    QVERIFY(!pay(id, 2, "iban").isEmpty());
    QVERIFY(!pay(id, 3, "btc").isEmpty());
    const Json payments =
        get(QStringLiteral("/api/mobile/payment/pending?user_id=%1").arg(id)).body["data"]["payments"];
    QCOMPARE(payments.size(), 2u);
    for (const Json& payment : payments) {
        QStringList keys;
        for (auto member = payment.begin(); member != payment.end(); ++member)
            keys.append(QString::fromStdString(member.key()));
        // The method names how it was paid, never with what.
        QCOMPARE(keys, QStringList({"payment_id", "plan_name", "amount", "status", "status_text",
                                    "created_at", "payment_method"}));
        QVERIFY(payment["payment_method"] == "iban" || payment["payment_method"] == "btc");
        const std::string text = payment.dump();
        for (const char* secret : {"Ayşe", "ayse@example.org", "555"})
            QVERIFY2(text.find(secret) == std::string::npos, secret);
    }
    const std::string status = get(QStringLiteral("/api/mobile/payment/status/") +
                                   QString::fromStdString(payments[0]["payment_id"].get<std::string>()))
                                   .body.dump();
    QVERIFY(status.find("ayse@example.org") == std::string::npos);
}

void TestServicePlans::cardPaymentStartsThePlanOfTheBillingAddress()
{
    const qint64 id = newAccount(QStringLiteral("kartli_kisi"));
    // The address in other letter cases is still the account's.
    const Answer paid =
        payByCard(3, QStringLiteral("Kartli_Kisi@Example.org"), QStringLiteral("0555 111 22 33"));
    QCOMPARE(paid.status, 200);
    QCOMPARE(paid.body["success"], true);
    QVERIFY(paid.body["message"].get<std::string>().find("Pro İşletme") != std::string::npos);
    QCOMPARE(planOf(QStringLiteral("kartli_kisi")), QStringLiteral("Pro İşletme"));

    const Json payments =
        get(QStringLiteral("/api/mobile/payment/pending?user_id=%1").arg(id)).body["data"]["payments"];
    QCOMPARE(payments.size(), 1u);
    QCOMPARE(payments[0]["payment_id"], paid.body["data"]["payment_id"]);
    QCOMPARE(payments[0]["status"], "approved");
    QCOMPARE(payments[0]["plan_name"], "Pro İşletme");
}

void TestServicePlans::cardPaymentIsDeclined_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("address without an account")
        << QStringLiteral("kimse@example.org") << QStringLiteral("05551112233")
        << QStringLiteral("hesap bulunamadı") << false;
    QTest::newRow("test telephone") << QStringLiteral("reddedilen@example.org")
                                    << QStringLiteral("05000000000") << QStringLiteral("Kart reddedildi")
                                    << true;
    QTest::newRow("test telephone, written out")
        << QStringLiteral("reddedilen@example.org") << QStringLiteral("+90 (500) 000-00-00")
        << QStringLiteral("Kart reddedildi") << true;
    QTest::newRow("no telephone") << QStringLiteral("reddedilen@example.org") << QString()
                                  << QStringLiteral("gereklidir") << false;
}

void TestServicePlans::cardPaymentIsDeclined()
{
    QFETCH(QString, email);
    QFETCH(QString, phone);
    QFETCH(QString, message);
    QFETCH(bool, recorded);
    static const qint64 id = newAccount(QStringLiteral("reddedilen"));
    const std::size_t before =
        get(QStringLiteral("/api/mobile/payment/pending?user_id=%1").arg(id)).body["data"]["payments"].size();

    const Answer declined = payByCard(2, email, phone);
    // Status 200, so that the app shows the gateway's message.
    QCOMPARE(declined.status, 200);
    QCOMPARE(declined.body["success"], false);
    QVERIFY2(QString::fromStdString(declined.body["message"].get<std::string>()).contains(message),
             declined.body.dump().c_str());
    QCOMPARE(planOf(QStringLiteral("reddedilen")), QStringLiteral("Free"));
    const Json payments =
        get(QStringLiteral("/api/mobile/payment/pending?user_id=%1").arg(id)).body["data"]["payments"];
    QCOMPARE(payments.size(), before + (recorded ? 1 : 0));
    if (recorded)
        QCOMPARE(payments[0]["status"], "rejected");
}

void TestServicePlans::repeatedTransferRequestsShareOnePendingPayment()
{
    const qint64 id = newAccount(QStringLiteral("tekrarlayan"));
    const QString first = pay(id, 2, "iban");
    QVERIFY(!first.isEmpty());
    // Anyone may send these for a known id: they give the same payment, not rows of their own.
    QCOMPARE(pay(id, 2, "iban"), first);
    QCOMPARE(pay(id, 2, "iban"), first);
    const QString bitcoin = pay(id, 2, "btc");
    QVERIFY(!bitcoin.isEmpty() && bitcoin != first);
    // Decided payments, however many, come after the waiting ones.
    QCOMPARE(payByCard(3, QStringLiteral("tekrarlayan@example.org"), QStringLiteral("05000000000")).status,
             200);
    QCOMPARE(payByCard(3, QStringLiteral("tekrarlayan@example.org"), QStringLiteral("05000000000")).status,
             200);
    const Json payments =
        get(QStringLiteral("/api/mobile/payment/pending?user_id=%1").arg(id)).body["data"]["payments"];
    QCOMPARE(payments.size(), 4u);
    QCOMPARE(payments[0]["payment_id"], bitcoin.toStdString());
    QCOMPARE(payments[1]["payment_id"], first.toStdString());
    QCOMPARE(payments[2]["status"], "rejected");

    // Once decided, a new request makes a new payment.
    QCOMPARE(m_service.runCommand({QStringLiteral("reject-payment"), first}), 0);
    const QString again = pay(id, 2, "iban");
    QVERIFY(!again.isEmpty() && again != first);
}

void TestServicePlans::paymentRequestsAreBoundedPerClientAndAccount()
{
    ServiceProcess bounded(false);
    bounded.setSetting(QStringLiteral("VELMOR_PAYMENTS_PER_CLIENT"), QStringLiteral("4"));
    bounded.setSetting(QStringLiteral("VELMOR_CARD_PAYMENTS_PER_ACCOUNT"), QStringLiteral("2"));
    QVERIFY2(bounded.start(), bounded.output().constData());
    HttpClient http;
    http.addTrustedCertificates(bounded.caFile());
    const QString base = bounded.origin() + QStringLiteral("/api/mobile/api.php");
    const auto send = [&](const char* path, const Json& body) {
        const HttpResponse response =
            sendAndWait(http, api::request("POST", api::url(base, QString::fromLatin1(path)),
                                           ApiConfig::jsonHeader(), body));
        return Answer{response.status, json::parseUtf8(response.body)};
    };
    const Answer registered =
        send("/auth/register",
             {{"username", "sinirli"}, {"email", "sinirli@example.org"}, {"password", "parola-123"}});
    const qint64 id = registered.body["data"]["user_id"].get<qint64>();
    QCOMPARE(send("/auth/verify-email",
                  {{"user_id", id}, {"code", bounded.newestVerificationCode().toStdString()}})
                 .status,
             200);
    const Json card = {{"plan_id", 2},
                       {"payment_method", "paytr"},
                       {"billing_name", "Sınırlı"},
                       {"billing_email", "sinirli@example.org"},
                       {"billing_phone", "05000000000"}};
    QCOMPARE(send("/payment/create", card).body["success"], false); // declined, counted
    QCOMPARE(send("/payment/create", card).body["success"], false);
    const Answer perAccount = send("/payment/create", card);
    QCOMPARE(perAccount.status, 429);
    QVERIFY(perAccount.body["message"].get<std::string>().find("kart") != std::string::npos);

    const Json transfer = {{"user_id", id}, {"plan_id", 2}, {"payment_method", "iban"}};
    QCOMPARE(send("/payment/create", transfer).status, 200);
    const Answer perClient = send("/payment/create", transfer);
    QCOMPARE(perClient.status, 429);
    QCOMPARE(perClient.body["success"], false);
}

} // namespace tst_service_plans

VELMOR_TEST_GUILESS_MAIN(tst_service_plans::TestServicePlans)
#include "tst_service_plans.moc"
