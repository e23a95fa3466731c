// The note detail screen against the fake service: opening, both saves, the auto-save timing, the
// write-back into the shared record, tags, categories and the note's files.
#include "TestContext.h"
#include "TestMain.h"
#include "WorkerGate.h"
#include "base/Palette.h"
#include "model/NoteWrites.h"
#include "prefs/AppSettings.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/NoteDetailScreen.h"
#include "screens/notes/NoteExporter.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_notedetail {

namespace {

// The 7 has to match the "id" in the records below, since a save builds its path from the record.
// A record without an id saves to "/notes/" instead, so recordOfAnotherKindIsSavedSafely() scripts
// that path itself.
const QByteArray notePath = TestContext::api("/notes/7");
const QByteArray categoriesPath = TestContext::api("/categories");
// Order matters here: id 1 sits at index 0 and id 2 at index 1, so a note with category_id 2 is
// expected to give selectedCategoryIndex() 1.
const QByteArray twoCategories = R"({"success":true,"data":[
    {"id":1,"name":"Kişisel","color":"#3498db","created_at":"x"},{"id":2,"name":"İş","color":"#10b981","created_at":"x"}]})";
// The exact request bodies checked below come from this record: the tags text " a , b ,, " is read
// as a and b, category 2 is kept, and the number 1 counts as pinned and is sent as true. A change
// here changes those expected bytes.
const char* plainNote =
    R"({"id":7,"title":"Eski","content":"gövde","tags":" a , b ,, ","category_id":2,"is_pinned":1})";
// Replaces the screen's own auto-save delay to keep the tests quick. Several waits and slow
// answers are multiples of it, such as 300 * 3 = 900 ms, so an auto-save reliably falls due inside
// them; keep these in proportion when changing it.
constexpr int shortDelayMs = 300;

// Opens one editor on a shared record and hands it over with its first load finished and the
// request list empty, so a test counts what it caused itself. The screen is a bare pointer that
// dies after the navigator closes it: do not use it after a close, or watch it with a QPointer.
struct Fixture {
    TestContext t;
    QTemporaryDir downloads;
    NoteRecord note;
    NoteDetailScreen* screen = nullptr;

    explicit Fixture(const char* record = plainNote,
                     const FakeAnswer& categories = FakeAnswer::json(200, twoCategories))
    {
        // The folder and the categories answer are set before the screen exists, because opening
        // it asks for the categories without a call from the test.
        t.desktop.downloads = downloads.path();
        t.service.on("GET", categoriesPath, categories);
        // The screen gets the same shared pointer, not a copy, so a test can read through `note`
        // what a save wrote back or left alone.
        note = std::make_shared<Json>(Json::parse(record));
        screen = new NoteDetailScreen(t.context(), note, QStringLiteral("PHPSESSID=abc"));
        screen->setAutoSaveDelayForTesting(shortDelayMs);
        t.navigator.push(screen);
        // The constructor fails no test by itself: after 15 s it warns and goes on, and the test's
        // own checks then report what is missing.
        if (!QTest::qWaitFor([&] { return t.service.requestCount() == 1; }, 15000))
            qWarning("categories were not asked for");
        // The request has arrived but its answer may still be on the way. This pause usually
        // covers it; tests that depend on the loaded categories wait for selectedCategoryIndex()
        // as well.
        QTest::qWait(50);
        t.service.clearRequests();
    }

    // Reads the recorded requests afresh at each call, so it can be polled inside QTRY_COMPARE.
    // Filtering by method keeps other requests out of the count of saves.
    QList<RecordedRequest> puts() const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest& r : t.service.requests())
            if (r.method == "PUT")
                found.append(r);
        return found;
    }
    // Waits for the count-th message, counted from 1: message(2) returns index 1. If it does not
    // come, value() gives an empty string instead of reading past the end, so the caller's
    // comparison fails with a readable text.
    QString message(int count = 1)
    {
        if (!QTest::qWaitFor([&] { return t.messageTexts().size() >= count; }, 15000))
            qWarning("no message within 15 s");
        return t.messageTexts().value(count - 1);
    }
    // Long enough for a pending auto-save to have fired and been answered.
    static void waitPastTheDelay() { QTest::qWait(shortDelayMs * 3); }
};

// The notes home on a page of the service's `page` answer, with its first card opened in the editor.
struct FromHome {
    HomeScreen* home = nullptr;
    // Null when the notes did not load in time or the page on top is no note editor. Callers check
    // it with QVERIFY before using it.
    NoteDetailScreen* detail = nullptr;
};

// Goes the way a user does: the home loads its page, then the first card is opened, so the editor
// gets its record from the home's own list. On a timeout it returns the home with no detail,
// because _openNoteAt(0) needs a first note.
FromHome openFromHome(TestContext& t, const QByteArray& page)
{
    t.service.on("GET", TestContext::api("/notes"), FakeAnswer::json(200, page));
    auto* home = new HomeScreen(t.context(), QStringLiteral("PHPSESSID=abc"), QStringLiteral("ayse"));
    // A minute is far longer than these tests are meant to take, so whatever waits for this delay
    // stays out of their messages and requests.
    home->setWelcomeDelayForTesting(60000);
    t.navigator.push(home);
    if (!QTest::qWaitFor([&] { return !home->notes().isEmpty(); }, 15000))
        return {home, nullptr};
    home->_openNoteAt(0);
    // The page on top is read in the statement after _openNoteAt(), so the home has to push the
    // editor within that call. The cast gives null if something else is on top.
    return {home, qobject_cast<NoteDetailScreen*>(t.navigator.top())};
}

// The same, once the home's and the editor's first loads are over; nothing recorded or scripted is left.
FromHome openFromHomeSettled(TestContext& t)
{
    const FromHome opened =
        openFromHome(t, R"({"success":true,"data":{"notes":[{"id":7,"title":"A","content":"eski"}]}})");
    // Six is the number of requests that the home and the editor make together on opening. If
    // either comes to ask for more or fewer, adjust this number, or the tests will start with
    // leftover requests or time out here.
    if (!opened.detail || !QTest::qWaitFor([&] { return t.service.requestCount() >= 6; }, 15000))
        return {opened.home, nullptr};
    // Arrival of the sixth request does not mean its answer has been read. The pause lets the
    // answers come in before the lists are emptied.
    QTest::qWait(100);
    t.service.clearRequests();
    // The first page must not stay scripted, or the reload on closing could be served the old note
    // again. Each test then scripts the page it expects.
    t.service.clearAnswers();
    return opened;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot named X_data fills the
// table for X, and X then runs once per row, with init() before each row, so rows share no
// Fixture.
class TestNoteDetail : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void opensWithTheRecordsValues_data();
    void opensWithTheRecordsValues();
    void categoriesAndTheSelectedOne_data();
    void categoriesAndTheSelectedOne();
    void recordOfAnotherKindIsSavedSafely();
    void autoSaveBodyAfterABurstOfTyping();
    void manualSaveBodyAndWriteBack();
    void unloadedCategoriesNeverChangeTheNotesCategory_data();
    void unloadedCategoriesNeverChangeTheNotesCategory();
    void noAutoSave_data();
    void noAutoSave();
    void autoSaveFallingDueDuringAManualSaveIsSkipped();
    void autoSaveRecordsWhatItSent();
    void savesOfOneNoteGoOutOneAtATime_data();
    void savesOfOneNoteGoOutOneAtATime();
    void refusedAutoSaveTriesAgainAtTheNextChange();
    void manualSaveFailures_data();
    void manualSaveFailures();
    void tagsAreAddedOnceAndRemoved();
    void bodyViewByContent_data();
    void bodyViewByContent();
    void fileIcons_data();
    void fileIcons();
    void fileSizes();
    void threeFilesWhereTheSecondIsRefused();
    void uploadFailures_data();
    void uploadFailures();
    void fileDialogCancelledOrFailed();
    void downloadSavesIntoTheDownloadsFolder_data();
    void downloadSavesIntoTheDownloadsFolder();
    void downloadFailures_data();
    void downloadFailures();
    void removalOutcomes_data();
    void removalOutcomes();
    void homeOpensTheSameRecordAndReloadsOnClose();
    void closingSendsWhatWasStillDue();
    void homeReloadsAfterTheSaveSentOnClosing();
    void textTypedDuringAManualSaveStaysAfterClosing();
    void writesStartedBeforeClosingComplete_data();
    void writesStartedBeforeClosingComplete();
    void uploadOfSeveralFilesGoesOnAfterClosing();
    void answerDeliveredLaterDoesNotReachAClosedScreen();
    void downloadIsWrittenOffTheInterfaceThread();
    void chosenFilesAreReadOffTheInterfaceThread();
    void homeSearchFollowsTheWriteBack();
    void fileSizesOfEveryNumber();
    void viewStylesReachTheTextEngine_data();
    void viewStylesReachTheTextEngine();
    void viewShowsTablesRulesAndImagesWithoutLoadingThem();
    void exportsHoldTheWholeNoteAndLoadNothing();
    void deeplyNestedFramesAreCapped();

private:
    // Holds the settings file for the whole run, which keeps the tests away from the user's own
    // settings. The folder is removed together with the test object.
    QTemporaryDir m_settings;
};

void TestNoteDetail::initTestCase()
{
    // A failure here stops the run before the first test, as Qt Test does when initTestCase()
    // fails. Without working settings the auto-save tests would prove nothing.
    QVERIFY(AppSettings::init(m_settings.filePath("settings.ini")));
}

void TestNoteDetail::init()
{
    // The setting is shared by the whole process, and noAutoSave() switches it off in two of its
    // scenarios without switching it back. Resetting it before each test keeps them independent of
    // their order.
    AppSettings::setAutoSave(true);
}

