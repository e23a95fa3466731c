// Everything the program writes while signing in, through a refusal, a reactivation and the failure
// paths, holds no password, cookie or token; nor does any description of an answer cut short inside
// one, on any screen.
#include "TestMain.h"
#include "TestContext.h"
#include "app/ConfirmDialog.h"
#include "screens/account/ForgotPasswordScreen.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/NoteDetailScreen.h"

#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_secrets {

namespace {

// The four values share the middle part "sekret", which the cut-answer test searches for to catch
// a partly quoted value, so a changed value has to keep it. They are plain ASCII with nothing JSON
// would escape, so they stand in the bodies and the output as the same bytes.
const char* const password = "P4ss-sekret-0a1";
const char* const sessionId = "cookie-sekret-0a2";
const char* const loginToken = "token-sekret-0a3";
const char* const reactivationToken = "reauth-sekret-0a4";

// Sends the process's standard output and error to a file while it lives.
class CapturedOutput {
public:
    // Works on descriptors 1 and 2 themselves, so it catches what the C library, Qt's message
    // handler and the test framework write alike.
    CapturedOutput()
    {
        m_file.open();
        // Text still in the stdio buffers belongs to the real output; without the flush it would
        // land in the file after the switch.
        std::fflush(stdout);
        std::fflush(stderr);
        // These copies keep the real output reachable, since dup2 closes what 1 and 2 referred to
        // before.
        m_savedOut = dup(1);
        m_savedErr = dup(2);
        dup2(m_file.handle(), 1);
        dup2(m_file.handle(), 2);
    }
    // A failing QVERIFY returns from the test early; the destructor then gives the real output
    // back.
    ~CapturedOutput() { finish(); }
    QByteArray finish()
    {
        // A second call, such as the destructor's after an explicit finish, finds -1 here and must
        // not touch the descriptors again.
        if (m_savedOut < 0)
            return {};
        // Flushed while 1 and 2 still lead to the file; later the buffered text would go to the
        // real output and escape the search.
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_savedOut, 1);
        dup2(m_savedErr, 2);
        close(m_savedOut);
        close(m_savedErr);
        m_savedOut = m_savedErr = -1;
        // The redirected descriptors share the file's offset, which stands at the end after the
        // writing, so reading has to start from a rewind.
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    QTemporaryFile m_file;
    int m_savedOut = -1;
    int m_savedErr = -1;
};

// Runs a login or reactivation and waits for its busy flag to come and go.
bool runToEnd(LoginScreen* screen, void (LoginScreen::*operation)())
{
    // The spy exists before the operation starts, because the first change may be emitted inside
    // the call itself.
    QSignalSpy busy(screen, &LoginScreen::isLoadingChanged);
    (screen->*operation)();
    // Two changes are one full run: busy on, then busy off. The result is false if the second has
    // not come within 15 seconds.
    return QTest::qWaitFor([&] { return busy.count() >= 2; }, 15000);
}

} // namespace

namespace {

// Console lines as they are written (they still reach the previous handler, and so the output).
class ConsoleLines {
public:
    // The handler is installed in the initializer and the object registered in the body; record
    // drops a message that finds no object registered.
    ConsoleLines() : m_previous(qInstallMessageHandler(&ConsoleLines::record)) { active() = this; }
    ~ConsoleLines()
    {
        // The old handler returns before the pointer is cleared, so no message reaches record with
        // no object to take it.
        qInstallMessageHandler(m_previous);
        active() = nullptr;
    }
    QStringList lines;

private:
    // Qt's message handler is a plain function without a user pointer, so record finds its object
    // through this static. It holds one pointer, so only one ConsoleLines may live at a time.
    static ConsoleLines*& active()
    {
        static ConsoleLines* current = nullptr;
        return current;
    }
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (ConsoleLines* self = active()) {
            self->lines.append(text);
            if (self->m_previous)
                self->m_previous(type, context, text);
        }
    }
    QtMessageHandler m_previous;
};

// The screens that read answers, each started on the operation that reads the cut answer.
enum class Reader { Login, Reactivation, ForgotPassword, NotesHome, EditorSave, EditorCategories };

} // namespace

} // namespace tst_secrets

// The macro specializes a Qt template and must stand at global scope, hence the closed and
// reopened namespace. It lets the Reader enum be a column of the data table.
Q_DECLARE_METATYPE(tst_secrets::Reader)

