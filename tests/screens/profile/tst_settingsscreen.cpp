// The settings screen against the fake service: the switches and the preference store, the
// language and password dialogs, the deactivation form, its request and every outcome, and the
// logout that erases what is stored.
#include "TestContext.h"
#include "TestMain.h"
#include "app/ConfirmDialog.h"
#include "base/Palette.h"
#include "prefs/AppSettings.h"
#include "screens/account/LoginScreen.h"
#include "screens/profile/SettingsDialogs.h"
#include "screens/profile/SettingsScreen.h"

#include <QTemporaryDir>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_settingsscreen {

namespace {

const QByteArray deactivatePath = "/api/mobile/deactivate-account.php";

// Everything the program logs, so that a test can check that no secret is among it.
QStringList g_log;
// Handler that was in place before keepLog. keepLog passes each message on to it, so recording a
// message doesn't keep it from the usual output.
QtMessageHandler g_previousHandler = nullptr;
// Appends only the message text. The list grows from test to test, and only
// failedDeactivationChangesNothing clears it, just before the calls it checks.
void keepLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    g_log.append(text);
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// Tells whether the tests that store a token can run. A variable that is set but empty counts as
// missing, just like one that is not set at all.
bool hasKeyring()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

// A fresh context with the login screen at the bottom and the settings screen above it, so the
// navigator's depth starts at 2. Preferences go to a file in a temporary directory. The destructor
// body runs before the members are destroyed, so AppSettings is reset while that directory still
// exists.
struct Fixture {
    TestContext t;
    QTemporaryDir dir;
    SettingsScreen* settings = nullptr;

    Fixture()
    {
        // AppSettings is static and shared by every test in the process, so it is reset and
        // pointed at this fixture's own file before the screens are built, since a new
        // SettingsScreen takes its auto-save value from there.
        AppSettings::reset();
        AppSettings::init(dir.filePath(QStringLiteral("prefs.conf")));
        t.navigator.push(new LoginScreen(t.context()));
        settings = new SettingsScreen(t.context());
        t.navigator.push(settings);
    }
    ~Fixture() { AppSettings::reset(); }

    // Looks at the last opened dialog only. The result is null when no dialog is open and also
    // when the last one is of another class, so a non-null result proves which dialog is on top.
    template <typename T> T* dialog() const
    {
        return t.navigator.dialogs().isEmpty() ? nullptr : qobject_cast<T*>(t.navigator.dialogs().last());
    }

    // Fills the deactivation form and presses "Deaktif Et".
    void deactivate(const QString& password, const QString& reason)
    {
        settings->_showDeactivateAccountDialog();
        auto* form = dialog<DeactivateAccountDialog>();
        QVERIFY(form);
        form->setPassword(password);
        form->setReason(reason);
        form->_confirm();
    }

    // With a stored token and auto-save switched off, the service answers the form's request.
    void deactivateSignedIn(const QString& token, const FakeAnswer& answer, const QString& password)
    {
        // storeToken returns once the write has been reported, so the form's request finds the
        // token. Auto-save is set to false because its default is true: afterwards false means the
        // preferences were left alone, and true means they were erased.
        storeToken(token);
        AppSettings::setAutoSave(false);
        t.service.on("POST", deactivatePath, answer);
        deactivate(password, QStringLiteral("tatil"));
    }

    void storeToken(const QString& token)
    {
        // The spy is made before the call so that the signal is recorded. wait() needs a signal
        // that arrives after it has started, so this relies on the store reporting the write
        // later, from the event loop.
        QSignalSpy written(&t.credentials, &CredentialStore::tokenWritten);
        t.credentials.storeToken(token);
        QVERIFY(written.wait(10000));
    }
};

} // namespace

class TestSettingsScreen : public QObject {
    Q_OBJECT
private slots:
    // Installed once, ahead of all tests, and it stays in place for the whole run.
    void initTestCase() { g_previousHandler = qInstallMessageHandler(keepLog); }
    void startsWithItsOwnDefaults();
    void autoSaveSwitchPersistsAcrossARestart();
    void languageIsForgottenWithTheScreen();
    void passwordChangeSendsNothing();
    void deactivationNeedsAPassword();
    void reasonStopsAt200Characters();
    void noStoredTokenSendsNothing();
    void deactivationRequest_data();
    void deactivationRequest();
    void failedDeactivationChangesNothing_data();
    void failedDeactivationChangesNothing();
    void deactivationEndsWithAnEmptyStoreOnTheLoginScreen_data();
    void deactivationEndsWithAnEmptyStoreOnTheLoginScreen();
};

