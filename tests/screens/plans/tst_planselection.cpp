// PlanSelectionScreen and its plan records against the fake service.
#include "Opener.h"
#include "TestContext.h"
#include "TestMain.h"
#include "base/Palette.h"
#include "model/PlanRecords.h"
#include "screens/plans/PaymentFormDialog.h"
#include "screens/plans/PlanSelectionScreen.h"

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_planselection {

namespace {

// Used both to register the fake answers and to check the target of the sent request, so the two
// cannot drift apart.
const QByteArray plansPath = TestContext::api("/plans");
const QByteArray choosePath = TestContext::api("/auth/choose-plan");

// The records are chosen to differ: a free plan, a paid plan whose price is text and whose feature
// is an object, and a record without an id. Positions and ids do not match: _selectPlanAt(1) means
// the card of Premium, while _selectPlan(1) means the plan with id 1, Free. Changing the order or
// the ids breaks most of the screen tests below.
const QByteArray threePlans = R"({"success":true,"data":{"plans":[
    {"id":1,"name":"Free","price":0,"features":["Not"],"is_recommended":0},
    {"id":2,"name":"Premium","price":"49.90","features":[{"name":"AI"}],"is_recommended":1},
    {"name":"Kimliksiz","price":5}]}})";

// Brings a test to the point where the plan list has been answered, well or badly. Tests that need
// an activation add its answer afterwards, before they select a plan.
struct Fixture {
    TestContext t;
    PlanSelectionScreen* screen = nullptr;

    explicit Fixture(const FakeAnswer& plans = FakeAnswer::json(200, threePlans))
    {
        // Registered before the screen exists, so that its first load already finds an answer.
        t.service.on("GET", plansPath, plans);
        // Lies beneath the plan screen, which gives it something to go back to. The tests on
        // leaving, activating and failing tell by this entry what happened to the stack.
        t.navigator.push(new Opener);
        screen = new PlanSelectionScreen(t.context(), 7, QStringLiteral("ayşe"), false);
        t.navigator.push(screen);
        // Waits for the end of the load and not for its success, since the failure tests use this
        // fixture too. On a timeout the macro leaves only this constructor, with the failure
        // already recorded.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 15000);
    }
};

// Goes through fromUtf8 so that Turkish letters in the literals, as in "Sınırsız not", reach the
// parser intact.
Json plan(const char* text)
{
    return json::parse(QString::fromUtf8(text));
}

} // namespace

// The first group of slots checks the functions in plans on bare records, with no screen or
// service. The others build their own Fixture, one for each data row, so no answer, message or
// screen passes from one test to the next.
class TestPlanSelection : public QObject {
    Q_OBJECT
private slots:
    void priceReading_data();
    void priceReading();
    void recommendation_data();
    void recommendation();
    void featureLines();
    void nameAndId();

    void loadShowsThePlansInOrder();
    void loadFailures_data();
    void loadFailures();
    void failedLoadCanBeTriedAgain();
    void pushedScreenCanBeLeft();

    void freePlanClearsTheStackToALogin();
    void activationFailures_data();
    void activationFailures();
    void tapsWaitForARunningActivation();
    void unlistedPlanIsNotFound();
    void cardWithoutIdDoesNothing();
    void paidPlanOpensThePaymentDialog();
};

// A price that cannot be read as a positive number counts as zero and so as free: the rows for a
// missing, negative, boolean, null or list value all expect "Ücretsiz".
void TestPlanSelection::priceReading_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("free");
    QTest::newRow("zero") << R"({"price":0})"
                          << "Ücretsiz" << true;
    QTest::newRow("missing") << R"({})"
                             << "Ücretsiz" << true;
    QTest::newRow("text not a number") << R"({"price":"bedava"})"
                                       << "Ücretsiz" << true;
    QTest::newRow("negative") << R"({"price":-5})"
                              << "Ücretsiz" << true;
    QTest::newRow("boolean") << R"({"price":true})"
                             << "Ücretsiz" << true;
    QTest::newRow("null") << R"({"price":null})"
                          << "Ücretsiz" << true;
    QTest::newRow("list") << R"({"price":[49]})"
                          << "Ücretsiz" << true;
    // Text and number must give the same result: "49.90" and 49.9 both round to 50 for display and
    // both stay paid.
    QTest::newRow("text 49.90") << R"({"price":"49.90"})"
                                << "50 TL/ay" << false;
    QTest::newRow("number 49.9") << R"({"price":49.9})"
                                 << "50 TL/ay" << false;
    QTest::newRow("integer") << R"({"price":149})"
                             << "149 TL/ay" << false;
    // Whether a plan is free is decided on the price before rounding. 0.4 is shown as 0 but is
    // still paid, so it must not read "Ücretsiz".
    QTest::newRow("0.4 is paid") << R"({"price":0.4})"
                                 << "0 TL/ay" << false;
    // Tells rounding half up from rounding half to even, which would turn 2.5 into 2.
    QTest::newRow("half rounds up") << R"({"price":2.5})"
                                    << "3 TL/ay" << false;
    // The number is too large for a double. It has to count as no price at all, not as an infinite
    // one.
    QTest::newRow("text beyond a double") << R"({"price":"1e999"})"
                                          << "Ücretsiz" << true;
    QTest::newRow("text zero") << R"({"price":"0.00"})"
                               << "Ücretsiz" << true;
}