namespace tst_secrets {

namespace {

// The request whose answer the reader parses, and the screen that sends it. A default Case has a
// null screen, which the test treats as nothing started.
struct Case {
    QByteArray method;
    QByteArray path;
    Screen* screen;
};

// Builds the screen, pushes it and starts the operation, without waiting for the answer. The
// service must have its answers before this call, since some of the screens send their request on
// being shown.
Case start(TestContext& t, Reader reader)
{
    switch (reader) {
    case Reader::Login:
    case Reader::Reactivation: {
        auto* login = new LoginScreen(t.context());
        t.navigator.push(login);
        login->setUsername(QStringLiteral("ayse"));
        login->setPassword(QString::fromLatin1(password));
        if (reader == Reader::Login) {
            login->_login();
            return {"POST", TestContext::api("/auth/login"), login};
        }
        login->_reactivateAccount();
        return {"POST", TestContext::api("/mobile/reactivate-account"), login};
    }
    case Reader::ForgotPassword: {
        auto* forgot = new ForgotPasswordScreen(t.context());
        t.navigator.push(forgot);
        forgot->setEmail(QStringLiteral("ayse@example.org"));
        forgot->_resetPassword();
        return {"POST", TestContext::api("/auth/forgot-password"), forgot};
    }
    case Reader::NotesHome: {
        auto* home = new HomeScreen(t.context(), QStringLiteral("PHPSESSID=abc"), QStringLiteral("ayse"));
        home->setWelcomeDelayForTesting(600000);
        t.navigator.push(home);
        // No load is called here: showing the home screen is what requests the notes.
        return {"GET", TestContext::api("/notes"), home};
    }
    case Reader::EditorSave:
    case Reader::EditorCategories: {
        // The id 7 is what makes the later save a PUT to /notes/7.
        auto note = std::make_shared<Json>(Json::parse(R"({"id":7,"title":"Başlık","content":"gövde"})"));
        auto* editor = new NoteDetailScreen(t.context(), note, QStringLiteral("PHPSESSID=abc"));
        t.navigator.push(editor);
        // The categories are requested by opening the editor, so this reader stops before any
        // editing.
        if (reader == Reader::EditorCategories)
            return {"GET", TestContext::api("/categories"), editor};
        editor->_startEditing();
        editor->_saveNote();
        return {"PUT", TestContext::api("/notes/7"), editor};
    }
    }
    // Reached only by a value outside the enum; the null screen then fails the test's first check.
    return {};
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name without the ending.
class TestSecrets : public QObject {
    Q_OBJECT
private slots:
    void nothingSecretIsWritten();
    void answersCutInsideASecretAreDescribedWithoutIt_data();
    void answersCutInsideASecretAreDescribedWithoutIt();
};

// Drives one login screen through three failures and a success, then a second through a refusal, a
// failed reactivation and a good one, and searches the whole output for the four secrets
// afterwards.
void TestSecrets::nothingSecretIsWritten()
{
    qputenv("QT_LOGGING_RULES", "*.debug=true;qt.*.debug=false");
    CapturedOutput output;
    {
        // The context lives in an inner block, so what its teardown writes is captured and
        // searched as well.
        TestContext t;
        const QByteArray login = TestContext::api("/auth/login");
        const QByteArray reactivate = TestContext::api("/mobile/reactivate-account");

        // A failed attempt of every kind, then a login with a cookie.
        const QList<FakeAnswer> answers{
            FakeAnswer::dropped(),
            FakeAnswer::text(200, QByteArray("<html>") + password, "text/html"),
            FakeAnswer::json(500, QByteArray("{\"message\":\"bad ") + loginToken + "\"}"),
            FakeAnswer::json(200, QByteArray(R"({"success":true,"data":{"token":")") + loginToken +
                                      R"(","user":{"username":"ayse"}}})")
                .withHeader("Set-Cookie", QByteArray("PHPSESSID=") + sessionId + "; path=/"),
        };
        // One screen takes all four attempts in turn, so each failure has to leave it ready for
        // the next _login.
        auto* screen = new LoginScreen(t.context());
        t.navigator.push(screen);
        screen->setUsername(QStringLiteral("ayse"));
        screen->setPassword(QString::fromLatin1(password));
        for (const FakeAnswer& answer : answers) {
            // Each round leaves a single answer for the login path, so the attempts meet the
            // answers in the list's order.
            t.service.clearAnswers();
            t.service.on("POST", login, answer);
            QVERIFY(runToEnd(screen, &LoginScreen::_login));
        }
        // Shows that the last answer was accepted; without it the cookie and token might never
        // have been handled and the search would prove little.
        QVERIFY(qobject_cast<HomeScreen*>(t.navigator.top()));

        // A deactivated account, reactivated.
        t.service.clearAnswers();
        t.service.on("POST", login, FakeAnswer::json(403, R"({"message":"Hesabınız deaktif"})"));
        t.service.on("POST", reactivate, FakeAnswer::text(502, QByteArray("proxy ") + reactivationToken, "text/plain"));
        auto* again = new LoginScreen(t.context());
        // The first login left a home screen on the stack; this replaces it, so the check for a
        // home screen further down can't be met by the old one.
        t.navigator.clearAndShow(again);
        again->setUsername(QStringLiteral("ayse"));
        again->setPassword(QString::fromLatin1(password));
        QVERIFY(runToEnd(again, &LoginScreen::_login));
        QVERIFY(runToEnd(again, &LoginScreen::_reactivateAccount));
        t.service.clearAnswers();
        t.service.on("POST", reactivate, FakeAnswer::json(200, QByteArray(R"({"success":true,"data":{"auth_token":")") +
                                                                   reactivationToken + R"(","username":"ayse"}})"));
        QVERIFY(runToEnd(again, &LoginScreen::_reactivateAccount));
        QVERIFY(qobject_cast<HomeScreen*>(t.navigator.top()));
        // The wait gives the credential store up to ten seconds to write the token, and its result
        // is left unchecked, so the test goes on either way.
        QSignalSpy written(&t.credentials, &CredentialStore::tokenWritten);
        written.wait(10000);
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            eraseStoredToken(t.credentials);
    }
    // The output is given back before the checks, so that a failure report reaches the real output
    // rather than the file.
    const QByteArray captured = output.finish();
    qunsetenv("QT_LOGGING_RULES");
    // An empty capture would pass every search below without showing anything.
    QVERIFY2(!captured.isEmpty(), "the failure paths write their diagnostics");
    for (const char* secret : {password, sessionId, loginToken, reactivationToken})
        QVERIFY2(!captured.contains(secret), secret);
}

