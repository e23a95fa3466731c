// LoginScreen against the fake service: validation, the login request, the session cookie,
// the reactivation decision and flow, and every failure path.
#include "TestMain.h"
#include "TestContext.h"
#include "app/ConfirmDialog.h"
#include "screens/account/ForgotPasswordScreen.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/HomeScreen.h"

#include <QPointer>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_loginscreen {

namespace {

const QByteArray loginPath = TestContext::api("/auth/login");
const QByteArray reactivatePath = TestContext::api("/mobile/reactivate-account");
// An accepted login holding both a token and a user name. Without a session cookie beside it,
// tok-123 is what the home screen must receive.
const QByteArray okLogin = R"({"success":true,"data":{"token":"tok-123","user":{"id":7,"username":"ayse"}}})";

// Puts a filled-in login screen alone on the stack, so depth 1 after a login means that the home
// screen took its place rather than being laid over it.
struct Fixture {
    TestContext t;
    LoginScreen* screen = nullptr;

    // The default password holds a space and a letter outside ASCII. Tests that check the exact
    // body or the empty-field rule pass their own values.
    Fixture(const QString& user = QStringLiteral("ayse"), const QString& password = QStringLiteral("gizli şifre"))
    {
        screen = new LoginScreen(t.context());
        t.navigator.push(screen);
        screen->setUsername(user);
        screen->setPassword(password);
    }

    // Runs an operation and waits until its busy flag has come and gone.
    void run(void (LoginScreen::*operation)())
    {
        // Attached before the operation starts, as the flag goes up during the call and the count
        // below relies on seeing that signal.
        QSignalSpy busy(screen, &LoginScreen::isLoadingChanged);
        (screen->*operation)();
        QVERIFY(screen->isLoading());
        // A success may close the screen: what is left of it must be idle.
        const QPointer<LoginScreen> alive(screen);
        // One signal for the flag going up and one for it going down. The count lives in the spy,
        // so it can still be read when a successful login has destroyed the screen. The 15 seconds
        // are only an upper bound.
        QVERIFY(QTest::qWaitFor([&] { return busy.count() >= 2; }, 15000));
        // A destroyed screen leaves the pointer null and passes. A surviving one must have lowered
        // its flag, or its buttons would stay blocked.
        QVERIFY(!alive || !alive->isLoading());
    }

    // Gives null when the top screen is of another class, so QVERIFY(f.home()) is itself the check
    // that the login went through.
    HomeScreen* home() const { return qobject_cast<HomeScreen*>(t.navigator.top()); }
    // Gives the dialog only when exactly one is open and it is a ConfirmDialog. None, two or
    // another kind all give null, so a dialog opened twice fails the tests too.
    ConfirmDialog* dialog() const
    {
        const QList<Screen*> dialogs = t.navigator.dialogs();
        return dialogs.size() == 1 ? qobject_cast<ConfirmDialog*>(dialogs.first()) : nullptr;
    }
};

} // namespace

// Most tests follow one pattern: register an answer, start an operation through Fixture::run(),
// then look at the stack, the dialogs, the messages and the recorded request. The operations are
// the login, which may lead to the reactivation dialog, and the reactivation, which reuses the
// typed name and password. Tests about timing start the operation themselves, because they must
// act while the answer is still pending.
class TestLoginScreen : public QObject {
    Q_OBJECT
private slots:
    void emptyFieldsSendNothing_data();
    void emptyFieldsSendNothing();
    void loginSendsTheFieldsAsTyped();
    void sessionCookieCapture_data();
    void sessionCookieCapture();
    void loginWithCookieOpensHomeAndStoresNothing();
    void loginWithoutCookieUsesTheToken();
    void acceptedAnswerRefusals_data();
    void acceptedAnswerRefusals();
    void refusedLogin_data();
    void refusedLogin();
    void unreachableServiceMessage();
    void reactivationDialogTexts();
    void declinedReactivationSendsNothing_data();
    void declinedReactivationSendsNothing();
    void reactivationSignsInAndStoresTheToken();
    void reactivationFailures_data();
    void reactivationFailures();
    void answerAfterTheScreenHasGoneIsDropped();
    void forgotPasswordIsPushed();
    void linksWaitWhileALoginRuns();
    void answerUnderAnotherScreenMovesNothing_data();
    void answerUnderAnotherScreenMovesNothing();
};

