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

const char* htmlNote =
    "{\"id\":7,\"title\":\"Toplantı\",\"content\":\"<h2>Gündem</h2><p>Sürüm <b>Cuma</b> çıkacak.</p>"
    "<ul><li>Hata listesi</li><li>Geri bildirim</li></ul><blockquote>Karar: sürüm Cuma günü "
    "çıkacak.</blockquote>"
    "<p>Ayrıntı: <a href='https://ornek.com'>ornek.com</a>, <code>velmor --demo</code> ile.</p>\"}";

struct Window : WindowFixture {
    Window()
    {
        service.on("GET", TestContext::api("/categories"),
                   FakeAnswer::json(200, "{\"success\":true,\"data\":[]}"));
        if (!activate())
            qWarning("the window did not become active");
    }

    Screen* show(const QString& route, const char* note = htmlNote)
    {
        RouteArgs args;
        args.sessionCookie = QStringLiteral("PHPSESSID=abc");
        args.username = QStringLiteral("ayşe");
        args.note = std::make_shared<Json>(Json::parse(note));
        args.categories = std::make_shared<const QList<Category>>();
        args.popularTags = std::make_shared<const QList<Tag>>();
        Screen* screen = routes::create(route, app.context(), args);
        app.navigator().clearAndShow(screen);
        return screen;
    }

    QQuickItem* named(const QString& name) const { return find(app.window()->contentItem(), name); }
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
    QTextDocument* bodyDocument() const
    {
        QQuickItem* field = named(QStringLiteral("formattedBody"));
        auto* document = field ? field->property("textDocument").value<QQuickTextDocument*>() : nullptr;
        return document ? document->textDocument() : nullptr;
    }
    void keys(const QString& text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, app.window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(app.window(), key, modifiers);
    }
    // The window at both sizes the desktop meets most, saved when screenshots are asked for.
    void screenshots(const QString& name)
    {
        for (const QSize& size : {QSize(1280, 800), QSize(1920, 1080)}) {
            app.window()->resize(size);
            QTest::qWait(150);
            qmlprobe::screenshot(app.window(), QStringLiteral("%1-%2").arg(name).arg(size.width()));
        }
    }
};

} // namespace

class TestFormattedEditing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qmlprobe::setUp(); }
    void init() { qmlprobe::warnings().clear(); }
    void cleanup() { qmlprobe::verifyNoWarnings(); }
    void editorWritesFormattedTextWithoutTags();
    void sourceSwitchGoesBothWays();
    void creationStartsInTheBodyAndUndoesASummary();
};

