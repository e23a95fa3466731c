// Leaving the note editor or the note creation with changes that nothing has saved: the question,
// each of its answers, and the editor's save state as it goes through its saves.
#include "CreateNoteFixture.h"
#include "QmlProbe.h"
#include "TestMain.h"
#include "WindowFixture.h"
#include "app/ConfirmDialog.h"
#include "app/Routes.h"
#include "app/Theme.h"
#include "base/Palette.h"
#include "prefs/AppSettings.h"
#include "screens/notes/NoteDetailScreen.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTextLayout>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_unsavedchanges {

namespace {

const QByteArray notePath = TestContext::api("/notes/7");
const QByteArray categoriesPath = TestContext::api("/categories");
// Short enough for the tests to wait out, yet long enough that a test which types and leaves at
// once finds the auto-save still due.
constexpr int autoSaveDelayMs = 200;

// How the user answers the question, when one is asked.
enum class Choice { NotAsked, Save, LeaveWithoutSaving, Stay };
// What the editor holds when it is left.
enum class EditorState { Unchanged, TextTyped, AutoSaveFailed, TagsOnly, BothTextsCleared };

// An editor already in edit mode, its requests counted from zero. The tests call
// AppSettings::setAutoSave before they build one, so the setting is in place when the screen is
// created.
struct Editor {
    TestContext t;
    // Turns null when the screen is destroyed, so the tests can still ask isShown about it after
    // it has left.
    QPointer<NoteDetailScreen> screen;

    Editor()
    {
        t.service.on("GET", categoriesPath, FakeAnswer::json(200, R"({"success":true,"data":[]})"));
        screen = new NoteDetailScreen(
            t.context(),
            std::make_shared<Json>(Json::parse(R"({"id":7,"title":"Başlık","content":"gövde","tags":"a"})")),
            QStringLiteral("PHPSESSID=abc"));
        // Set before editing starts, so the first change already runs on the short delay.
        screen->setAutoSaveDelayForTesting(autoSaveDelayMs);
        t.navigator.push(screen);
        if (!QTest::qWaitFor([&] { return t.service.requestCount() == 1; }, 15000))
            qWarning("categories were not asked for");
        // The categories request is dropped from the record only after it has arrived; cleared
        // sooner, it could turn up among the requests of the test.
        t.service.clearRequests();
        screen->_startEditing();
    }

    int puts() const
    {
        // Held in a local list so that begin and end belong to the same object.
        const QList<RecordedRequest> all = t.service.requests();
        return int(std::count_if(all.begin(), all.end(),
                                 [](const RecordedRequest& r) { return r.method == "PUT"; }));
    }
};

bool isShown(const Navigator& navigator, const Screen* screen)
{
    // A null screen counts as not shown, which is what a QPointer gives once its screen is gone.
    // The const_cast is there only because the list holds non-const pointers; nothing is changed
    // through it.
    return screen && navigator.screens().contains(const_cast<Screen*>(screen));
}

// The question over the screen, once one is asked.
ConfirmDialog* question(const Navigator& navigator)
{
    // Only the last dialog is looked at. The result is null when none is open and also when the
    // last one is of another type.
    const QList<Screen*> dialogs = navigator.dialogs();
    return dialogs.isEmpty() ? nullptr : qobject_cast<ConfirmDialog*>(dialogs.last());
}

// Save closes the dialog with true and Stay with false, while leaving without saving is the
// dialog's third way out. NotAsked would fall into the last branch, but askedAndAnswered returns
// before it gets here with that value.
void answer(ConfirmDialog* dialog, Choice choice)
{
    if (choice == Choice::Save)
        dialog->requestClose(true);
    else if (choice == Choice::LeaveWithoutSaving)
        dialog->choose(ConfirmDialog::Choice::Other);
    else
        dialog->requestClose(false);
}

// What a user leaving with the back arrow (or Escape, or Alt+Left) sees: the question, if any, with
// the texts the window's close asks with too.
bool askedAndAnswered(Navigator& navigator, Screen* screen, Choice choice)
{
    screen->requestLeave();
    // Read without waiting, so the question has to be open by the time requestLeave returns.
    ConfirmDialog* asked = question(navigator);
    // With NotAsked the result is true only if no question came up; one that opens anyway makes
    // the caller's check fail.
    if (choice == Choice::NotAsked)
        return asked == nullptr;
    if (!asked || asked->title() != QStringLiteral("Kaydedilmemiş değişiklikler") ||
        asked->property("otherText").toString() != QStringLiteral("Kaydetmeden Çık") ||
        asked->property("confirmText").toString() != QStringLiteral("Kaydet") ||
        asked->property("cancelText").toString() != QStringLiteral("Vazgeç"))
        return false;
    // A second press while the question is open asks nothing more.
    screen->requestLeave();
    if (navigator.dialogs().size() != 1)
        return false;
    // The answer is given but its effect is not awaited: a save may still be on its way when this
    // returns true, so callers poll for the outcome.
    answer(asked, choice);
    return true;
}

// The visible button showing this text.
QQuickItem* button(QQuickWindow* window, const QString& text)
{
    // A text can match the label inside a button as well as the button itself, so the type
    // decides. The check goes by class name, as Qt declares QQuickAbstractButton in a private
    // header only. Null means no such button yet.
    for (QQuickItem* item : qmlprobe::itemsWithText(window, text)) {
        if (item->inherits("QQuickAbstractButton"))
            return item;
    }
    return nullptr;
}

} // namespace

} // namespace tst_unsavedchanges