void TestNoteDetail::opensWithTheRecordsValues_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<QString>("title");
    // Text is split at the commas into five pieces, " iş ", "", " toplantı", "  " and "acil ".
    // They are trimmed and the two blank ones are dropped, which leaves three tags.
    QTest::newRow("tags text, pinned 1")
        << QByteArray(R"({"id":7,"title":"T","tags":" iş ,, toplantı,  ,acil ","is_pinned":1})")
        << QStringList{"iş", "toplantı", "acil"} << true << "T";
    // A JSON list is taken word for word, so the spaces in " a " and the empty entry stay. Only
    // the text form is trimmed. The missing title gives an empty field.
    QTest::newRow("tags list kept as is, pinned true")
        << QByteArray(R"({"id":7,"tags":[" a ","b",""],"is_pinned":true})") << QStringList{" a ", "b", ""}
        << true << "";
    // The text "1" does not count as pinned, unlike the number 1 and true in the rows above.
    // manualSaveBodyAndWriteBack() relies on this when it toggles the pin.
    QTest::newRow("pinned as text") << QByteArray(R"({"id":7,"is_pinned":"1"})") << QStringList{} << false
                                    << "";
    // A number in place of the tags gives an empty list and the screen still opens.
    QTest::newRow("pinned 0, tags of another kind")
        << QByteArray(R"({"id":7,"tags":5,"is_pinned":0})") << QStringList{} << false << "";
}

void TestNoteDetail::opensWithTheRecordsValues()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, tags);
    QFETCH(bool, pinned);
    QFETCH(QString, title);
    Fixture f(record.constData());
    QCOMPARE(f.screen->tagList(), tags);
    QCOMPARE(f.screen->isPinned(), pinned);
    QCOMPARE(f.screen->notePinned(), pinned);
    QCOMPARE(f.screen->titleText(), title);
    // The field and the heading differ for a note without a title: the field stays empty for
    // typing, the heading shows the substitute.
    QCOMPARE(f.screen->noteTitle(), title.isEmpty() ? QStringLiteral("Başlıksız") : title);
    QCOMPARE(f.screen->isEditing(), false);
    // Filling the fields scheduled nothing.
    QCOMPARE(f.screen->isAutoSavePending(), false);
    Fixture::waitPastTheDelay();
    QCOMPARE(f.t.service.requestCount(), 0);
}

void TestNoteDetail::categoriesAndTheSelectedOne_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<int>("categoryCount");
    QTest::addColumn<int>("selected");
    const FakeAnswer two = FakeAnswer::json(200, twoCategories);
    // The record names category 2 in category_id and 1 in the nested object. Index 1 is expected,
    // so category_id wins when both are present.
    QTest::newRow("category_id") << QByteArray(R"({"id":7,"category_id":2,"category":{"id":1}})") << two << 2
                                 << 1;
    // With no category_id the nested object's id is used: id 1 is at index 0.
    QTest::newRow("category.id") << QByteArray(R"({"id":7,"category":{"id":1,"name":"K"}})") << two << 2 << 0;
    // An id that the loaded list lacks selects nothing, shown as -1. The id itself is not lost;
    // unloadedCategoriesNeverChangeTheNotesCategory() checks that a save still sends it.
    QTest::newRow("no match") << QByteArray(R"({"id":7,"category_id":9})") << two << 2 << -1;
    QTest::newRow("none") << QByteArray(R"({"id":7})") << two << 2 << -1;
    QTest::newRow("refused") << QByteArray(R"({"id":7,"category_id":2})")
                             << FakeAnswer::json(200, R"({"success":false,"data":[]})") << 0 << -1;
    // The body is a valid list, yet the status alone makes the answer fail.
    QTest::newRow("status 500") << QByteArray(R"({"id":7,"category_id":2})")
                                << FakeAnswer::json(500, twoCategories) << 0 << -1;
    // The id is the text "2" instead of a number. The entry is not converted, and no category is
    // loaded.
    QTest::newRow("wrong kind") << QByteArray(R"({"id":7,"category_id":2})")
                                << FakeAnswer::json(200,
                                                    R"({"success":true,"data":[{"id":"2","name":"İş"}]})")
                                << 0 << -1;
    QTest::newRow("unreadable") << QByteArray(R"({"id":7,"category_id":2})")
                                << FakeAnswer::text(200, "<html>", "text/html") << 0 << -1;
}

void TestNoteDetail::categoriesAndTheSelectedOne()
{
    QFETCH(QByteArray, record);
    QFETCH(FakeAnswer, answer);
    QFETCH(int, categoryCount);
    QFETCH(int, selected);
    Fixture f(record.constData(), answer);
    QTRY_COMPARE(f.screen->categories().size(), categoryCount);
    // For the rows that expect 0 categories the line above passes at once, perhaps before the
    // answer is read. The pause gives a list that was wrongly accepted time to show up.
    QTest::qWait(50);
    QCOMPARE(f.screen->selectedCategoryIndex(), selected);
    // Failing to load the categories is silent: the editor opens without a message.
    QVERIFY(f.t.messageTexts().isEmpty());
}

void TestNoteDetail::recordOfAnotherKindIsSavedSafely()
{
    // A JSON array where an object is expected. The screen must neither fail on reading its fields
    // nor on writing into it after a save.
    Fixture f("[1]");
    QCOMPARE(f.screen->noteTitle(), QStringLiteral("Başlıksız"));
    QCOMPARE(f.screen->content().value("format").toString(), QStringLiteral("empty"));
    f.screen->setTitleText(QStringLiteral("Yeni"));
    // With no id to append, the path ends after the slash.
    f.t.service.on("PUT", TestContext::api("/notes/"), FakeAnswer::json(200, R"({"success":true})"));
    f.screen->_saveNote();
    QCOMPARE(f.message(), QStringLiteral("Not başarıyla güncellendi!"));
    // The save has to turn the array into an object first, since a title cannot be stored in a
    // list.
    QCOMPARE(f.note->at("title"), Json("Yeni"));
}

void TestNoteDetail::autoSaveBodyAfterABurstOfTyping()
{
    Fixture f;
    // Waits for the categories so that the body below is made with the list loaded and category 2
    // at index 1.
    QTRY_COMPARE(f.screen->selectedCategoryIndex(), 1);
    f.screen->_startEditing();
    f.t.service.on("PUT", notePath, FakeAnswer::json(200, "{}"));
    // Keystrokes well within the delay of each other.
    f.screen->setAutoSaveDelayForTesting(1000);
    // Each change restarts the delay. The last one comes about 300 ms after the first, so the save
    // falls due about 1300 ms after the first and carries "Yeni", not one of the shorter texts.
    for (const char* typed : {"Y", "Ye", "Yen", "Yeni"}) {
        f.screen->setTitleText(QString::fromUtf8(typed));
        QTest::qWait(100);
    }
    QTRY_COMPARE(f.puts().size(), 1);
    // Longer than the 1000 ms delay, so a second auto-save left over from the burst would have
    // arrived by now.
    QTest::qWait(1500);
    const QList<RecordedRequest> sent = f.puts();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().path, notePath);
    QCOMPARE(sent.first().header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(sent.first().header("Cookie"), QByteArray("PHPSESSID=abc"));
    // Compared byte for byte, so the order of the keys counts. An auto-save puts the tags before
    // the category and joins them with a bare comma, "a,b"; a manual save puts them after it and
    // writes "a, b".
    QCOMPARE(
        sent.first().body,
        QByteArray(R"({"title":"Yeni","content":"gövde","tags":"a,b","category_id":2,"is_pinned":true})"));
    // The answer was "{}" with status 200. An auto-save does not need a "success" field to count
    // as stored, while a manual save does.
    QTRY_COMPARE(f.screen->lastSavedTitle(), QStringLiteral("Yeni"));
    // Silent: the record, the form and the message line stay as they were.
    QCOMPARE(f.note->at("title"), Json("Eski"));
    QVERIFY(f.screen->isEditing());
    QVERIFY(f.t.messageTexts().isEmpty());
}

