// The client's screens against the real stand-in service on loopback.
#include "TestMain.h"
#include "EndToEndClient.h"
#include "ServiceProcess.h"
#include "api/Requests.h"
#include "app/ConfirmDialog.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "prefs/CredentialStore.h"
#include "screens/account/ForgotPasswordScreen.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/HomeDialogs.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/NoteDetailScreen.h"
#include "prefs/AppSettings.h"
#include "TestContext.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_endtoend {

namespace {

using Client = EndToEndClient;

// Blocks until the answer is in, so a test can prepare or check the service's state itself, past
// the screens.
HttpResponse exchange(HttpClient& http, const HttpRequest& request)
{
    return sendAndWait(http, request);
}

} // namespace

// Qt Test runs the slots in the order declared here. The cases share one service process and its
// data, so what one case changes is still there for the next, while each builds its own client.
// The case that edits a demo note comes last, after the one that counts them.
class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void demoAccountSignsIn();
    void wrongPasswordIsShown();
    void deactivatedAccountIsReactivated();
    void passwordResetReturnsToLogin();
    void demoNotesPageAndCategoryFilter();
    void noteIsEditedWithItsFiles();

private:
    ServiceProcess m_service;
};

void TestEndToEnd::initTestCase()
{
    // When this fails, Qt Test skips the other cases, and the process's own output becomes the
    // failure text.
    QVERIFY2(m_service.start(), m_service.output().constData());
}

void TestEndToEnd::demoAccountSignsIn()
{
    Client client(m_service);
    client.openLogin(QStringLiteral("demo"), QStringLiteral("Velmor2026!"))->_login();
    // The sign-in's answer comes through the event loop, which this macro keeps running while it
    // waits for home() to become non-null.
    QTRY_VERIFY_WITH_TIMEOUT(client.home(), 30000);
    QVERIFY(client.home()->sessionCookie().startsWith(QLatin1String("PHPSESSID=")));
    QCOMPARE(client.home()->username(), QStringLiteral("demo"));

    // The captured cookie opens the session's own data.
    const HttpResponse notes = exchange(client.http, api::request("GET", api::url(ApiConfig::apiBaseUrl(), "/notes", {{"page", "1"}}),
                                                                  ApiConfig::getHeaders(client.home()->sessionCookie())));
    QCOMPARE(notes.status, 200);
    const Json body = api::parseBody(notes);
    QVERIFY(json::isTrue(body, "success"));
    // A full page: the notes home below also gets 20 notes for this account, with a second page
    // after them.
    QCOMPARE(body["data"]["notes"].size(), 20u);
}

void TestEndToEnd::wrongPasswordIsShown()
{
    Client client(m_service);
    LoginScreen* login = client.openLogin(QStringLiteral("demo"), QStringLiteral("yanlış"));
    login->_login();
    // Both conditions are needed: an idle screen alone does not show that a message was requested,
    // and the texts are compared next.
    QTRY_VERIFY_WITH_TIMEOUT(!login->isLoading() && !client.messages.requestedTexts().isEmpty(), 30000);
    QCOMPARE(client.messages.requestedTexts(), QStringList{"Kullanıcı adı veya şifre hatalı."});
    QCOMPARE(client.navigator.top(), login);
}