// Either field alone being empty is enough to refuse, and all three rows must give the same
// message.
void TestLoginScreen::emptyFieldsSendNothing_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("no user name") << "" << "x";
    QTest::newRow("no password") << "ayse" << "";
    QTest::newRow("neither") << "" << "";
}

void TestLoginScreen::emptyFieldsSendNothing()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    Fixture f(user, password);
    f.screen->_login();
    // The check runs before the busy flag is raised, so the flag is already down when _login()
    // returns.
    QVERIFY(!f.screen->isLoading());
    QCOMPARE(f.t.messageTexts(), QStringList{"Kullanıcı adı ve şifre gerekli!"});
    // Gives a wrongly sent request time to arrive before the count is taken.
    QTest::qWait(50);
    QCOMPARE(f.t.service.requestCount(), 0);
}

void TestLoginScreen::loginSendsTheFieldsAsTyped()
{
    // Two spaces count as a user name, and the password has spaces at both ends, a quotation mark
    // and a non-ASCII letter. Nothing may be trimmed, and only the JSON escaping may change what
    // was typed.
    Fixture f(QStringLiteral("  "), QStringLiteral(" p\"ş "));
    f.t.service.on("POST", loginPath, FakeAnswer::json(200, okLogin));
    f.run(&LoginScreen::_login);
    const RecordedRequest sent = f.t.service.lastRequest();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.target, loginPath);
    QCOMPARE(sent.body, QStringLiteral("{\"username\":\"  \",\"password\":\" p\\\"ş \"}").toUtf8());
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(sent.header("User-Agent"), QByteArray(LoginScreen::userAgent));
    QVERIFY(!sent.hasHeader("Cookie"));
}

// The values of the first column are wrapped in QByteArray because a bare literal would be
// streamed into the table as a QString and not fit the column.
void TestLoginScreen::sessionCookieCapture_data()
{
    QTest::addColumn<QByteArray>("setCookie");
    QTest::addColumn<QString>("captured");
    // Only the name and value are kept, with the name included, since the result is later handed
    // on as a whole cookie. The attributes after the semicolon are dropped.
    QTest::newRow("cookie with attributes") << QByteArray("PHPSESSID=abc123; path=/; HttpOnly") << "PHPSESSID=abc123";
    // Outer spaces are cut off, but a comma inside the value belongs to it: x-1,2 stays whole.
    QTest::newRow("spaces around") << QByteArray("  PHPSESSID=x-1,2 ; secure") << "PHPSESSID=x-1,2";
    QTest::newRow("after another piece") << QByteArray("lang=tr; PHPSESSID=z9") << "PHPSESSID=z9";
    QTest::newRow("first match wins") << QByteArray("PHPSESSID=a; PHPSESSID=b") << "PHPSESSID=a";
    // Here the session cookie follows a comma, not a semicolon. The piece between semicolons is
    // "path=/, PHPSESSID=abc", which does not begin with the cookie's name, so nothing is
    // captured.
    QTest::newRow("another cookie line first") << QByteArray("theme=dark; path=/, PHPSESSID=abc; path=/") << "";
    QTest::newRow("no session cookie") << QByteArray("theme=dark; path=/") << "";
    // The cookie's name is matched with regard to case.
    QTest::newRow("name in lower case") << QByteArray("phpsessid=abc") << "";
    QTest::newRow("missing header") << QByteArray() << "";
}

void TestLoginScreen::sessionCookieCapture()
{
    QFETCH(QByteArray, setCookie);
    QFETCH(QString, captured);
    // The capture is a static function of the header alone, so it needs neither a screen nor a
    // service.
    QCOMPARE(LoginScreen::captureSessionCookie(setCookie), captured);
}