void TestNoteDetail::manualSaveBodyAndWriteBack()
{
    // Tags as a list, the pin as the text "1" and the category only as a nested object: the save
    // has to turn each of these into its own form, which the comparison of the whole record
    // checks.
    Fixture f(
        R"({"id":7,"title":"Eski","content":"gövde","tags":["a","b"],"is_pinned":"1","category":{"id":1,"name":"K","color":"#3498db"}})");
    QTRY_COMPARE(f.screen->selectedCategoryIndex(), 0);
    f.screen->_startEditing();
    // Choosing -1 is the user picking no category, and it is sent as null. That differs from a
    // category that could not be matched, whose id is kept.
    f.screen->_selectCategory(-1);
    // The text "1" was read as not pinned, so one toggle gives true.
    f.screen->_togglePin();
    // The body still has text, so the save is allowed and "Başlıksız" is sent as the title. Only
    // with both texts empty is it refused.
    f.screen->setTitleText(QString());
    f.t.service.on("PUT", notePath, FakeAnswer::json(200, R"({"success":true,"message":"ok"})"));
    f.screen->_saveNote();
    // Busy is set inside the call, before the request has been answered, so the screen shows the
    // save as running at once.
    QVERIFY(f.screen->isBusy());
    QCOMPARE(f.message(), QStringLiteral("Not başarıyla güncellendi!"));
    QCOMPARE(f.t.messages.requested().first().color, palette::success);
    const RecordedRequest sent = f.puts().first();
    QCOMPARE(sent.header("Cookie"), QByteArray("PHPSESSID=abc"));
    QCOMPARE(
        sent.body,
        QByteArray(
            R"({"title":"Başlıksız","content":"gövde","category_id":null,"tags":"a, b","is_pinned":true})"));
    // By the time the message is out, the screen has already ended the busy state and left
    // editing.
    QVERIFY(!f.screen->isBusy());
    QVERIFY(!f.screen->isEditing());
    // Written into the very record the notes home holds.
    QCOMPARE(*f.note,
             Json::parse(R"({"id":7,"title":"Başlıksız","content":"gövde","tags":"a, b","is_pinned":1,
        "category":{"id":1,"name":"K","color":"#3498db"},"category_id":null})"));
    QCOMPARE(f.screen->noteTitle(), QStringLiteral("Başlıksız"));
    QVERIFY(f.screen->notePinned());
    // The field shows what was stored, so the auto-save that the cleared title had scheduled finds
    // nothing left to send, and the save line's "Kaydedildi" is true of the service.
    QCOMPARE(f.screen->titleText(), QStringLiteral("Başlıksız"));
    Fixture::waitPastTheDelay();
    QCOMPARE(f.puts().size(), 1);
    QCOMPARE(f.screen->saveState(), NoteDetailScreen::SaveState::Saved);
}

void TestNoteDetail::unloadedCategoriesNeverChangeTheNotesCategory_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<bool>("unavailable");
    // The bytes expected right after "category_id": in the request body, which is why 2 is written
    // without quotes.
    QTest::addColumn<QByteArray>("sent");
    const QByteArray second = R"({"id":7,"title":"Eski","content":"gövde","category_id":2})";
    QTest::newRow("service down") << second << FakeAnswer::dropped() << true << QByteArray("2");
    QTest::newRow("status 500") << second << FakeAnswer::json(500, twoCategories) << true << QByteArray("2");
    QTest::newRow("refused") << second << FakeAnswer::json(200, R"({"success":false})") << true
                             << QByteArray("2");
    QTest::newRow("unreadable") << second << FakeAnswer::text(200, "<html>", "text/html") << true
                                << QByteArray("2");
    // Loaded, but without the note's category: it is kept too, not turned into none.
    QTest::newRow("not in the list") << QByteArray(
                                            R"({"id":7,"title":"Eski","content":"gövde","category_id":9})")
                                     << FakeAnswer::json(200, twoCategories) << false << QByteArray("9");
    // The id is known only from the nested object, and the list did not load. A save has to send 2
    // all the same and then stores it as category_id, which this record did not have.
    QTest::newRow("only category.id")
        << QByteArray(R"({"id":7,"title":"Eski","content":"gövde","category":{"id":2,"name":"İş"}})")
        << FakeAnswer::dropped() << true << QByteArray("2");
}

void TestNoteDetail::unloadedCategoriesNeverChangeTheNotesCategory()
{
    QFETCH(QByteArray, record);
    QFETCH(FakeAnswer, answer);
    QFETCH(bool, unavailable);
    QFETCH(QByteArray, sent);
    Fixture f(record.constData(), answer);
    QTRY_COMPARE(f.screen->categoriesUnavailable(), unavailable);
    f.screen->_startEditing();
    f.t.service.on("PUT", notePath, FakeAnswer::json(200, R"({"success":true})"));
    // The auto-save, then the manual save: neither sends a category the user did not choose.
    f.screen->setBodyText(QStringLiteral("yeni gövde"));
    // The manual save starts only after the auto-save has been seen, so each of the two requests
    // can be checked by itself.
    QTRY_COMPARE(f.puts().size(), 1);
    QVERIFY2(f.puts().last().body.contains("\"category_id\":" + sent), f.puts().last().body.constData());
    f.screen->setTitleText(QStringLiteral("Yeni"));
    f.screen->_saveNote();
    QTRY_COMPARE(f.puts().size(), 2);
    QVERIFY2(f.puts().last().body.contains("\"category_id\":" + sent), f.puts().last().body.constData());
    // The record takes what was stored once the answer has been read.
    QTRY_VERIFY(f.note->contains("category_id"));
    // Compares the JSON text, so the number 2 passes and a string "2" would not.
    QCOMPARE(f.note->at("category_id").dump(), sent.toStdString());
}

void TestNoteDetail::noAutoSave_data()
{
    // The number selects the branch in noAutoSave(); the rows and the branches have to be kept in
    // step by hand.
    QTest::addColumn<int>("scenario");
    QTest::newRow("auto-save off") << 0;
    QTest::newRow("typed back") << 1;
    QTest::newRow("closed after switching auto-save off") << 2;
    QTest::newRow("both texts cleared") << 3;
}

void TestNoteDetail::noAutoSave()
{
    QFETCH(int, scenario);
    Fixture f;
    f.screen->_startEditing();
    if (scenario == 0) {
        // With the setting off, a change does not even start the delay.
        AppSettings::setAutoSave(false);
        f.screen->setBodyText(QStringLiteral("yeni gövde"));
        QVERIFY(!f.screen->isAutoSavePending());
    } else if (scenario == 1) {
        f.screen->setBodyText(QStringLiteral("gövde!"));
        QVERIFY(f.screen->isAutoSavePending());
        // Text is compared with what was last saved, not merely noted as touched. Typing "!" and
        // deleting it leaves nothing to save, and the pending save is cancelled.
        f.screen->setBodyText(QStringLiteral("gövde"));
        QVERIFY(!f.screen->isAutoSavePending());
    } else if (scenario == 2) {
        f.screen->setBodyText(QStringLiteral("yeni gövde"));
        // The delay began while the setting was still on, and closing normally sends what is due
        // at once. The setting therefore has to be read again at closing. The screen may be gone
        // after the next line, and the rest of this scenario leaves it alone.
        AppSettings::setAutoSave(false);
        f.t.navigator.close(f.screen);
    } else {
        // Clearing both texts would replace the stored note with an empty one, so no auto-save
        // goes out. Clearing the title alone is not held back in this way.
        f.screen->setTitleText(QString());
        f.screen->setBodyText(QString());
    }
    Fixture::waitPastTheDelay();
    QCOMPARE(f.t.service.requestCount(), 0);
    if (scenario == 3) {
        // The manual save refuses the same empty note, but says so. The message comes before a
        // request is made, and its colour is left unset, so isValid() is false.
        f.screen->_saveNote();
        QCOMPARE(f.message(), QStringLiteral("Başlık veya içerik boş olamaz!"));
        QVERIFY(!f.t.messages.requested().first().color.isValid());
        // The message is already there; the pause would reveal a request sent in spite of it.
        QTest::qWait(100);
        QCOMPARE(f.t.service.requestCount(), 0);
    }
}

void TestNoteDetail::autoSaveFallingDueDuringAManualSaveIsSkipped()
{
    Fixture f;
    f.screen->_startEditing();
    // Answered after 900 ms, so the auto-save that falls due about 300 ms after the typing finds
    // the manual save still running.
    f.t.service.on("PUT", notePath, FakeAnswer::json(200, R"({"success":true})").after(shortDelayMs * 3));
    f.screen->_saveNote();
    f.screen->setBodyText(QStringLiteral("yazmaya devam"));
    QTRY_VERIFY(!f.screen->isBusy());
    Fixture::waitPastTheDelay();
    QCOMPARE(f.puts().size(), 1); // the manual save only; no retry until the next change
    // The skipped text was still unsaved, so the next change starts the delay again and sends the
    // whole newer text.
    f.screen->setBodyText(QStringLiteral("yazmaya devam!"));
    QTRY_COMPARE(f.puts().size(), 2);
}

void TestNoteDetail::autoSaveRecordsWhatItSent()
{
    Fixture f;
    f.screen->_startEditing();
    // The 300 ms answer leaves a gap in which the next text is typed while the first save is under
    // way. An empty body with status 200 is enough for an auto-save.
    f.t.service.on("PUT", notePath, FakeAnswer::json(200, "").after(shortDelayMs));
    f.screen->setBodyText(QStringLiteral("bir"));
    QTRY_COMPARE(f.puts().size(), 1);
    f.screen->setBodyText(QStringLiteral("bir iki")); // typed while the request is in flight
    // When the first answer comes, "bir" must be recorded as saved, not the "bir iki" now in the
    // field. Recording the field would make the new text look stored, and this second request
    // would never go out.
    QTRY_COMPARE(f.puts().size(), 2);
    QVERIFY(f.puts().last().body.contains("\"content\":\"bir iki\""));
    QTRY_COMPARE(f.screen->lastSavedContent(), QStringLiteral("bir iki"));
}

void TestNoteDetail::savesOfOneNoteGoOutOneAtATime_data()
{
    QTest::addColumn<bool>("manual");
    QTest::newRow("an auto-save, then another") << false;
    QTest::newRow("an auto-save, then a manual save") << true;
}

// A second save made while a slow one is under way goes out once that one is answered, so the
// service stores the newer text last and the editor ends with the newer text as saved.
void TestNoteDetail::savesOfOneNoteGoOutOneAtATime()
{
    QFETCH(bool, manual);
    Fixture f;
    f.screen->_startEditing();
    // Answers for one path are served in the order they are scripted: the first save is held for
    // 900 ms, the second is answered at once. If both were under way together, the second would be
    // stored before the first.
    f.t.service.on("PUT", notePath, FakeAnswer::json(200, R"({"success":true})").after(shortDelayMs * 3));
    f.t.service.on("PUT", notePath, FakeAnswer::json(200, R"({"success":true})"));
    QList<int> writesAtArrival;
    // Notes at each arrival how many writes the client has open. Overlapping saves would show as 2
    // for the second arrival.
    connect(&f.t.service, &FakeService::requestReceived, this,
            [&] { writesAtArrival.append(f.t.http.ledger().underWay()); });
    f.screen->setBodyText(QStringLiteral("eski"));
    QTRY_COMPARE(f.puts().size(), 1);
    f.screen->setBodyText(QStringLiteral("yeni"));
    // In the other row nothing is called: the change above has started the delay, and its
    // auto-save falls due while the first save is still unanswered.
    if (manual)
        f.screen->_saveNote();
    QTRY_COMPARE_WITH_TIMEOUT(f.puts().size(), 2, 5000);
    QVERIFY(f.puts().last().body.contains("\"content\":\"yeni\""));
    // The second arrived when the first had been answered: it was the only write under way.
    QCOMPARE(writesAtArrival, QList<int>({1, 1}));
    QTRY_COMPARE(f.screen->saveState(), NoteDetailScreen::SaveState::Saved);
    // In the manual row the typing also scheduled an auto-save of the same text. It has to find
    // nothing left to send, or a third request would appear here.
    QTest::qWait(shortDelayMs);
    QCOMPARE(f.screen->saveState(), NoteDetailScreen::SaveState::Saved);
    QVERIFY(!f.screen->hasUnsavedChanges());
    QCOMPARE(f.puts().size(), 2);
}