// Registers and verifies an account, signs in to get a token, deactivates the account with that
// token, then signs in again. The second sign-in raises a dialog, and accepting it must lead to
// the notes home with the account active.
void TestEndToEnd::deactivatedAccountIsReactivated()
{
    Client client(m_service);
    // A fresh account, verified with the code from the service's outbox, then deactivated.
    Json registration = Json::object();
    registration["username"] = "donen";
    registration["email"] = "donen@example.org";
    registration["password"] = "parola-123";
    const HttpResponse created = exchange(client.http, api::request("POST", api::url(ApiConfig::apiBaseUrl(), "/auth/register"),
                                                                    ApiConfig::jsonHeader(), registration));
    const qint64 userId = api::parseBody(created)["data"]["user_id"];
    QDir outbox(m_service.dataDir() + "/outbox");
    // QDir::Time puts the newest file first, so mail left by earlier work does not matter. The
    // registration mail must already be written here, since first() needs a non-empty list.
    QFile mail(outbox.filePath(outbox.entryList({"*.eml"}, QDir::Files, QDir::Time).first()));
    QVERIFY(mail.open(QIODevice::ReadOnly));
    // Group 1 holds only the digits: "kodunuz: 123456" gives "123456". Without a match the code is
    // empty.
    const QString code = QRegularExpression("kodunuz: (\\d{6})").match(QString::fromUtf8(mail.readAll())).captured(1);
    exchange(client.http, api::request("POST", api::url(ApiConfig::apiBaseUrl(), "/auth/verify-email"), ApiConfig::jsonHeader(),
                                       Json{{"user_id", userId}, {"code", code.toStdString()}}));
    client.openLogin(QStringLiteral("donen"), QStringLiteral("parola-123"))->_login();
    QTRY_VERIFY_WITH_TIMEOUT(client.home(), 30000);
    // Drops the cookie's name, since the bearer header takes the bare value: "PHPSESSID=abc" gives
    // "abc".
    const QString token = client.home()->sessionCookie().mid(QStringLiteral("PHPSESSID=").size());
    HeaderList bearer = ApiConfig::jsonHeader();
    bearer.append(qMakePair(QByteArray("Authorization"), ("Bearer " + token).toUtf8()));
    // This path hangs off the server's origin, not the API base, and gets the token in an
    // Authorization header instead of a cookie.
    const HttpResponse closed = exchange(client.http, api::request("POST", QUrl(ApiConfig::serverOrigin() + "/api/mobile/deactivate-account.php"),
                                                                   bearer, Json{{"password", "parola-123"}, {"reason", "Kullanıcı talebi"}}));
    QCOMPARE(closed.status, 200);

    // The stored token is checked only where a session bus address is set; elsewhere the case ends
    // with the profile request.
    const bool keyring = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    LoginScreen* login = client.openLogin(QStringLiteral("donen"), QStringLiteral("parola-123"));
    login->_login();
    QTRY_VERIFY_WITH_TIMEOUT(client.navigator.dialogs().size() == 1, 30000);
    // The spy has to exist before the dialog is accepted, or a token written early would go
    // uncounted.
    QSignalSpy stored(&client.credentials, &CredentialStore::tokenWritten);
    client.navigator.dialogs().first()->requestClose(true);
    QTRY_VERIFY_WITH_TIMEOUT(client.home(), 30000);
    QCOMPARE(client.home()->username(), QStringLiteral("donen"));
    QVERIFY(client.messages.requestedTexts().contains("Hesabınız başarıyla aktif edildi! Notlarınız geri yüklendi."));

    // The reactivation token is the whole Cookie value from now on.
    const HttpResponse profile = exchange(client.http, api::request("GET", api::url(ApiConfig::apiBaseUrl(), "/profile"),
                                                                    ApiConfig::getHeaders(client.home()->sessionCookie())));
    QCOMPARE(profile.status, 200);
    if (keyring) {
        // The signal may already have come while the home was awaited. wait() sees only new
        // emissions, so the count is looked at first.
        QVERIFY(stored.count() == 1 || stored.wait(10000));
        QCOMPARE(readStoredToken(client.credentials), std::optional<QString>(client.home()->sessionCookie()));
        // Erased so that the token does not stay in the store after this case.
        eraseStoredToken(client.credentials);
    }
}

void TestEndToEnd::passwordResetReturnsToLogin()
{
    Client client(m_service);
    client.openLogin({}, {})->_openForgotPassword();
    auto* forgot = qobject_cast<ForgotPasswordScreen*>(client.navigator.top());
    QVERIFY(forgot);
    forgot->setEmail(QStringLiteral("demo@velmor.local"));
    forgot->_resetPassword();
    // Depth 1 means the forgot-password screen has left the stack by itself. Its pointer is not
    // used after this point, as the screen may be gone.
    QTRY_COMPARE_WITH_TIMEOUT(client.navigator.depth(), 1, 30000);
    QVERIFY(qobject_cast<LoginScreen*>(client.navigator.top()));
    QCOMPARE(client.messages.requestedTexts(), QStringList{"Şifre sıfırlama bağlantısı e-postanıza gönderildi!"});
}

void TestEndToEnd::demoNotesPageAndCategoryFilter()
{
    Client client(m_service);
    client.openLogin(QStringLiteral("demo"), QStringLiteral("Velmor2026!"))->_login();
    QTRY_VERIFY_WITH_TIMEOUT(client.home(), 30000);
    HomeScreen* home = client.home();
    // Puts the welcome off past the checks, because the last one expects that no message at all
    // was requested.
    home->setWelcomeDelayForTesting(60000);
    QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading() && home->notes().size() == 20, 30000);
    QCOMPARE(home->totalPages(), 2);
    QVERIFY(notes::isPinnedOnHome(*home->notes().first()));
    // A finished note list does not show that these have arrived too, and the filter below needs
    // the categories.
    QTRY_VERIFY_WITH_TIMEOUT(!home->categories().isEmpty() && !home->popularTags().isEmpty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(home->unreadCount() > 0, 30000);

    // "İş" from the filters dialog: only its notes, one page.
    home->_showFiltersDialog();
    // value(0) gives null when no dialog is open, so the check below fails instead of an index
    // running past the end.
    auto* dialog = qobject_cast<FiltersDialog*>(client.navigator.dialogs().value(0));
    QVERIFY(dialog);
    // The dialog takes a position, not a category, so the iterator's distance from the start is
    // passed on: the third category gives 2.
    const qsizetype work = std::find_if(home->categories().begin(), home->categories().end(),
                                        [](const Category& c) { return c.name() == QStringLiteral("İş"); }) -
                           home->categories().begin();
    dialog->chooseCategory(int(work));
    dialog->apply();
    // The old page still has 20 notes, so a count below 20 shows that the filtered list has
    // replaced it; an idle screen alone could be the moment before the load starts.
    QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading() && home->notes().size() < 20, 30000);
    QVERIFY(!home->notes().isEmpty());
    for (const NoteRecord& note : home->notes())
        QCOMPARE(json::text((*note)["category"], "name"), std::optional<QString>(QStringLiteral("İş")));
    QCOMPARE(home->totalPages(), 1);
    QVERIFY(client.messages.requestedTexts().isEmpty());
}