// The macro has to stand outside any namespace and before the first use of the type in addColumn
// or QFETCH. That is why the namespace is closed and opened again around it and its twin below.
Q_DECLARE_METATYPE(tst_unsavedchanges::Choice)

namespace tst_unsavedchanges {
} // namespace tst_unsavedchanges

Q_DECLARE_METATYPE(tst_unsavedchanges::EditorState)

namespace tst_unsavedchanges {

// Most behaviour is checked in tables: a _data slot lists the rows, and the slot of the same name
// fetches and plays them. The remaining slots each follow one course of events where the timing of
// the answers matters.
class TestUnsavedChanges : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots and puts the settings into a temporary file, so the later
    // setAutoSave calls do not touch the user's own.
    void initTestCase() { QVERIFY(AppSettings::init(m_settings.filePath("settings.ini"))); }
    void editorLeaving_data();
    void editorLeaving();
    void creationLeaving_data();
    void creationLeaving();
    void leavingDuringACreationWaitsForItAndItsFiles();
    void savingFromTheQuestionWhileAnAiRequestRuns();
    void queuedAutoSaveCarriesTheText();
    void saveStateRule_data();
    void saveStateRule();
    void saveStateThroughTheSaves();
    void manualSaveStateWithAutoSaveOff();
    void drawnWholeInTheWindow_data();
    void drawnWholeInTheWindow();

private:
    // Belongs to the test object and so outlives the single tests; the settings file inside it is
    // used until the last one.
    QTemporaryDir m_settings;
};