void TestLoginScreen::loginWithCookieOpensHomeAndStoresNothing()
{
    Fixture f;
    // The token store is looked at only when a session bus address is set. Without one the test
    // still checks the login itself.
    const bool keyring = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    // A token left by an earlier run must go first, or the check at the end would take it for one
    // stored by this login.
    if (keyring)
        eraseStoredToken(f.t.credentials);
    // The session cookie stands in the first of two Set-Cookie headers. The second must not
    // disturb the capture.
    f.t.service.on("POST", loginPath, FakeAnswer::json(200, okLogin)
                                          .withHeader("Set-Cookie", "PHPSESSID=s3ss10n; path=/; HttpOnly")
                                          .withHeader("Set-Cookie", "lang=tr; path=/"));
    f.run(&LoginScreen::_login);
    QVERIFY(f.home());
    // The home screen has replaced the login screen, so there is no way back to it.
    QCOMPARE(f.t.navigator.depth(), 1);
    // The answer also carries tok-123, so this shows that the cookie is preferred to the token
    // when both are there.
    QCOMPARE(f.home()->sessionCookie(), QStringLiteral("PHPSESSID=s3ss10n"));
    QCOMPARE(f.home()->username(), QStringLiteral("ayse"));
    QVERIFY(f.t.messageTexts().isEmpty());
    // An ordinary login must leave the store empty. Only the reactivation writes a token, as its
    // own test shows.
    if (keyring)
        QCOMPARE(readStoredToken(f.t.credentials), std::nullopt);
}

void TestLoginScreen::loginWithoutCookieUsesTheToken()
{
    Fixture f;
    // This cookie has nothing to do with the session, so the token from the body takes its place.
    f.t.service.on("POST", loginPath, FakeAnswer::json(200, okLogin).withHeader("Set-Cookie", "theme=dark; path=/"));
    f.run(&LoginScreen::_login);
    QVERIFY(f.home());
    QCOMPARE(f.home()->sessionCookie(), QStringLiteral("tok-123"));

    // The session cookie now comes in the second header. As in the capture row where another
    // cookie stands first, it is not found and the token is used. A fresh fixture is needed, since
    // the first one has left its login screen.
    Fixture second;
    second.t.service.on("POST", loginPath, FakeAnswer::json(200, okLogin)
                                               .withHeader("Set-Cookie", "theme=dark; path=/")
                                               .withHeader("Set-Cookie", "PHPSESSID=late; path=/"));
    second.run(&LoginScreen::_login);
    QVERIFY(second.home());
    QCOMPARE(second.home()->sessionCookie(), QStringLiteral("tok-123"));
}

// All rows here have status 200, so the body alone decides. The first row contains the word
// "deaktif" and yet is only shown as a message: the offer to reactivate belongs to answers with an
// error status, which refusedLogin() covers.
void TestLoginScreen::acceptedAnswerRefusals_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("success false with message")
        << FakeAnswer::json(200, R"({"success":false,"message":"Hesabınız deaktif edildi"})") << "Hesabınız deaktif edildi";
    QTest::newRow("success false, no message") << FakeAnswer::json(200, R"({"success":false})") << "Giriş başarısız!";
    // The text "true" is not the boolean true, so the login is refused, but the answer still
    // counts as readable.
    QTest::newRow("success as text") << FakeAnswer::json(200, R"({"success":"true"})") << "Giriş başarısız!";
    // A success without a token or a user name is no login, as there would be nothing to open the
    // home screen with.
    QTest::newRow("no session values") << FakeAnswer::json(200, R"({"success":true,"data":{}})") << "Giriş başarısız!";
    QTest::newRow("user name not a text")
        << FakeAnswer::json(200, R"({"success":true,"data":{"token":"t","user":{"username":5}}})")
        << "Giriş başarısız!";
    // The reader's own (English) text goes to the console only.
    const QString unreadable = QStringLiteral("Login response hatası: sunucunun yanıtı okunamadı");
    QTest::newRow("html page") << FakeAnswer::text(200, "<html>hata</html>", "text/html") << unreadable;
    QTest::newRow("truncated json") << FakeAnswer::json(200, R"({"success":tr)") << unreadable;
    // The byte 0xFF never occurs in UTF-8, so the body cannot be read although its JSON structure
    // is complete.
    QTest::newRow("bad UTF-8") << FakeAnswer::json(200, "{\"success\":false,\"message\":\"\xff\"}")
                               << unreadable;
    // The number 12 makes the whole answer unreadable here, while an answer with an error status
    // only loses its message: compare the 502 row of refusedLogin_data().
    QTest::newRow("message not a text")
        << FakeAnswer::json(200, R"({"success":false,"message":12})") << unreadable;
    QTest::newRow("empty body") << FakeAnswer::json(200, "") << unreadable;
}

