// RegisterScreen and EmailVerificationScreen against the fake service.
#include "TestContext.h"
#include "TestMain.h"
#include "base/Palette.h"
#include "screens/account/EmailVerificationScreen.h"
#include "screens/account/LoginScreen.h"
#include "screens/account/RegisterScreen.h"
#include "screens/plans/PlanSelectionScreen.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_registerscreen {

namespace {

const QByteArray registerPath = TestContext::api("/auth/register");
const QByteArray verifyPath = TestContext::api("/auth/verify-email");
const QByteArray resendPath = TestContext::api("/auth/resend-verification");

// Waits until the busy flag has gone up and down again.
template <typename S> bool runsOnce(S* screen, const std::function<void()>& action)
{
    // Attached before the action, which raises the flag during its own call.
    QSignalSpy busy(screen, &S::isLoadingChanged);
    action();
    // An action that was refused, for instance by an input check, never raises the flag. Returning
    // false at once saves waiting out the full 15 seconds.
    if (!screen->isLoading())
        return false;
    // The screen is read again after the wait, so this helper suits only operations that leave it
    // open. Where a success may close it, the tests wait in another way.
    return QTest::qWaitFor([&] { return busy.count() >= 2; }, 15000) && !screen->isLoading();
}

// Opens the registration through the login screen's own link, not by building it, so every test
// also depends on that link. If it opened something else, screen would be null.
struct RegisterFixture {
    TestContext t;
    RegisterScreen* screen = nullptr;

    RegisterFixture()
    {
        auto* login = new LoginScreen(t.context());
        t.navigator.push(login);
        login->_openRegister();
        screen = qobject_cast<RegisterScreen*>(t.navigator.top());
    }
    // Takes the repeated password separately, so a test can make the two differ.
    void fill(const QString& user, const QString& email, const QString& password, const QString& again)
    {
        screen->setUsername(user);
        screen->setEmail(email);
        screen->setPassword(password);
        screen->setPasswordAgain(again);
    }
};

// Puts the verification screen over a login screen, as it lies after a registration. The user id
// 42 comes back in the request bodies and in the plan screen that the tests check.
struct VerifyFixture {
    TestContext t;
    EmailVerificationScreen* screen = nullptr;

    VerifyFixture()
    {
        t.navigator.push(new LoginScreen(t.context()));
        screen = new EmailVerificationScreen(t.context(), 42, QStringLiteral("ayse@example.org"));
        t.navigator.push(screen);
    }
};

// Requires exactly one message, then compares its text and colour. A failed check returns only
// from this function: the failure is recorded and the calling test goes on.
void checkOneMessage(const TestContext& t, const QString& expected, const QColor& color)
{
    const QStringList texts = t.messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(matchesMessage(texts.first(), expected), qPrintable(texts.first()));
    QCOMPARE(t.messages.requested().first().color, color);
}

} // namespace

// Covers two screens that follow each other: a registration may lead to the verification of the
// e-mail address, and that leads on to the choice of a plan. The first group of tests uses
// RegisterFixture, the second VerifyFixture. The two screens read failures differently, so their
// tables of answers are kept apart.
class TestRegisterScreen : public QObject {
    Q_OBJECT
private slots:
    void loginPushesTheRegistration();
    void inputChecks_data();
    void inputChecks();
    void requestCarriesTheFieldsAsTyped();
    void outcomes_data();
    void outcomes();
    void timeLimitEndsTheAttempt();
    void timeLimitCoversTheWholeRequest();

    void codeRules_data();
    void codeRules();
    void seventhCharacterIsNotTaken();
    void verifiedUserChoosesAPlanWithNoWayBack();
    void failedTryIsNotToldOverThePlans();
    void verificationFailures_data();
    void verificationFailures();
    void resendOutcomes_data();
    void resendOutcomes();
    void resendWaitsForARunningVerification();
};

void TestRegisterScreen::loginPushesTheRegistration()
{
    RegisterFixture f;
    // The names are listed from the bottom of the stack to the top, so this fixes the order as
    // well as the depth.
    QCOMPARE(classNames(f.t.navigator.screens()), QStringList({"LoginScreen", "RegisterScreen"}));
    f.screen->_close();
    QCOMPARE(classNames(f.t.navigator.screens()), QStringList({"LoginScreen"}));
}