void TestNoteDetail::refusedAutoSaveTriesAgainAtTheNextChange()
{
    Fixture f;
    f.screen->_startEditing();
    f.t.service.on("PUT", notePath, FakeAnswer::json(500, ""));
    f.screen->setBodyText(QStringLiteral("bir"));
    QTRY_COMPARE(f.puts().size(), 1);
    QTest::qWait(100);
    // A failed auto-save leaves the last saved text as it was, so the new text still counts as
    // unsaved. That difference is what lets the next notification try again.
    QCOMPARE(f.screen->lastSavedContent(), QStringLiteral("gövde"));
    QVERIFY(f.t.messageTexts().isEmpty());
    f.screen->_onTextChanged(); // a cursor move is a change notification too
    // The notification brought no new text; "bir" differs from the saved "gövde", and that is
    // enough to start the delay again.
    QTRY_COMPARE(f.puts().size(), 2);
}

void TestNoteDetail::manualSaveFailures_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    // The status is checked before the body: "success":true does not turn a 500 into a stored
    // note.
    QTest::newRow("status 500") << FakeAnswer::json(500, R"({"success":true})")
                                << "Hata: Exception: HTTP 500";
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false,"message":"Kota doldu"})")
                             << "Hata: Exception: Kota doldu";
    // Without a message from the service the screen puts in its own text.
    QTest::newRow("refused, no message")
        << FakeAnswer::json(200, R"({"success":false})") << "Hata: Exception: Güncelleme başarısız";
    // A missing "success" counts as a failure, not as silent consent. From here on the expected
    // texts end in *, because the rest of the message depends on how the reading or the connection
    // failed.
    QTest::newRow("success missing") << FakeAnswer::json(200, R"({"message":"x"})") << "Hata: *";
    QTest::newRow("not JSON") << FakeAnswer::text(200, "<html>", "text/html") << "Hata: *";
    QTest::newRow("truncated") << FakeAnswer::json(200, R"({"success":tr)") << "Hata: *";
    QTest::newRow("dropped") << FakeAnswer::dropped() << "Hata: *";
}

void TestNoteDetail::manualSaveFailures()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f;
    f.screen->_startEditing();
    f.screen->setTitleText(QStringLiteral("Yeni"));
    f.t.service.on("PUT", notePath, answer);
    // A second copy of the save would succeed: one press, one save.
    f.t.service.on("PUT", notePath, FakeAnswer::json(200, R"({"success":true})"));
    f.screen->_saveNote();
    QVERIFY2(matchesMessage(f.message(), message), qPrintable(f.t.messageTexts().join('|')));
    QCOMPARE(f.t.service.requestCount("PUT", notePath), 1);
    QVERIFY(!f.t.messages.requested().first().color.isValid());
    QVERIFY(!f.screen->isBusy());
    // After a failure the form stays open with the typed title, so the user can press save again,
    // and the shared record keeps the old title.
    QVERIFY(f.screen->isEditing());
    QCOMPARE(f.screen->titleText(), QStringLiteral("Yeni"));
    QCOMPARE(f.note->at("title"), Json("Eski"));
}

// Starts from the two tags a and b of plainNote. Tags are compared exactly, letter case included,
// both when looking for a duplicate and when removing.
void TestNoteDetail::tagsAreAddedOnceAndRemoved()
{
    Fixture f;
    f.screen->setTagInput(QStringLiteral("a"));
    f.screen->_addTag(QStringLiteral("a")); // already there: nothing changes, the input keeps its text
    QCOMPARE(f.screen->tagList(), QStringList({"a", "b"}));
    QCOMPARE(f.screen->tagInput(), QStringLiteral("a"));
    f.screen->_addTag(QString());
    QCOMPARE(f.screen->tagList(), QStringList({"a", "b"}));
    f.screen->_addTag(QStringLiteral("A")); // differs in letter case only
    QCOMPARE(f.screen->tagList(), QStringList({"a", "b", "A"}));
    QCOMPARE(f.screen->tagInput(), QString());
    // Takes away "a" and leaves "A", which a comparison without regard to letter case would remove
    // too.
    f.screen->_removeTag(QStringLiteral("a"));
    QCOMPARE(f.screen->tagList(), QStringList({"b", "A"}));
    // Tag changes schedule no auto-save of their own.
    QVERIFY(!f.screen->isAutoSavePending());
}

void TestNoteDetail::bodyViewByContent_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("contains");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("empty") << ""
                           << "empty" << QStringList{"İçerik bulunamadı"} << QStringList{};
    // A "<" with no tag after it does not make the text HTML. It goes out as plain text,
    // unescaped.
    QTest::newRow("< without >") << "1 < 2 ve 3"
                                 << "plain" << QStringList{"1 < 2 ve 3"} << QStringList{};
    // The tags are not passed through but rewritten as spans with the view's own styles, so the
    // original <b> must be gone.
    QTest::newRow("bold") << "Bir <b>kalın</b> söz"
                          << "html" << QStringList{"font-weight:700", "kalın</span>"} << QStringList{"<b>"};
    // The link keeps its underline and its words, while the address and the handler are dropped.
    QTest::newRow("link leads nowhere") << "<a href=\"https://x.example/\" onclick=\"x()\">git</a>"
                                        << "html" << QStringList{"text-decoration:underline", "git"}
                                        << QStringList{"href", "onclick", "x.example"};
    // A script or style element goes together with its content; an image loses its source. The
    // paragraph's own style is replaced by the view's, which is where the 12 px margin comes from.
    QTest::newRow("nothing loads or runs")
        << "<img src=\"file:///etc/passwd\"><script>alert(1)</script><style>p{}</style><p "
           "style=\"background:url(http://x)\">t</p>"
        << "html" << QStringList{"margin-bottom:12px"}
        << QStringList{"img", "passwd", "alert", "url(", "http"};
    QTest::newRow("quote and code keep their frames")
        << "<blockquote>alıntı</blockquote><pre>kod</pre><code>k</code>"
        << "html" << QStringList{"bgcolor=\"#667EEA\"", "padding-left:16px", "cellpadding=\"12\"", "#10B981"}
        << QStringList{};
    // Closing tags without an opening one are dropped, since they could end the view's own
    // elements. The <b> left open is closed at the end.
    QTest::newRow("stray closing tags") << "</table></td><b>x"
                                        << "html" << QStringList{"x</span></div>"} << QStringList{"</table>"};
}

void TestNoteDetail::bodyViewByContent()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QStringList, contains);
    QFETCH(QStringList, absent);
    // The view is built by a static function of the text alone, so these rows need no screen and
    // no service.
    const QVariantMap view = NoteDetailScreen::_buildContent(text);
    QCOMPARE(view.value("format").toString(), format);
    const QString shown = view.value("text").toString();
    for (const QString& part : contains)
        QVERIFY2(shown.contains(part), qPrintable(part + " in " + shown));
    // Letter case is ignored here, so a forbidden tag written in capitals is found as well.
    for (const QString& part : absent)
        QVERIFY2(!shown.contains(part, Qt::CaseInsensitive), qPrintable(part + " in " + shown));
}

namespace {

// Files on disk for the file dialog to return.
QStringList makeFiles(const QTemporaryDir& dir, const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(name.toUtf8() + " içeriği");
        paths.append(file.fileName());
    }
    return paths;
}

// Builds the answer for one stored file. The name is put in unescaped, so it must not contain
// quotes or backslashes. The size 2048 is what the list later shows as "2.0 KB".
QByteArray attachmentAnswer(int id, const char* name)
{
    return QByteArray(R"({"success":true,"data":{"id":)") + QByteArray::number(id) + R"(,"file_name":")" +
           name + R"(","file_size":2048,"mime_type":"application/pdf"}})";
}

} // namespace

void TestNoteDetail::fileIcons_data()
{
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("icon");
    QTest::newRow("image") << "image/png"
                           << "image";
    // "image" counts only at the beginning of the type, not somewhere inside it.
    QTest::newRow("image in another place") << "application/x-image"
                                            << "insert_drive_file";
    QTest::newRow("video") << "video/mp4"
                           << "video_file";
    QTest::newRow("audio") << "audio/mpeg"
                           << "audio_file";
    QTest::newRow("pdf") << "application/pdf"
                         << "picture_as_pdf";
    QTest::newRow("word processing")
        << "application/vnd.openxmlformats-officedocument.wordprocessingml.document"
        << "description";
    // Both office types here contain "document", and the spreadsheet gets the document icon too.
    // The table icon is reached by the older Excel type in the next row.
    QTest::newRow("spreadsheet") << "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
                                 << "description";
    QTest::newRow("excel") << "application/vnd.ms-excel"
                           << "table_chart";
    QTest::newRow("zip") << "application/x-zip-compressed"
                         << "archive";
    QTest::newRow("plain text") << "text/plain"
                                << "insert_drive_file";
    // The comparison keeps letter case, so "Image/PNG" falls through to the general icon.
    QTest::newRow("letter case") << "Image/PNG"
                                 << "insert_drive_file";
    QTest::newRow("empty") << ""
                           << "insert_drive_file";
}

void TestNoteDetail::fileIcons()
{
    QFETCH(QString, mimeType);
    QFETCH(QString, icon);
    QCOMPARE(NoteDetailScreen::_getFileIcon(mimeType), icon);
}