void TestLoginScreen::acceptedAnswerRefusals()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f;
    f.t.service.on("POST", loginPath, answer);
    f.run(&LoginScreen::_login);
    // After a refusal the same login screen must still be on top, not a new one, so that the
    // fields stay filled.
    QCOMPARE(f.t.navigator.top(), f.screen);
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    const QStringList texts = f.t.messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(matchesMessage(texts.first(), message), qPrintable(texts.first()));
    QVERIFY2(!texts.first().contains(QLatin1String("json.exception")) &&
                 !texts.first().contains(QLatin1String("parse error")) &&
                 !texts.first().contains(QLatin1String("subtype")),
             qPrintable(texts.first()));
}

// Decides between the dialog and a plain message for answers with an error status. The words
// "deaktif" and "inactive" open the dialog whether the status is 400, 401 or 403. The word "hesap"
// does so only with 403. Case counts in both.
void TestLoginScreen::refusedLogin_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<bool>("reactivation");
    QTest::addColumn<QString>("message");
    // The word "deaktif" is what decides here. "Hesap" with a capital letter and the status 401
    // would not be enough.
    QTest::newRow("deaktif, any status") << FakeAnswer::json(401, R"({"message":"Hesap deaktif"})") << true << "";
    QTest::newRow("inactive") << FakeAnswer::json(400, R"({"message":"Account is inactive"})") << true << "";
    QTest::newRow("403 with hesap") << FakeAnswer::json(403, R"({"message":"Bu hesap kapatılmış"})") << true << "";
    // The same text as in the row above, but with 401 it is only shown. The pair pins the part
    // that the status plays.
    QTest::newRow("401 with hesap") << FakeAnswer::json(401, R"({"message":"Bu hesap kapatılmış"})") << false << "Bu hesap kapatılmış";
    // The status is right, but the capital H keeps "hesap" from matching, so the text is shown as
    // it came.
    QTest::newRow("403 with Hesap only") << FakeAnswer::json(403, R"({"message":"Hesap kilitli"})") << false << "Hesap kilitli";
    QTest::newRow("Deaktif capitalised") << FakeAnswer::json(403, R"({"message":"Deaktif"})") << false << "Deaktif";
    // Without a usable message the text is built from the status code. The rows for an array, an
    // HTML page and an empty body end the same way, so an unreadable body is no error of its own
    // here.
    QTest::newRow("no message") << FakeAnswer::json(500, R"({"success":false})") << false << "Sunucu hatası: 500";
    QTest::newRow("message not a text") << FakeAnswer::json(502, R"({"message":["x"]})") << false << "Sunucu hatası: 502";
    QTest::newRow("html error page") << FakeAnswer::text(404, "<h1>yok</h1>", "text/html") << false << "Sunucu hatası: 404";
    // In Latin-1 the ç is the single byte 0xE7, which is not valid UTF-8 before a quotation mark.
    // The body must still be read far enough to find "hesap", which with 403 opens the dialog.
    QTest::newRow("latin-1 without charset")
        << FakeAnswer::text(403, QStringLiteral(R"({"message":"hesap ç"})").toLatin1(), "") << true << "";
    QTest::newRow("no body") << FakeAnswer::json(503, "") << false << "Sunucu hatası: 503";
}

