// The notification list, the profile and the settings against the real stand-in service: the
// demo account's notifications and usage, and a fresh account deactivated from the settings and
// signed in again through the reactivation.
#include "TestMain.h"
#include "ServiceAccounts.h"
#include "EndToEndClient.h"
#include "ServiceProcess.h"
#include "TestContext.h"
#include "api/Requests.h"
#include "app/ConfirmDialog.h"
#include "prefs/AppSettings.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notifications/NotificationListScreen.h"
#include "screens/profile/ProfileScreen.h"
#include "screens/profile/SettingsDialogs.h"
#include "screens/profile/SettingsScreen.h"

#include <QTemporaryDir>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_e2e_profile {

namespace {

using Client = EndToEndClient;

// Signs in through the login screen; the dialog that offers a reactivation is accepted.
HomeScreen* signIn(Client& client, const QString& user, const QString& password)
{
    // Two outcomes end the first wait: the home for an active account, or a dialog for a
    // deactivated one. Accepting the dialog leads to the second wait, whose result is dropped
    // because a null home() already tells the caller that the sign-in failed.
    client.openLogin(user, password)->_login();
    if (!QTest::qWaitFor([&] { return client.home() || !client.navigator.dialogs().isEmpty(); }, 30000))
        return nullptr;
    if (!client.navigator.dialogs().isEmpty())
        client.navigator.dialogs().first()->requestClose(true);
    (void)QTest::qWaitFor([&] { return client.home() != nullptr; }, 30000);
    return client.home();
}

// Null when another screen is on top.
template <typename T> T* top(const Client& client)
{
    return qobject_cast<T*>(client.navigator.top());
}

int unreadIn(const NotificationListScreen& list)
{
    return list.unreadCount();
}

} // namespace

// Runs the notification list, the profile and the settings against one service process that all
// tests share. Qt Test calls the slots in the order declared, and what a test changes stays in the
// service. The first two use the demo account, and the notification test counts from its initial
// state, so a test placed before it must not touch those notifications. The last one creates its
// own account because it deactivates it.
class TestEndToEndProfile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void notificationsAreReadAndTheBadgeFalls();
    void profileShowsTheAccountsUsage();
    void deactivatedAccountSignsInAgainThroughReactivation();

private:
    ServiceProcess m_service;
};

void TestEndToEndProfile::initTestCase()
{
    QVERIFY2(m_service.start(), m_service.output().constData());
}

// Follows the unread number through the list, the service and the home's badge: 2 at the start, 3
// after the test notification, 2 after one is read, 0 after all are.
void TestEndToEndProfile::notificationsAreReadAndTheBadgeFalls()
{
    Client client(m_service);
    HomeScreen* home = signIn(client, "demo", "Velmor2026!");
    QVERIFY(home);
    home->setWelcomeDelayForTesting(600000);
    QTRY_COMPARE_WITH_TIMEOUT(home->unreadCount(), 2, 30000);

    home->_openNotifications();
    auto* list = top<NotificationListScreen>(client);
    QVERIFY(list);
    QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 30000);
    // Three rows with two unread: one has been read already, so the number of rows and the number
    // of unread stay distinct.
    QCOMPARE(list->notifications()->rowCount(), 3);
    QCOMPARE(unreadIn(*list), 2);

    // A test notification comes back at the top of the reloaded list.
    list->_sendTestNotification();
    QTRY_VERIFY_WITH_TIMEOUT(client.messages.requestedTexts().contains("Test bildirimi oluşturuldu!"), 30000);
    QCOMPARE(list->notifications()->rowCount(), 4);
    QCOMPARE(json::text(list->notifications()->records().first(), "type"), std::optional<QString>("test"));
    QCOMPARE(unreadIn(*list), 3);

    list->_close();
    // The badge catches up only after the list is closed, through a request of its own, hence the
    // wait.
    QTRY_COMPARE_WITH_TIMEOUT(home->unreadCount(), 3, 30000);

    home->_openNotifications();
    // Opening the list again gives a new screen, so the pointer is fetched anew after every
    // _openNotifications().
    list = top<NotificationListScreen>(client);
    QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 30000);
    // Row 0 is the test notification, the newest. The screen lowers its own number at once, before
    // the service has answered.
    list->_markAsReadAt(0);
    QCOMPARE(unreadIn(*list), 2);
    // The mark reaches the service, which counts it at once.
    const auto serviceUnread = [&] {
        // Asks the service directly with the home's session, so that the number does not come from
        // what the screens remember.
        const HttpResponse answer =
            sendAndWait(client.http, api::request("GET", api::url(ApiConfig::apiBaseUrl(), "/notifications"),
                                                  ApiConfig::getHeaders(home->sessionCookie())));
        return api::parseBody(answer)["data"]["unread_count"].get<int>();
    };
    // The macro evaluates the call again on each poll, sending a new request every time. Waiting
    // here before the list is closed makes sure that the badge is then counted with the mark in
    // place.
    QTRY_COMPARE_WITH_TIMEOUT(serviceUnread(), 2, 30000);
    list->_close();
    QTRY_COMPARE_WITH_TIMEOUT(home->unreadCount(), 2, 30000);

    home->_openNotifications();
    list = top<NotificationListScreen>(client);
    QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 30000);
    QCOMPARE(unreadIn(*list), 2);
    list->_markAllAsRead();
    QTRY_VERIFY_WITH_TIMEOUT(
        client.messages.requestedTexts().contains("Tüm bildirimler okundu olarak işaretlendi"), 30000);
    list->_close();
    QTRY_COMPARE_WITH_TIMEOUT(home->unreadCount(), 0, 30000);
    // At zero the badge text is empty rather than "0".
    QCOMPARE(home->badgeText(), QString());
}