void TestUnsavedChanges::editorLeaving_data()
{
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<EditorState>("state");
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<FakeAnswer>("saveAnswer");
    QTest::addColumn<bool>("left");
    // The PUT requests sent after the editor was prepared; the last one's body starts this way.
    QTest::addColumn<int>("putsSent");
    QTest::addColumn<QByteArray>("lastPutStart");
    // Compared as a pattern by matchesMessage, as in "Hata: *". An empty text means that no
    // message is checked.
    QTest::addColumn<QString>("lastMessage");

    const FakeAnswer saved = FakeAnswer::json(200, R"({"success":true})");
    const FakeAnswer refused = FakeAnswer::json(200, R"({"success":false,"message":"Kota doldu"})");
    // The two starts tell the kinds of save apart: the manual body carries category_id before the
    // tags, the automatic one goes from content straight to tags. This one stops before the value
    // of the tags, which is therefore not compared.
    const QByteArray manual = R"({"title":"Başlık","content":"yeni gövde","category_id":null,"tags":)";
    const QByteArray automatic = R"({"title":"Başlık","content":"yeni gövde","tags":"a")";

    QTest::newRow("off, unchanged: leaves at once")
        << false << EditorState::Unchanged << Choice::NotAsked << saved << true << 0 << QByteArray() << "";
    QTest::newRow("off, changed, save succeeds: leaves")
        << false << EditorState::TextTyped << Choice::Save << saved << true << 1 << manual
        << "Not başarıyla güncellendi!";
    // A refusal arrives with status 200 and success false, a failure in the next row with status
    // 500. Both must keep the screen open and name their reason.
    QTest::newRow("off, changed, save refused: stays with the failure")
        << false << EditorState::TextTyped << Choice::Save << refused << false << 1 << manual
        << "Hata: Exception: Kota doldu";
    QTest::newRow("off, changed, save fails: stays with the failure")
        << false << EditorState::TextTyped << Choice::Save << FakeAnswer::json(500, "{}") << false << 1
        << manual << "Hata: Exception: HTTP 500";
    QTest::newRow("off, changed, leave without saving: nothing sent")
        << false << EditorState::TextTyped << Choice::LeaveWithoutSaving << saved << true << 0 << QByteArray()
        << "";
    QTest::newRow("off, changed, cancel: stays")
        << false << EditorState::TextTyped << Choice::Stay << saved << false << 0 << QByteArray() << "";
    // The form itself refuses to save, so no PUT is expected although the user chose to save.
    QTest::newRow("off, both texts cleared, save: refused before sending")
        << false << EditorState::BothTextsCleared << Choice::Save << saved << false << 0 << QByteArray()
        << "Başlık veya içerik boş olamaz!";
    QTest::newRow("on, unchanged: leaves at once")
        << true << EditorState::Unchanged << Choice::NotAsked << saved << true << 0 << QByteArray() << "";
    // The screen is left well within the 200 ms delay. The typed text then needs no question,
    // because the waiting auto-save is sent on leaving.
    QTest::newRow("on, typed: leaves, the due auto-save goes out")
        << true << EditorState::TextTyped << Choice::NotAsked << saved << true << 1 << automatic << "";
    // With auto-save on, changed tags alone still lead to the question. The new tag is joined to
    // the old one, "a" and "b" giving "a, b".
    QTest::newRow("on, tags changed alone: asked, save succeeds")
        << true << EditorState::TagsOnly << Choice::Save << saved << true << 1
        << QByteArray(R"({"title":"Başlık","content":"gövde","category_id":null,"tags":"a, b")")
        << "Not başarıyla güncellendi!";
    QTest::newRow("on, last auto-save failed, save succeeds: leaves")
        << true << EditorState::AutoSaveFailed << Choice::Save << saved << true << 1 << manual
        << "Not başarıyla güncellendi!";
    // Status 200 with a page that is not JSON counts as a failed save. The wording of that error
    // is left open by the pattern.
    QTest::newRow("on, last auto-save failed, save fails: stays")
        << true << EditorState::AutoSaveFailed << Choice::Save << FakeAnswer::text(200, "<html>", "text/html")
        << false << 1 << manual << "Hata: *";
    QTest::newRow("on, last auto-save failed, leave without saving: nothing sent")
        << true << EditorState::AutoSaveFailed << Choice::LeaveWithoutSaving << saved << true << 0
        << QByteArray() << "";
    QTest::newRow("on, last auto-save failed, cancel: stays")
        << true << EditorState::AutoSaveFailed << Choice::Stay << saved << false << 0 << QByteArray() << "";
}