void TestLoginScreen::refusedLogin()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(bool, reactivation);
    QFETCH(QString, message);
    Fixture f;
    f.t.service.on("POST", loginPath, answer);
    f.run(&LoginScreen::_login);
    QCOMPARE(f.t.navigator.top(), f.screen);
    // The dialog and the message exclude each other. Rows that expect the dialog leave the message
    // column empty, and it is not read for them.
    if (reactivation) {
        QVERIFY(f.dialog());
        QVERIFY(f.t.messageTexts().isEmpty());
    } else {
        QVERIFY(f.t.navigator.dialogs().isEmpty());
        QCOMPARE(f.t.messageTexts(), QStringList{message});
    }
}

void TestLoginScreen::unreachableServiceMessage()
{
    Fixture f;
    f.t.service.on("POST", loginPath, FakeAnswer::dropped());
    f.run(&LoginScreen::_login);
    // A dropped connection gives one fixed text with no technical detail, unlike the reactivation,
    // whose message begins with "Ağ hatası:".
    QCOMPARE(f.t.messageTexts(), QStringList{"Bağlantı hatası: Web sunucusuna erişilemiyor"});
}

void TestLoginScreen::reactivationDialogTexts()
{
    Fixture f;
    // Opens the dialog directly, so the test depends on no answer from the service.
    f.screen->_showReactivateAccountDialog();
    ConfirmDialog* dialog = f.dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Hesap Deaktif"));
    // The colours and button texts are read by property name. A misspelt or removed property gives
    // an invalid value, so the comparison fails instead of passing unnoticed.
    QCOMPARE(dialog->property("titleColor").value<QColor>(), QColor(0xF5, 0x9E, 0x0B));
    QCOMPARE(dialog->text(), QStringLiteral("Hesabınız deaktif edilmiş görünüyor. Tekrar aktif hale getirmek ister misiniz?"));
    QCOMPARE(dialog->property("cancelText").toString(), QStringLiteral("İptal"));
    QCOMPARE(dialog->property("confirmText").toString(), QStringLiteral("Hesabı Aktif Et"));
    QCOMPARE(dialog->property("confirmColor").value<QColor>(), QColor(0x10, 0xB9, 0x81));
    // The dialog must allow a click outside it. The "click outside" row of the next test relies on
    // this.
    QVERIFY(f.t.navigator.isDismissible(dialog));
}

void TestLoginScreen::declinedReactivationSendsNothing_data()
{
    QTest::addColumn<bool>("outsideClick");
    QTest::newRow("İptal") << false;
    QTest::newRow("click outside") << true;
}

// Both ways of saying no must end alike: the dialog is gone, the busy flag stays down and nothing
// is sent.
void TestLoginScreen::declinedReactivationSendsNothing()
{
    QFETCH(bool, outsideClick);
    Fixture f;
    f.screen->_showReactivateAccountDialog();
    // A click outside goes through the navigator, while the button closes the dialog itself with
    // the result false.
    if (outsideClick)
        f.t.navigator.dismissDialog(f.dialog());
    else
        f.dialog()->requestClose(false);
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QVERIFY(!f.screen->isLoading());
    QTest::qWait(50);
    QCOMPARE(f.t.service.requestCount(), 0);
}

