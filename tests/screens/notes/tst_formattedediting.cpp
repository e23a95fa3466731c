// Formatted editing in the real window: where the cursor starts, the shortcuts, the source view and
// back, and undo of a summary taken with "Kullan".
#include "QmlProbe.h"
#include "TestContext.h"
#include "TestMain.h"
#include "WindowFixture.h"
#include "app/MyApp.h"
#include "app/Routes.h"
#include "screens/notes/AiDialogs.h"
#include "screens/notes/CreateNoteScreen.h"
#include "screens/notes/NoteBodyEditor.h"
#include "screens/notes/NoteDetailScreen.h"

#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTextDocument>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_formattedediting {

namespace {

// One note with a heading, bold text, a list, a quote, a link and code. The link's address is in
// single quotes, which makes a body rewritten by the editor easy to tell from the stored one.
// "sürüm" and "Cuma" each occur twice, which the find test relies on.
const char* htmlNote =
    "{\"id\":7,\"title\":\"Toplantı\",\"content\":\"<h2>Gündem</h2><p>Sürüm <b>Cuma</b> çıkacak.</p>"
    "<ul><li>Hata listesi</li><li>Geri bildirim</li></ul><blockquote>Karar: sürüm Cuma günü "
    "çıkacak.</blockquote>"
    "<p>Ayrıntı: <a href='https://ornek.com'>ornek.com</a>, <code>velmor --demo</code> ile.</p>\"}";

// The application window with one screen in it, driven by real key and mouse events. show() puts a
// screen up, named() finds what the user can see, and key() and keys() type into whatever has the
// focus, so a test waits for the focus before it types.
struct Window : WindowFixture {
    Window()
    {
        service.on("GET", TestContext::api("/categories"),
                   FakeAnswer::json(200, "{\"success\":true,\"data\":[]}"));
        // Only a warning, but a useful one: an inactive window gives no item the active focus, and
        // the waits for it would then time out.
        if (!activate())
            qWarning("the window did not become active");
    }

    // Builds the screen for a route from the given note and makes it the only one on the stack. It
    // comes back as a plain Screen, so callers cast it to the type they expect.
    Screen* show(const QString& route, const char* note = htmlNote)
    {
        RouteArgs args;
        args.sessionCookie = QStringLiteral("PHPSESSID=abc");
        args.username = QStringLiteral("ayşe");
        args.note = std::make_shared<Json>(Json::parse(note));
        // Empty lists instead of null pointers, so the screen gets lists that it can read.
        args.categories = std::make_shared<const QList<Category>>();
        args.popularTags = std::make_shared<const QList<Tag>>();
        Screen* screen = routes::create(route, app.context(), args);
        app.navigator().clearAndShow(screen);
        return screen;
    }

    // Popups (the link dialog, the find bar's menus) live beside the content, in the overlay.
    QQuickItem* named(const QString& name) const
    {
        // The search begins one level above the content where there is one, as the overlay is not
        // inside the content item.
        QQuickItem* root = app.window()->contentItem();
        return find(root->parentItem() ? root->parentItem() : root, name);
    }
    // Gives the first editor among the window's child objects, shown or not, and null when there
    // is none.
    NoteBodyEditor* editor() const { return app.window()->findChild<NoteBodyEditor*>(); }
    // The window at its smallest, and back.
    void smallestScreenshot(const QString& name)
    {
        const QSize before = app.window()->size();
        app.window()->resize(app.window()->minimumSize());
        // The new size needs a moment to be laid out and drawn before the picture is taken.
        QTest::qWait(150);
        qmlprobe::screenshot(app.window(), name + QStringLiteral("-min"));
        app.window()->resize(before);
    }
    // Searches depth first and passes over hidden items, though it still looks at their children.
    // A null result therefore means "not shown" as well as "not there", and the tests use this to
    // check that a view is gone.
    static QQuickItem* find(QQuickItem* from, const QString& name)
    {
        if (from->objectName() == name && from->isVisible())
            return from;
        for (QQuickItem* child : from->childItems()) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }
    // Gives null while the formatted field is not shown, for instance in the source view.
    QTextDocument* bodyDocument() const
    {
        QQuickItem* field = named(QStringLiteral("formattedBody"));
        auto* document = field ? field->property("textDocument").value<QQuickTextDocument*>() : nullptr;
        return document ? document->textDocument() : nullptr;
    }
    // Sends each character as text without a key code, so letters such as "ş" arrive whatever the
    // keyboard layout is. Characters go one UTF-16 unit at a time, so the text should keep to
    // those that fit in one.
    void keys(const QString& text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, app.window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // For keys where the code and the modifiers count, such as Enter, End and the shortcuts.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(app.window(), key, modifiers);
    }
    // The window at both sizes the desktop meets most, saved when screenshots are asked for.
    void screenshots(const QString& name)
    {
        // The width goes into the name, as in "editor-formatted-1280". The window keeps the last
        // size, so the steps after a call run at 1920 by 1080.
        for (const QSize& size : {QSize(1280, 800), QSize(1920, 1080)}) {
            app.window()->resize(size);
            QTest::qWait(150);
            qmlprobe::screenshot(app.window(), QStringLiteral("%1-%2").arg(name).arg(size.width()));
        }
    }
};

} // namespace