void TestUnsavedChanges::editorLeaving()
{
    QFETCH(bool, autoSave);
    QFETCH(EditorState, state);
    QFETCH(Choice, choice);
    QFETCH(FakeAnswer, saveAnswer);
    QFETCH(bool, left);
    QFETCH(int, putsSent);
    QFETCH(QByteArray, lastPutStart);
    QFETCH(QString, lastMessage);
    // Comes before the editor is built, so no row works with the setting of the row before it.
    AppSettings::setAutoSave(autoSave);
    Editor e;

    switch (state) {
    case EditorState::Unchanged:
        // A cursor move is a change notification, not a change.
        e.screen->_onTextChanged();
        break;
    case EditorState::TextTyped:
        // Nothing is awaited after this, so with auto-save on the save is still due when the
        // screen is asked to leave.
        e.screen->setBodyText(QStringLiteral("yeni gövde"));
        break;
    case EditorState::AutoSaveFailed:
        // Lets the auto-save run into a 500 and waits until the editor shows the failure; only
        // then is the state this row needs reached.
        e.t.service.on("PUT", notePath, FakeAnswer::json(500, "{}"));
        e.screen->setBodyText(QStringLiteral("yeni gövde"));
        QTRY_COMPARE(e.screen->saveState(), NoteDetailScreen::SaveState::Failed);
        QCOMPARE(e.puts(), 1);
        // The failed PUT is forgotten so that putsSent counts from here. The old answer goes too,
        // since it could otherwise be given again in place of saveAnswer.
        e.t.service.clearRequests();
        e.t.service.clearAnswers();
        break;
    case EditorState::TagsOnly:
        e.screen->_addTag(QStringLiteral("b"));
        break;
    case EditorState::BothTextsCleared:
        // The title and the content must both be empty for the refusal, as the message speaks of
        // either being enough.
        e.screen->setTitleText(QString());
        e.screen->setBodyText(QString());
        break;
    }
    e.t.service.on("PUT", notePath, saveAnswer);
    // Taken after the state is prepared, so that messages from the preparation do not satisfy the
    // wait below.
    const qsizetype messagesBefore = e.t.messages.requested().size();

    QVERIFY(askedAndAnswered(e.t.navigator, e.screen, choice));
    // With an expected 0 this passes at once and proves little. The count is therefore compared
    // again once nothing is under way.
    QTRY_COMPARE(e.puts(), putsSent);
    if (putsSent > 0)
        QVERIFY2(e.t.service.lastRequest().body.startsWith(lastPutStart), e.t.service.lastRequest().body);
    if (!lastMessage.isEmpty()) {
        QTRY_VERIFY(e.t.messages.requested().size() > messagesBefore);
        QVERIFY2(matchesMessage(e.t.messageTexts().last(), lastMessage),
                 qPrintable(e.t.messageTexts().last()));
    }
    QTRY_COMPARE(isShown(e.t.navigator, e.screen), !left);
    // Waits until the ledger has no request open, so a late PUT would be in the record by the time
    // it is counted.
    QTRY_COMPARE(e.t.http.ledger().underWay(), 0);
    // Nothing more went out: leaving without saving drops the due auto-save with the screen.
    QCOMPARE(e.puts(), putsSent);
    QVERIFY(e.t.navigator.dialogs().isEmpty());
    if (left)
        return;
    // Staying keeps the form as it was, still unsaved.
    QVERIFY(e.screen->isEditing());
    QVERIFY(e.screen->hasUnsavedChanges());
    if (state == EditorState::TextTyped)
        QCOMPARE(e.screen->bodyText(), QStringLiteral("yeni gövde"));
    // The rows that stay after a PUT are the refused and failed ones, so the editor must show the
    // failure. Rows that stay without a PUT cancelled or were stopped by the form and have no
    // failure to show.
    if (putsSent > 0) {
        QCOMPARE(e.screen->saveState(), NoteDetailScreen::SaveState::Failed);
        QVERIFY(e.screen->saveStateText().startsWith(QStringLiteral("Kaydedilmedi: ")));
    }
}

void TestUnsavedChanges::creationLeaving_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<Choice>("choice");
    QTest::addColumn<FakeAnswer>("createAnswer");
    QTest::addColumn<bool>("left");
    // The paths of all requests in the order they arrive, not only of the first, so an unexpected
    // one fails the row too.
    QTest::addColumn<QByteArrayList>("sent");
    QTest::addColumn<QStringList>("messages");

    // The id 42 in this answer is what the upload address must be built from: the files go to
    // /42/attachments under the notes path.
    const FakeAnswer created =
        FakeAnswer::json(200, R"({"success":true,"message":"Not oluşturuldu","data":{"note":{"id":42}}})");
    const QByteArray notes = notesPath;
    const QByteArray attachments = notesPath + "/42/attachments";
    QTest::newRow("empty: leaves at once")
        << "" << Choice::NotAsked << created << true << QByteArrayList{} << QStringList{};
    QTest::newRow("text: leave without saving")
        << "text" << Choice::LeaveWithoutSaving << created << true << QByteArrayList{} << QStringList{};
    QTest::newRow("text: cancel") << "text" << Choice::Stay << created << false << QByteArrayList{}
                                  << QStringList{};
    QTest::newRow("text: save") << "text" << Choice::Save << created << true << QByteArrayList{notes}
                                << QStringList{"Not başarıyla oluşturuldu!"};
    QTest::newRow("text: save refused stays")
        << "text" << Choice::Save << FakeAnswer::json(200, R"({"success":false})") << false
        << QByteArrayList{notes} << QStringList{"Not oluşturulamadı"};
    QTest::newRow("tags: leave without saving")
        << "tags" << Choice::LeaveWithoutSaving << created << true << QByteArrayList{} << QStringList{};
    // Tags alone are enough to be asked, but not enough to save: the form stops before any request
    // and the screen stays.
    QTest::newRow("tags: save needs a body")
        << "tags" << Choice::Save << created << false << QByteArrayList{} << QStringList{"İçerik gerekli!"};
    QTest::newRow("category: cancel")
        << "category" << Choice::Stay << created << false << QByteArrayList{} << QStringList{};
    QTest::newRow("files: cancel keeps them")
        << "files" << Choice::Stay << created << false << QByteArrayList{} << QStringList{};
    QTest::newRow("files: leave without saving")
        << "files" << Choice::LeaveWithoutSaving << created << true << QByteArrayList{} << QStringList{};
    // The note has to be created before the files can be sent to it, hence this order of requests.
    // The upload is reported first and the note's success after it.
    QTest::newRow("text and files: save uploads them")
        << "text,files" << Choice::Save << created << true << QByteArrayList{notes, attachments}
        << QStringList{"1 dosya yüklendi!", "Not başarıyla oluşturuldu!"};
}