// Follows the whole path: a refused login opens the dialog, the confirmation sends the
// reactivation, and its answer signs the user in and stores the token.
void TestLoginScreen::reactivationSignsInAndStoresTheToken()
{
    // The typed name differs from the "eski" in the answer, so the check on the home screen shows
    // which of the two is used.
    Fixture f(QStringLiteral("eski kullanıcı"), QStringLiteral("p w"));
    const bool keyring = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    // Both answers are registered before the login starts. The first leads to the dialog, the
    // second is used only after the confirmation.
    f.t.service.on("POST", loginPath, FakeAnswer::json(403, R"({"success":false,"message":"Hesabınız deaktif"})"));
    f.t.service.on("POST", reactivatePath, FakeAnswer::json(200, R"({"success":true,"data":{"auth_token":"re-tok-55","username":"eski"}})"));
    f.run(&LoginScreen::_login);
    QVERIFY(f.dialog());

    // Attached before the confirmation, since the write may finish before the home screen is seen
    // and its signal would then be lost.
    QSignalSpy stored(&f.t.credentials, &CredentialStore::tokenWritten);
    QSignalSpy busy(f.screen, &LoginScreen::isLoadingChanged);
    // Confirming must start the reactivation at once: the next lines expect the dialog gone and
    // the busy flag up without any wait.
    f.dialog()->requestClose(true);
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QVERIFY(f.screen->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(f.home(), 15000);

    // The last of two requests. The first was the refused login.
    const RecordedRequest sent = f.t.service.lastRequest();
    QCOMPARE(sent.target, reactivatePath);
    // The user is not asked again: the name and password come from the fields of the login screen.
    QCOMPARE(sent.body, QStringLiteral(R"({"username":"eski kullanıcı","password":"p w"})").toUtf8());
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QVERIFY(!sent.hasHeader("Cookie"));
    QCOMPARE(f.home()->sessionCookie(), QStringLiteral("re-tok-55"));
    // The name comes from the answer, not from the field, which still held "eski kullanıcı".
    QCOMPARE(f.home()->username(), QStringLiteral("eski"));
    QCOMPARE(f.t.navigator.depth(), 1);
    QCOMPARE(f.t.messageTexts(), QStringList{"Hesabınız başarıyla aktif edildi! Notlarınız geri yüklendi."});
    if (keyring) {
        // wait() only notices a signal that comes after it is called. If the write was already
        // reported it runs to its limit and returns false, and the count then settles the matter.
        QVERIFY(stored.wait(10000) || stored.count() == 1);
        QCOMPARE(stored.first().first().toBool(), true);
        QCOMPARE(readStoredToken(f.t.credentials), std::optional<QString>(QStringLiteral("re-tok-55")));
        // Leaves no token behind in the real store for later tests or runs.
        eraseStoredToken(f.t.credentials);
    }
}

// Unlike the login, the reactivation reads the body first, whatever the status: a 400 and a 500
// both show their own message, and an unreadable body is a network error with 200 as well as with
// 502.
void TestLoginScreen::reactivationFailures_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("refused with message") << FakeAnswer::json(400, R"({"success":false,"message":"Şifre hatalı"})") << "Şifre hatalı";
    // Success needs both a true value in the body and a good status. With 500 the attempt fails
    // and the body's message is shown.
    QTest::newRow("success true but status 500") << FakeAnswer::json(500, R"({"success":true,"message":"Bakımda"})") << "Bakımda";
    QTest::newRow("refused, no message") << FakeAnswer::json(200, R"({"success":false})") << "Hesap aktifleştirme başarısız";
    QTest::newRow("no success at all") << FakeAnswer::json(200, R"({"data":{}})") << "Hesap aktifleştirme başarısız";
    // A success without a token is a failure, as no session could be opened with it.
    QTest::newRow("no token") << FakeAnswer::json(200, R"({"success":true,"data":{"username":"a"}})") << "Hesap aktifleştirme başarısız";
    // The number 1 is treated as an unreadable answer, not as a refusal. The login treats a
    // success of the wrong type as a plain refusal instead.
    QTest::newRow("success not a boolean") << FakeAnswer::json(200, R"({"success":1})") << "Ağ hatası: *";
    QTest::newRow("not json") << FakeAnswer::text(200, "Service Unavailable", "text/plain") << "Ağ hatası: *";
    QTest::newRow("not json, error status") << FakeAnswer::text(502, "<html>", "text/html") << "Ağ hatası: *";
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << "Ağ hatası: *";
}

void TestLoginScreen::reactivationFailures()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f;
    f.t.service.on("POST", reactivatePath, answer);
    // Starts the reactivation directly, without the refused login and the dialog that normally
    // come before it.
    f.run(&LoginScreen::_reactivateAccount);
    QCOMPARE(f.t.navigator.top(), f.screen);
    const QStringList texts = f.t.messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(matchesMessage(texts.first(), message), qPrintable(texts.first()));
}