void TestFormattedEditing::editorWritesFormattedTextWithoutTags()
{
    Window w;
    auto* screen = qobject_cast<NoteDetailScreen*>(w.show(routes::noteDetail));
    QVERIFY(screen);
    screen->_startEditing();
    QQuickItem* field = nullptr;
    QTRY_VERIFY((field = w.named(QStringLiteral("formattedBody"))) && field->hasActiveFocus());
    QTextDocument* document = w.bodyDocument();
    QVERIFY(document);
    // What the user reads and edits: the text, not its markup.
    QVERIFY(!document->toPlainText().contains(QLatin1Char('<')));
    QVERIFY(document->toPlainText().startsWith(QStringLiteral("Gündem\nSürüm Cuma çıkacak.")));
    QCOMPARE(screen->bodyText(),
             QString::fromUtf8(Json::parse(htmlNote)["content"].get<std::string>().c_str()));
    // The quote's bar, beside the quote's one line.
    NoteBodyEditor* editor = nullptr;
    for (QQuickItem* item = field; item && !editor; item = item->parentItem())
        editor = item->property("editor").value<NoteBodyEditor*>();
    QVERIFY(editor);
    QTRY_COMPARE(editor->quoteBars().size(), 1);
    const QVariantMap bar = editor->quoteBars().first().toMap();
    QVERIFY2(bar["height"].toDouble() > 16 && bar["height"].toDouble() < 40,
             qPrintable(QString::number(bar["height"].toDouble())));
    w.screenshots(QStringLiteral("editor-formatted"));

    // The cursor waits at the end: a new paragraph with a bold word and an italic one.
    w.key(Qt::Key_Return);
    w.key(Qt::Key_B, Qt::ControlModifier);
    w.keys(QStringLiteral("Ek"));
    w.key(Qt::Key_B, Qt::ControlModifier);
    w.keys(QStringLiteral(": otomatik "));
    w.key(Qt::Key_I, Qt::ControlModifier);
    w.keys(QStringLiteral("kayıt"));
    QTRY_VERIFY2(screen->bodyText().endsWith(QStringLiteral("<p><b>Ek</b>: otomatik <i>kayıt</i></p>")),
                 qPrintable(screen->bodyText()));
    QVERIFY(
        screen->bodyText().startsWith(QStringLiteral("<h2>Gündem</h2><p>Sürüm <b>Cuma</b> çıkacak.</p>")));
    // Undo goes back step by step to the note as it came, byte for byte.
    for (int i = 0; i < 20 && document->isUndoAvailable(); ++i)
        w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(screen->bodyText(), screen->lastSavedContent());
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
    QTest::mouseClick(
        w.app.window(), Qt::LeftButton, {},
        sourceSwitch->mapToScene(QPointF(sourceSwitch->width() / 2, sourceSwitch->height() / 2)).toPoint());
    QQuickItem* source = nullptr;
    QTRY_VERIFY((source = w.named(QStringLiteral("sourceBody"))) && source->hasActiveFocus());
    QVERIFY(!w.named(QStringLiteral("formattedBody")));
    QCOMPARE(source->property("text").toString(), screen->bodyText());
    w.screenshots(QStringLiteral("editor-source"));

    // Typed into the source, it is the body; back in the formatted view it is formatted text.
    w.key(Qt::Key_End, Qt::ControlModifier);
    w.keys(QStringLiteral("<h3>Son</h3>"));
    QVERIFY(screen->bodyText().endsWith(QStringLiteral("</p><h3>Son</h3>")));
    QTest::mouseClick(
        w.app.window(), Qt::LeftButton, {},
        sourceSwitch->mapToScene(QPointF(sourceSwitch->width() / 2, sourceSwitch->height() / 2)).toPoint());
    QTRY_VERIFY(w.named(QStringLiteral("formattedBody")));
    QTextDocument* document = w.bodyDocument();
    QVERIFY(document->toPlainText().endsWith(QStringLiteral("\nSon")));
    QVERIFY(screen->bodyText().endsWith(QStringLiteral("</p><h3>Son</h3>")));
    // The whole change from the source view is one undo step.
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(screen->bodyText(), screen->lastSavedContent());
}

void TestFormattedEditing::creationStartsInTheBodyAndUndoesASummary()
{
    Window w;
    w.service.on("GET", TestContext::api("/profile"), FakeAnswer::never());
    auto* screen = qobject_cast<CreateNoteScreen*>(w.show(routes::createNote));
    QVERIFY(screen);
    QQuickItem* field = nullptr;
    QTRY_VERIFY((field = w.named(QStringLiteral("formattedBody"))) && field->hasActiveFocus());
    w.keys(QStringLiteral("Uzun bir not metni"));
    // Plain typing stays plain text.
    QTRY_COMPARE(screen->bodyText(), QStringLiteral("Uzun bir not metni"));
    w.key(Qt::Key_Home);
    w.key(Qt::Key_End, Qt::ShiftModifier);
    w.key(Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(screen->bodyText(), QStringLiteral("<p><b>Uzun bir not metni</b></p>"));
    w.screenshots(QStringLiteral("create-formatted"));

    auto* summary = new SummaryDialog(screen, QStringLiteral("Kısa özet"));
    w.showDialog(summary);
    summary->use();
    QTRY_COMPARE(screen->bodyText(), QStringLiteral("Kısa özet"));
    QTRY_VERIFY(field->hasActiveFocus() || (field->forceActiveFocus(), field->hasActiveFocus()));
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(screen->bodyText(), QStringLiteral("<p><b>Uzun bir not metni</b></p>"));
    w.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(screen->bodyText(), QStringLiteral("Kısa özet"));
}

} // namespace tst_formattedediting

VELMOR_TEST_MAIN(tst_formattedediting::TestFormattedEditing)
#include "tst_formattedediting.moc"