void TestUnsavedChanges::creationLeaving()
{
    QFETCH(QString, content);
    QFETCH(Choice, choice);
    QFETCH(FakeAnswer, createAnswer);
    QFETCH(bool, left);
    QFETCH(QByteArrayList, sent);
    QFETCH(QStringList, messages);
    CreateFixture f;
    f.t.service.on("POST", notesPath, createAnswer);
    // Registered for all rows, though only the row that saves both text and files is expected to
    // reach it.
    f.t.service.on("POST", notesPath + "/42/attachments",
                   FakeAnswer::json(200, R"({"success":true,"data":{"count":1}})"));
    // The content is a list of words, each looked for on its own: "text,files" fills the body and
    // picks a file, "tags" adds only a tag.
    if (content.contains(QLatin1String("text")))
        f.screen->setBodyText(QStringLiteral("yeni not"));
    if (content.contains(QLatin1String("tags")))
        f.screen->_addTag(QStringLiteral("etiket"));
    if (content.contains(QLatin1String("category")))
        f.screen->_selectCategory(1);
    if (content.contains(QLatin1String("files")))
        f.pick({f.makeFile(QStringLiteral("ek.txt"), 4)});
    // Counted after the files are picked, because picking can report messages of its own; only
    // later ones are compared.
    const qsizetype messagesBefore = f.t.messageTexts().size();
    QPointer<CreateNoteScreen> screen = f.screen;

    QVERIFY(askedAndAnswered(f.t.navigator, screen, choice));
    QTRY_COMPARE(f.t.messageTexts().mid(messagesBefore), messages);
    QTRY_COMPARE(isShown(f.t.navigator, screen), !left);
    QTRY_COMPARE(f.t.http.ledger().underWay(), 0);
    QByteArrayList paths;
    for (const RecordedRequest& request : f.t.service.requests())
        paths.append(request.path);
    QCOMPARE(paths, sent);
    if (left)
        return;
    // Staying keeps everything the note held.
    QVERIFY(!screen->isBusy());
    QVERIFY(screen->hasUnsavedChanges());
    // Each comparison works both ways: what was filled in must still be there, and what was not
    // must still be empty. For the category row only hasUnsavedChanges above shows that the choice
    // was kept.
    QCOMPARE(screen->bodyText().isEmpty(), !content.contains(QLatin1String("text")));
    QCOMPARE(screen->selectedTags().isEmpty(), !content.contains(QLatin1String("tags")));
    QCOMPARE(f.fileNames().isEmpty(), !content.contains(QLatin1String("files")));
}

void TestUnsavedChanges::leavingDuringACreationWaitsForItAndItsFiles()
{
    CreateFixture f;
    // The 400 ms hold the answer back, so the request to leave below falls while the note is still
    // on its way.
    f.t.service.on("POST", notesPath,
                   FakeAnswer::json(200, R"({"success":true,"data":{"note":{"id":42}}})").after(400));
    f.t.service.on("POST", notesPath + "/42/attachments",
                   FakeAnswer::json(200, R"({"success":true,"data":{"count":2}})"));
    f.screen->setBodyText(QStringLiteral("yeni not"));
    f.pick({f.makeFile(QStringLiteral("a.txt"), 4), f.makeFile(QStringLiteral("b.txt"), 4)});
    QPointer<CreateNoteScreen> screen = f.screen;
    screen->_createNote();
    // Back while the note is on its way: nothing to ask about, and the screen stays for the answer.
    screen->requestLeave();
    QVERIFY(!question(f.t.navigator));
    QVERIFY(isShown(f.t.navigator, screen));
    // While the creation runs the note does not count as unsaved, which is why no question came
    // up.
    QVERIFY(!screen->hasUnsavedChanges());
    // Both files travel in a single request: one POST is expected, while the message speaks of two
    // files.
    QTRY_COMPARE(f.t.service.requestCount("POST", notesPath + "/42/attachments"), 1);
    // Nobody asks to leave a second time; the earlier request is carried out once the upload is
    // done.
    QTRY_VERIFY(!isShown(f.t.navigator, screen));
    QTRY_COMPARE(f.t.http.ledger().underWay(), 0);
    // No failed request means that the wish to leave did not break off the creation or the upload.
    QCOMPARE(f.t.http.ledger().failedCount(), 0);
    QVERIFY(f.t.messageTexts().contains(QStringLiteral("2 dosya yüklendi!")));
    QVERIFY(f.t.messageTexts().contains(QStringLiteral("Not başarıyla oluşturuldu!")));
}