void TestRegisterScreen::inputChecks_data()
{
    // The four fields stand in the order that fill() takes them: user name, e-mail, password,
    // repeat.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("message");
    QTest::newRow("no user name") << QStringList{"", "a@b.c", "pw", "pw"} << "Tüm alanları doldurun!";
    QTest::newRow("no e-mail") << QStringList{"ali", "", "pw", "pw"} << "Tüm alanları doldurun!";
    // Both passwords are empty and therefore equal, so only the check for empty fields can refuse
    // this row.
    QTest::newRow("no password") << QStringList{"ali", "a@b.c", "", ""} << "Tüm alanları doldurun!";
    // A single space at the end is a difference: the passwords are compared as typed, without
    // trimming.
    QTest::newRow("passwords differ") << QStringList{"ali", "a@b.c", "pw", "pw "} << "Şifreler eşleşmiyor!";
    QTest::newRow("repeat differs in case")
        << QStringList{"ali", "a@b.c", "Pw", "pw"} << "Şifreler eşleşmiyor!";
}

void TestRegisterScreen::inputChecks()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    RegisterFixture f;
    f.fill(fields[0], fields[1], fields[2], fields[3]);
    f.screen->_register();
    // The input is refused before anything starts, so the busy flag is already down when
    // _register() returns.
    QVERIFY(!f.screen->isLoading());
    checkOneMessage(f.t, message, palette::error);
    QTest::qWait(50);
    QCOMPARE(f.t.service.requestCount(), 0);
}

void TestRegisterScreen::requestCarriesTheFieldsAsTyped()
{
    RegisterFixture f;
    // A refusal is used on purpose: it keeps the screen open, which runsOnce() needs, and the
    // request is the same whatever the answer.
    f.t.service.on("POST", registerPath, FakeAnswer::json(400, R"({"success":false})"));
    f.fill(QStringLiteral(" "), QStringLiteral(" ayşe@example.org"), QStringLiteral("p w "),
           QStringLiteral("p w "));
    QVERIFY(runsOnce(f.screen, [&] { f.screen->_register(); }));
    const RecordedRequest sent = f.t.service.lastRequest();
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.target, registerPath);
    // The spaces stay where they were typed, and the repeated password is not sent: it serves only
    // for the comparison on the screen.
    QCOMPARE(sent.body, QByteArray(R"({"username":" ","email":" ayşe@example.org","password":"p w "})"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QVERIFY(!sent.hasHeader("Cookie"));
}

// Each row gives the answer, the message and the stack that must remain. A failure keeps the
// registration open, while a success leaves either the verification or the bare login screen.
void TestRegisterScreen::outcomes_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::addColumn<QStringList>("stack");
    const QStringList stays{"LoginScreen", "RegisterScreen"};
    const QStringList login{"LoginScreen"};
    QTest::newRow("verification required")
        << FakeAnswer::json(200, R"({"success":true,"data":{"user_id":42,"verification_required":true}})")
        << QString() << QStringList{"LoginScreen", "EmailVerificationScreen"};
    // The number 1 is not the boolean true, so no verification is asked for and the user is sent
    // to log in, just as when there is no data at all.
    QTest::newRow("required given as 1")
        << FakeAnswer::json(200, R"({"success":true,"data":{"user_id":42,"verification_required":1}})")
        << "Kayıt başarılı! Giriş yapabilirsiniz." << login;
    QTest::newRow("no data") << FakeAnswer::json(200, R"({"success":true})")
                             << "Kayıt başarılı! Giriş yapabilirsiniz." << login;
    // Only the first sentence is shown: "Ad alınmış. Başka deneyin." is cut after its first full
    // stop, which is kept.
    QTest::newRow("two sentences") << FakeAnswer::json(
                                          400, R"({"success":false,"message":"Ad alınmış. Başka deneyin."})")
                                   << "Ad alınmış." << stays;
    QTest::newRow("no full stop") << FakeAnswer::json(400, R"({"success":false,"message":"Ad alınmış"})")
                                  << "Ad alınmış" << stays;
    // The cut looks for a full stop and nothing more, so the one in "1.5" ends the text too and
    // "Sürüm 1." is left.
    QTest::newRow("stop inside a number")
        << FakeAnswer::json(200, R"({"success":false,"message":"Sürüm 1.5 gerekli"})") << "Sürüm 1." << stays;
    QTest::newRow("400 without message")
        << FakeAnswer::json(400, R"({"success":false})") << "Kayıt başarısız!" << stays;
    // The data would ask for a verification, but the text "true" is no success, so the data is not
    // acted on.
    QTest::newRow("success not a boolean")
        << FakeAnswer::json(200, R"({"success":"true","data":{"user_id":1,"verification_required":true}})")
        << "Kayıt başarısız!" << stays;
    // A 500 gives the connection message even with success true in the body, while a 400 is read
    // for its own message.
    QTest::newRow("500 whatever the body")
        << FakeAnswer::json(500, R"({"success":true})") << "Bağlantı hatası! Lütfen tekrar deneyin." << stays;
    QTest::newRow("not json") << FakeAnswer::text(200, "<html>", "text/html") << "Ağ hatası: *" << stays;
    QTest::newRow("message not a text")
        << FakeAnswer::json(400, R"({"success":false,"message":["a"]})") << "Ağ hatası: *" << stays;
    // The verification screen cannot work without the user id, so its absence counts as an
    // unreadable answer and the registration stays open.
    QTest::newRow("user id missing") << FakeAnswer::json(
                                            200, R"({"success":true,"data":{"verification_required":true}})")
                                     << "Ağ hatası: *" << stays;
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << "Ağ hatası: *" << stays;
}