// priceText sees only the number from planPrice, while isFree gets the whole record. Checking both
// on one record keeps the label and the free or paid decision in step.
void TestPlanSelection::priceReading()
{
    QFETCH(QString, record);
    QFETCH(QString, text);
    QFETCH(bool, free);
    const Json value = json::parse(record);
    QCOMPARE(plans::priceText(plans::planPrice(value)), text);
    QCOMPARE(plans::isFree(value), free);
}

// Just the number 1, the text "1" and a JSON true recommend a plan. Other values that might pass
// as true, such as 2 or the text "true", do not.
void TestPlanSelection::recommendation_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("recommended");
    QTest::newRow("integer 1") << R"({"is_recommended":1})" << true;
    QTest::newRow("text 1") << R"({"is_recommended":"1"})" << true;
    QTest::newRow("true") << R"({"is_recommended":true})" << true;
    QTest::newRow("integer 0") << R"({"is_recommended":0})" << false;
    QTest::newRow("false") << R"({"is_recommended":false})" << false;
    QTest::newRow("text true") << R"({"is_recommended":"true"})" << false;
    QTest::newRow("missing") << R"({})" << false;
    QTest::newRow("integer 2") << R"({"is_recommended":2})" << false;
}

void TestPlanSelection::recommendation()
{
    QFETCH(QString, record);
    QFETCH(bool, recommended);
    QCOMPARE(plans::isRecommended(json::parse(record)), recommended);
}

void TestPlanSelection::featureLines()
{
    // One line comes out for each entry, in the same order. An object gives its name, or "Özellik"
    // when the name is missing or null, as for {"id":3}. Numbers and booleans become text, and 2.0
    // keeps its decimal place.
    QCOMPARE(
        plans::featureTexts(plan(
            R"({"features":["Sınırsız not",{"name":"AI özet"},{"id":3},{"name":null},{"name":5},7,2.0,true]})")),
        QStringList({"Sınırsız not", "AI özet", "Özellik", "Özellik", "5", "7", "2.0", "true"}));
    // Anything but a list gives no lines: a lone text is not taken as one feature, nor is an
    // object with a name.
    QVERIFY(plans::featureTexts(plan(R"({"features":"Sınırsız not"})")).isEmpty());
    QVERIFY(plans::featureTexts(plan(R"({"features":{"name":"x"}})")).isEmpty());
    QVERIFY(plans::featureTexts(plan(R"({})")).isEmpty());
}

void TestPlanSelection::nameAndId()
{
    QCOMPARE(plans::planName(plan(R"({})")), QStringLiteral("Plan"));
    QCOMPARE(plans::planName(plan(R"({"name":"Pro"})")), QStringLiteral("Pro"));
    // Only a JSON integer is an id. The text "3" and the decimal 3.0 are not converted, so a
    // record carrying them has no id.
    QCOMPARE(plans::planId(plan(R"({"id":3})")), std::optional<qint64>(3));
    QCOMPARE(plans::planId(plan(R"({"id":"3"})")), std::nullopt);
    QCOMPARE(plans::planId(plan(R"({"id":3.0})")), std::nullopt);
}

void TestPlanSelection::loadShowsThePlansInOrder()
{
    Fixture f;
    // Nothing has been sent since the fixture's load, so the last request is the one for the
    // plans.
    const RecordedRequest sent = f.t.service.lastRequest();
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(sent.target, plansPath);
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QVERIFY(!sent.hasHeader("Cookie"));
    QVERIFY(sent.body.isEmpty());
    const QVariantList cards = f.screen->planCards();
    // The record without an id still gets its card; it is not filtered out.
    QCOMPARE(cards.size(), 3);
    // Follows one record through to its card: the price "49.90" becomes "50 TL/ay", is_recommended
    // 1 becomes true and the feature object is reduced to its name.
    const QVariantMap premium = cards[1].toMap();
    QCOMPARE(premium["name"].toString(), QStringLiteral("Premium"));
    QCOMPARE(premium["priceText"].toString(), QStringLiteral("50 TL/ay"));
    QVERIFY(premium["recommended"].toBool());
    QCOMPARE(premium["features"].toStringList(), QStringList{"AI"});
    QCOMPARE(cards[0].toMap()["priceText"].toString(), QStringLiteral("Ücretsiz"));
    QVERIFY(!f.screen->loadFailed());
    QVERIFY(f.t.messageTexts().isEmpty());
}