void TestUnsavedChanges::savingFromTheQuestionWhileAnAiRequestRuns()
{
    CreateFixture f;
    // The slow answer keeps the screen busy while the question is asked and answered. Its list of
    // tags is empty, so the note is sent as it was typed.
    f.t.service.on("POST", TestContext::api("/ai/suggest-tags"),
                   FakeAnswer::json(200, R"({"success":true,"data":{"tags":[]}})").after(400));
    f.t.service.on("POST", notesPath, FakeAnswer::json(200, R"({"success":true,"data":{"note":{"id":42}}})"));
    f.screen->setBodyText(QStringLiteral("yeni not"));
    QPointer<CreateNoteScreen> screen = f.screen;
    screen->_generateTags();
    QVERIFY(screen->isBusy());
    // "Kaydet" in the question: the note goes once the AI has answered, and the screen then closes.
    QVERIFY(askedAndAnswered(f.t.navigator, screen, Choice::Save));
    // The POST cannot be expected at once, since it waits behind the AI request; hence the polling
    // here and for the closing.
    QTRY_COMPARE(f.t.service.requestCount("POST", notesPath), 1);
    QTRY_VERIFY(!isShown(f.t.navigator, screen));
    QVERIFY(f.t.messageTexts().contains(QStringLiteral("Not başarıyla oluşturuldu!")));
}

void TestUnsavedChanges::queuedAutoSaveCarriesTheText()
{
    // Auto-save on. A manual save is under way; the text typed meanwhile is sent behind it when the
    // screen leaves. Leaving then has nothing to ask about: that save carries the text.
    AppSettings::setAutoSave(true);
    Editor e;
    // With 400 ms the manual save is still open when the second text is typed and the pending work
    // is sent.
    e.t.service.on("PUT", notePath, FakeAnswer::json(200, R"({"success":true})").after(400));
    e.screen->setBodyText(QStringLiteral("ilk"));
    e.screen->_saveNote();
    e.screen->setBodyText(QStringLiteral("ilk ve sonraki"));
    e.screen->sendPendingWork();
    // Two requests are on the books at the same time, the manual save and the auto-save lined up
    // behind it.
    QCOMPARE(e.t.http.ledger().underWay(), 2);
    QVERIFY(!e.screen->hasUnsavedChanges());
    QTRY_COMPARE(e.puts(), 2);
    // The longer text is looked for, since "ilk" alone is part of both bodies and would not tell
    // the second save from the first.
    QVERIFY(e.t.service.lastRequest().body.contains("ilk ve sonraki"));
    QTRY_COMPARE(e.t.http.ledger().underWay(), 0);
    QCOMPARE(e.screen->saveState(), NoteDetailScreen::SaveState::Saved);
}

// Six of the eight combinations are listed; the two with a save under way but nothing changed are
// left out. The rows give the order of precedence: a running save hides everything, then unchanged
// text counts as saved, and only changed text shows a failure.
void TestUnsavedChanges::saveStateRule_data()
{
    QTest::addColumn<bool>("saving");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("nothing changed") << false << false << false << "Kaydedildi" << palette::success;
    QTest::newRow("changed") << false << true << false << "Kaydedilmemiş değişiklikler" << palette::warning;
    QTest::newRow("changed after a failure")
        << false << true << true << "Kaydedilmedi: HTTP 500" << palette::error;
    QTest::newRow("typed back after a failure") << false << false << true << "Kaydedildi" << palette::success;
    QTest::newRow("a save on its way") << true << true << false << "Kaydediliyor…" << palette::mutedText;
    QTest::newRow("a save on its way after a failure")
        << true << true << true << "Kaydediliyor…" << palette::mutedText;
}