void TestRegisterScreen::outcomes()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, stack);
    RegisterFixture f;
    // Answers for the same path are handed out in the order they were registered, so the row's
    // answer goes to the first request.
    f.t.service.on("POST", registerPath, answer);
    // A second copy of the request would be answered with success: one press, one request.
    f.t.service.on("POST", registerPath, FakeAnswer::json(200, R"({"success":true,"data":{"user_id":9}})"));
    f.fill(QStringLiteral("ali"), QStringLiteral("ali@example.org"), QStringLiteral("parola"),
           QStringLiteral("parola"));
    // A success closes the screen, so the pointer must be able to turn null. That is why
    // runsOnce() is not used here.
    QPointer<RegisterScreen> screen = f.screen;
    f.screen->_register();
    // Ends when the screen has gone or is idle again. It relies on the flag being up when
    // _register() returns, otherwise it would pass at once.
    QTRY_VERIFY_WITH_TIMEOUT(!screen || !screen->isLoading(), 15000);
    QCOMPARE(f.t.service.requestCount(), 1);
    QCOMPARE(classNames(f.t.navigator.screens()), stack);
    if (message.isEmpty())
        QVERIFY(f.t.messageTexts().isEmpty());
    else
        checkOneMessage(f.t, message, palette::error);
    // Only the row that requires verification gets here. The id comes from the answer, the address
    // from what was typed.
    if (auto* verification = qobject_cast<EmailVerificationScreen*>(f.t.navigator.top())) {
        QCOMPARE(verification->userId(), qint64(42));
        QCOMPARE(verification->email(), QStringLiteral("ali@example.org"));
    }
    if (screen) // a failed attempt keeps what was typed
        QCOMPARE(screen->username(), QStringLiteral("ali"));
}

void TestRegisterScreen::timeLimitEndsTheAttempt()
{
    // Pins the default of 30 seconds, which the tests below replace with short limits.
    QCOMPARE(RegisterScreen::defaultTimeoutMs, 30000);
    RegisterFixture f;
    // The limit must be set before the attempt starts. With 300 ms against an answer due after
    // 3000 ms, the limit is reached first.
    f.screen->setTimeoutMs(300);
    f.t.service.on(
        "POST", registerPath,
        FakeAnswer::json(200, R"({"success":true,"data":{"user_id":1,"verification_required":true}})")
            .after(3000));
    f.fill(QStringLiteral("ali"), QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("pw"));
    QVERIFY(runsOnce(f.screen, [&] { f.screen->_register(); }));
    checkOneMessage(f.t, QStringLiteral("Ağ hatası: Exception: İstek zaman aşımına uğradı"), palette::error);
    // Running out of time is a failure like the others: the screen stays open for another try.
    QCOMPARE(f.t.navigator.top(), f.screen);
}