void TestNoteDetail::fileSizes()
{
    // Units step at 1024, bytes are shown whole and larger units with one decimal. The unit is
    // chosen before rounding: 1073741823 is one byte short of a gigabyte, so it stays in MB and
    // 1023.999… rounds to "1024.0 MB".
    const QList<QPair<qint64, QString>> sizes{{0, "0 B"},
                                              {1023, "1023 B"},
                                              {1024, "1.0 KB"},
                                              {1048576, "1.0 MB"},
                                              {1073741823, "1024.0 MB"},
                                              {1073741824, "1.0 GB"},
                                              {3221225472LL, "3.0 GB"}};
    for (const auto& [bytes, text] : sizes)
        QCOMPARE(NoteDetailScreen::_formatFileSize(bytes), text);
}

void TestNoteDetail::threeFilesWhereTheSecondIsRefused()
{
    Fixture f;
    QTemporaryDir picked;
    f.t.desktop.filesToPick = makeFiles(picked, {"bir.pdf", "iki.pdf", "üç.pdf"});
    const QByteArray path = notePath + "/attachments";
    // The first answer is the slow one. Were the files sent side by side, the later two could
    // finish first and the messages would come in another order. The delay also leaves time to see
    // isUploading() as true.
    f.t.service.on("POST", path, FakeAnswer::json(200, attachmentAnswer(31, "bir.pdf")).after(100));
    f.t.service.on("POST", path, FakeAnswer::json(200, R"({"success":false})"));
    f.t.service.on("POST", path, FakeAnswer::json(200, attachmentAnswer(33, "üç.pdf")));
    f.screen->_pickAndUploadFile();
    // The upload does not begin within the call, so the test waits for its start first. Waiting
    // straight for "not uploading" would pass before anything had happened.
    QTRY_VERIFY(f.screen->isUploading());
    QTRY_VERIFY(!f.screen->isUploading());
    QCOMPARE(f.t.messageTexts(),
             QStringList({"bir.pdf başarıyla yüklendi", "iki.pdf yüklenemedi: Exception: Upload failed",
                          "üç.pdf başarıyla yüklendi"}));
    // The refused file is left out and the third is still sent: one failure does not end the
    // series.
    QCOMPARE(f.screen->attachmentList().size(), 2);
    QCOMPARE(f.screen->attachmentRows().last().toMap().value("name").toString(), QStringLiteral("üç.pdf"));
    QCOMPARE(f.screen->attachmentRows().last().toMap().value("size").toString(), QStringLiteral("2.0 KB"));
    // One file per request, one after the other, with the cookie as the only header of our own.
    const QList<RecordedRequest> sent = f.t.service.requests();
    QCOMPARE(sent.size(), 3);
    const RecordedRequest& first = sent.first();
    QCOMPARE(first.header("Cookie"), QByteArray("PHPSESSID=abc"));
    QVERIFY(first.header("Content-Type").startsWith("multipart/form-data; boundary="));
    QVERIFY(
        first.body.contains("Content-Disposition: form-data; name=\"attachments[]\"; filename=\"bir.pdf\""));
    QVERIFY(first.body.contains("Content-Type: application/octet-stream"));
    QVERIFY(first.body.contains("bir.pdf içeriği"));
    // Exactly one part per request. If the files were combined in one form, a refusal could not be
    // reported for a single name.
    QCOMPARE(first.body.count("Content-Disposition"), 1);
    QVERIFY(sent.at(2).body.contains("üç.pdf içeriği"));
    // The record the notes home holds is not changed by the files.
    QVERIFY(!f.note->contains("attachments"));
}

void TestNoteDetail::uploadFailures_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    // As with a manual save, the status decides before the body is believed.
    QTest::newRow("status 413") << FakeAnswer::json(413, R"({"success":true})")
                                << "a.txt yüklenemedi: Exception: Server error: 413";
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false,"message":"Kota"})")
                             << "a.txt yüklenemedi: Exception: Kota";
    QTest::newRow("not JSON") << FakeAnswer::text(200, "<html>", "text/html") << "a.txt yüklenemedi: *";
    // The byte 0xFF cannot occur in UTF-8. The answer is refused as a whole, even though it claims
    // success.
    QTest::newRow("bad UTF-8") << FakeAnswer::json(200,
                                                   "{\"success\":true,\"data\":{\"file_name\":\"\xff\"}}")
                               << "a.txt yüklenemedi: *";
    // Success without the record of the stored file is a failure too, since there is nothing to
    // add to the list.
    QTest::newRow("no record") << FakeAnswer::json(200, R"({"success":true})") << "a.txt yüklenemedi: *";
    QTest::newRow("dropped") << FakeAnswer::dropped() << "a.txt yüklenemedi: *";
}

void TestNoteDetail::uploadFailures()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    Fixture f;
    QTemporaryDir picked;
    f.t.desktop.filesToPick = makeFiles(picked, {"a.txt"});
    f.t.service.on("POST", notePath + "/attachments", answer);
    // A second copy of the upload would store the file: one choice, one upload.
    f.t.service.on("POST", notePath + "/attachments",
                   FakeAnswer::json(200, R"({"success":true,"data":{"attachments":[]}})"));
    f.screen->_pickAndUploadFile();
    QVERIFY2(matchesMessage(f.message(), message), qPrintable(f.t.messageTexts().join('|')));
    QTRY_VERIFY(!f.screen->isUploading());
    // Even after a dropped connection the file is sent once. The service may have stored it
    // already, and a repeat would store it twice.
    QCOMPARE(f.t.service.requestCount("POST", notePath + "/attachments"), 1);
    QVERIFY(f.screen->attachmentList().isEmpty());
}

void TestNoteDetail::fileDialogCancelledOrFailed()
{
    Fixture f;
    f.screen->_pickAndUploadFile(); // nothing chosen
    // The test desktop returns an empty choice unless told otherwise, which stands for a cancelled
    // dialog. Waiting for the dialog to have opened makes the checks below meaningful; no message
    // is expected.
    QTRY_COMPARE(f.t.desktop.fileDialogsOpened, 1);
    QTest::qWait(50);
    QVERIFY(!f.screen->isUploading());
    QCOMPARE(f.t.service.requestCount(), 0);
    f.t.desktop.pickError = QStringLiteral("portal yok");
    f.screen->_pickAndUploadFile();
    QCOMPARE(f.message(), QStringLiteral("Dosya seçme hatası: portal yok"));
    f.t.desktop.pickError.clear();
    // The choice succeeds but the file cannot be read. This has to show before a request is made,
    // so the request count stays at 0.
    f.t.desktop.filesToPick = {QStringLiteral("/nonexistent/velmor/x.pdf")};
    f.screen->_pickAndUploadFile();
    // The message of the failed dialog is still in the list, so this is the second one.
    QVERIFY(matchesMessage(f.message(2), QStringLiteral("Dosya seçme hatası: *")));
    QVERIFY(!f.screen->isUploading());
    QCOMPARE(f.t.service.requestCount(), 0);
}

void TestNoteDetail::downloadSavesIntoTheDownloadsFolder_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("savedAs");
    // The number goes before the ending, so the file keeps its type.
    QTest::newRow("named") << QByteArray(R"({"file_name":"rapor.pdf","file_path":"u7/abc.pdf"})")
                           << "rapor.pdf"
                           << "rapor (1).pdf";
    // Without a file_name the fixed name "dosya" is used. The name in file_path is not taken over.
    QTest::newRow("no name") << QByteArray(R"({"file_path":"u7/abc.pdf"})") << "dosya"
                             << "dosya (1)";
    // Only the last part of the name is used, so the file lands in the downloads folder whatever
    // folders the service puts in front.
    QTest::newRow("folder parts") << QByteArray(
                                         R"({"file_name":"../../etc/gizli.txt","file_path":"u7/abc.pdf"})")
                                  << "gizli.txt"
                                  << "gizli (1).txt";
    // The doubled backslashes are JSON escapes for single ones. A backslash separates folders here
    // as well, also on systems where it is an ordinary character in file names.
    QTest::newRow("backslashes") << QByteArray(R"({"file_name":"..\\..\\x.txt","file_path":"u7/abc.pdf"})")
                                 << "x.txt"
                                 << "x (1).txt";
}

void TestNoteDetail::downloadSavesIntoTheDownloadsFolder()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, name);
    QFETCH(QString, savedAs);
    Fixture f;
    // An older file of the same name is kept; the download takes the next free name.
    QFile old(QDir(f.downloads.path()).filePath(name));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Longer than the downloaded bytes on purpose: had the download been written over this file,
    // either the new or the old content would differ below.
    old.write("eski ve daha uzun içerik");
    old.close();
    // Files are fetched from /uploads/ plus the record's file_path, outside the API path used for
    // notes.
    f.t.service.on("GET", "/uploads/u7/abc.pdf",
                   FakeAnswer::text(200, "PDF baytları", "application/pdf").after(100));
    f.screen->_downloadAttachment(Json::parse(record));
    QVERIFY(f.screen->isBusy());
    const QString path = QDir(f.downloads.path()).filePath(savedAs);
    // The same message as a download from a note card.
    QCOMPARE(f.message(), QStringLiteral("Dosya indirildi: ") + QDir::toNativeSeparators(path));
    QVERIFY(!f.screen->isBusy());
    const Message& shown = f.t.messages.requested().first();
    QCOMPARE(shown.color, palette::success);
    QCOMPARE(shown.actionText, QStringLiteral("Klasörü Aç"));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("PDF baytları"));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("eski ve daha uzun içerik"));
    QStringList files = QDir(f.downloads.path()).entryList(QDir::Files);
    QStringList expected{savedAs, name};
    files.sort();
    expected.sort();
    // Comparing the whole listing also shows that no temporary file is left beside the two. Both
    // lists are sorted because their order differs.
    QCOMPARE(files, expected);
    const RecordedRequest sent = f.t.service.lastRequest();
    QCOMPARE(sent.target, QByteArray("/uploads/u7/abc.pdf"));
    // The session cookie goes with the API requests but not with a file download.
    QVERIFY(!sent.hasHeader("Cookie"));
    QVERIFY(!sent.hasHeader("Content-Type"));
    f.t.messages.triggerAction();
    QCOMPARE(f.t.desktop.openedFolders, QStringList{f.downloads.path()});
}