// Each test opens a window of its own and compares the screen's bodyText(), the HTML that would be
// stored, with what was typed.
class TestFormattedEditing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qmlprobe::setUp(); }
    // Emptied before each test and checked after it, so a QML warning is charged to the test that
    // caused it. The test's window is a local variable and is gone by the time of cleanup(), so
    // warnings from closing it count too.
    void init() { qmlprobe::warnings().clear(); }
    void cleanup() { qmlprobe::verifyNoWarnings(); }
    void editorWritesFormattedTextWithoutTags();
    void sourceSwitchGoesBothWays();
    void creationStartsInTheBodyAndUndoesASummary();
    void editingConventionsInTheWindow();
    void bodyTheEditorCannotCarryOpensAsSource();
    void findBarCountsAndReplaces();
    void shortcutListOpensEverywhere();
};

void TestFormattedEditing::editorWritesFormattedTextWithoutTags()
{
    Window w;
    auto* screen = qobject_cast<NoteDetailScreen*>(w.show(routes::noteDetail));
    QVERIFY(screen);
    screen->_startEditing();
    QQuickItem* field = nullptr;
    // The field is looked up anew on each try, since it may not exist yet when editing starts; the
    // first half also guards the second against null.
    QTRY_VERIFY((field = w.named(QStringLiteral("formattedBody"))) && field->hasActiveFocus());
    QTextDocument* document = w.bodyDocument();
    QVERIFY(document);
    // What the user reads and edits: the text, not its markup.
    QVERIFY(!document->toPlainText().contains(QLatin1Char('<')));
    // Blocks are separated by a line break in the plain text, so the heading and the paragraph
    // follow each other without tags.
    QVERIFY(document->toPlainText().startsWith(QStringLiteral("Gündem\nSürüm Cuma çıkacak.")));
    // Opening the editor must not rewrite the body: even the single quotes around the link's
    // address stay.
    QCOMPARE(screen->bodyText(),
             QString::fromUtf8(Json::parse(htmlNote)["content"].get<std::string>().c_str()));
    // The quote's bar, beside the quote's one line.
    NoteBodyEditor* editor = nullptr;
    // Climbs from the field to the nearest item that carries an editor, which gives the editor of
    // this very field.
    for (QQuickItem* item = field; item && !editor; item = item->parentItem())
        editor = item->property("editor").value<NoteBodyEditor*>();
    QVERIFY(editor);
    QTRY_COMPARE(editor->quoteBars().size(), 1);
    const QVariantMap bar = editor->quoteBars().first().toMap();
    // The bounds leave room for different fonts but rule out a bar without height.
    QVERIFY2(bar["height"].toDouble() > 16 && bar["height"].toDouble() < 40,
             qPrintable(QString::number(bar["height"].toDouble())));
    w.screenshots(QStringLiteral("editor-formatted"));

    // The cursor waits at the end: a new paragraph with a bold word and an italic one.
    w.key(Qt::Key_Return);
    // With nothing selected, the shortcut switches bold on for the text typed next, and the second
    // press switches it off. The colon after "Ek" therefore stands outside the bold tags.
    w.key(Qt::Key_B, Qt::ControlModifier);
    w.keys(QStringLiteral("Ek"));
    w.key(Qt::Key_B, Qt::ControlModifier);
    w.keys(QStringLiteral(": otomatik "));
    w.key(Qt::Key_I, Qt::ControlModifier);
    w.keys(QStringLiteral("kayıt"));
    QTRY_VERIFY2(screen->bodyText().endsWith(QStringLiteral("<p><b>Ek</b>: otomatik <i>kayıt</i></p>")),
                 qPrintable(screen->bodyText()));
    // An edit at the end leaves the HTML in front of it as it was.
    QVERIFY(
        screen->bodyText().startsWith(QStringLiteral("<h2>Gündem</h2><p>Sürüm <b>Cuma</b> çıkacak.</p>")));
    // Undo goes back step by step to the note as it came, byte for byte.
    for (int i = 0; i < 20 && document->isUndoAvailable(); ++i)
        w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(screen->bodyText(), screen->lastSavedContent());
    // A single redo is enough to make the body differ from the stored one again.
    w.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(screen->bodyText() != screen->lastSavedContent());
}