void TestUnsavedChanges::saveStateRule()
{
    QFETCH(bool, saving);
    QFETCH(bool, changed);
    QFETCH(bool, failed);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    // Both functions are static, so the rule is checked without a screen or a service. The reason
    // "HTTP 500" is passed for each row, but may appear only in the text of the failed state.
    const NoteDetailScreen::SaveState state = NoteDetailScreen::saveStateFor(saving, changed, failed);
    const NoteDetailScreen::SaveStateLook look =
        NoteDetailScreen::lookOfSaveState(state, QStringLiteral("HTTP 500"));
    QCOMPARE(look.text, text);
    QCOMPARE(look.color, color);
    // The icon's name is a ligature of the icon font: it shapes into a single glyph.
    QTextLayout layout(look.icon, QFont(Theme::iconFont(), 16));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QCOMPARE(layout.glyphRuns().size(), 1);
    QCOMPARE(layout.glyphRuns().first().glyphIndexes().size(), 1);
}

// Auto-save on: typed, sent, refused, typed again, sent, accepted; each state announced once.
void TestUnsavedChanges::saveStateThroughTheSaves()
{
    AppSettings::setAutoSave(true);
    Editor e;
    // The untouched editor starts as saved. The listener is connected after this, so that first
    // state is not part of the list compared below.
    QCOMPARE(e.screen->saveState(), NoteDetailScreen::SaveState::Saved);
    QCOMPARE(e.screen->saveStateText(), QStringLiteral("Kaydedildi"));
    QStringList shown;
    connect(e.screen, &NoteDetailScreen::saveStateChanged, this,
            [&] { shown.append(e.screen->saveStateText()); });
    // The answers are used in the order they are registered: the first save gets the 500, the
    // second the 200. The 100 ms leave time in which the saving state can be seen.
    e.t.service.on("PUT", notePath, FakeAnswer::json(500, "{}").after(100));
    e.t.service.on("PUT", notePath, FakeAnswer::json(200, "{}").after(100));

    e.screen->setBodyText(QStringLiteral("bir"));
    QTRY_COMPARE(e.screen->saveState(), NoteDetailScreen::SaveState::Failed);
    // Typing after a failure keeps it in sight until the next auto-save leaves.
    e.screen->setBodyText(QStringLiteral("bir iki"));
    QCOMPARE(e.screen->saveState(), NoteDetailScreen::SaveState::Failed);
    QTRY_COMPARE(e.screen->saveState(), NoteDetailScreen::SaveState::Saved);
    // The second typing adds no entry, because the failure stays in place until the next save
    // starts. That makes five announcements for two rounds, not six.
    QCOMPARE(shown, (QStringList{"Kaydedilmemiş değişiklikler", "Kaydediliyor…", "Kaydedilmedi: HTTP 500",
                                 "Kaydediliyor…", "Kaydedildi"}));
    QCOMPARE(e.puts(), 2);
    QVERIFY(!e.screen->hasUnsavedChanges());
}

// Auto-save off: the form says its changes are unsaved until the save control has saved them.
void TestUnsavedChanges::manualSaveStateWithAutoSaveOff()
{
    AppSettings::setAutoSave(false);
    Editor e;
    QStringList shown;
    connect(e.screen, &NoteDetailScreen::saveStateChanged, this,
            [&] { shown.append(e.screen->saveStateText()); });
    e.t.service.on("PUT", notePath, FakeAnswer::json(200, R"({"success":true})").after(100));
    // The first switch of the pin announces unsaved changes, the second returns to the stored
    // value and announces saved. No request is needed, as the state comes from comparing the form
    // with what was last saved.
    e.screen->_togglePin();
    e.screen->_togglePin(); // back as it was
    e.screen->setTitleText(QStringLiteral("Yeni"));
    QCOMPARE(e.screen->saveStateColor(), palette::warning);
    QVERIFY(e.screen->hasUnsavedChanges());
    e.screen->_saveNote();
    // Checked directly after the call: the state must change as the save is sent, not when its
    // answer comes.
    QCOMPARE(e.screen->saveState(), NoteDetailScreen::SaveState::Saving);
    QTRY_COMPARE(e.screen->saveState(), NoteDetailScreen::SaveState::Saved);
    QVERIFY(!e.screen->hasUnsavedChanges());
    QCOMPARE(shown, (QStringList{"Kaydedilmemiş değişiklikler", "Kaydedildi", "Kaydedilmemiş değişiklikler",
                                 "Kaydediliyor…", "Kaydedildi"}));
    // Nothing was sent but the one manual save.
    QCOMPARE(e.puts(), 1);
}