void TestNoteDetail::downloadFailures_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<bool>("hasDownloads");
    QTest::addColumn<QString>("message");
    const QByteArray named = R"({"file_name":"f.txt","file_path":"f"})";
    const FakeAnswer ok = FakeAnswer::text(200, "x", "text/plain");
    QTest::newRow("status 404") << named << FakeAnswer::json(404, "{}") << true
                                << "İndirme hatası: Exception: Dosya indirilemedi: HTTP 404";
    QTest::newRow("no Downloads folder")
        << named << ok << false << "İndirme hatası: Exception: Downloads klasörü bulunamadı";
    QTest::newRow("dropped") << named << FakeAnswer::dropped() << true << "İndirme hatası: *";
    // The last part of the name is "..", which is the parent folder and no file name. It is
    // refused instead of being replaced by "dosya".
    QTest::newRow("name ..") << QByteArray(R"({"file_name":"a/..","file_path":"f"})") << ok << true
                             << "İndirme hatası: *";
    // Nothing follows the separator, so the name is empty. Unlike a missing file_name this is an
    // error.
    QTest::newRow("name ends in a separator")
        << QByteArray(R"({"file_name":"a/","file_path":"f"})") << ok << true << "İndirme hatası: *";
}

void TestNoteDetail::downloadFailures()
{
    QFETCH(QByteArray, record);
    QFETCH(FakeAnswer, answer);
    QFETCH(bool, hasDownloads);
    QFETCH(QString, message);
    Fixture f;
    if (!hasDownloads)
        f.t.desktop.downloads.clear();
    f.t.service.on("GET", "/uploads/f", answer);
    f.screen->_downloadAttachment(Json::parse(record));
    QVERIFY2(matchesMessage(f.message(), message), qPrintable(f.t.messageTexts().join('|')));
    QCOMPARE(f.t.messages.requested().first().color, palette::plainRed);
    QVERIFY(!f.screen->isBusy());
    // A failed download leaves nothing behind, not even a part of a file. The folder is real in
    // each row; the row without a downloads folder only withholds its path from the screen.
    QCOMPARE(QDir(f.downloads.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
    // Looks one folder up as well, where a name with ".." could have put the file.
    QCOMPARE(QDir(f.downloads.path() + "/..").entryList({"f.txt"}), QStringList{});
}

void TestNoteDetail::removalOutcomes_data()
{
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("confirmed") << FakeAnswer::json(200, R"({"success":true})") << "a.pdf silindi" << 1;
    QTest::newRow("refused") << FakeAnswer::json(200, R"({"success":false})")
                             << "a.pdf silinemedi: Exception: Delete failed" << 2;
    QTest::newRow("refused with message") << FakeAnswer::json(200, R"({"success":false,"message":"Yok"})")
                                          << "a.pdf silinemedi: Exception: Yok" << 2;
    QTest::newRow("status 403") << FakeAnswer::json(403, R"({"success":true})")
                                << "a.pdf silinemedi: Exception: Server error: 403" << 2;
    QTest::newRow("unreadable") << FakeAnswer::text(200, "<html>", "text/html") << "a.pdf silinemedi: *" << 2;
}

void TestNoteDetail::removalOutcomes()
{
    QFETCH(FakeAnswer, answer);
    QFETCH(QString, message);
    QFETCH(int, rowsLeft);
    // Two files, so that after a confirmed removal one is left and it can be checked to be the
    // right one.
    Fixture f(R"({"id":7,"attachments":[{"id":5,"file_name":"a.pdf"},{"id":6,"file_name":"b.pdf"}]})");
    // Index 0 in the list has the id 5, and the request has to carry the id, not the index.
    f.t.service.on("DELETE", notePath + "/attachments/5", answer);
    f.screen->_deleteAttachmentAt(0); // sent at once, without asking
    QVERIFY2(matchesMessage(f.message(), message), qPrintable(f.t.messageTexts().join('|')));
    const RecordedRequest sent = f.t.service.lastRequest();
    QCOMPARE(sent.method, QByteArray("DELETE"));
    QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(sent.header("Cookie"), QByteArray("PHPSESSID=abc"));
    QCOMPARE(f.screen->attachmentList().size(), rowsLeft);
    // Holds in both outcomes: b.pdf is last whether a.pdf was removed or not.
    QCOMPARE(f.screen->attachmentList().last().at("id"), Json(6));
    // The shared record keeps both entries even after a confirmed removal; the screen changes its
    // own list only.
    QCOMPARE(f.note->at("attachments").size(), 2u);
}

void TestNoteDetail::homeOpensTheSameRecordAndReloadsOnClose()
{
    TestContext t;
    const auto [home, detail] =
        openFromHome(t, R"({"success":true,"data":{"notes":[{"id":7,"title":"A"}]}})");
    QVERIFY(detail);
    // Compares the pointers, not the values. The editor and the home hold one record, which is how
    // a save shows in the home without a reload.
    QCOMPARE(detail->note().get(), home->notes().first().get());
    // Lets the first loads finish, so that the requests counted after clearRequests() come from
    // the closing.
    QTest::qWait(100);
    t.service.clearRequests();
    t.navigator.close(detail);
    QTRY_VERIFY(t.service.requestCount() >= 1);
    QCOMPARE(t.service.requests().first().path, TestContext::api("/notes"));
    QCOMPARE(t.service.requests().first().rawQuery, QByteArray("page=1"));
}

void TestNoteDetail::closingSendsWhatWasStillDue()
{
    Fixture f;
    f.screen->_startEditing();
    f.t.service.on("PUT", notePath, FakeAnswer::json(200, "{}"));
    f.screen->setTitleText(QStringLiteral("Yeni"));
    f.screen->setBodyText(QStringLiteral("son yazılan"));
    QVERIFY(f.screen->isAutoSavePending());
    // Closing does not wait for the delay: a pending auto-save is sent at once with the current
    // title and body.
    f.t.navigator.close(f.screen);
    QTRY_COMPARE(f.puts().size(), 1);
    QCOMPARE(
        f.puts().first().body,
        QByteArray(
            R"({"title":"Yeni","content":"son yazılan","tags":"a,b","category_id":2,"is_pinned":true})"));
    // The delay that was running at closing must not lead to a second save.
    Fixture::waitPastTheDelay();
    QCOMPARE(f.puts().size(), 1);
    QVERIFY(f.t.messageTexts().isEmpty());
}

void TestNoteDetail::homeReloadsAfterTheSaveSentOnClosing()
{
    TestContext t;
    const auto [home, detail] = openFromHomeSettled(t);
    QVERIFY(detail);
    // Held for 300 ms so that a reload which did not wait for the save would arrive while it is
    // still open and be noted as 1 instead of 0.
    t.service.on("PUT", notePath, FakeAnswer::json(200, "{}").after(300));
    t.service.on("GET", TestContext::api("/notes"),
                 FakeAnswer::json(
                     200, R"({"success":true,"data":{"notes":[{"id":7,"title":"A","content":"yeni"}]}})"));
    // When page 1 is asked for, the save sent on closing has already been answered.
    int writesWhenReloaded = -1;
    connect(&t.service, &FakeService::requestReceived, this, [&] {
        if (t.service.lastRequest().method == "GET" && writesWhenReloaded < 0)
            writesWhenReloaded = t.http.ledger().underWay();
    });
    detail->_startEditing();
    detail->setBodyText(QStringLiteral("yeni"));
    t.navigator.close(detail);
    // The home shows the new text only from the reloaded page, since an auto-save does not write
    // into the shared record. Waiting for it proves that the reload was read.
    QTRY_COMPARE(NoteListModel::previewHtml(*home->notes().first()), QStringLiteral("yeni"));
    QCOMPARE(writesWhenReloaded, 0);
    const QList<RecordedRequest> sent = t.service.requests();
    // Two exactly: the save and one reload. openFromHomeSettled() has removed the requests made on
    // opening.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.first().method, QByteArray("PUT"));
    QCOMPARE(sent.last().rawQuery, QByteArray("page=1"));
}

// Typing goes on while a manual save is under way, then the editor closes: the newer text is sent
// only once the manual save is answered (two requests may otherwise overtake each other), and the
// home asks for page 1 after both.
void TestNoteDetail::textTypedDuringAManualSaveStaysAfterClosing()
{
    TestContext t;
    const auto [home, detail] = openFromHomeSettled(t);
    QVERIFY(detail);
    t.service.on("PUT", notePath, FakeAnswer::json(200, R"({"success":true})").after(300));
    t.service.on("GET", TestContext::api("/notes"),
                 FakeAnswer::json(200, R"({"success":true,"data":{"notes":[]}})"));
    QList<int> pendingAtArrival;
    connect(&t.service, &FakeService::requestReceived, this,
            [&] { pendingAtArrival.append(t.http.ledger().underWay()); });
    detail->_startEditing();
    detail->setBodyText(QStringLiteral("kaydedilen"));
    detail->_saveNote();
    QVERIFY(detail->isBusy());
    detail->setBodyText(QStringLiteral("kaydedilen ve sonrası"));
    // Control has not gone back to the event loop since _saveNote(), so the first request arrives
    // after the close. By then the ledger counts the manual save and the waiting newer text, which
    // gives the 2 in the list below.
    t.navigator.close(detail);
    QTRY_COMPARE(t.service.requestCount(), 3);
    const QList<RecordedRequest> sent = t.service.requests();
    QVERIFY(sent[0].body.contains("\"content\":\"kaydedilen\""));
    QVERIFY(sent[1].body.contains("kaydedilen ve sonrası"));
    QCOMPARE(sent[2].rawQuery, QByteArray("page=1"));
    // Each arrived when the one before it had been answered; the newer text was under way (waiting
    // its turn) from the moment the editor closed.
    QCOMPARE(pendingAtArrival, QList<int>({2, 1, 0}));
}

void TestNoteDetail::writesStartedBeforeClosingComplete_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    // Selects the branch in writesStartedBeforeClosingComplete(): 0 saves, 1 auto-saves, 2 removes
    // the file.
    QTest::addColumn<int>("operation");
    QTest::newRow("manual save") << QByteArray("PUT") << notePath << 0;
    QTest::newRow("auto-save") << QByteArray("PUT") << notePath << 1;
    QTest::newRow("removal") << QByteArray("DELETE") << notePath + "/attachments/5" << 2;
}

void TestNoteDetail::writesStartedBeforeClosingComplete()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(int, operation);
    Fixture f(R"({"id":7,"title":"Eski","content":"gövde","attachments":[{"id":5,"file_name":"a.pdf"}]})");
    f.t.service.on(method, path, FakeAnswer::json(200, R"({"success":true})").after(200));
    f.screen->_startEditing();
    if (operation == 0) {
        f.screen->_saveNote();
    } else if (operation == 1) {
        f.screen->setBodyText(QStringLiteral("yeni"));
        // Called directly instead of waiting for the delay, so the close below follows in the same
        // turn.
        f.screen->_autoSave();
    } else {
        f.screen->_deleteAttachmentAt(0);
    }
    QPointer<NoteDetailScreen> screen = f.screen;
    // Closed in the same turn: the request has not even left yet.
    f.t.navigator.close(f.screen);
    // The screen is deleted some time after the close, not within it. The pointer turning null
    // shows that the request goes on without its sender.
    QTRY_VERIFY(!screen);
    // One request in each row. For the auto-save this also means that closing does not send the
    // same text a second time.
    QTRY_COMPARE(f.t.service.requestCount(), 1);
    QCOMPARE(f.t.service.lastRequest().method, method);
    QCOMPARE(f.t.service.lastRequest().path, path);
    // Zero writes under way means that the answer was received and dealt with after the screen had
    // gone.
    QTRY_COMPARE(f.t.http.ledger().underWay(), 0);
    // The answer found no screen: nothing shown, and the record the home holds is unchanged.
    QVERIFY(f.t.messageTexts().isEmpty());
    QCOMPARE(f.note->at("content"), Json("gövde"));
}

