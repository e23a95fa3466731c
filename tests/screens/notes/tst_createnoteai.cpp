// The AI helpers of note creation against the fake service: when they may be used, the requests,
// every outcome of both, and the two dialogs.
#include "CreateNoteFixture.h"
#include "TestMain.h"
#include "app/Navigator.h"
#include "base/Palette.h"
#include "screens/notes/AiDialogs.h"

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_createnoteai {

namespace {

// Each path serves twice: to register the fake answer and to compare with the path of the recorded
// request. Both are namespace-scope constants, so api() runs during static initialisation, before
// main.
const QByteArray tagsPath = TestContext::api("/ai/suggest-tags");
const QByteArray summaryPath = TestContext::api("/ai/generate-summary");

} // namespace

// The tests share no state: each builds its own CreateFixture, whose service records requests,
// whose navigator holds the open dialogs and whose message log keeps the text and colour shown. A
// test that expects an answer registers it before asking, calls the screen's methods directly,
// then waits with the QTRY_ macros, because the answer arrives through the event loop. A slot
// ending in _data supplies the rows for the slot named without it.
class TestCreateNoteAi : public QObject {
    Q_OBJECT
private slots:
    void buttonsFollowTheBodyAndTheBusyFlag();
    void emptyBodySendsNothing_data();
    void emptyBodySendsNothing();
    void tagSuggestionOutcomes_data();
    void tagSuggestionOutcomes();
    void summaryOutcomes_data();
    void summaryOutcomes();
    void addAllAppendsTheNewOnesInOrder();
    void oneChipAddsOneTagAndAskingAgainSendsAgain();
    void dismissedDialogsChangeNothing();
    void summaryReplacesTheBody();
    void missingSummaryEmptiesTheBodyWhenUsed();
    void answerAfterClosingDoesNothing();
};

// canUseAi needs a non-empty body and a screen that is not busy. The spy counts real changes of
// that combined value, so both halves are checked through one signal.
void TestCreateNoteAi::buttonsFollowTheBodyAndTheBusyFlag()
{
    CreateFixture f;
    QSignalSpy changes(f.screen, &CreateNoteScreen::canUseAiChanged);
    QVERIFY(!f.screen->canUseAi());
    f.screen->setBodyText(QStringLiteral("a"));
    QVERIFY(f.screen->canUseAi());
    f.screen->setBodyText(QStringLiteral(" "));
    QVERIFY(f.screen->canUseAi()); // blanks are a body too
    // Going from "a" to a blank leaves the value true, so the signal must have fired just once,
    // for the step from empty to "a".
    QCOMPARE(changes.size(), 1);
    // The 200 ms delay keeps the request open long enough for the checks below to see the busy
    // state. The empty tag list means that no dialog opens at the end.
    f.t.service.on("POST", tagsPath,
                   FakeAnswer::json(200, R"({"success":true,"data":{"tags":[]}})").after(200));
    f.screen->_generateTags();
    // Checked without waiting: the flag has to be set before _generateTags returns, or a second
    // call made right after it could send another request.
    QVERIFY(f.screen->isBusy());
    QVERIFY(!f.screen->canUseAi());
    f.screen->_generateSummary(); // refused while busy
    f.screen->_createNote();
    QTRY_VERIFY(!f.screen->isBusy());
    QVERIFY(f.screen->canUseAi());
    // One change for the first text, one to false when the request starts and one back to true
    // when it ends: 1 + 1 + 1 = 3.
    QCOMPARE(changes.size(), 3);
    // Only the tag request went out, so neither the summary nor the note creation tried above
    // reached the service while the screen was busy.
    QCOMPARE(f.t.service.requestCount(), 1);
}

// The two helpers share the rule but not the wording, so the row carries both the choice of helper
// and its message.
void TestCreateNoteAi::emptyBodySendsNothing_data()
{
    QTest::addColumn<bool>("tags");
    QTest::addColumn<QString>("message");
    QTest::newRow("tags") << true << "Etiket önerisi için önce içerik yazın";
    QTest::newRow("summary") << false << "Özet oluşturmak için önce içerik yazın";
}

void TestCreateNoteAi::emptyBodySendsNothing()
{
    QFETCH(bool, tags);
    QFETCH(QString, message);
    CreateFixture f;
    tags ? f.screen->_generateTags() : f.screen->_generateSummary();
    // Read straight after the call, so the refusal must come at once and not from an answer of the
    // service.
    QCOMPARE(f.message(), message);
    QCOMPARE(f.t.messages.requested().first().color, palette::error);
    QVERIFY(!f.screen->isBusy());
    // Gives a request sent by mistake time to arrive. Without the wait the count could still be 0
    // merely because the event loop had not run.
    QTest::qWait(50);
    QCOMPARE(f.t.service.requestCount(), 0);
}

// An empty `shown` tells the test to expect a message and no dialog; a filled one expects a dialog
// and no message, which leaves `message` and `color` unused. A message ending in * fixes only the
// beginning, since the error detail after it varies.
void TestCreateNoteAi::tagSuggestionOutcomes_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QColor>("color");
    // The dialog gets the list exactly as sent, with the blanks around " Proje " and with the
    // empty entry. Empty entries are dropped later, when tags are added, as the add-all test
    // shows.
    QTest::newRow("suggestions") << FakeAnswer::json(
                                        200, R"({"success":true,"data":{"tags":["toplantı"," Proje ",""]}})")
                                 << QStringList{"toplantı", " Proje ", ""} << QString() << QColor();
    QTest::newRow("empty list") << FakeAnswer::json(200, R"({"success":true,"data":{"tags":[]}})")
                                << QStringList{} << "Bu içerik için etiket önerisi bulunamadı"
                                << palette::error;
    // A data map without tags counts as an empty list, while a missing data map further down is a
    // malformed answer with a different message.
    QTest::newRow("tags missing") << FakeAnswer::json(200, R"({"success":true,"data":{}})") << QStringList{}
                                  << "Bu içerik için etiket önerisi bulunamadı" << palette::error;
    // In these rows a refusal that speaks of plan limits keeps the service's own text but appears
    // in the warning colour instead of the error colour.
    QTest::newRow("refused with a plan limit")
        << FakeAnswer::json(
               200, R"({"success":false,"message":"AI özellikleri planınızın limitlerine dahil değil"})")
        << QStringList{} << "AI özellikleri planınızın limitlerine dahil değil" << palette::warning;
    QTest::newRow("refused without a message")
        << FakeAnswer::json(200, R"({"success":false})") << QStringList{} << "Etiket önerisi oluşturulamadı"
        << palette::error;
    // The body is a valid success with a tag in it, so this row proves that the status is judged
    // first and the body is then ignored.
    QTest::newRow("status 500") << FakeAnswer::json(500, R"({"success":true,"data":{"tags":["a"]}})")
                                << QStringList{} << "AI servisi şu anda kullanılamıyor" << palette::error;
    QTest::newRow("status 403") << FakeAnswer::json(403, "{}") << QStringList{}
                                << "AI servisi şu anda kullanılamıyor" << palette::error;
    QTest::newRow("not JSON") << FakeAnswer::text(200, "<html>", "text/html") << QStringList{}
                              << "Etiket önerisi hatası: *" << palette::error;
    // A missing success flag is a malformed answer, not a refusal, so the text is not the one used
    // for success false.
    QTest::newRow("success missing") << FakeAnswer::json(200, R"({"data":{"tags":["a"]}})") << QStringList{}
                                     << "Etiket önerisi hatası: *" << palette::error;
    QTest::newRow("data not a map") << FakeAnswer::json(200, R"({"success":true,"data":["a"]})")
                                    << QStringList{} << "Etiket önerisi hatası: *" << palette::error;
    QTest::newRow("data missing") << FakeAnswer::json(200, R"({"success":true})") << QStringList{}
                                  << "Etiket önerisi hatası: *" << palette::error;
    QTest::newRow("tags not a list") << FakeAnswer::json(200, R"({"success":true,"data":{"tags":"a,b"}})")
                                     << QStringList{} << "Etiket önerisi hatası: *" << palette::error;
    // One wrong element spoils the whole list: the valid "a" before the 3 is not offered either.
    QTest::newRow("a tag that is no text")
        << FakeAnswer::json(200, R"({"success":true,"data":{"tags":["a",3]}})") << QStringList{}
        << "Etiket önerisi hatası: *" << palette::error;
    // 200 opening and 200 closing brackets are well-formed JSON, so this row is about nesting and
    // shape, unlike the HTML row above.
    QTest::newRow("too deep") << FakeAnswer::json(200, QByteArray(200, '[') + QByteArray(200, ']'))
                              << QStringList{} << "Etiket önerisi hatası: *" << palette::error;
    // A dropped connection brings no status to judge, so it ends in the general error message and
    // not in the one for an unavailable service.
    QTest::newRow("dropped") << FakeAnswer::dropped() << QStringList{} << "Etiket önerisi hatası: *"
                             << palette::error;
}