void TestEndToEnd::noteIsEditedWithItsFiles()
{
    QTemporaryDir folder;
    // The settings live in the temporary folder, away from the user's own. The folder is declared
    // before the client, so it is removed only after the client is gone.
    QVERIFY(AppSettings::init(folder.filePath("settings.ini")));
    Client client(m_service);
    client.desktop.downloads = folder.filePath("Downloads");
    client.openLogin(QStringLiteral("demo"), QStringLiteral("Velmor2026!"))->_login();
    QTRY_VERIFY_WITH_TIMEOUT(client.home(), 30000);
    HomeScreen* home = client.home();
    home->setWelcomeDelayForTesting(60000);
    QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading() && !home->notes().isEmpty(), 30000);
    // Kept for two uses: its id finds the note again after the edit, and the record itself tells
    // the old list from the reloaded one.
    const NoteRecord first = home->notes().first();
    QVERIFY(notes::isPinnedOnHome(*first));
    const Json id = first->at("id");

    home->_openNoteAt(0);
    auto* detail = qobject_cast<NoteDetailScreen*>(client.navigator.top());
    QVERIFY(detail);
    QVERIFY(detail->isPinned());
    detail->_startEditing();
    detail->setBodyText(QStringLiteral("Uçtan uca <b>düzenlendi</b>"));
    detail->_addTag(QStringLiteral("e2e"));
    detail->_saveNote();
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isEditing(), 30000);
    QCOMPARE(client.messages.requestedTexts().last(), QStringLiteral("Not başarıyla güncellendi!"));

    // A file added, downloaded into the Downloads folder and removed again.
    QFile file(folder.filePath("ek.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("uçtan uca ek");
    file.close();
    client.desktop.filesToPick = {file.fileName()};
    // The note may already have files, so the steps below compare with this count instead of a
    // fixed number.
    const qsizetype filesBefore = detail->attachmentList().size();
    detail->_pickAndUploadFile();
    QTRY_COMPARE_WITH_TIMEOUT(detail->attachmentList().size(), filesBefore + 1, 30000);
    // Relies on a new file being added at the end of the list, as does the removal below.
    detail->_downloadAttachment(detail->attachmentList().last());
    QTRY_VERIFY_WITH_TIMEOUT(!detail->isBusy(), 30000);
    QCOMPARE(client.messages.requestedTexts().last(),
             QStringLiteral("Dosya indirildi: ") +
                 QDir::toNativeSeparators(folder.filePath("Downloads/ek.txt")));
    QFile saved(folder.filePath("Downloads/ek.txt"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The content has to survive the upload and the download, byte for byte, not just the file's
    // name.
    QCOMPARE(saved.readAll(), QByteArray("uçtan uca ek"));
    // Positions start at 0: with two files before the upload there are now three, and the added
    // one is at 2.
    detail->_deleteAttachmentAt(int(detail->attachmentList().size() - 1));
    QTRY_COMPARE_WITH_TIMEOUT(detail->attachmentList().size(), filesBefore, 30000);

    // Back on the notes home the saved note is still pinned and shows the new body and tag.
    client.navigator.close(detail);
    // The old list is already loaded and not empty, so only a different first record proves that
    // the home has loaded again since the detail closed.
    QTRY_VERIFY_WITH_TIMEOUT(!home->isLoading() && !home->notes().isEmpty() && home->notes().first() != first, 30000);
    // Searched by id, so the check does not depend on the note keeping its place in the list.
    const auto again = std::find_if(home->notes().begin(), home->notes().end(), [&](const NoteRecord& n) { return n->at("id") == id; });
    QVERIFY(again != home->notes().end());
    QCOMPARE((*again)->at("content"), Json("Uçtan uca <b>düzenlendi</b>"));
    QVERIFY(notes::isPinnedOnHome(**again));
    QVERIFY(notes::listTags(**again).contains(QStringLiteral("e2e")));
}

} // namespace tst_endtoend

VELMOR_TEST_GUILESS_MAIN(tst_endtoend::TestEndToEnd)
#include "tst_endtoend.moc"