void TestLoginScreen::answerAfterTheScreenHasGoneIsDropped()
{
    Fixture f;
    f.t.service.on("POST", loginPath, FakeAnswer::json(200, okLogin).after(300));
    f.screen->_login();
    // The screen may go only after the request has arrived, or the test would cover a request that
    // was never sent.
    QTRY_COMPARE(f.t.service.requestCount(), 1);
    // Replaces the whole stack, so f.screen must not be used from here on.
    f.t.navigator.clearAndShow(new LoginScreen(f.t.context()));
    // The answer is due after 300 ms, so it falls well inside this wait.
    QTest::qWait(700);
    // The dropped answer was a valid login. Had it still been acted on, a home screen would be on
    // top here.
    QVERIFY(qobject_cast<LoginScreen*>(f.t.navigator.top()));
    QCOMPARE(f.t.navigator.depth(), 1);
    QVERIFY(f.t.messageTexts().isEmpty());
}

void TestLoginScreen::forgotPasswordIsPushed()
{
    Fixture f;
    f.screen->_openForgotPassword();
    // Depth 2 shows that the login screen stays underneath, ready to be returned to.
    QCOMPARE(f.t.navigator.depth(), 2);
    QVERIFY(qobject_cast<ForgotPasswordScreen*>(f.t.navigator.top()));
}

void TestLoginScreen::linksWaitWhileALoginRuns()
{
    Fixture f;
    f.t.service.on("POST", loginPath, FakeAnswer::json(200, okLogin).after(300));
    f.screen->_login();
    // Called while the busy flag is up, so it must do nothing. Otherwise the answer would arrive
    // with another screen on top.
    f.screen->_openForgotPassword();
    QCOMPARE(f.t.navigator.depth(), 1);
    QTRY_VERIFY(f.home());
    // The login still finishes normally after the ignored link: home has replaced the login
    // screen.
    QCOMPARE(f.t.navigator.depth(), 1);
}

// Whatever covers the login screen when its answer arrives (here a screen pushed past the links),
// the answer neither replaces the covering screen nor signs the user in beneath it.
void TestLoginScreen::answerUnderAnotherScreenMovesNothing_data()
{
    QTest::addColumn<bool>("reactivation");
    QTest::newRow("login") << false;
    QTest::newRow("reactivation") << true;
}

void TestLoginScreen::answerUnderAnotherScreenMovesNothing()
{
    QFETCH(bool, reactivation);
    Fixture f;
    const QByteArray reactivated = R"({"success":true,"data":{"auth_token":"t-1","username":"ayse"}})";
    if (reactivation)
        f.t.service.on("POST", reactivatePath, FakeAnswer::json(200, reactivated).after(300));
    else
        f.t.service.on("POST", loginPath, FakeAnswer::json(200, okLogin).after(300));
    // The helper run() cannot be used, because the covering screen has to be pushed between the
    // start and the end of the operation.
    QSignalSpy busy(f.screen, &LoginScreen::isLoadingChanged);
    reactivation ? f.screen->_reactivateAccount() : f.screen->_login();
    // Pushed through the navigator, as _openForgotPassword() does nothing while a login runs.
    f.t.navigator.push(new ForgotPasswordScreen(f.t.context()));
    // The login screen is still alive beneath, so its flag must go down even though its answer is
    // not acted on.
    QVERIFY(QTest::qWaitFor([&] { return busy.count() >= 2; }, 15000));
    QCOMPARE(f.t.navigator.depth(), 2);
    // The bottom of the stack must still be a login screen. A home screen in that place would mean
    // a sign-in the user could not see.
    QVERIFY(qobject_cast<LoginScreen*>(f.t.navigator.screens().first()));
    QVERIFY(qobject_cast<ForgotPasswordScreen*>(f.t.navigator.top()));
}

} // namespace tst_loginscreen

VELMOR_TEST_GUILESS_MAIN(tst_loginscreen::TestLoginScreen)
#include "tst_loginscreen.moc"