// Runs one request per row and checks three things: what was sent, which of dialog or message came
// back, and that suggestions alone select no tag.
void TestCreateNoteAi::tagSuggestionOutcomes()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QStringList, shown);
    QFETCH(QString, message);
    QFETCH(QColor, color);
    CreateFixture f;
    f.t.service.on("POST", tagsPath, answer);
    // The blanks at the front and the newline at the end must survive: the body is sent untrimmed.
    // In the raw string compared below, \n is the two characters of the JSON escape, not a line
    // break.
    f.screen->setBodyText(QStringLiteral("  Toplantı notu\n"));
    f.screen->_generateTags();
    QTRY_VERIFY(!f.screen->isBusy());
    const RecordedRequest request = f.t.service.lastRequest();
    QCOMPARE(request.path, tagsPath);
    QCOMPARE(request.body, QByteArray(R"({"content":"  Toplantı notu\n"})"));
    // The AI call has to carry the session cookie like a signed-in request, and the content type
    // must name the charset because the body holds Turkish letters as UTF-8.
    QCOMPARE(request.header("Cookie"), QByteArray("PHPSESSID=abc-1,2"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    if (shown.isEmpty()) {
        QVERIFY2(matchesMessage(f.message(), message), qPrintable(f.t.messageTexts().join('|')));
        QCOMPARE(f.t.messages.requested().first().color, color);
        QVERIFY(f.t.navigator.dialogs().isEmpty());
    } else {
        // QCOMPARE leaves the function on failure, so first() below is not reached with an empty
        // list.
        QCOMPARE(f.t.navigator.dialogs().size(), 1);
        auto* dialog = qobject_cast<TagSuggestionsDialog*>(f.t.navigator.dialogs().first());
        QVERIFY(dialog);
        QCOMPARE(dialog->tags(), shown);
        QVERIFY(f.t.navigator.isDismissible(dialog));
        QVERIFY(f.t.messageTexts().isEmpty());
    }
    QVERIFY(f.screen->selectedTags().isEmpty());
}

// Works like the tag rows: an empty `shown` expects a message, other text expects a dialog showing
// exactly that text.
void TestCreateNoteAi::summaryOutcomes_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QColor>("color");
    QTest::newRow("a summary") << FakeAnswer::json(200, R"({"success":true,"data":{"summary":"Kısa özet."}})")
                               << "Kısa özet." << QString() << QColor();
    // Unlike missing tags, a missing summary still opens the dialog, with a fallback text in place
    // of the summary. The row "refused without a message" has the same words, but there they are
    // an error message and no dialog opens.
    QTest::newRow("no summary") << FakeAnswer::json(200, R"({"success":true,"data":{}})")
                                << "Özet oluşturulamadı" << QString() << QColor();
    // The summary accepts an answer without data, where the tag suggestion reports an error for
    // the same answer.
    QTest::newRow("no data") << FakeAnswer::json(200, R"({"success":true})") << "Özet oluşturulamadı"
                             << QString() << QColor();
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false,"message":"Metin çok kısa"})")
                             << QString() << "Metin çok kısa" << palette::error;
    // The colour differs from the row before it although both are plain refusals: the one about a
    // limit is a warning, the one about a short text an error.
    QTest::newRow("refused with a limit")
        << FakeAnswer::json(200, R"({"success":false,"message":"Günlük AI limitiniz doldu"})") << QString()
        << "Günlük AI limitiniz doldu" << palette::warning;
    QTest::newRow("refused without a message") << FakeAnswer::json(200, R"({"success":false})") << QString()
                                               << "Özet oluşturulamadı" << palette::error;
    QTest::newRow("status 500") << FakeAnswer::json(500, "{}") << QString()
                                << "AI servisi şu anda kullanılamıyor" << palette::error;
    QTest::newRow("not JSON") << FakeAnswer::text(200, "özet", "text/plain") << QString()
                              << "Özet oluşturma hatası: *" << palette::error;
    // The number 1 does not pass for true: success has to be a JSON boolean, or the answer is
    // malformed.
    QTest::newRow("success of another kind")
        << FakeAnswer::json(200, R"({"success":1,"data":{"summary":"x"}})") << QString()
        << "Özet oluşturma hatası: *" << palette::error;
    // A missing summary gets the fallback text, but one of the wrong type is an error, so the two
    // cases must stay apart when the answer is read.
    QTest::newRow("summary of another kind")
        << FakeAnswer::json(200, R"({"success":true,"data":{"summary":["x"]}})") << QString()
        << "Özet oluşturma hatası: *" << palette::error;
    QTest::newRow("dropped") << FakeAnswer::dropped() << QString() << "Özet oluşturma hatası: *"
                             << palette::error;
}