// Most bodies stop inside a string, right after the secret. The first is 49 bytes long, 33 of JSON
// and then the 16 of the token, with no closing quote, so the parser fails with the token as the
// last thing it read.
void TestSecrets::answersCutInsideASecretAreDescribedWithoutIt_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("secret");
    // The failure is told in the message line too (the console always has the parser's description).
    QTest::addColumn<bool>("shown");
    const QByteArray json = "application/json";
    QTest::newRow("login, inside the token")
        << Reader::Login << json << QByteArray(R"({"success":true,"data":{"token":")") + loginToken
        << QByteArray(loginToken) << true;
    QTest::newRow("login, inside a cookie")
        << Reader::Login << json << QByteArray(R"({"success":true,"data":{"cookie":"PHPSESSID=)") + sessionId
        << QByteArray(sessionId) << true;
    QTest::newRow("reactivation, inside the auth token")
        << Reader::Reactivation << json
        << QByteArray(R"({"success":true,"data":{"auth_token":")") + reactivationToken
        << QByteArray(reactivationToken) << true;
    QTest::newRow("reactivation, inside an echoed password")
        << Reader::Reactivation << json << QByteArray(R"({"success":false,"message":"şifre )") + password
        << QByteArray(password) << true;
    // This body is closed properly, but JSON allows no raw byte below 0x20 in a string, so the
    // parser stops at 0x01, just after the token.
    QTest::newRow("reactivation, a control character in the token")
        << Reader::Reactivation << json
        << QByteArray(R"({"success":true,"data":{"auth_token":")") + reactivationToken + "\x01\"}}"
        << QByteArray(reactivationToken) << true;
    // The byte 0xff occurs nowhere in valid UTF-8, so the failure again falls right behind the
    // token.
    QTest::newRow("reactivation, bad UTF-8 in the token")
        << Reader::Reactivation << json
        << QByteArray(R"({"success":true,"data":{"auth_token":")") + reactivationToken + "\xff\"}}"
        << QByteArray(reactivationToken) << true;
    // The one row that names a charset other than UTF-8. Its body is pure ASCII, so the secret's
    // bytes are the same under either.
    QTest::newRow("forgot password, inside a cookie")
        << Reader::ForgotPassword << QByteArray("application/json; charset=windows-1254")
        << QByteArray(R"({"success":false,"message":"PHPSESSID=)") + sessionId << QByteArray(sessionId)
        << true;
    QTest::newRow("notes home, inside the token")
        << Reader::NotesHome << json
        << QByteArray(R"({"success":true,"data":{"notes":[{"id":1,"content":")") + loginToken
        << QByteArray(loginToken) << false;
    QTest::newRow("editor save, inside an echoed password")
        << Reader::EditorSave << json << QByteArray(R"({"success":true,"message":")") + password
        << QByteArray(password) << true;
    QTest::newRow("editor categories, inside a cookie")
        << Reader::EditorCategories << json
        << QByteArray(R"({"success":true,"data":[{"name":"PHPSESSID=)") + sessionId << QByteArray(sessionId)
        << false;
}