void TestSettingsScreen::startsWithItsOwnDefaults()
{
    Fixture f;
    // These are the values with an empty preference file. Of the three switches only auto-save is
    // backed by AppSettings, which the check after the two setters confirms.
    QVERIFY(f.settings->notificationsEnabled());
    QVERIFY(f.settings->darkModeEnabled());
    QVERIFY(f.settings->autoSaveEnabled());
    QCOMPARE(f.settings->selectedLanguage(), QStringLiteral("Türkçe"));
    f.settings->setNotificationsEnabled(false);
    f.settings->setDarkModeEnabled(false);
    QVERIFY(AppSettings::autoSaveEnabled()); // the other switches store nothing

    // Both messages last 4000 ms. The notice carries an invalid colour, meaning none was chosen
    // for it, while the error carries palette::error.
    f.settings->_showComingSoonMessage();
    f.settings->_showErrorMessage(QStringLiteral("Kötü"));
    QCOMPARE(f.t.messageTexts(), QStringList({"Bu özellik yakında eklenecek!", "Kötü"}));
    QVERIFY(!f.t.messages.requested()[0].color.isValid());
    QCOMPARE(f.t.messages.requested()[0].durationMs, 4000);
    QCOMPARE(f.t.messages.requested()[1].color, palette::error);
    QCOMPARE(f.t.messages.requested()[1].durationMs, 4000);
}

void TestSettingsScreen::autoSaveSwitchPersistsAcrossARestart()
{
    Fixture f;
    // One change must give exactly one signal, because the switch is redrawn from it.
    QSignalSpy redrawn(f.settings, &SettingsScreen::autoSaveEnabledChanged);
    f.settings->_setAutoSave(false);
    QCOMPARE(redrawn.size(), 1);
    QVERIFY(!f.settings->autoSaveEnabled());

    // A new run of the program reads the stored value back.
    const QString file = AppSettings::filePath();
    // The path has to be read before the reset. As the default is true, the false found after init
    // can only have come from the file.
    AppSettings::reset();
    QVERIFY(AppSettings::init(file));
    QVERIFY(!AppSettings::autoSaveEnabled());
    QVERIFY(!SettingsScreen(f.t.context()).autoSaveEnabled());
}

void TestSettingsScreen::languageIsForgottenWithTheScreen()
{
    Fixture f;
    f.settings->_showLanguageDialog();
    auto* languages = f.dialog<LanguageDialog>();
    QVERIFY(languages);
    // The language dialog may be closed by an outside click, unlike the progress dialog and the
    // final confirmation.
    QVERIFY(f.t.navigator.isDismissible(languages));
    QCOMPARE(languages->languages(), QStringList({"Türkçe", "English"}));
    QCOMPARE(languages->selected(), QStringLiteral("Türkçe"));
    // Choosing closes the dialog and changes the screen's language in one step, with no separate
    // confirmation.
    languages->_choose(QStringLiteral("English"));
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QCOMPARE(f.settings->selectedLanguage(), QStringLiteral("English"));

    // Opened again, the dialog marks the language chosen last and not the default.
    f.settings->_showLanguageDialog();
    QCOMPARE(f.dialog<LanguageDialog>()->selected(), QStringLiteral("English"));
    f.t.navigator.dismissDialog(f.dialog<LanguageDialog>()); // an outside click changes nothing
    QCOMPARE(f.settings->selectedLanguage(), QStringLiteral("English"));

    // The choice lives in the screen object and is not stored, so a second screen under the same
    // preferences starts with Türkçe again. The test uses only the new screen after _close().
    f.settings->_close();
    auto* again = new SettingsScreen(f.t.context());
    f.t.navigator.push(again);
    QCOMPARE(again->selectedLanguage(), QStringLiteral("Türkçe"));
}

void TestSettingsScreen::passwordChangeSendsNothing()
{
    Fixture f;
    f.settings->_showPasswordChangeDialog();
    QVERIFY(f.dialog<PasswordChangeDialog>());
    // Cancelling is silent; only confirming shows the notice that the feature is still to come.
    // Checking for an empty message list between the two tells them apart.
    f.dialog<PasswordChangeDialog>()->requestClose(false); // "İptal"
    QVERIFY(f.t.messageTexts().isEmpty());
    f.settings->_showPasswordChangeDialog();
    f.dialog<PasswordChangeDialog>()->requestClose(true); // "Değiştir"
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QCOMPARE(f.t.messageTexts(), QStringList{"Bu özellik yakında eklenecek!"});
    // Runs the event loop for a moment. Without it the count would be 0 even if a request had been
    // started, as nothing could have reached the service yet.
    QTest::qWait(100);
    QCOMPARE(f.t.service.requestCount(), 0);
}