void TestPlanSelection::loadFailures_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false,"message":"Bakımda"})")
                             << "Bakımda";
    QTest::newRow("refused, no message")
        << FakeAnswer::json(200, R"({"success":false})") << "Planlar yüklenemedi";
    // The status outranks the body: success is true here, yet the load fails with the connection
    // message.
    QTest::newRow("500") << FakeAnswer::json(500, R"({"success":true})") << "Bağlantı hatası!";
    QTest::newRow("not json") << FakeAnswer::text(200, "<html>", "text/html") << "Ağ hatası: *";
    QTest::newRow("plans not a list")
        << FakeAnswer::json(200, R"({"success":true,"data":{"plans":{"id":1}}})") << "Ağ hatası: *";
    QTest::newRow("plans a text") << FakeAnswer::json(200, R"({"success":true,"data":{"plans":"yok"}})")
                                  << "Ağ hatası: *";
    // A message of the wrong type makes the whole answer unreadable. It does not fall back to
    // "Planlar yüklenemedi", which is kept for a refusal without a message.
    QTest::newRow("message not a text")
        << FakeAnswer::json(200, R"({"success":false,"message":{}})") << "Ağ hatası: *";
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << "Ağ hatası: *";
    // The one failure without a message: the screen has no cards and reports a failed load, but
    // nothing pops up.
    QTest::newRow("no plans key") << FakeAnswer::json(200, R"({"success":true,"data":{}})") << QString();
}

// The load under test runs inside the fixture, so everything after it only looks at the outcome.
void TestPlanSelection::loadFailures()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f(answer);
    QVERIFY(f.screen->planCards().isEmpty());
    QVERIFY(f.screen->loadFailed());
    const QStringList texts = f.t.messageTexts();
    // An empty expected message means that no message at all may have been shown, not one with
    // empty text.
    QCOMPARE(texts.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QVERIFY2(matchesMessage(texts.first(), message), qPrintable(texts.first()));
        QCOMPARE(f.t.messages.current().color, palette::error);
    }
}

void TestPlanSelection::failedLoadCanBeTriedAgain()
{
    Fixture f(FakeAnswer::dropped());
    QVERIFY(f.screen->loadFailed());
    // The dropped answer is removed before the good one is added, so that the retry cannot meet it
    // again.
    f.t.service.clearAnswers();
    f.t.service.on("GET", plansPath, FakeAnswer::json(200, threePlans));
    f.screen->_loadPlans();
    // Checked before the event loop runs again: the loading flag has to be set by the call itself,
    // not once the answer arrives.
    QVERIFY(f.screen->isLoading());
    QTRY_VERIFY(!f.screen->isLoading());
    QVERIFY(!f.screen->loadFailed());
    QCOMPARE(f.screen->planCards().size(), 3);
}

void TestPlanSelection::pushedScreenCanBeLeft()
{
    Fixture f;
    QVERIFY(f.screen->canGoBack());
    f.screen->_close();
    QCOMPARE(classNames(f.t.navigator.screens()), QStringList{"Opener"});
}