void TestSecrets::answersCutInsideASecretAreDescribedWithoutIt()
{
    QFETCH(Reader, reader);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, secret);
    QFETCH(bool, shown);

    qputenv("QT_LOGGING_RULES", "*.debug=true;qt.*.debug=false");
    CapturedOutput output;
    // Both lists are copied out of the block below, because the context and the line recorder end
    // with it.
    QStringList messages;
    QStringList console;
    {
        TestContext t;
        // Declared after the context and so destroyed first: what the context writes on its way
        // out is found in the captured output only.
        ConsoleLines lines;
        // These side requests get well-formed answers, so they add no parser description that
        // could end the wait below too early.
        for (const char* side : {"/demo/categories", "/tags/popular", "/notifications", "/profile"})
            t.service.on("GET", TestContext::api(side), FakeAnswer::json(200, R"({"success":false})"));
        // Three methods times six paths give 18 cut answers, so whichever of these requests a
        // screen sends, it reads the cut body. The editor's save row can thus fail on its
        // categories too, and that description is searched as well.
        for (const QByteArray& method : {QByteArray("GET"), QByteArray("POST"), QByteArray("PUT")}) {
            for (const char* path : {"/auth/login", "/mobile/reactivate-account", "/auth/forgot-password",
                                     "/notes", "/categories", "/notes/7"})
                t.service.on(method, TestContext::api(path), FakeAnswer::cutShort(200, body, contentType));
        }
        const Case started = start(t, reader);
        QVERIFY(started.screen);
        // The failure path writes the parser's description to the console, and tells the user in
        // the message line. (The console may first hear of other loads: wait for the description.)
        QTRY_VERIFY_WITH_TIMEOUT(lines.lines.join(u'\n').contains(QLatin1String("line 1, column")) &&
                                     (!shown || !t.messageTexts().isEmpty()),
                                 15000);
        QVERIFY(!t.service.requests().isEmpty());
        messages = t.messageTexts();
        console = lines.lines;
    }
    const QByteArray captured = output.finish();
    qunsetenv("QT_LOGGING_RULES");

    const QString described = console.join(QLatin1Char('\n'));
    // The parser's kind and position of the failure stay.
    QVERIFY2(described.contains(QLatin1String("syntax error")) ||
                 described.contains(QLatin1String("invalid string")),
             qPrintable(described));
    QVERIFY2(described.contains(QLatin1String("line 1, column")), qPrintable(described));
    // The user reads, after the screen's prefix, that the answer could not be read.
    if (shown) {
        // Exactly one message: a failure told twice, or a second load's failure told to the user,
        // breaks the row.
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().endsWith(QStringLiteral(": sunucunun yanıtı okunamadı")),
                 qPrintable(messages.first()));
    }
    // Neither the secret nor the part of it that had been read ("sekret" is in every one).
    for (const QByteArray& written : {messages.join(u'\n').toUtf8(), console.join(u'\n').toUtf8(), captured})
        QVERIFY2(!written.contains(secret) && !written.contains("sekret"), written.constData());
}

} // namespace tst_secrets

VELMOR_TEST_GUILESS_MAIN(tst_secrets::TestSecrets)
#include "tst_secrets.moc"
