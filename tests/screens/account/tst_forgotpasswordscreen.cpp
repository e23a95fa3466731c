// ForgotPasswordScreen against the fake service.
#include "TestContext.h"
#include "TestMain.h"
#include "base/Palette.h"
#include "screens/account/ForgotPasswordScreen.h"
#include "screens/account/LoginScreen.h"

#include <QPointer>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_forgotpasswordscreen {

namespace {

// Each test that expects an answer registers it under this path. It serves as the expected route
// too, since the fake service answers only what the screen really asks for.
const QByteArray resetPath = TestContext::api("/auth/forgot-password");

// Gives each test its own context and a stack of two screens. The login screen lies underneath so
// that closing the screen under test leaves depth 1 and a known screen on top.
struct Fixture {
    TestContext t;
    ForgotPasswordScreen* screen = nullptr;

    // The push order fixes the stack: login first, then the tested screen. The address is set
    // last, once the screen is in place.
    explicit Fixture(const QString& email)
    {
        t.navigator.push(new LoginScreen(t.context()));
        screen = new ForgotPasswordScreen(t.context());
        t.navigator.push(screen);
        screen->setEmail(email);
    }

    void reset()
    {
        // The spy must exist before the call, because the busy flag goes up inside
        // _resetPassword() itself and that first signal would otherwise be missed.
        QSignalSpy busy(screen, &ForgotPasswordScreen::isLoadingChanged);
        screen->_resetPassword();
        QVERIFY(screen->isLoading());
        // A success may close the screen: what is left of it must be idle.
        const QPointer<ForgotPasswordScreen> alive(screen);
        // Two signals make one full run, the flag going up and then down. Waiting for isLoading()
        // to be false would need a live screen, which a success does not leave.
        QVERIFY(QTest::qWaitFor([&] { return busy.count() >= 2; }, 15000));
        // The QPointer turns null when the screen is destroyed, so isLoading() is read only while
        // there is an object to ask.
        QVERIFY(!alive || !alive->isLoading());
    }
};

} // namespace

// Drives the reset through the screen's own methods and reads the result from three places: the
// requests the fake service recorded, the navigator's stack and the message list. Tests that
// expect an answer must register it before they start the operation.
class TestForgotPasswordScreen : public QObject {
    Q_OBJECT
private slots:
    void emptyAddressSendsNothing();
    void successClosesTheScreenWithARedMessage();
    void failures_data();
    void failures();
    void answerAfterClosingShowsNothing();
};

void TestForgotPasswordScreen::emptyAddressSendsNothing()
{
    // The braces matter: with QString() in their place the line would declare a function named f
    // instead of building a fixture.
    Fixture f(QString{});
    f.screen->_resetPassword();
    QVERIFY(!f.screen->isLoading());
    QCOMPARE(f.t.messageTexts(), QStringList{"E-posta adresinizi girin!"});
    QCOMPARE(f.t.messages.current().color, palette::error);
    // Runs the event loop for a moment, so that a request sent by mistake has time to reach the
    // service before the count is taken.
    QTest::qWait(50);
    QCOMPARE(f.t.service.requestCount(), 0);
}

void TestForgotPasswordScreen::successClosesTheScreenWithARedMessage()
{
    // One space is not an empty address. It passes the check and must arrive in the body
    // untrimmed, as {"email":" "}.
    Fixture f(QStringLiteral(" "));
    f.t.service.on("POST", resetPath, FakeAnswer::json(200, R"({"success":true,"message":"ok"})"));
    f.reset();
    const RecordedRequest sent = f.t.service.lastRequest();
    QCOMPARE(sent.body, QByteArray(R"({"email":" "})"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QVERIFY(!sent.hasHeader("Cookie"));
    QCOMPARE(f.t.navigator.depth(), 1);
    QVERIFY(qobject_cast<LoginScreen*>(f.t.navigator.top()));
    QCOMPARE(f.t.messageTexts(), QStringList{"Şifre sıfırlama bağlantısı e-postanıza gönderildi!"});
    // The message must outlast the screen that asked for it: the stack is already back at the
    // login screen here. The colour is palette::error although the text reports a success.
    QVERIFY(f.t.messages.showing());
    QCOMPARE(f.t.messages.color(), palette::error);
}

// The status is judged before the body: the 404 row carries success true and still gives the
// connection message. With status 200, a success that is not a boolean counts as a refusal, while
// a message that is not a text counts as an unreadable answer.
void TestForgotPasswordScreen::failures_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("refused with message") << FakeAnswer::json(200, R"({"success":false,"message":"Kayıtlı değil"})") << "Kayıtlı değil";
    QTest::newRow("refused, no message") << FakeAnswer::json(200, R"({"success":false})") << "Bir hata oluştu!";
    QTest::newRow("success not a boolean") << FakeAnswer::json(200, R"({"success":"true"})") << "Bir hata oluştu!";
    QTest::newRow("404 whatever the body") << FakeAnswer::json(404, R"({"success":true})") << "Bağlantı hatası!";
    QTest::newRow("500") << FakeAnswer::text(500, "<html>", "text/html") << "Bağlantı hatası!";
    QTest::newRow("not json") << FakeAnswer::text(200, "OK", "text/plain") << "Ağ hatası: *";
    QTest::newRow("message not a text") << FakeAnswer::json(200, R"({"success":false,"message":{}})") << "Ağ hatası: *";
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << "Ağ hatası: *";
}

void TestForgotPasswordScreen::failures()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f(QStringLiteral("a@b.c"));
    f.t.service.on("POST", resetPath, answer);
    f.reset();
    // A failure leaves the screen open with the address still in it, so the user can try again
    // without retyping.
    QCOMPARE(f.t.navigator.top(), f.screen);
    QCOMPARE(f.screen->email(), QStringLiteral("a@b.c"));
    const QStringList texts = f.t.messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(matchesMessage(texts.first(), message), qPrintable(texts.first()));
    QCOMPARE(f.t.messages.current().color, palette::error);
}

void TestForgotPasswordScreen::answerAfterClosingShowsNothing()
{
    Fixture f(QStringLiteral("a@b.c"));
    f.t.service.on("POST", resetPath, FakeAnswer::json(200, R"({"success":true})").after(300));
    f.screen->_resetPassword();
    // Closing must happen while the answer is pending, so the test first waits until the service
    // has received the request.
    QTRY_COMPARE(f.t.service.requestCount(), 1);
    f.screen->_close();
    // The answer leaves after 300 ms, so 700 ms is enough for it to come in and show a message if
    // the closed screen still reacted to it.
    QTest::qWait(700);
    QCOMPARE(f.t.navigator.depth(), 1);
    QVERIFY(f.t.messageTexts().isEmpty());
}

} // namespace tst_forgotpasswordscreen

VELMOR_TEST_GUILESS_MAIN(tst_forgotpasswordscreen::TestForgotPasswordScreen)
#include "tst_forgotpasswordscreen.moc"
