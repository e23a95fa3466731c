// A new user's walks through the account screens of the real window against the real stand-in
// service: signing up and paying for a plan, and deactivating an account. Each changing request
// here answers by replacing its own screen, the case where the window once hung on closing.
#include "JourneyFixture.h"
#include "QmlProbe.h"
#include "ServiceAccounts.h"
#include "TestContext.h"
#include "TestMain.h"
#include "api/ApiConfig.h"
#include "api/Json.h"
#include "api/Requests.h"
#include "prefs/AppSettings.h"
#include "screens/account/EmailVerificationScreen.h"
#include "screens/account/LoginScreen.h"
#include "screens/account/RegisterScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/plans/PaymentFormDialog.h"
#include "screens/plans/PlanSelectionScreen.h"
#include "screens/profile/ProfileScreen.h"
#include "screens/profile/SettingsDialogs.h"
#include "screens/profile/SettingsScreen.h"

#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <functional>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_journeys_account {

namespace {

constexpr int serviceMs = 30000;

Json parsed(const QByteArray& body)
{
    return Json::parse(body.toStdString(), nullptr, false);
}

// A user name no earlier run of this service has taken.
QString newUsername(const char* prefix)
{
    return QString::fromLatin1(prefix) + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000) +
           QString::number(QRandomGenerator::global()->bounded(100, 1000));
}

// Everything the message line was asked to show, for a failure's report.
QByteArray told(Journey& journey)
{
    return journey.app.messages().requestedTexts().join(QStringLiteral(" | ")).toUtf8();
}

// The visible item showing exactly this text; the last one drawn (the one on top).
QQuickItem* textItem(Journey& journey, const QString& text)
{
    const QList<QQuickItem*> found = qmlprobe::itemsWithText(journey.window(), text);
    return found.isEmpty() ? nullptr : found.last();
}

// The scrolled area the item lies in, or nullptr.
QQuickItem* scrollArea(QQuickItem* item)
{
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable"))
            return up;
    }
    return nullptr;
}

// Where the item lies in the window (a text field's own bounding box is only its text's).
QRectF sceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool wholeInView(QQuickItem* item, QQuickItem* area)
{
    const QRectF shown = area ? sceneRect(area) : QRectF(QPointF(), item->window()->size());
    return shown.contains(sceneRect(item));
}