void TestEndToEndProfile::profileShowsTheAccountsUsage()
{
    Client client(m_service);
    HomeScreen* home = signIn(client, "demo", "Velmor2026!");
    QVERIFY(home);
    home->setWelcomeDelayForTesting(600000);
    home->_openProfile();
    auto* profile = top<ProfileScreen>(client);
    QVERIFY(profile);
    QTRY_VERIFY_WITH_TIMEOUT(!profile->isLoading(), 30000);
    QVERIFY(profile->hasProfile());
    QCOMPARE(profile->displayName(), QStringLiteral("demo"));
    QCOMPARE(profile->email(), QStringLiteral("demo@velmor.local"));

    // The counts match the account's own lists.
    const auto total = [&](const QString& path) {
        // Counts the notes on page 1, so it equals the profile's number only while the archive and
        // the trash each fit on one page.
        const HttpResponse page = sendAndWait(
            client.http, api::request("GET", api::url(ApiConfig::apiBaseUrl(), path, {{"page", "1"}}),
                                      ApiConfig::getHeaders(home->sessionCookie())));
        const Json body = api::parseBody(page);
        return body["data"]["notes"].size();
    };
    // Keyed by label so that the order of the rows does not matter. A missing label gives an empty
    // string, which fails the comparison.
    QVariantMap stats;
    for (const QVariant& row : profile->statistics())
        stats.insert(row.toMap().value("label").toString(), row.toMap().value("value"));
    QCOMPARE(stats.value("Arşivlenmiş").toString(), QString::number(total("/notes/archive")));
    QCOMPARE(stats.value("Çöp Kutusu").toString(), QString::number(total("/notes/trash")));
    const int all = stats.value("Toplam Notlar").toInt();
    // More than the 20 notes that the home shows on a page, so the total cannot have come from a
    // single page.
    QVERIFY(all > 20);
    // With a limited plan the text starts with the same total, such as "25 / " for 25 notes; an
    // unlimited plan is let through whatever its text.
    QVERIFY(profile->notesText().startsWith(QString::number(all) + " / ") || profile->notesUnlimited());
    // The demo files: four small texts, well under a tenth of a megabyte.
    QVERIFY2(profile->storageText().startsWith(QLatin1String("0.0 MB / ")),
             qPrintable(profile->storageText()));
    QCOMPARE(profile->badgeText(), profile->planName() + " Üye");
    QVERIFY(!profile->remainingTime().isEmpty());
}