void TestCreateNoteAi::summaryOutcomes()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    QFETCH(QColor, color);
    CreateFixture f;
    f.t.service.on("POST", summaryPath, answer);
    f.screen->setBodyText(QStringLiteral("Uzun bir metin."));
    f.screen->_generateSummary();
    QTRY_VERIFY(!f.screen->isBusy());
    QCOMPARE(f.t.service.lastRequest().body, QByteArray(R"({"content":"Uzun bir metin."})"));
    QCOMPARE(f.t.service.lastRequest().path, summaryPath);
    if (shown.isEmpty()) {
        QVERIFY2(matchesMessage(f.message(), message), qPrintable(f.t.messageTexts().join('|')));
        QCOMPARE(f.t.messages.requested().first().color, color);
        QVERIFY(f.t.navigator.dialogs().isEmpty());
    } else {
        // value(0) yields a null pointer for an empty list, and qobject_cast passes null through,
        // so the QVERIFY below catches both a missing dialog and one of another type.
        auto* dialog = qobject_cast<SummaryDialog*>(f.t.navigator.dialogs().value(0));
        QVERIFY(dialog);
        QCOMPARE(dialog->shownText(), shown);
        QVERIFY(f.t.messageTexts().isEmpty());
    }
    // Holds for the dialog rows too: showing a summary must not touch the body until use() is
    // called.
    QCOMPARE(f.screen->bodyText(), QStringLiteral("Uzun bir metin."));
}

