// Everything the program writes while signing in, through a refusal, a reactivation and the failure
// paths, holds no password, cookie or token.
#include "TestContext.h"
#include "app/ConfirmDialog.h"
#include "screens/account/LoginScreen.h"
#include "screens/notes/HomeScreen.h"

#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

const char* const password = "P4ss-sekret-0a1";
const char* const sessionId = "cookie-sekret-0a2";
const char* const loginToken = "token-sekret-0a3";
const char* const reactivationToken = "reauth-sekret-0a4";

// Sends the process's standard output and error to a file while it lives.
class CapturedOutput {
public:
    CapturedOutput()
    {
        m_file.open();
        std::fflush(stdout);
        std::fflush(stderr);
        m_savedOut = dup(1);
        m_savedErr = dup(2);
        dup2(m_file.handle(), 1);
        dup2(m_file.handle(), 2);
    }
    ~CapturedOutput() { finish(); }
    QByteArray finish()
    {
        if (m_savedOut < 0)
            return {};
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_savedOut, 1);
        dup2(m_savedErr, 2);
        close(m_savedOut);
        close(m_savedErr);
        m_savedOut = m_savedErr = -1;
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
    QSignalSpy busy(screen, &LoginScreen::isLoadingChanged);
    (screen->*operation)();
    return QTest::qWaitFor([&] { return busy.count() >= 2; }, 15000);
}

} // namespace

class TestSecrets : public QObject {
    Q_OBJECT
private slots:
    void nothingSecretIsWritten();
};

void TestSecrets::nothingSecretIsWritten()
{
    qputenv("QT_LOGGING_RULES", "*.debug=true;qt.*.debug=false");
    CapturedOutput output;
    {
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
        auto* screen = new LoginScreen(t.context());
        t.navigator.push(screen);
        screen->setUsername(QStringLiteral("ayse"));
        screen->setPassword(QString::fromLatin1(password));
        for (const FakeAnswer& answer : answers) {
            t.service.clearAnswers();
            t.service.on("POST", login, answer);
            QVERIFY(runToEnd(screen, &LoginScreen::_login));
        }
        QVERIFY(qobject_cast<HomeScreen*>(t.navigator.top()));

        // A deactivated account, reactivated.
        t.service.clearAnswers();
        t.service.on("POST", login, FakeAnswer::json(403, R"({"message":"Hesabınız deaktif"})"));
        t.service.on("POST", reactivate, FakeAnswer::text(502, QByteArray("proxy ") + reactivationToken, "text/plain"));
        auto* again = new LoginScreen(t.context());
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
        QSignalSpy written(&t.credentials, &CredentialStore::tokenWritten);
        written.wait(10000);
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            eraseStoredToken(t.credentials);
    }
    const QByteArray captured = output.finish();
    qunsetenv("QT_LOGGING_RULES");
    QVERIFY2(!captured.isEmpty(), "the failure paths write their diagnostics");
    for (const char* secret : {password, sessionId, loginToken, reactivationToken})
        QVERIFY2(!captured.contains(secret), secret);
}

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