void TestEndToEndProfile::deactivatedAccountSignsInAgainThroughReactivation()
{
    // Stands before anything is changed, so a skipped run leaves settings and stored token as they
    // were.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("Needs the session bus with its keyring: run through scripts/test.");
    QTemporaryDir dir;
    AppSettings::reset();
    // Settings go to a file in the temporary folder, not to the user's own. The reset() before it
    // clears what an earlier test in the same process may have set up.
    QVERIFY(AppSettings::init(dir.filePath("prefs.conf")));
    Client client(m_service);
    // A token left by an earlier run would make the later check for an erased token meaningless.
    eraseStoredToken(client.credentials);

    // A fresh account, deactivated once so that its next sign-in goes through a reactivation,
    // which stores the token that the settings need.
    const QString session = signUpAndSignIn(client.http, m_service, "ayrilan", "parola-123");
    QVERIFY(!session.isEmpty());
    HeaderList bearer = ApiConfig::jsonHeader();
    // The header takes the session text without its first ten characters.
    bearer.append(qMakePair(QByteArray("Authorization"), ("Bearer " + session.mid(10)).toUtf8()));
    QCOMPARE(sendAndWait(client.http,
                         api::request("POST",
                                      QUrl(ApiConfig::serverOrigin() + "/api/mobile/deactivate-account.php"),
                                      bearer, Json{{"password", "parola-123"}, {"reason", "hazırlık"}}))
                 .status,
             200);
    // Created before the sign-in, because the token may be written while signIn() is still
    // waiting.
    QSignalSpy stored(&client.credentials, &CredentialStore::tokenWritten);
    HomeScreen* home = signIn(client, "ayrilan", "parola-123");
    QVERIFY(home);
    home->setWelcomeDelayForTesting(600000);
    // Copied now, since the home is gone after the deactivation and the old session is tried once
    // more below.
    const QString reactivatedSession = home->sessionCookie();
    // The signal may have come already, and wait() alone would then run out; the count is checked
    // first.
    QVERIFY(stored.count() == 1 || stored.wait(10000));
    // Moved away from its default so that autoSaveEnabled() being true later proves that the
    // deactivation reset the settings.
    AppSettings::setAutoSave(false);

    home->_openProfile();
    auto* profile = top<ProfileScreen>(client);
    QTRY_VERIFY_WITH_TIMEOUT(!profile->isLoading(), 30000);
    profile->_openSettings();
    auto* settings = top<SettingsScreen>(client);
    QVERIFY(settings);

    // A wrong password is refused and changes nothing.
    settings->_showDeactivateAccountDialog();
    auto* form = qobject_cast<DeactivateAccountDialog*>(client.navigator.dialogs().last());
    form->setPassword("yanlis");
    form->_confirm();
    QTRY_VERIFY_WITH_TIMEOUT(client.messages.requestedTexts().contains("Şifre hatalı."), 30000);
    // The refusal closes the form but leaves the settings open, so a second attempt can start from
    // there.
    QCOMPARE(client.navigator.top(), settings);
    QVERIFY(client.navigator.dialogs().isEmpty());

    settings->_showDeactivateAccountDialog();
    form = qobject_cast<DeactivateAccountDialog*>(client.navigator.dialogs().last());
    // The spaces around the password are deliberate: the deactivation has to succeed in spite of
    // them.
    form->setPassword("  parola-123 ");
    form->_confirm();
    // The form is a dialog too, so a dialog being open is not enough: the wait asks for a
    // ConfirmDialog on top.
    QTRY_VERIFY_WITH_TIMEOUT(!client.navigator.dialogs().isEmpty() &&
                                 qobject_cast<ConfirmDialog*>(client.navigator.dialogs().last()),
                             30000);
    auto* result = qobject_cast<ConfirmDialog*>(client.navigator.dialogs().last());
    QCOMPARE(result->title(), QStringLiteral("Hesap Deaktif Edildi"));
    // Set up before the result is closed, since closing it is what starts the erasing.
    QSignalSpy erased(&client.credentials, &CredentialStore::tokenErased);
    result->requestClose(true);
    QCOMPARE(client.navigator.depth(), 1);
    QVERIFY(top<LoginScreen>(client));
    QVERIFY(AppSettings::autoSaveEnabled());
    QVERIFY(erased.count() == 1 || erased.wait(10000));
    QCOMPARE(readStoredToken(client.credentials), std::nullopt);

    // The old session is over; the login offers the reactivation and it signs in again.
    const HttpResponse old =
        sendAndWait(client.http, api::request("GET", api::url(ApiConfig::apiBaseUrl(), "/profile"),
                                              ApiConfig::getHeaders(reactivatedSession)));
    // The session from the first reactivation is refused, although it was valid until the
    // deactivation.
    QCOMPARE(old.status, 401);
    // signIn() accepts the reactivation dialog again, so one call covers both the offer and the
    // new session.
    HomeScreen* again = signIn(client, "ayrilan", "parola-123");
    QVERIFY(again);
    QCOMPARE(again->username(), QStringLiteral("ayrilan"));
    // The second reactivation can store a token again; this and the reset leave neither token nor
    // settings to the tests that follow.
    eraseStoredToken(client.credentials);
    AppSettings::reset();
}

} // namespace tst_e2e_profile

VELMOR_TEST_MAIN(tst_e2e_profile::TestEndToEndProfile)
#include "tst_e2e_profile.moc"