// Traces the merge: x and b are already selected and a, b, "", c, a are suggested. The first a is
// appended, b is a duplicate, the empty entry is skipped, c is appended and the second a is by
// then a duplicate, which gives x, b, a, c.
void TestCreateNoteAi::addAllAppendsTheNewOnesInOrder()
{
    CreateFixture f;
    f.t.service.on("POST", tagsPath,
                   FakeAnswer::json(200, R"({"success":true,"data":{"tags":["a","b","","c","a"]}})"));
    f.screen->_addTag(QStringLiteral("x"));
    f.screen->_addTag(QStringLiteral("b"));
    f.screen->setBodyText(QStringLiteral("metin"));
    f.screen->_generateTags();
    QTRY_COMPARE(f.t.navigator.dialogs().size(), 1);
    qobject_cast<TagSuggestionsDialog*>(f.t.navigator.dialogs().first())->addAll();
    // Checked without waiting, so addAll itself closes the dialog.
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QCOMPARE(f.screen->selectedTags(), QStringList({"x", "b", "a", "c"}));
}

// Also shows that suggestions are not kept: the same body asked about twice sends two requests.
void TestCreateNoteAi::oneChipAddsOneTagAndAskingAgainSendsAgain()
{
    CreateFixture f;
    f.t.service.on("POST", tagsPath,
                   FakeAnswer::json(200, R"({"success":true,"data":{"tags":["a","b","c"]}})"));
    f.screen->setBodyText(QStringLiteral("metin"));
    for (int round = 1; round <= 2; ++round) {
        f.screen->_generateTags();
        QTRY_COMPARE(f.t.navigator.dialogs().size(), 1);
        // `round` doubles as a zero-based index: round 1 picks "b" and round 2 picks "c", so "a"
        // at index 0 stays unselected.
        qobject_cast<TagSuggestionsDialog*>(f.t.navigator.dialogs().first())->chooseTag(round);
        // The dialog closes after one chip. The next round relies on this, since it waits for
        // exactly one open dialog.
        QVERIFY(f.t.navigator.dialogs().isEmpty());
        QCOMPARE(f.t.service.requestCount(), round);
    }
    QCOMPARE(f.screen->selectedTags(), QStringList({"b", "c"}));
}