// Turns the mouse wheel over the item's scrolled area until the item shows whole, as a user scrolls
// to a row below the fold; false when it never does.
bool scrollTo(Journey& journey, QQuickItem* item)
{
    QQuickItem* area = scrollArea(item);
    for (int turn = 0; area && turn < 60 && !wholeInView(item, area); ++turn) {
        const QRectF shown = sceneRect(area);
        const bool below = sceneRect(item).bottom() > shown.bottom();
        const QPointF at = shown.center();
        QWheelEvent wheel(at, journey.window()->mapToGlobal(at.toPoint()), QPoint(),
                          QPoint(0, below ? -120 : 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        // Timed as a real wheel's clicks are: the flickable reads its speed from them.
        wheel.setTimestamp(ulong(QDateTime::currentMSecsSinceEpoch()));
        QCoreApplication::sendEvent(journey.window(), &wheel);
        QTest::qWait(30);
    }
    return wholeInView(item, area);
}

// Scrolls to the item and clicks it; false when there is none or it cannot be shown.
bool scrollAndClick(Journey& journey, QQuickItem* item)
{
    if (!item || !item->isEnabled() || !scrollTo(journey, item))
        return false;
    journey.click(item);
    return true;
}

// Scrolls to the field and types into it.
bool typeInto(Journey& journey, const QString& accessibleName, const QString& text)
{
    QQuickItem* field = journey.field(accessibleName);
    return field && scrollTo(journey, field) && journey.type(accessibleName, text);
}

// Clicks the visible text (a card, a row of a list).
bool clickText(Journey& journey, const QString& text)
{
    return scrollAndClick(journey, textItem(journey, text));
}

// Clicks the button of this label, scrolled to first.
bool clickButton(Journey& journey, const QString& label)
{
    return scrollAndClick(journey, journey.button(label));
}

// The open user menu's entry of this label, in the popup over the home.
QQuickItem* menuEntry(Journey& journey, const QString& label)
{
    for (QQuickItem* item : qmlprobe::buttons(journey.window(), label)) {
        if (item->inherits("QQuickMenuItem"))
            return item;
    }
    return nullptr;
}

// The popups (dialogs, menus) the window shows, or -1 while one is still opening or closing: on a
// slow machine their transitions last seconds, and a modal one takes every click meanwhile, so a
// user waits for them to settle.
int settledPopups(Journey& journey)
{
    QList<QQuickItem*> items;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (!item->isVisible())
            return;
        // A tooltip under the pointer is no dialog to wait for.
        if (item->inherits("QQuickPopupItem") &&
            !(item->parent() && item->parent()->inherits("QQuickToolTip")))
            items.append(item);
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(journey.window()->contentItem());
    for (QQuickItem* item : items) {
        if (!item->parent() || !item->parent()->property("opened").toBool())
            return -1;
    }
    return int(items.size());
}

// From the notes home of an account without notes, once loaded, to the profile through the user
// menu; `cookie` gets the session the home was given.
void fromEmptyHomeToProfile(Journey& journey, const QString& username, QString& cookie)
{
    QTRY_VERIFY2_WITH_TIMEOUT(journey.topAs<HomeScreen>(), told(journey).constData(), serviceMs);
    QTRY_VERIFY_WITH_TIMEOUT(!journey.topAs<HomeScreen>()->isLoading() &&
                                 journey.shows(QStringLiteral("Henüz not yok")),
                             serviceMs);
    QTRY_COMPARE_WITH_TIMEOUT(settledPopups(journey), 0, serviceMs);
    cookie = journey.topAs<HomeScreen>()->sessionCookie();

    QVERIFY(journey.clickButton(username));
    QTRY_COMPARE_WITH_TIMEOUT(settledPopups(journey), 1, serviceMs);
    QVERIFY(menuEntry(journey, username));
    journey.click(menuEntry(journey, username));
    QTRY_VERIFY(journey.topAs<ProfileScreen>());
    QTRY_COMPARE_WITH_TIMEOUT(settledPopups(journey), 0, serviceMs);
    QTRY_VERIFY2_WITH_TIMEOUT(journey.topAs<ProfileScreen>()->hasProfile(), told(journey).constData(),
                              serviceMs);
}

// The service's answer to a sign-in with these credentials.
HttpResponse serviceLogin(HttpClient& http, const QString& username, const QString& password)
{
    return sendAndWait(
        http, api::request("POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/auth/login")),
                           ApiConfig::jsonHeader(),
                           Json{{"username", username.toStdString()}, {"password", password.toStdString()}}));
}

} // namespace

class TestJourneysAccount : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void registrationWithCardPaymentShowsThePaidPlan();
    void deactivationLeadsToTheLoginAndClosesAtOnce();

private:
    ServiceProcess m_service;
    QTemporaryDir m_settings;
};

void TestJourneysAccount::initTestCase()
{
    qmlprobe::setUp();
    QVERIFY2(m_service.start(), m_service.output().constData());
}

void TestJourneysAccount::init()
{
    QVERIFY(AppSettings::init(m_settings.filePath(QStringLiteral("settings.ini"))));
    AppSettings::setAutoSave(true);
    qmlprobe::warnings().clear();
}

