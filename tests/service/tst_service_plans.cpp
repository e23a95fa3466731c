// The stand-in service's plan and payment routes: what an unauthenticated caller can and cannot
// do with a known user id, and Bitcoin transfers recorded as pending payments.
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

private:
    Answer post(const QString& path, const Json& body, const QString& base = {});
    Answer get(const QString& pathAndQuery, const QString& cookie = {});
    // A verified account of its own; its id.
    qint64 newAccount(const QString& name);
    QString signIn(const QString& name);
    QString planOf(const QString& name);
    QString pay(qint64 userId, int planId, const char* method);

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
        QCOMPARE(keys,
                 QStringList({"payment_id", "plan_name", "amount", "status", "status_text", "created_at"}));
        const std::string text = payment.dump();
        for (const char* secret : {"Ayşe", "ayse@example.org", "555"})
            QVERIFY2(text.find(secret) == std::string::npos, secret);
    }
    const std::string status = get(QStringLiteral("/api/mobile/payment/status/") +
                                   QString::fromStdString(payments[0]["payment_id"].get<std::string>()))
                                   .body.dump();
    QVERIFY(status.find("ayse@example.org") == std::string::npos);
}

} // namespace tst_service_plans

VELMOR_TEST_GUILESS_MAIN(tst_service_plans::TestServicePlans)
#include "tst_service_plans.moc"