void TestSettingsScreen::deactivationNeedsAPassword()
{
    Fixture f;
    // A password of blanks and tabs counts as no password: the form reports the error, stays open
    // and sends nothing.
    f.deactivate(QStringLiteral(" \t  "), QStringLiteral("sebep"));
    QVERIFY(f.dialog<DeactivateAccountDialog>()); // the form stays open
    QCOMPARE(f.t.messageTexts(), QStringList{"Şifrenizi girmeniz gerekiyor"});
    QCOMPARE(f.t.messages.requested().first().color, palette::error);
    QTest::qWait(100);
    QCOMPARE(f.t.service.requestCount(), 0);

    f.dialog<DeactivateAccountDialog>()->requestClose(); // "İptal"
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    f.settings->_showDeactivateAccountDialog(); // a new, empty form every time
    QCOMPARE(f.dialog<DeactivateAccountDialog>()->password(), QString());
    QCOMPARE(f.dialog<DeactivateAccountDialog>()->reason(), QString());
}

void TestSettingsScreen::reasonStopsAt200Characters()
{
    Fixture f;
    f.settings->_showDeactivateAccountDialog();
    auto* form = f.dialog<DeactivateAccountDialog>();
    // The limit counts QChars and not bytes: 199 times "ş" is kept whole, although it takes 398
    // bytes in UTF-8.
    form->setReason(QString(199, QChar(u'ş')));
    QCOMPARE(form->reason().size(), 199);
    // Too long a text is cut and not refused: of 250 characters the first 200 remain.
    form->setReason(QString(250, QChar(u'a')));
    QCOMPARE(form->reason(), QString(200, QChar(u'a')));
    QCOMPARE(form->maxReasonLength(), 200);
}

void TestSettingsScreen::noStoredTokenSendsNothing()
{
    Fixture f;
    // The credential store outlasts a fixture, so a token left by an earlier test is erased first.
    // Without the session bus the same message is expected, which is why this test is not skipped
    // there.
    if (hasKeyring())
        eraseStoredToken(f.t.credentials);
    QStringList opened; // each dialog's class, and whether an outside click closes it
    // Connected before the form is opened, so that both dialogs are recorded. The progress dialog
    // is gone again by the time the message appears, and this list is the only trace of it.
    QObject::connect(
        &f.t.navigator, &Navigator::dialogOpened, &f.t.navigator, [&](Screen* dialog, bool dismissible) {
            opened.append(QString::fromLatin1(dialog->metaObject()->className()) + (dismissible ? "+" : "-"));
        });
    f.deactivate(QStringLiteral("parola"), QString());
    // The token is looked up asynchronously, so the message is polled for up to 15 seconds. Once
    // it is there, the dialogs and the request count can be checked directly.
    QTRY_COMPARE_WITH_TIMEOUT(f.t.messageTexts(), QStringList{"Token bulunamadı. Lütfen tekrar giriş yapın."},
                              15000);
    QCOMPARE(f.t.messages.requested().first().color, palette::error);
    // The progress dialog came and went; it could not be dismissed meanwhile.
    QCOMPARE(opened, QStringList({"DeactivateAccountDialog+", "ProgressDialog-"}));
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QCOMPARE(f.t.navigator.top(), f.settings);
    QCOMPARE(f.t.service.requestCount(), 0);
}

// Each row gives what is typed and the exact bytes expected in the body. The comparison is byte
// for byte, so "password" must come before "reason", with no spaces between the fields.
void TestSettingsScreen::deactivationRequest_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty reason") << "parola"
                                  << "" << QByteArray(R"({"password":"parola","reason":"Kullanıcı talebi"})");
    // Both fields are trimmed: "  parola " is sent as "parola", and a reason of three spaces
    // becomes empty and gets the same default text as the row above.
    QTest::newRow("reason of spaces")
        << "  parola "
        << "   " << QByteArray(R"({"password":"parola","reason":"Kullanıcı talebi"})");
    // Only the ends are trimmed, including the line break; the space inside "pa rola" and the one
    // between the words of the reason stay.
    QTest::newRow("reason trimmed") << "pa rola"
                                    << "  ara veriyorum \n"
                                    << QByteArray(R"({"password":"pa rola","reason":"ara veriyorum"})");
    QTest::newRow("quotes escaped") << "p\"1"
                                    << "şu \"an\""
                                    << QByteArray(R"({"password":"p\"1","reason":"şu \"an\""})");
}