void TestUnsavedChanges::drawnWholeInTheWindow_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QSize>("size");
    // Two routes in three sizes give six rows; the size goes into the row's name so that each can
    // be run by itself.
    for (const QString& route : {routes::noteDetail, routes::createNote}) {
        for (const QSize size : {QSize(540, 560), QSize(1280, 800), QSize(1920, 1080)})
            QTest::addRow("%s %dx%d", qPrintable(route), size.width(), size.height()) << route << size;
    }
}

// The save state sits whole in the editor's form, and the question over either screen, at the
// window's smallest size and at common screen sizes.
void TestUnsavedChanges::drawnWholeInTheWindow()
{
    QFETCH(QString, route);
    QFETCH(QSize, size);
    AppSettings::setAutoSave(false);
    WindowFixture w([](FakeService& service) {
        service.on(
            "GET", categoriesPath,
            FakeAnswer::json(
                200, R"({"success":true,"data":[{"id":1,"name":"İş","color":"#10b981","created_at":"x"}]})"));
        // Saves are made to fail so that the longer text of the failure is drawn in the form as
        // well.
        service.on("PUT", notePath, FakeAnswer::json(500, "{}"));
    });
    RouteArgs args;
    args.sessionCookie = QStringLiteral("PHPSESSID=abc");
    args.note = std::make_shared<Json>(Json::parse(
        R"({"id":7,"title":"Haftalık plan","content":"Pazartesi toplantı","tags":"iş, plan","category_id":1})"));
    // The lists are empty but present, so the screen gets real objects and not null pointers.
    args.categories = std::make_shared<const QList<Category>>();
    args.popularTags = std::make_shared<const QList<Tag>>();
    Screen* screen = routes::create(route, w.app.context(), args);
    w.app.navigator().clearAndShow(screen);
    QQuickWindow* window = w.app.window();
    window->resize(size);
    // Positions and sizes are only worth reading once the window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QString name = QStringLiteral("%1-%2x%3").arg(route).arg(size.width()).arg(size.height());

    if (auto* editor = qobject_cast<NoteDetailScreen*>(screen)) {
        editor->_startEditing();
        editor->setBodyText(QStringLiteral("Pazartesi toplantı, salı sunum"));
        for (const QString& state :
             {QStringLiteral("Kaydedilmemiş değişiklikler"), QStringLiteral("Kaydedilmedi: HTTP 500")}) {
            // The first state is already shown after typing, so nothing is done for it. For the
            // second the text differs, and the save that fails with 500 brings it up.
            if (state != editor->saveStateText())
                editor->_saveNote();
            QTRY_COMPARE(qmlprobe::itemsWithText(window, state).size(), 1);
            QQuickItem* label = qmlprobe::itemsWithText(window, state).first();
            // The label's own rectangle is carried into the coordinates of the scene, so that it
            // can be compared with the window's area starting at 0, 0.
            const QRectF drawn = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
            QVERIFY2(QRectF(QPointF(0, 0), QSizeF(window->size())).contains(drawn), qPrintable(state));
            // A shortened label would still lie inside the window, so the cut is asked for
            // separately.
            QVERIFY(!label->property("truncated").toBool());
            QCOMPARE(label->property("color").value<QColor>(), editor->saveStateColor());
        }
        qmlprobe::screenshot(window, name + QStringLiteral("-failed"));
    } else {
        // Set by property name, because the pointer here has only the type of the common base
        // class.
        screen->setProperty("bodyText", QStringLiteral("Yeni bir not"));
    }
    screen->requestLeave();
    QTRY_VERIFY(question(w.app.navigator()));
    QQuickItem* leave = nullptr;
    // Polled, since the button's item may appear later than the dialog object. The assignment
    // inside keeps the item that was found, and the extra parentheses mark it as intended.
    QTRY_VERIFY((leave = button(window, QStringLiteral("Kaydetmeden Çık"))));
    const QRectF drawn = leave->mapRectToScene(QRectF(0, 0, leave->width(), leave->height()));
    QVERIFY(QRectF(QPointF(0, 0), QSizeF(window->size())).contains(drawn));
    qmlprobe::screenshot(window, name + QStringLiteral("-question"));
    answer(question(w.app.navigator()), Choice::Stay);
    QTRY_VERIFY(!question(w.app.navigator()));
    // After staying, the very same screen must be on top again, not a new one of its kind.
    QCOMPARE(w.app.navigator().top(), screen);
}

} // namespace tst_unsavedchanges

VELMOR_TEST_MAIN(tst_unsavedchanges::TestUnsavedChanges)
#include "tst_unsavedchanges.moc"