void TestFormattedEditing::sourceSwitchGoesBothWays()
{
    Window w;
    auto* screen = qobject_cast<NoteDetailScreen*>(w.show(routes::noteDetail));
    screen->_startEditing();
    QTRY_VERIFY(w.named(QStringLiteral("formattedBody")));
    QQuickItem* sourceSwitch = w.named(QStringLiteral("sourceSwitch"));
    QVERIFY(sourceSwitch);
    // A mouse click takes window coordinates, so the middle of the switch is mapped to the scene
    // first.
    QTest::mouseClick(
        w.app.window(), Qt::LeftButton, {},
        sourceSwitch->mapToScene(QPointF(sourceSwitch->width() / 2, sourceSwitch->height() / 2)).toPoint());
    QQuickItem* source = nullptr;
    QTRY_VERIFY((source = w.named(QStringLiteral("sourceBody"))) && source->hasActiveFocus());
    // The two views never show together: the source takes the place of the formatted field.
    QVERIFY(!w.named(QStringLiteral("formattedBody")));
    QCOMPARE(source->property("text").toString(), screen->bodyText());
    w.screenshots(QStringLiteral("editor-source"));

    // Typed into the source, it is the body; back in the formatted view it is formatted text.
    w.key(Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End put the cursor behind the last tag, so the heading is simply added to the end of
    // the body.
    w.keys(QStringLiteral("<h3>Son</h3>"));
    QVERIFY(screen->bodyText().endsWith(QStringLiteral("</p><h3>Son</h3>")));
    // The position is worked out again because the screenshots have resized the window since the
    // first click.
    QTest::mouseClick(
        w.app.window(), Qt::LeftButton, {},
        sourceSwitch->mapToScene(QPointF(sourceSwitch->width() / 2, sourceSwitch->height() / 2)).toPoint());
    QTRY_VERIFY(w.named(QStringLiteral("formattedBody")));
    QTextDocument* document = w.bodyDocument();
    // The tags typed as source have been read as markup: the document ends with the heading's text
    // alone.
    QVERIFY(document->toPlainText().endsWith(QStringLiteral("\nSon")));
    QVERIFY(screen->bodyText().endsWith(QStringLiteral("</p><h3>Son</h3>")));
    // The whole change from the source view is one undo step.
    w.key(Qt::Key_Z, Qt::ControlModifier);
    // One undo removes all of the typed tags and text, although they were entered character by
    // character.
    QCOMPARE(screen->bodyText(), screen->lastSavedContent());
}

void TestFormattedEditing::creationStartsInTheBodyAndUndoesASummary()
{
    Window w;
    // The request for the profile stays open, so no answer to it can change the screen while the
    // test types.
    w.service.on("GET", TestContext::api("/profile"), FakeAnswer::never());
    auto* screen = qobject_cast<CreateNoteScreen*>(w.show(routes::createNote));
    QVERIFY(screen);
    QQuickItem* field = nullptr;
    QTRY_VERIFY((field = w.named(QStringLiteral("formattedBody"))) && field->hasActiveFocus());
    w.keys(QStringLiteral("Uzun bir not metni"));
    // Plain typing stays plain text.
    QTRY_COMPARE(screen->bodyText(), QStringLiteral("Uzun bir not metni"));
    // Home and then Shift+End select the whole text, which is a single line.
    w.key(Qt::Key_Home);
    w.key(Qt::Key_End, Qt::ShiftModifier);
    w.key(Qt::Key_B, Qt::ControlModifier);
    // The first formatting turns the plain text into HTML, with a paragraph around it.
    QCOMPARE(screen->bodyText(), QStringLiteral("<p><b>Uzun bir not metni</b></p>"));
    w.screenshots(QStringLiteral("create-formatted"));

    auto* summary = new SummaryDialog(screen, QStringLiteral("Kısa özet"));
    w.showDialog(summary);
    // Called directly, in place of a press on the dialog's button; the summary then replaces the
    // whole body.
    summary->use();
    QTRY_COMPARE(screen->bodyText(), QStringLiteral("Kısa özet"));
    // If the focus has not come back to the field by itself, the second half takes it there, as
    // the undo shortcut has to reach the field.
    QTRY_VERIFY(field->hasActiveFocus() || (field->forceActiveFocus(), field->hasActiveFocus()));
    // Taking the summary is one undo step, so a single press brings back the earlier text with its
    // bold, and a single redo brings back the summary.
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(screen->bodyText(), QStringLiteral("<p><b>Uzun bir not metni</b></p>"));
    w.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(screen->bodyText(), QStringLiteral("Kısa özet"));
}

void TestFormattedEditing::editingConventionsInTheWindow()
{
    Window w;
    auto* screen = qobject_cast<NoteDetailScreen*>(w.show(routes::noteDetail));
    screen->_startEditing();
    QQuickItem* field = nullptr;
    QTRY_VERIFY((field = w.named(QStringLiteral("formattedBody"))) && field->hasActiveFocus());
    NoteBodyEditor* editor = w.editor();
    QVERIFY(editor);
    w.key(Qt::Key_End, Qt::ControlModifier);

    // A heading, Enter, then text: the text is a paragraph; bold inside the heading stays.
    w.key(Qt::Key_Return);
    // The block style is set through the editor itself, while the text and the bold still come
    // from the keyboard.
    editor->toggleHeading(2);
    w.keys(QStringLiteral("Yeni "));
    w.key(Qt::Key_B, Qt::ControlModifier);
    w.keys(QStringLiteral("başlık"));
    w.key(Qt::Key_B, Qt::ControlModifier);
    // Enter after a heading starts a plain paragraph, so "metin" is not part of the heading.
    w.key(Qt::Key_Return);
    w.keys(QStringLiteral("metin"));
    QTRY_VERIFY2(screen->bodyText().endsWith(QStringLiteral("<h2>Yeni <b>başlık</b></h2><p>metin</p>")),
                 qPrintable(screen->bodyText()));

    // A list ended by Enter on its empty item.
    w.key(Qt::Key_Return);
    editor->toggleBulletList();
    w.keys(QStringLiteral("madde"));
    // The first Enter opens a new, empty item; the second one, on that empty item, leaves the
    // list. No empty item remains in the HTML.
    w.key(Qt::Key_Return);
    w.key(Qt::Key_Return);
    w.keys(QStringLiteral("son"));
    QTRY_VERIFY2(screen->bodyText().endsWith(QStringLiteral("<ul><li>madde</li></ul><p>son</p>")),
                 qPrintable(screen->bodyText()));

    // Ctrl+K with nothing selected asks for the text and the address, inside the window.
    w.keys(QStringLiteral(" "));
    w.key(Qt::Key_K, Qt::ControlModifier);
    QQuickItem* linkText = nullptr;
    QTRY_VERIFY((linkText = w.named(QStringLiteral("linkText"))) && linkText->hasActiveFocus());
    w.keys(QStringLiteral("Örnek"));
    // Enter in the text field moves on to the address; Enter in the address, further down, accepts
    // the dialog.
    w.key(Qt::Key_Return);
    w.keys(QStringLiteral("ornek.com"));
    w.screenshots(QStringLiteral("editor-link-dialog"));
    w.smallestScreenshot(QStringLiteral("editor-link-dialog"));
    QQuickItem* dialog = w.named(QStringLiteral("linkDialog"));
    QVERIFY(dialog);
    // The dialog's rectangle is mapped to the scene, whose origin is the window's corner, so the
    // two can be compared directly.
    const QRectF shown = dialog->mapRectToScene(QRectF(0, 0, dialog->width(), dialog->height()));
    QVERIFY2(QRectF(QPointF(0, 0), w.app.window()->size()).contains(shown),
             "the link dialog leaves the window");
    w.key(Qt::Key_Return);
    QTRY_VERIFY(field->hasActiveFocus());
    // Typed right after the link was put in, this text must land behind the closing tag and not
    // inside the link.
    w.keys(QStringLiteral(" devam"));
    QTRY_VERIFY2(screen->bodyText().endsWith(
                     QStringLiteral("<p>son <a href=\"https://ornek.com\">Örnek</a> devam</p>")),
                 qPrintable(screen->bodyText()));
    w.screenshots(QStringLiteral("editor-conventions"));
}

void TestFormattedEditing::bodyTheEditorCannotCarryOpensAsSource()
{
    Window w;
    // A table, an image, a rule and coloured text, which the formatted view would not bring back
    // unchanged.
    const char* note = "{\"id\":8,\"title\":\"Ekip\",\"content\":\"<p>Ekip "
                       "listesi</p><table><tr><th>Ad</th><th>Rol</th></tr>"
                       "<tr><td>Ayşe</td><td>Tasarım</td></tr></table><p><img "
                       "src='https://example.org/plan.png' alt='plan'></p>"
                       "<hr><p><span style='color:red'>Önemli</span> <font color='blue'>mavi</font></p>\"}";
    auto* screen = qobject_cast<NoteDetailScreen*>(w.show(routes::noteDetail, note));
    QTRY_VERIFY(w.named(QStringLiteral("noteBody")));
    w.screenshots(QStringLiteral("view-table"));
    // Read before editing starts, so the comparison at the end also catches a change made by
    // merely opening the editor.
    const QString stored = screen->bodyText();
    screen->_startEditing();
    QQuickItem* source = nullptr;
    QTRY_VERIFY((source = w.named(QStringLiteral("sourceBody"))) && source->hasActiveFocus());
    QVERIFY(!w.named(QStringLiteral("formattedBody")));
    QQuickItem* notice = w.named(QStringLiteral("sourceNotice"));
    QVERIFY(notice);
    // The notice names what keeps the note out of the formatted view, here the table.
    QVERIFY(notice->property("text").toString().contains(QStringLiteral("tablo")));
    w.screenshots(QStringLiteral("editor-source-notice"));
    w.smallestScreenshot(QStringLiteral("editor-source-notice"));
    // Typed in the source, every byte the user did not touch stays.
    w.key(Qt::Key_End, Qt::ControlModifier);
    w.keys(QStringLiteral("!"));
    // Exactly one character more than before: the markup has not been tidied or written anew.
    QCOMPARE(screen->bodyText(), stored + QStringLiteral("!"));
}

void TestFormattedEditing::findBarCountsAndReplaces()
{
    Window w;
    auto* screen = qobject_cast<NoteDetailScreen*>(w.show(routes::noteDetail));
    QTRY_VERIFY(w.named(QStringLiteral("noteBody")));
    // In the view.
    w.key(Qt::Key_F, Qt::ControlModifier);
    QQuickItem* query = nullptr;
    QTRY_VERIFY((query = w.named(QStringLiteral("findField"))) && query->hasActiveFocus());
    w.keys(QStringLiteral("sürüm"));
    QQuickItem* count = w.named(QStringLiteral("findCount"));
    QVERIFY(count);
    // The count is "current / all". Case is ignored, as "sürüm" also finds "Sürüm" in the first
    // paragraph.
    QTRY_COMPARE(count->property("text").toString(), QStringLiteral("1 / 2"));
    w.key(Qt::Key_F3);
    QTRY_COMPARE(count->property("text").toString(), QStringLiteral("2 / 2"));
    // Shift+Enter steps back, so the count returns from 2 to 1.
    w.key(Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE(count->property("text").toString(), QStringLiteral("1 / 2"));
    // The capital letter tells the two matches apart: the one in the first paragraph is selected,
    // not the one in the quote.
    QCOMPARE(w.named(QStringLiteral("noteBody"))->property("selectedText").toString(),
             QStringLiteral("Sürüm"));
    w.screenshots(QStringLiteral("view-find"));
    w.key(Qt::Key_Escape);
    QTRY_VERIFY(!w.named(QStringLiteral("findBar")));
    // Escape was used up by the find bar, so the note is still the screen on top.
    QCOMPARE(w.app.navigator().top(), screen);

    // In the editor, with replace.
    screen->_startEditing();
    QTRY_VERIFY(w.named(QStringLiteral("formattedBody")));
    w.key(Qt::Key_H, Qt::ControlModifier);
    QTRY_VERIFY((query = w.named(QStringLiteral("findField"))) && query->hasActiveFocus());
    // The text is set as a property here; typing into the field has been covered above.
    query->setProperty("text", QStringLiteral("cuma"));
    QQuickItem* replace = w.named(QStringLiteral("replaceField"));
    QVERIFY(replace);
    replace->setProperty("text", QStringLiteral("Perşembe"));
    QQuickItem* finder = w.named(QStringLiteral("findBar"));
    // The finder is known here only as a QObject, so its method is called by name through the
    // meta-object system.
    QVERIFY(QMetaObject::invokeMethod(finder->property("finder").value<QObject*>(), "replaceAll",
                                      Q_ARG(QString, QStringLiteral("Perşembe"))));
    // The new word takes over the bold of the one it replaces.
    QTRY_VERIFY2(screen->bodyText().contains(QStringLiteral("<b>Perşembe</b>")),
                 qPrintable(screen->bodyText()));
    // Both places are changed, the paragraph and the quote.
    QVERIFY(!screen->bodyText().contains(QStringLiteral("Cuma")));
    w.screenshots(QStringLiteral("editor-replace"));
}

void TestFormattedEditing::shortcutListOpensEverywhere()
{
    Window w;
    auto* screen = qobject_cast<NoteDetailScreen*>(w.show(routes::noteDetail));
    screen->_startEditing();
    QTRY_VERIFY(w.named(QStringLiteral("formattedBody")));
    // Looked up as an object by name, which finds the dialog while it is closed; named() sees only
    // visible items.
    QObject* list = w.app.window()->findChild<QObject*>(QStringLiteral("shortcutsDialog"));
    QVERIFY(list);
    // From inside the body, which takes most keys for itself.
    w.key(Qt::Key_F1);
    QTRY_VERIFY(list->property("opened").toBool());
    w.screenshots(QStringLiteral("shortcut-list"));
    w.smallestScreenshot(QStringLiteral("shortcut-list"));
    w.key(Qt::Key_Escape);
    // Waits until the list has gone completely before the next shortcut is pressed.
    QTRY_VERIFY(!list->property("visible").toBool());
    // Escape closed the list, not the note.
    QCOMPARE(w.app.navigator().top(), screen);
    // The second shortcut opens the same list, after it has been closed once.
    w.key(Qt::Key_Slash, Qt::ControlModifier);
    QTRY_VERIFY(list->property("opened").toBool());
}

} // namespace tst_formattedediting

VELMOR_TEST_MAIN(tst_formattedediting::TestFormattedEditing)
#include "tst_formattedediting.moc"