void TestSettingsScreen::deactivationRequest()
{
    // Checked before the fixture is built, since storing the token needs the keyring.
    if (!hasKeyring())
        QSKIP("Needs the session bus: run through scripts/test.");
    QFETCH(QString, password);
    QFETCH(QString, reason);
    QFETCH(QByteArray, body);
    Fixture f;
    f.storeToken(QStringLiteral("tok-77"));
    // A refusal is enough here, because only the request is examined. It also keeps the logout out
    // of this test, so the token is erased by hand at the end.
    f.t.service.on("POST", deactivatePath,
                   FakeAnswer::json(401, R"({"success":false,"message":"Şifre hatalı."})"));
    f.deactivate(password, reason);
    // No event loop runs between confirming the form and this line, so the progress dialog must
    // open within _confirm() itself, before the token or the answer arrives.
    QVERIFY(f.dialog<ProgressDialog>());
    QCOMPARE(f.dialog<ProgressDialog>()->text(), QStringLiteral("Hesap deaktif ediliyor..."));
    QVERIFY(!f.t.navigator.isDismissible(f.dialog<ProgressDialog>()));
    QTRY_COMPARE_WITH_TIMEOUT(f.t.service.requestCount(), 1, 15000);
    const RecordedRequest sent = f.t.service.lastRequest();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.target, deactivatePath);
    // A text body names its charset.
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    // The stored token alone identifies the user: it goes into the bearer header, and no cookie is
    // sent.
    QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok-77"));
    QVERIFY(!sent.hasHeader("Cookie"));
    QCOMPARE(sent.body, body);
    // Keeps tok-77 from being found by later tests.
    eraseStoredToken(f.t.credentials);
}

// Pairs each answer with the message the user must see. A 401 or 403 shows the service's own text,
// or a fixed one if there is none; an answer of the wrong shape shows the unreadable-answer text;
// a broken connection gives a network error.
void TestSettingsScreen::failedDeactivationChangesNothing_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("401 with a message")
        << FakeAnswer::json(401, R"({"success":false,"message":"Şifre hatalı."})") << "Şifre hatalı.";
    QTest::newRow("403 without a message")
        << FakeAnswer::json(403, R"({"success":false})") << "Hesap deaktif edilirken bir hata oluştu.";
    // With 401 and 403 the message is used even though "success" is missing. With 200, in the row
    // "success missing", the same gap makes the answer unreadable.
    QTest::newRow("401 without success")
        << FakeAnswer::json(401, R"({"message":"Oturum geçersiz."})") << "Oturum geçersiz.";
    QTest::newRow("403 without success")
        << FakeAnswer::json(403, R"({"message":"Şifre hatalı."})") << "Şifre hatalı.";
    // Status 200 alone is no success: "success" must be true in the body.
    QTest::newRow("200 refused") << FakeAnswer::json(200, R"({"success":false,"message":"Olmadı"})")
                                 << "Olmadı";
    const QString unreadable = QStringLiteral("Ağ hatası: sunucunun yanıtı okunamadı");
    QTest::newRow("500 html page") << FakeAnswer::text(500, "<html><body>Hata</body></html>", "text/html")
                                   << unreadable;
    QTest::newRow("success missing") << FakeAnswer::json(200, R"({"message":"x"})") << unreadable;
    // The number 1 is not accepted in place of true.
    QTest::newRow("success as number") << FakeAnswer::json(200, R"({"success":1})") << unreadable;
    QTest::newRow("message not a text")
        << FakeAnswer::json(401, R"({"success":false,"message":{"a":1}})") << unreadable;
    QTest::newRow("body a list") << FakeAnswer::json(200, "[true]") << unreadable;
    QTest::newRow("cut short") << FakeAnswer::cutShort(200, R"({"success":tr)") << "Ağ hatası: *";
    // The part received holds the token and the password, so an error that quoted it on the screen
    // or in the log would fail the search for secrets in the test.
    QTest::newRow("cut inside a secret")
        << FakeAnswer::cutShort(401, R"({"success":false,"message":"tok-88 gizli-parola-5)")
        << "Ağ hatası: *";
    QTest::newRow("dropped") << FakeAnswer::dropped() << "Ağ hatası: *";
}