// Sign-up, the mailed code, a paid plan paid by the test card, then the new account's sign-in: the
// profile names the paid plan, the service holds it with one approved payment, and the window
// closes at once without a question.
void TestJourneysAccount::registrationWithCardPaymentShowsThePaidPlan()
{
    const QString username = newUsername("yolcu");
    const QString email = username + QStringLiteral("@example.org");
    const QString password = QStringLiteral("Yolculuk2026!");
    const QString paidPlan = QStringLiteral("Premium");

    Journey journey(m_service);
    QVERIFY(journey.topAs<LoginScreen>());

    // Registration.
    QVERIFY(journey.clickButton(QStringLiteral("Kayıt Ol")));
    QTRY_VERIFY(journey.topAs<RegisterScreen>() && journey.field(QStringLiteral("Şifre Tekrar")));
    QVERIFY(journey.type(QStringLiteral("Kullanıcı Adı"), username));
    QVERIFY(journey.type(QStringLiteral("E-posta"), email));
    QVERIFY(journey.type(QStringLiteral("Şifre"), password));
    QVERIFY(journey.type(QStringLiteral("Şifre Tekrar"), password));
    QVERIFY(journey.clickButton(QStringLiteral("Kayıt Ol")));

    // The code from the mail the service sent.
    QTRY_VERIFY2_WITH_TIMEOUT(journey.topAs<EmailVerificationScreen>(), told(journey).constData(), serviceMs);
    QTRY_VERIFY(journey.field(QStringLiteral("6 Haneli Doğrulama Kodu")));
    const QString code = m_service.newestVerificationCode();
    QCOMPARE(code.size(), 6);
    QVERIFY(journey.type(QStringLiteral("6 Haneli Doğrulama Kodu"), code));
    QVERIFY(journey.clickButton(QStringLiteral("Doğrula")));

    // The plans; the paid one opens the payment, by card as it opens.
    QTRY_VERIFY2_WITH_TIMEOUT(journey.topAs<PlanSelectionScreen>(), told(journey).constData(), serviceMs);
    auto* plans = journey.topAs<PlanSelectionScreen>();
    QTRY_VERIFY_WITH_TIMEOUT(!plans->isLoading() && textItem(journey, paidPlan), serviceMs);
    QVERIFY(!plans->loadFailed());
    qmlprobe::screenshot(journey.window(), QStringLiteral("journey-plans"));
    QVERIFY(clickText(journey, paidPlan));
    QTRY_VERIFY(journey.topAs<PaymentFormDialog>());
    QTRY_COMPARE_WITH_TIMEOUT(settledPopups(journey), 1, serviceMs);
    auto* payment = journey.topAs<PaymentFormDialog>();
    QCOMPARE(payment->selectedMethod(), QStringLiteral("paytr"));
    QTRY_VERIFY(journey.field(QStringLiteral("Telefon")));
    QVERIFY(typeInto(journey, QStringLiteral("Ad Soyad"), QStringLiteral("Yolcu Deneme")));
    // The test gateway knows the account by its address.
    QVERIFY(typeInto(journey, QStringLiteral("E-posta"), email));
    // Any number but the one the test gateway declines.
    QVERIFY(typeInto(journey, QStringLiteral("Telefon"), QStringLiteral("05321234567")));
    qmlprobe::screenshot(journey.window(), QStringLiteral("journey-payment"));
    QVERIFY(clickButton(journey, QStringLiteral("Kredi Kartı ile Öde")));

    // Paid: the login comes next, told so.
    QTRY_VERIFY2_WITH_TIMEOUT(journey.topAs<LoginScreen>() && journey.app.navigator().dialogs().isEmpty(),
                              told(journey).constData(), serviceMs);
    QVERIFY2(journey.app.messages().requestedTexts().contains(
                 QStringLiteral("Ödeme başarılı! Giriş yapabilirsiniz.")),
             told(journey).constData());
    QTRY_COMPARE_WITH_TIMEOUT(settledPopups(journey), 0, serviceMs);

    // The new account signs in.
    QTRY_VERIFY(journey.field(QStringLiteral("Kullanıcı Adı")));
    QVERIFY(journey.type(QStringLiteral("Kullanıcı Adı"), username));
    QVERIFY(journey.type(QStringLiteral("Şifre"), password));
    QVERIFY(journey.clickButton(QStringLiteral("Giriş Yap")));
    // Its empty notes home, then the profile, which names the paid plan.
    QString cookie;
    fromEmptyHomeToProfile(journey, username, cookie);
    if (QTest::currentTestFailed())
        return;
    auto* profile = journey.topAs<ProfileScreen>();
    QCOMPARE(profile->planName(), paidPlan);
    QTRY_VERIFY(journey.shows(paidPlan));
    QVERIFY(journey.shows(paidPlan + QStringLiteral(" Üye")));
    qmlprobe::screenshot(journey.window(), QStringLiteral("journey-paid-profile"));

    const qint64 took = journey.closeWindow(1000);
    QVERIFY2(took >= 0, qPrintable(QStringLiteral("still open; question: ") + journey.openQuestion()));
    QCOMPARE(journey.openQuestion(), QString());
    QVERIFY(!journey.app.closeGuard().waiting());

    // The service holds the paid plan, running, paid once.
    const Json stored = parsed(journey.serviceGet(QStringLiteral("/profile"), cookie));
    QVERIFY2(json::isTrue(stored, "success"), stored.dump().c_str());
    const Json data = stored.value("data", Json::object());
    const Json user = data.value("user", Json::object());
    QCOMPARE(QString::fromStdString(data.value("plan", Json::object()).value("name", std::string())),
             paidPlan);
    QCOMPARE(QString::fromStdString(user.value("email", std::string())), email);
    QVERIFY(user.value("is_premium", false));
    QCOMPARE(
        QString::fromStdString(data.value("subscription", Json::object()).value("status", std::string())),
        QStringLiteral("active"));
    HttpClient http;
    http.addTrustedCertificates(m_service.caFile());
    const qint64 userId = user.value("id", qint64(0));
    const HttpResponse payments = sendAndWait(
        http, api::request("GET",
                           QUrl(ApiConfig::serverOrigin() +
                                QStringLiteral("/api/mobile/payment/pending?user_id=%1").arg(userId)),
                           ApiConfig::jsonHeader()));
    QCOMPARE(payments.status, 200);
    const Json list = parsed(payments.body)["data"]["payments"];
    QVERIFY2(list.is_array() && list.size() == 1, list.dump().c_str());
    QCOMPARE(QString::fromStdString(list[0].value("status", std::string())), QStringLiteral("approved"));
    QCOMPARE(QString::fromStdString(list[0].value("plan_name", std::string())), paidPlan);
}