void TestNoteDetail::uploadOfSeveralFilesGoesOnAfterClosing()
{
    Fixture f;
    QTemporaryDir picked;
    f.t.desktop.filesToPick = makeFiles(picked, {"bir.pdf", "iki.pdf", "üç.pdf"});
    const QByteArray path = notePath + "/attachments";
    // One scripted answer serves the three uploads. Its 200 ms keep the first one open while the
    // screen is closed.
    f.t.service.on("POST", path, FakeAnswer::json(200, attachmentAnswer(31, "x")).after(200));
    f.screen->_pickAndUploadFile();
    // Closed at this point, the second and third file have not been sent yet, so the rest of the
    // series must not depend on the screen.
    QTRY_COMPARE(f.t.service.requestCount(), 1);
    f.t.navigator.close(f.screen);
    QTRY_COMPARE(f.t.service.requestCount(), 3);
    QVERIFY(f.t.service.requests().at(1).body.contains("iki.pdf içeriği"));
    QVERIFY(f.t.service.requests().at(2).body.contains("üç.pdf içeriği"));
    QTRY_COMPARE(f.t.http.ledger().underWay(), 0);
    QVERIFY(f.t.messageTexts().isEmpty());
}

void TestNoteDetail::answerDeliveredLaterDoesNotReachAClosedScreen()
{
    // A cookie that cannot be sent is refused by the client itself, from a zero-delay timer.
    TestContext t;
    t.service.on("GET", categoriesPath, FakeAnswer::json(200, twoCategories));
    // Built by hand because Fixture waits for the categories request to arrive, and with this
    // cookie none ever does. The line break in it would start a new header.
    auto* screen = new NoteDetailScreen(t.context(), std::make_shared<Json>(Json::parse(plainNote)),
                                        QStringLiteral("PHPSESSID=abc\r\nX: y"));
    t.navigator.push(screen);
    screen->_startEditing();
    screen->setBodyText(QStringLiteral("yeni"));
    screen->_saveNote();
    // Together with the categories and the save this leaves several refusals on their way when the
    // screen closes. None of them may call into the deleted screen.
    screen->_deleteAttachment(Json(5), QStringLiteral("a.pdf"));
    QPointer<NoteDetailScreen> guard = screen;
    t.navigator.close(screen);
    QTRY_VERIFY(!guard);
    QTRY_COMPARE(t.http.ledger().underWay(), 0);
    QTest::qWait(50);
    QVERIFY2(t.messageTexts().isEmpty(), qPrintable(t.messageTexts().join('|')));
    // The refusals came from the client: not one request reached the service.
    QCOMPARE(t.service.requestCount(), 0);
}

void TestNoteDetail::downloadIsWrittenOffTheInterfaceThread()
{
    Fixture f;
    f.t.service.on("GET", "/uploads/u7/abc.pdf", FakeAnswer::text(200, "PDF baytları", "application/pdf"));
    const QString saved = QDir(f.downloads.path()).filePath("rapor.pdf");
    {
        // Holds back the worker threads until the end of the block, which makes the moment between
        // the answer and the written file last as long as the test needs.
        WorkerGate gate;
        f.screen->_downloadAttachment(Json::parse(R"({"file_name":"rapor.pdf","file_path":"u7/abc.pdf"})"));
        QTRY_COMPARE(f.t.service.requestCount(), 1);
        // The answer is in, but its file waits for a worker: the window goes on meanwhile.
        QTest::qWait(200);
        QVERIFY(f.t.messageTexts().isEmpty());
        QVERIFY(!QFile::exists(saved));
        // Busy lasts until the file is written, not just until the answer has arrived.
        QVERIFY(f.screen->isBusy());
    }
    QCOMPARE(f.message(), QStringLiteral("Dosya indirildi: ") + QDir::toNativeSeparators(saved));
    QVERIFY(!f.screen->isBusy());

    // Closed while its file is being written: the file is complete, and the closed screen gets
    // no answer.
    QFile::remove(saved);
    f.t.messages.dismiss();
    {
        WorkerGate gate;
        f.screen->_downloadAttachment(Json::parse(R"({"file_name":"rapor.pdf","file_path":"u7/abc.pdf"})"));
        QTRY_COMPARE(f.t.service.requestCount(), 2);
        QTest::qWait(200);
        // Still inside the gate's block, so the screen is closed before the file can be written.
        f.t.navigator.close(f.screen);
    }
    QTRY_VERIFY(QFile::exists(saved));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("PDF baytları"));
    QTest::qWait(100);
    // The one message is that of the first download, which stays in the list after dismiss(). The
    // second download adds none.
    QCOMPARE(f.t.messageTexts().size(), 1);
}

void TestNoteDetail::chosenFilesAreReadOffTheInterfaceThread()
{
    Fixture f;
    QTemporaryDir picked;
    f.t.desktop.filesToPick = makeFiles(picked, {"bir.pdf"});
    f.t.service.on("POST", notePath + "/attachments", FakeAnswer::json(200, attachmentAnswer(31, "bir.pdf")));
    {
        WorkerGate gate;
        f.screen->_pickAndUploadFile();
        // Uploading is already shown while the chosen file waits to be read, and the request
        // follows only once its content is there.
        QTRY_VERIFY(f.screen->isUploading());
        QTest::qWait(200);
        QCOMPARE(f.t.service.requestCount(), 0);
    }
    QCOMPARE(f.message(), QStringLiteral("bir.pdf başarıyla yüklendi"));
    QTRY_VERIFY(!f.screen->isUploading());
}

void TestNoteDetail::homeSearchFollowsTheWriteBack()
{
    TestContext t;
    const auto [home, detail] = openFromHome(
        t, R"({"success":true,"data":{"notes":[{"id":7,"title":"Eski başlık"},{"id":8,"title":"Başka"}]}})");
    QVERIFY(detail);
    // Removes the page scripted by openFromHome(), so the reload on closing gets the failing
    // answer scripted further down.
    t.service.clearAnswers();
    t.service.on("PUT", notePath, FakeAnswer::json(200, R"({"success":true})"));
    detail->_startEditing();
    detail->setTitleText(QStringLiteral("Yepyeni"));
    detail->_saveNote();
    // Editing ends when the save has been answered, and by then the title has been written into
    // the shared record.
    QTRY_VERIFY(!detail->isEditing());
    // The reload after closing fails: the page keeps the written-back record.
    t.service.on("GET", TestContext::api("/notes"), FakeAnswer::json(500, "{}"));
    t.navigator.close(detail);
    QTRY_VERIFY(!home->isLoading());
    // Typed in small letters while the title is "Yepyeni", so the search ignores letter case.
    home->_filterNotes(QStringLiteral("yepyeni"));
    QCOMPARE(home->visibleNotes()->rowCount(), 1);
    QCOMPARE(home->visibleNotes()->noteAt(0).get(), home->notes().first().get());
    // The old title must no longer be found. A search text kept from the first load would still
    // match it.
    home->_filterNotes(QStringLiteral("eski"));
    QCOMPARE(home->visibleNotes()->rowCount(), 0);
}

void TestNoteDetail::fileSizesOfEveryNumber()
{
    Fixture f(R"({"id":7,"attachments":[{"file_size":2048.9},{"file_size":1e300},{"file_size":-5},
        {"file_size":18446744073709551615},{"file_size":"12"},{"file_size":3221225472}]})");
    QStringList sizes;
    for (const QVariant& row : f.screen->attachmentRows())
        sizes.append(row.toMap().value("size").toString());
    // 2048.9 loses its fraction and gives 2.0 KB. 1e300 and 18446744073709551615 exceed a qint64
    // and are held at its maximum, 9223372036854775807 / 1073741824 = 8589934592.0 GB. A negative
    // size stays in bytes, and the text "12" counts as 0.
    QCOMPARE(sizes, QStringList({"2.0 KB", "8589934592.0 GB", "-5 B", "8589934592.0 GB", "0 B", "3.0 GB"}));
}