void TestSettingsScreen::failedDeactivationChangesNothing()
{
    if (!hasKeyring())
        QSKIP("Needs the session bus: run through scripts/test.");
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f;
    // Drops what earlier tests and rows logged, so that the search below covers this row alone.
    g_log.clear();
    f.deactivateSignedIn(QStringLiteral("tok-88"), answer, QStringLiteral("gizli-parola-5"));
    QTRY_VERIFY_WITH_TIMEOUT(!f.t.messageTexts().isEmpty(), 15000);
    QCOMPARE(f.t.messageTexts().size(), 1);
    QVERIFY2(matchesMessage(f.t.messageTexts().first(), message), qPrintable(f.t.messageTexts().first()));
    // Searches the log and the messages shown together. "gizli-parola" without its ending also
    // catches a password that was cut short.
    for (const QString& line : g_log + f.t.messageTexts())
        QVERIFY2(!line.contains(QLatin1String("tok-88")) && !line.contains(QLatin1String("gizli-parola")),
                 qPrintable(line));
    QCOMPARE(f.t.messages.requested().first().color, palette::error);
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QCOMPARE(f.t.navigator.top(), f.settings);
    // Depth 2 is the login screen with the settings screen above it, as the fixture built them: a
    // failure logs nobody out.
    QCOMPARE(f.t.navigator.depth(), 2);
    // Still the false set by deactivateSignedIn; true would mean that the preferences had been
    // erased.
    QVERIFY(!AppSettings::autoSaveEnabled());
    QCOMPARE(readStoredToken(f.t.credentials), std::optional<QString>("tok-88"));
    eraseStoredToken(f.t.credentials);
}

// Success shows the service's message when there is one, and a fixed text otherwise.
void TestSettingsScreen::deactivationEndsWithAnEmptyStoreOnTheLoginScreen_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("service message") << QByteArray(
                                            R"({"success":true,"message":"Hesabınız deaktif edildi."})")
                                     << "Hesabınız deaktif edildi.";
    QTest::newRow("no message") << QByteArray(R"({"success":true})") << "Hesabınız başarıyla deaktif edildi.";
}

void TestSettingsScreen::deactivationEndsWithAnEmptyStoreOnTheLoginScreen()
{
    if (!hasKeyring())
        QSKIP("Needs the session bus: run through scripts/test.");
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    Fixture f;
    f.deactivateSignedIn(QStringLiteral("tok-99"), FakeAnswer::json(200, body), QStringLiteral("parola"));
    QTRY_VERIFY_WITH_TIMEOUT(f.dialog<ConfirmDialog>(), 15000);
    auto* result = f.dialog<ConfirmDialog>();
    QCOMPARE(f.t.navigator.dialogs().size(), 1); // the progress dialog has gone
    QCOMPARE(result->title(), QStringLiteral("Hesap Deaktif Edildi"));
    QCOMPARE(result->text(), text);
    // An outside click must not close this dialog, because the logout follows from its button.
    QVERIFY(!f.t.navigator.isDismissible(result));
    QVERIFY(f.t.messageTexts().isEmpty());

    // Made before the button is pressed, so that the erasure is recorded. The screen and the
    // preferences are checked at once, but the token is erased asynchronously and has to be waited
    // for.
    QSignalSpy erased(&f.t.credentials, &CredentialStore::tokenErased);
    result->requestClose(true); // "Tamam"
    QCOMPARE(f.t.navigator.depth(), 1);
    QVERIFY(qobject_cast<LoginScreen*>(f.t.navigator.top()));
    QVERIFY(AppSettings::autoSaveEnabled()); // erased at once: back to its default
    QVERIFY(erased.wait(10000));
    QCOMPARE(readStoredToken(f.t.credentials), std::nullopt);
    // Reads the file again as a new run would, which shows that the preferences were erased on
    // disk and not just in memory.
    const QString file = AppSettings::filePath();
    AppSettings::reset();
    QVERIFY(AppSettings::init(file));
    QVERIFY(AppSettings::autoSaveEnabled());
}

} // namespace tst_settingsscreen

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
VELMOR_TEST_MAIN(tst_settingsscreen::TestSettingsScreen)
#include "tst_settingsscreen.moc"