void TestRegisterScreen::timeLimitCoversTheWholeRequest()
{
    // A server that sends a byte every 50 ms is never silent, yet the answer takes seconds: the limit
    // is on the whole request, so the attempt ends at it.
    RegisterFixture f;
    // The body has 66 bytes, so at 50 ms each it takes about 3.3 seconds, far beyond 500 ms. A
    // limit that began anew with every byte would never be reached.
    f.screen->setTimeoutMs(500);
    f.t.service.on(
        "POST", registerPath,
        FakeAnswer::json(200, R"({"success":true,"data":{"user_id":1,"verification_required":true}})")
            .trickled(50));
    f.fill(QStringLiteral("ali"), QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("pw"));
    QVERIFY(runsOnce(f.screen, [&] { f.screen->_register(); }));
    checkOneMessage(f.t, QStringLiteral("Ağ hatası: Exception: İstek zaman aşımına uğradı"), palette::error);
    QCOMPARE(f.t.navigator.top(), f.screen);
}

// An empty code has its own message. Anything else that is not six digits from 0 to 9 gets the
// second one.
void TestRegisterScreen::codeRules_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << ""
                           << "Doğrulama kodunu girin!";
    QTest::newRow("five digits") << "12345"
                                 << "Doğrulama kodu 6 haneli sayı olmalıdır!";
    QTest::newRow("a letter") << "12a456"
                              << "Doğrulama kodu 6 haneli sayı olmalıdır!";
    // Six characters long, but the leading space is not cut off, so it fails as a character that
    // is no digit.
    QTest::newRow("a space") << " 12345"
                             << "Doğrulama kodu 6 haneli sayı olmalıdır!";
    // These rows hold six characters that Unicode counts as decimal digits. They are refused all
    // the same, so a check such as QChar::isDigit() would be too wide here.
    QTest::newRow("other script's digits")
        << QString::fromUtf8("١٢٣٤٥٦") << "Doğrulama kodu 6 haneli sayı olmalıdır!";
    QTest::newRow("full-width digits")
        << QString::fromUtf8("１２３４５６") << "Doğrulama kodu 6 haneli sayı olmalıdır!";
}

void TestRegisterScreen::codeRules()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    VerifyFixture f;
    f.screen->setCode(code);
    // The field takes wrong characters as they are. They are judged only when _verifyEmail() is
    // called.
    QCOMPARE(f.screen->code(), code);
    f.screen->_verifyEmail();
    QVERIFY(!f.screen->isLoading());
    checkOneMessage(f.t, message, palette::error);
    QTest::qWait(50);
    QCOMPARE(f.t.service.requestCount(), 0);
}

void TestRegisterScreen::seventhCharacterIsNotTaken()
{
    VerifyFixture f;
    f.screen->setCode(QStringLiteral("123456"));
    f.screen->setCode(QStringLiteral("1234567"));
    // Six characters are the most the field holds: after a longer text it still reads 123456.
    QCOMPARE(f.screen->code(), QStringLiteral("123456"));
}