// Quotes and code blocks become tables, whose layout time grows steeply with nesting: a body of
// hundreds of nested ones keeps only a few frames, and every word.
void TestNoteDetail::deeplyNestedFramesAreCapped()
{
    // 150 quotes around 150 code blocks make 300 nested frames, of which four are kept as tables.
    // The paragraph after them shows whether the text behind the nest survives.
    const QString body = QStringLiteral("<blockquote>").repeated(150) +
                         QStringLiteral("<pre>").repeated(150) + QStringLiteral("en içteki") +
                         QStringLiteral("</pre>").repeated(150) +
                         QStringLiteral("</blockquote>").repeated(150) + QStringLiteral("<p>sonra</p>");
    const QString shown = NoteDetailScreen::_buildContent(body).value("text").toString();
    QCOMPARE(shown.count(QStringLiteral("<table")), 4);
    QCOMPARE(shown.count(QStringLiteral("</table>")), 4);
    QTextDocument document;
    document.setHtml(shown);
    // The words are read back from the text engine, because a frame may be dropped but its content
    // may not.
    QVERIFY(document.toPlainText().contains(QStringLiteral("en içteki")));
    QVERIFY(document.toPlainText().contains(QStringLiteral("sonra")));
    QVERIFY(document.size().height() > 0); // lays out at once
}

void TestNoteDetail::viewStylesReachTheTextEngine_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("text");
    // Sizes against the view's 16 px: headings get 24, 20 and 18, everything else stays at 16.
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("h1") << "<h1>Bir</h1><p>p</p>"
                        << "Bir" << 24;
    QTest::newRow("h2") << "<p>p</p><h2>İki</h2>"
                        << "İki" << 20;
    QTest::newRow("h3") << "<h3>Üç</h3>"
                        << "Üç" << 18;
    QTest::newRow("paragraph") << "<p>para</p>"
                               << "para" << 16;
    QTest::newRow("list item") << "<ul><li>madde</li></ul>"
                               << "madde" << 16;
    QTest::newRow("quote") << "<blockquote>alıntı</blockquote>"
                           << "alıntı" << 16;
    // Text outside a paragraph is the harder case, here and in the rows below. The engine gives it
    // a block of its own, and that block needs the view's line height as much as a paragraph does.
    QTest::newRow("bare text first") << "çıplak<p>p</p>"
                                     << "çıplak" << 16;
    QTest::newRow("bare text after a paragraph") << "<p>p</p>sonra <b>kalın</b>"
                                                 << "sonra kalın" << 16;
    QTest::newRow("bare text after a list") << "<ul><li>a</li></ul>arada"
                                            << "arada" << 16;
    QTest::newRow("text after a nested list") << "<ul><li>a<ul><li>b</li></ul>c</li></ul>"
                                              << "c" << 16;
    QTest::newRow("inside a div after a block") << "<div><p>p</p>div metni</div>"
                                                << "div metni" << 16;
    QTest::newRow("preformatted") << "<pre>kod</pre>"
                                  << "kod" << 16;
}

void TestNoteDetail::viewStylesReachTheTextEngine()
{
    QFETCH(QString, body);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    // The document the view draws, with the view's 16 px font.
    QTextDocument document;
    QFont font;
    font.setPixelSize(16);
    document.setDefaultFont(font);
    document.setHtml(NoteDetailScreen::_buildContent(body).value("text").toString());
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        blocks.append(block.text());
        // A row names the full text of one block, so a block that holds more or less than expected
        // is passed over and ends in the failure below.
        if (block.text() != text)
            continue;
        // Looks at the first piece of the block. In "sonra kalın" that is the part before the bold
        // word.
        QCOMPARE(block.begin().fragment().charFormat().font().pixelSize(), pixelSize);
        QCOMPARE(block.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        // With a proportional line height the value is a percentage, so this is one and a half
        // lines.
        QCOMPARE(block.blockFormat().lineHeight(), 150.0);
        return;
    }
    // Reached when the text was joined to a neighbour or split; the list of blocks shows how.
    QFAIL(qPrintable("no block reads \"" + text + "\": " + blocks.join('|')));
}

void TestNoteDetail::viewShowsTablesRulesAndImagesWithoutLoadingThem()
{
    // Holds a proper table, an image with a remote address, a rule, and two cells that belong to
    // no table.
    const QString body = QStringLiteral(
        "<p>Ekip listesi</p><table><thead><tr><th>Ad</th><th>Rol</th></tr></thead><tr><td>Ayşe</td>"
        "<td>Tasarım</td></tr></table><p><img src=\"https://example.org/plan.png\" alt=\"plan\"></p><hr>"
        "<p>son</p><td>yalnız</td><td>hücre</td>");
    const QString shown = NoteDetailScreen::_buildContent(body).value("text").toString();
    QVERIFY(!shown.contains(QStringLiteral("example.org")));
    QVERIFY(!shown.contains(QStringLiteral("<img"), Qt::CaseInsensitive));
    QTextDocument document;
    document.setHtml(shown);
    QList<QTextFrame*> frames{document.rootFrame()};
    QTextTable* table = nullptr;
    // Searches level by level, since the table may lie inside other frames. The loop ends with a
    // null pointer if there is none.
    while (!frames.isEmpty() && !table) {
        QTextFrame* frame = frames.takeFirst();
        table = qobject_cast<QTextTable*>(frame);
        frames.append(frame->childFrames());
    }
    QVERIFY(table);
    // The heading row and the body row together make two, so the rows of <thead> must not be lost.
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 2);
    QCOMPARE(table->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("Rol"));
    QCOMPARE(table->cellAt(1, 1).firstCursorPosition().block().text(), QStringLiteral("Tasarım"));
    bool rule = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        rule = rule || block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    QVERIFY(rule);
    const QString text = document.toPlainText();
    // The image is replaced by its alternative text, which tells the reader what was there without
    // fetching it.
    QVERIFY(text.contains(QStringLiteral("[Görsel: plan]")));
    // Cells outside a table are drawn apart too.
    QVERIFY(text.contains(QStringLiteral("yalnız hücre")));
}

void TestNoteDetail::exportsHoldTheWholeNoteAndLoadNothing()
{
    // The title contains "<1>", which has to be escaped in the HTML pages and left as it is in
    // plain text. Script, image and handler are there to be removed.
    const Json note = Json::parse(R"({"title":"Plan <1>","content":"<h2>Gündem</h2><table><tr><td>Ad</td><td>Rol</td></tr></table><script>alert(1)</script><img src=\"https://example.org/x.png\" alt=\"x\"><p onclick=\"y()\">son</p>",
        "tags":"iş, sürüm","created_at":"2026-12-01 09:30:00","updated_at":"2026-12-02 18:05:00",
        "category":{"id":1,"name":"Toplantı","color":"#667EEA"},
        "attachments":[{"file_name":"plan.pdf"},{"file_name":"ek.png"}]})");
    const QVariantMap parts = NoteExporter::partsOf(note);
    // The printable page and the saved page are made from the same parts and have to meet the same
    // conditions. Dates are turned round: 2026-12-01 09:30:00 becomes 01.12.2026 09:30.
    for (const QString& page : {NoteExporter::printableHtml(parts), NoteExporter::htmlPage(parts)}) {
        for (const char* expected : {"Plan &lt;1&gt;", "01.12.2026 09:30", "02.12.2026 18:05", "Toplantı",
                                     "iş, sürüm", "Gündem", "plan.pdf", "ek.png", "<table"})
            QVERIFY2(page.contains(QString::fromUtf8(expected)), expected);
        for (const char* absent : {"<script", "alert", "example.org", "<img", "onclick"})
            QVERIFY2(!page.contains(QString::fromUtf8(absent)), absent);
    }
    const QString text = NoteExporter::plainText(parts);
    QVERIFY(text.startsWith(QStringLiteral("Plan <1>\n")));
    // Without a table to draw, the cells of one row are joined by a space and the row ends the
    // line.
    QVERIFY(text.contains(QStringLiteral("Gündem\nAd Rol\n")));
    QVERIFY(text.contains(QStringLiteral("- plan.pdf\n- ek.png\n")));
    QVERIFY(!text.contains(QStringLiteral("alert")));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("not.pdf"));
    // writePdf() returns the error text, so an empty string means success.
    QCOMPARE(NoteExporter::writePdf(path, NoteExporter::printableHtml(parts), parts["title"].toString()), QString());
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with these five characters, which shows that a document was written and
    // not just an empty file.
    QVERIFY(pdf.read(5) == "%PDF-");
    // The folder "yok" does not exist and is not created. The failure comes back as text.
    QVERIFY(!NoteExporter::writePdf(folder.filePath(QStringLiteral("yok/not.pdf")), QString(), QString()).isEmpty());
    // Characters that file names cannot hold on some systems are left out, not replaced, and the
    // outer spaces go: " a/b:c* " becomes "abc".
    QCOMPARE(NoteExporter::fileName(QStringLiteral(" a/b:c* "), QStringLiteral("pdf")), QStringLiteral("abc.pdf"));
    // A title of dots alone leaves nothing usable, so the name falls back to "Not".
    QCOMPARE(NoteExporter::fileName(QStringLiteral("..."), QStringLiteral("txt")), QStringLiteral("Not.txt"));
}

} // namespace tst_notedetail

// The class uses Q_OBJECT inside a .cpp file, so its generated code has to be included at the end,
// after the full definition. Without the .moc line the program would not link.
VELMOR_TEST_MAIN(tst_notedetail::TestNoteDetail)
#include "tst_notedetail.moc"