// A deactivated account signs in again through the reactivation question (the only way the window
// stores the credential that a deactivation needs), then deactivates itself from the settings: the
// login screen shows, the window closes at once without a question, the service refuses the account
// as deactivated, and the stored credential is gone.
void TestJourneysAccount::deactivationLeadsToTheLoginAndClosesAtOnce()
{
    const QString username = newUsername("ayrilan");
    const QString password = QStringLiteral("Ayrilik2026!");
    // The window opens at the login screen (and points the program at the stand-in service).
    Journey journey(m_service);
    HttpClient http;
    http.addTrustedCertificates(m_service.caFile());
    const QString serviceCookie = signUpAndSignIn(http, m_service, username, password);
    QVERIFY(serviceCookie.startsWith(QStringLiteral("PHPSESSID=")));
    // Deactivated once before, by another device.
    HeaderList bearer = ApiConfig::jsonHeader();
    bearer.append(
        qMakePair(QByteArray("Authorization"),
                  QByteArray("Bearer ") + serviceCookie.mid(QStringLiteral("PHPSESSID=").size()).toUtf8()));
    const HttpResponse earlier = sendAndWait(
        http,
        api::request("POST",
                     QUrl(ApiConfig::serverOrigin() + QStringLiteral("/api/mobile/deactivate-account.php")),
                     bearer, Json{{"password", password.toStdString()}, {"reason", "önceki cihaz"}}));
    QCOMPARE(earlier.status, 200);

    // Sign-in through the login screen: the service says the account is deactivated, the user
    // takes it back.
    QVERIFY(journey.type(QStringLiteral("Kullanıcı Adı"), username));
    QVERIFY(journey.type(QStringLiteral("Şifre"), password));
    QVERIFY(journey.clickButton(QStringLiteral("Giriş Yap")));
    QTRY_COMPARE_WITH_TIMEOUT(journey.openQuestion(), QStringLiteral("Hesap Deaktif"), serviceMs);
    QTRY_COMPARE_WITH_TIMEOUT(settledPopups(journey), 1, serviceMs);
    QVERIFY(journey.clickButton(QStringLiteral("Hesabı Aktif Et")));
    // The notes home, the profile, the settings, "Hesabı Deaktif Et".
    QString cookie;
    fromEmptyHomeToProfile(journey, username, cookie);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(textItem(journey, QStringLiteral("Ayarlar")));
    QVERIFY(clickText(journey, QStringLiteral("Ayarlar")));
    QTRY_VERIFY(journey.topAs<SettingsScreen>());
    QTRY_VERIFY(textItem(journey, QStringLiteral("Hesabı Deaktif Et")));
    QVERIFY(clickText(journey, QStringLiteral("Hesabı Deaktif Et")));
    QTRY_VERIFY(journey.topAs<DeactivateAccountDialog>());
    QTRY_COMPARE_WITH_TIMEOUT(settledPopups(journey), 1, serviceMs);
    QTRY_VERIFY(journey.field(QStringLiteral("Mevcut şifreniz")));
    QVERIFY(typeInto(journey, QStringLiteral("Mevcut şifreniz"), password));
    QVERIFY(typeInto(journey, QStringLiteral("Deaktifleştirme sebebiniz"), QStringLiteral("Ara veriyorum")));
    qmlprobe::screenshot(journey.window(), QStringLiteral("journey-deactivate"));
    QVERIFY(clickButton(journey, QStringLiteral("Deaktif Et")));

    // Done: told so, then the login screen alone.
    QTRY_COMPARE_WITH_TIMEOUT(journey.openQuestion(), QStringLiteral("Hesap Deaktif Edildi"), serviceMs);
    QTRY_COMPARE_WITH_TIMEOUT(settledPopups(journey), 1, serviceMs);
    QVERIFY(journey.clickButton(QStringLiteral("Tamam")));
    QTRY_VERIFY2(journey.topAs<LoginScreen>() && journey.app.navigator().dialogs().isEmpty(),
                 told(journey).constData());
    QTRY_COMPARE_WITH_TIMEOUT(settledPopups(journey), 0, serviceMs);
    QVERIFY(journey.field(QStringLiteral("Kullanıcı Adı")));
    qmlprobe::screenshot(journey.window(), QStringLiteral("journey-deactivated-login"));

    const qint64 took = journey.closeWindow(1000);
    QVERIFY2(took >= 0, qPrintable(QStringLiteral("still open; question: ") + journey.openQuestion()));
    QCOMPARE(journey.openQuestion(), QString());
    QVERIFY(!journey.app.closeGuard().waiting());

    // The service refuses the account as deactivated and has ended its session.
    const HttpResponse login = serviceLogin(http, username, password);
    QCOMPARE(login.status, 403);
    QCOMPARE(json::textOr(parsed(login.body), "message", QString()),
             QStringLiteral("Hesabınız deaktif edilmiş."));
    QVERIFY(!json::isTrue(parsed(journey.serviceGet(QStringLiteral("/profile"), cookie)), "success"));
    // Nothing of the account is left on the machine.
    CredentialStore credentials;
    QTRY_VERIFY(!readStoredToken(credentials).has_value());
}

} // namespace tst_journeys_account

VELMOR_TEST_MAIN(tst_journeys_account::TestJourneysAccount)
#include "tst_journeys_account.moc"