void TestCreateNoteAi::dismissedDialogsChangeNothing()
{
    CreateFixture f;
    f.t.service.on("POST", tagsPath, FakeAnswer::json(200, R"({"success":true,"data":{"tags":["a"]}})"));
    f.t.service.on("POST", summaryPath,
                   FakeAnswer::json(200, R"({"success":true,"data":{"summary":"özet"}})"));
    f.screen->setBodyText(QStringLiteral("metin"));
    f.screen->_generateTags();
    QTRY_COMPARE(f.t.navigator.dialogs().size(), 1);
    f.t.navigator.dismissDialog(f.t.navigator.dialogs().first()); // a click outside
    // A summary asked for while the screen is still busy would be refused, and the wait for its
    // dialog would then time out.
    QTRY_VERIFY(!f.screen->isBusy());
    f.screen->_generateSummary();
    QTRY_COMPARE(f.t.navigator.dialogs().size(), 1);
    f.t.navigator.dialogs().first()->requestClose(); // "Kapat"
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QVERIFY(f.screen->selectedTags().isEmpty());
    QCOMPARE(f.screen->bodyText(), QStringLiteral("metin"));
}

void TestCreateNoteAi::summaryReplacesTheBody()
{
    CreateFixture f;
    f.t.service.on("POST", summaryPath,
                   FakeAnswer::json(200, R"({"success":true,"data":{"summary":"Özet cümlesi."}})"));
    // A long body shows that the summary replaces the text completely instead of being added to
    // it.
    f.screen->setBodyText(QString(5000, QLatin1Char('u')));
    f.screen->_generateSummary();
    QTRY_COMPARE(f.t.navigator.dialogs().size(), 1);
    // Created after the body was set, so it counts only what use() does. One signal means a single
    // replacement, not a clearing followed by a second change.
    QSignalSpy changed(f.screen, &CreateNoteScreen::bodyTextChanged);
    qobject_cast<SummaryDialog*>(f.t.navigator.dialogs().first())->use();
    QCOMPARE(f.screen->bodyText(), QStringLiteral("Özet cümlesi."));
    QCOMPARE(changed.size(), 1);
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QCOMPARE(f.t.service.requestCount(), 1); // nothing is saved until the note is
}

// A null summary opens the dialog just as a missing one does. Using it writes an empty body, not
// the fallback text the dialog shows, and the empty body in turn switches the AI helpers off.
void TestCreateNoteAi::missingSummaryEmptiesTheBodyWhenUsed()
{
    CreateFixture f;
    f.t.service.on("POST", summaryPath, FakeAnswer::json(200, R"({"success":true,"data":{"summary":null}})"));
    f.screen->setBodyText(QStringLiteral("metin"));
    f.screen->_generateSummary();
    QTRY_COMPARE(f.t.navigator.dialogs().size(), 1);
    qobject_cast<SummaryDialog*>(f.t.navigator.dialogs().first())->use();
    QCOMPARE(f.screen->bodyText(), QString());
    QVERIFY(!f.screen->canUseAi());
}

void TestCreateNoteAi::answerAfterClosingDoesNothing()
{
    CreateFixture f;
    f.t.service.on("POST", tagsPath,
                   FakeAnswer::json(200, R"({"success":true,"data":{"tags":["a"]}})").after(200));
    f.screen->setBodyText(QStringLiteral("metin"));
    f.screen->_generateTags();
    // Waits until the request has reached the service, so that the screen closes while the answer
    // is still pending and not before anything was sent.
    QTRY_COMPARE(f.t.service.requestCount(), 1);
    f.screen->requestClose();
    // 400 ms outlasts the 200 ms delay of the answer, so a late dialog or message would be there
    // to see. After the close the checks read only the navigator and the messages, not the screen.
    QTest::qWait(400);
    QVERIFY(f.t.navigator.dialogs().isEmpty());
    QVERIFY(f.t.messageTexts().isEmpty());
}

} // namespace tst_createnoteai

VELMOR_TEST_MAIN(tst_createnoteai::TestCreateNoteAi)
#include "tst_createnoteai.moc"