// Plan 1 costs 0, so selecting it sends the activation at once and opens no payment form.
void TestPlanSelection::freePlanClearsTheStackToALogin()
{
    Fixture f;
    f.t.service.on("POST", choosePath, FakeAnswer::json(200, R"({"success":true})"));
    f.screen->_selectPlan(1);
    QVERIFY(f.screen->isProcessing());
    // The login replaces the whole stack, Opener included. The plan screen has left it by now, so
    // the checks below read the service and the messages and leave f.screen alone.
    QTRY_COMPARE(classNames(f.t.navigator.screens()), QStringList{"LoginScreen"});
    const RecordedRequest sent = f.t.service.lastRequest();
    QCOMPARE(sent.target, choosePath);
    // Compared as bytes, so the order of the keys and the lack of spaces count. 7 is the user id
    // given to the screen in the fixture.
    QCOMPARE(sent.body, QByteArray(R"({"user_id":7,"plan_id":1})"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QVERIFY(!sent.hasHeader("Cookie"));
    QCOMPARE(f.t.messageTexts(), QStringList{"Ücretsiz plan aktifleştirildi!"});
    QCOMPARE(f.t.messages.current().color, palette::success);
}

void TestPlanSelection::activationFailures_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("refused") << FakeAnswer::json(200,
                                                 R"({"success":false,"message":"Ücretli planınız sürüyor"})")
                             << "Ücretli planınız sürüyor";
    QTest::newRow("refused, no message")
        << FakeAnswer::json(200, R"({"success":false})") << "Plan aktifleştirilemedi!";
    // On an error status the text is built from the code, and the message in the body is ignored.
    QTest::newRow("403") << FakeAnswer::json(403, R"({"success":false,"message":"x"})") << "HTTP Hatası: 403";
    QTest::newRow("not json") << FakeAnswer::text(200, "tamam", "text/plain") << "API yanıt formatı hatalı!";
    // As in the load, a message that is not text spoils the answer, so the default refusal text is
    // not used.
    QTest::newRow("message not a text")
        << FakeAnswer::json(200, R"({"success":false,"message":1})") << "API yanıt formatı hatalı!";
    QTest::newRow("connection dropped") << FakeAnswer::dropped() << "Ağ hatası: *";
}

void TestPlanSelection::activationFailures()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f;
    f.t.service.on("POST", choosePath, answer);
    // A second copy of the request would activate the plan: one press, one request.
    f.t.service.on("POST", choosePath, FakeAnswer::json(200, R"({"success":true})"));
    f.screen->_selectPlan(1);
    QTRY_VERIFY_WITH_TIMEOUT(!f.screen->isProcessing(), 15000);
    // A request sent again after the dropped connection would make this three, and its successful
    // answer would replace the stack checked next.
    QCOMPARE(f.t.service.requests().count(), 2); // the plans and one activation
    QCOMPARE(classNames(f.t.navigator.screens()), QStringList({"Opener", "PlanSelectionScreen"}));
    const QStringList texts = f.t.messageTexts();
    QCOMPARE(texts.size(), 1);
    QVERIFY2(matchesMessage(texts.first(), message), qPrintable(texts.first()));
    QCOMPARE(f.t.messages.current().color, palette::error);
}

void TestPlanSelection::tapsWaitForARunningActivation()
{
    Fixture f;
    // The delay of 300 ms keeps the first activation unanswered while the next selections are
    // made.
    f.t.service.on("POST", choosePath, FakeAnswer::json(200, R"({"success":false})").after(300));
    f.screen->_selectPlanAt(0);
    f.screen->_selectPlanAt(0);
    // Plan 2 is paid and would open the payment form if it got through, which the check for no
    // dialogs would catch.
    f.screen->_selectPlan(2);
    QTRY_VERIFY(!f.screen->isProcessing());
    QCOMPARE(f.t.service.requestCount(), 2); // the plans and one activation
    QVERIFY(f.t.navigator.dialogs().isEmpty());
}

void TestPlanSelection::unlistedPlanIsNotFound()
{
    Fixture f;
    f.screen->_selectPlan(99);
    // The selection is kept even though the lookup fails.
    QCOMPARE(f.screen->selectedPlanId(), qint64(99));
    QCOMPARE(f.t.messageTexts(), QStringList{"Plan bulunamadı!"});
    QVERIFY(f.t.navigator.dialogs().isEmpty());
}

void TestPlanSelection::cardWithoutIdDoesNothing()
{
    Fixture f;
    // Position 2 holds the record without an id.
    f.screen->_selectPlanAt(2);
    // Leaves time for a wrongly sent request or a late message to turn up. The one request
    // expected is the load.
    QTest::qWait(50);
    QCOMPARE(f.t.service.requestCount(), 1);
    QVERIFY(f.t.messageTexts().isEmpty());
    QVERIFY(f.t.navigator.dialogs().isEmpty());
}

void TestPlanSelection::paidPlanOpensThePaymentDialog()
{
    Fixture f;
    f.screen->_selectPlanAt(1);
    QCOMPARE(f.t.navigator.dialogs().size(), 1);
    auto* dialog = qobject_cast<PaymentFormDialog*>(f.t.navigator.dialogs().first());
    QVERIFY(dialog);
    // Tapping beside the form must not close it, so it has to be ended through requestClose.
    QVERIFY(!f.t.navigator.isDismissible(dialog));
    QCOMPARE(f.screen->planRecord(2)["name"], "Premium");
    const Json unknown = f.screen->planRecord(55);
    QCOMPARE(unknown["name"], "Bilinmeyen Plan");
    QCOMPARE(unknown["id"], 55);
    QCOMPARE(unknown["price"], 0);
    // Its own close button ends it with nothing shown.
    dialog->requestClose();
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    // The dialog is already gone here; the wait is for a message that its closing might still
    // bring.
    QTest::qWait(50);
    QVERIFY(f.t.messageTexts().isEmpty());
    QCOMPARE(f.t.navigator.top(), f.screen);
}

} // namespace tst_planselection

VELMOR_TEST_GUILESS_MAIN(tst_planselection::TestPlanSelection)
#include "tst_planselection.moc"