void TestRegisterScreen::verifiedUserChoosesAPlanWithNoWayBack()
{
    VerifyFixture f;
    f.t.service.on("POST", verifyPath,
                   FakeAnswer::json(200, R"({"success":true,"data":{"username":"ayşe"}})"));
    // The plan screen asks for its list when it opens, so that request needs an answer too, here
    // an empty list.
    f.t.service.on("GET", TestContext::api("/plans"),
                   FakeAnswer::json(200, R"({"success":true,"data":{"plans":[]}})"));
    // The leading zero matters: read as a number the code would shrink to 12345.
    f.screen->setCode(QStringLiteral("012345"));
    f.screen->_verifyEmail();
    // The verification screen has been replaced by the plan screen, while the login screen stays
    // below.
    QTRY_COMPARE(classNames(f.t.navigator.screens()), QStringList({"LoginScreen", "PlanSelectionScreen"}));
    // The first request is taken, not the last, because the request for the plans follows the
    // verification.
    const RecordedRequest sent = f.t.service.requests().first();
    QCOMPARE(sent.target, verifyPath);
    // The user id travels as a number and the code as a text, which is what keeps its zero.
    QCOMPARE(sent.body, QByteArray(R"({"user_id":42,"code":"012345"})"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QVERIFY(!sent.hasHeader("Cookie"));
    auto* plans = qobject_cast<PlanSelectionScreen*>(f.t.navigator.top());
    QCOMPARE(plans->userId(), qint64(42));
    QCOMPARE(plans->username(), QStringLiteral("ayşe"));
    QVERIFY(!plans->canGoBack());
    // Closing must have no effect on this screen, though a login screen lies beneath it.
    plans->_close();
    QCOMPARE(f.t.navigator.top(), plans);
    QVERIFY(f.t.messageTexts().isEmpty());
}

void TestRegisterScreen::failedTryIsNotToldOverThePlans()
{
    VerifyFixture f;
    // The two answers for the same path are used in turn: the first try is refused and the second
    // succeeds.
    f.t.service.on("POST", verifyPath,
                   FakeAnswer::json(400, R"({"success":false,"message":"Doğrulama kodu hatalı."})"));
    f.t.service.on("POST", verifyPath,
                   FakeAnswer::json(200, R"({"success":true,"data":{"username":"ayşe"}})"));
    f.t.service.on("GET", TestContext::api("/plans"),
                   FakeAnswer::json(200, R"({"success":true,"data":{"plans":[]}})"));
    f.screen->setCode(QStringLiteral("111111"));
    f.screen->_verifyEmail();
    // The second try may start only when the first has ended, and its message on display is the
    // sign of that.
    QTRY_COMPARE(f.t.messages.text(), QStringLiteral("Doğrulama kodu hatalı."));
    f.screen->setCode(QStringLiteral("012345"));
    f.screen->_verifyEmail();
    QTRY_COMPARE(classNames(f.t.navigator.screens()), QStringList({"LoginScreen", "PlanSelectionScreen"}));
    // The earlier try's message ended with its screen.
    QVERIFY(!f.t.messages.showing());
}

void TestRegisterScreen::verificationFailures_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    // The whole message is shown, both sentences of it, where the registration would stop after
    // the first full stop.
    QTest::newRow("wrong code") << FakeAnswer::json(
                                       200, R"({"success":false,"message":"Kod hatalı. Tekrar deneyin."})")
                                << "Kod hatalı. Tekrar deneyin.";
    QTest::newRow("no message") << FakeAnswer::json(200, R"({"success":false})") << "Doğrulama başarısız!";
    // The number 1 is a plain refusal on this screen, while the account reactivation on the login
    // screen takes it for an unreadable answer.
    QTest::newRow("success not a boolean")
        << FakeAnswer::json(200, R"({"success":1})") << "Doğrulama başarısız!";
    // A refusal's own words, whatever its status; without them it is a connection failure.
    QTest::newRow("400 with a message")
        << FakeAnswer::json(400, R"({"success":false,"message":"Doğrulama kodu hatalı."})")
        << "Doğrulama kodu hatalı.";
    QTest::newRow("429 with a message")
        << FakeAnswer::json(429, R"({"success":false,"message":"Çok fazla deneme"})") << "Çok fazla deneme";
    // Without a message the status decides the text: a 400 is a connection failure, while the same
    // body with 200 gives "Doğrulama başarısız!".
    QTest::newRow("400 without a message")
        << FakeAnswer::json(400, R"({"success":false})") << "Bağlantı hatası!";
    QTest::newRow("502 page") << FakeAnswer::text(502, "<html>Bad Gateway</html>", "text/html")
                              << "Bağlantı hatası!";
    // The type claims JSON, but the body ends after its opening brace. The content is judged, not
    // the header.
    QTest::newRow("not json") << FakeAnswer::text(200, "{", "application/json") << "Ağ hatası: *";
    QTest::newRow("message not a text")
        << FakeAnswer::json(200, R"({"success":false,"message":7})") << "Ağ hatası: *";
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << "Ağ hatası: *";
}

void TestRegisterScreen::verificationFailures()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    VerifyFixture f;
    f.t.service.on("POST", verifyPath, answer);
    f.screen->setCode(QStringLiteral("123456"));
    QVERIFY(runsOnce(f.screen, [&] { f.screen->_verifyEmail(); }));
    checkOneMessage(f.t, message, palette::error);
    QCOMPARE(f.t.navigator.top(), f.screen);
    // The code stays in the field after a failure, so a mistyped digit can be corrected.
    QCOMPARE(f.screen->code(), QStringLiteral("123456"));
}

// The only table with a colour column, since a sent code is reported in palette::success and every
// other outcome in palette::error.
void TestRegisterScreen::resendOutcomes_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QColor>("color");
    QTest::newRow("sent") << FakeAnswer::json(200, R"({"success":true})") << "Yeni doğrulama kodu gönderildi!"
                          << palette::success;
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false,"message":"Çok fazla istek"})")
                             << "Çok fazla istek" << palette::error;
    QTest::newRow("refused, no message")
        << FakeAnswer::json(200, R"({"success":false})") << "Kod gönderilemedi!" << palette::error;
    // The body says success, but the 404 outweighs it, so no code is reported as sent.
    QTest::newRow("404") << FakeAnswer::json(404, R"({"success":true})") << "Bağlantı hatası!"
                         << palette::error;
    QTest::newRow("429 with a message")
        << FakeAnswer::json(429, R"({"success":false,"message":"Saatte en fazla 3 kod"})")
        << "Saatte en fazla 3 kod" << palette::error;
    QTest::newRow("not json") << FakeAnswer::text(200, "ok", "text/plain") << "Ağ hatası: *"
                              << palette::error;
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << "Ağ hatası: *" << palette::error;
}

void TestRegisterScreen::resendOutcomes()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    QFETCH(QColor, color);
    VerifyFixture f;
    f.t.service.on("POST", resendPath, answer);
    // No code has been entered: asking for a new one must work with an empty field. The screen
    // stays open on success too, so runsOnce() can be used.
    QVERIFY(runsOnce(f.screen, [&] { f.screen->_resendCode(); }));
    const RecordedRequest sent = f.t.service.lastRequest();
    QCOMPARE(sent.target, resendPath);
    // The user id is all that is sent. The address shown on the screen is not part of the request.
    QCOMPARE(sent.body, QByteArray(R"({"user_id":42})"));
    QVERIFY(!sent.hasHeader("Cookie"));
    checkOneMessage(f.t, message, color);
}

void TestRegisterScreen::resendWaitsForARunningVerification()
{
    VerifyFixture f;
    // The delay keeps the verification running while the second call is made right after it.
    f.t.service.on("POST", verifyPath, FakeAnswer::json(200, R"({"success":false})").after(300));
    f.t.service.on("POST", resendPath, FakeAnswer::json(200, R"({"success":true})"));
    f.screen->setCode(QStringLiteral("123456"));
    // Both calls happen before the event loop runs again, so _resendCode() finds the busy flag up
    // and must return without sending.
    QVERIFY(runsOnce(f.screen, [&] {
        f.screen->_verifyEmail();
        f.screen->_resendCode();
    }));
    // The resend had an answer waiting, so a request of its own would be counted here and its
    // success message would appear in the list below.
    QCOMPARE(f.t.service.requestCount(), 1);
    QCOMPARE(f.t.messageTexts(), QStringList{"Doğrulama başarısız!"});
}

} // namespace tst_registerscreen

VELMOR_TEST_GUILESS_MAIN(tst_registerscreen::TestRegisterScreen)
#include "tst_registerscreen.moc"
