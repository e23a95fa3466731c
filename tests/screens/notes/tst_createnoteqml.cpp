// What the note creation screen and its AI dialogs draw: every piece loads without a QML warning,
// the AI buttons follow the body, and every icon the screen names is one glyph of the icon font.
#include "TestMain.h"
#include "CreateNoteFixture.h"
#include "QmlProbe.h"

#include "app/Theme.h"
#include "screens/notes/AiDialogs.h"

#include <QQmlComponent>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTextLayout>
#include <QtQml/qqmlextensionplugin.h>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_createnoteqml {

namespace {

// A QML file shown alone in a window of its own, with its object.
struct Shown {
    // The order of the members matters: they are destroyed in reverse, so the item goes first,
    // then the window that displays it, and the engine its bindings run in goes last.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> item;

    // Passes `screen` as an initial property, so bindings find it when they are first evaluated
    // and do not warn about null. If loading fails, `item` stays null and the window is not shown,
    // so callers check `item` before using the rest.
    Shown(const QString& file, QObject* screen)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Velmor/") + file));
        item.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"screen", QVariant::fromValue(screen)}})));
        if (!item) {
            qWarning() << component.errorString();
            return;
        }
        window.resize(640, 1400);
        // An item made from a component has no visual parent and would not be drawn without this.
        // The window does not take ownership; the unique_ptr keeps it.
        item->setParentItem(window.contentItem());
        item->setWidth(600);
        item->setHeight(1400);
        window.show();
    }

    // Visible items whose `text` is exactly this.
    QList<QQuickItem*> withText(const QString& text) const
    {
        QList<QQuickItem*> found;
        collect(item.get(), text, found);
        return found;
    }
    // Walks the visual tree depth first, parents before children. isVisible also reflects hidden
    // ancestors, so parts of a hidden panel are not found. An item without a `text` property reads
    // as an empty string, so a search for empty text would match those as well.
    static void collect(QQuickItem* from, const QString& text, QList<QQuickItem*>& found)
    {
        if (from->isVisible() && from->property("text").toString() == text)
            found.append(from);
        for (QQuickItem* child : from->childItems())
            collect(child, text, found);
    }
};

// The button (an item with an `enabled` property and this accessible text) among the items.
QQuickItem* button(const Shown& shown, const QString& text)
{
    for (QQuickItem* item : shown.withText(text)) {
        // A button and the label drawn inside it can carry the same text. Testing the class by
        // name picks the button without needing Qt's private headers.
        if (item->inherits("QQuickAbstractButton"))
            return item;
    }
    return nullptr;
}

} // namespace

class TestCreateNoteQml : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests. The style has to be chosen before QML that imports Qt Quick
    // Controls is loaded, and the handler must be in place before the first file can warn.
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        qInstallMessageHandler(qmlprobe::collect);
    }
    // Qt Test calls this before each test function and each data row, so a warning from one does
    // not fail the next.
    void init() { qmlprobe::warnings().clear(); }
    void screenDrawsItsPartsWithoutWarnings();
    void dialogsDrawWithoutWarnings();
    void iconNamesAreGlyphsOfTheIconFont_data();
    void iconNamesAreGlyphsOfTheIconFont();
};

void TestCreateNoteQml::screenDrawsItsPartsWithoutWarnings()
{
    // These limits produce the file hint expected below: "1G" reads as 1GB for a single file, and
    // 2048 MB / 1024 gives 2.0GB in total.
    CreateFixture f(FakeAnswer::json(
        200, R"({"success":true,"data":{"plan":{"max_file_size":"1G","max_storage_mb":2048}}})"));
    Shown shown(QStringLiteral("CreateNoteScreen.qml"), f.screen);
    QVERIFY(shown.item);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    for (const QString& text :
         {QStringLiteral("Yeni Not"), QStringLiteral("Kategori"), QStringLiteral("Kategori yok"),
          QStringLiteral("Etiketler"), QStringLiteral("Popüler Etiketler:"), QStringLiteral("iş (4)"),
          QStringLiteral("Dosya Ekle"), QStringLiteral("Dosya Seç"), QStringLiteral("Yapay Zeka Özellikleri"),
          QStringLiteral("Tüm dosya türleri desteklenir (Tek dosya: 1GB, 2.0GB toplam)")})
        QTRY_VERIFY2(!shown.withText(text).isEmpty(), qPrintable(text));

    QQuickItem* summary = button(shown, QStringLiteral("🪄 Özette"));
    QQuickItem* suggest = button(shown, QStringLiteral("🏷️ Etiket Öner"));
    QVERIFY(summary && suggest);
    QVERIFY(!summary->isEnabled() && !suggest->isEnabled());
    f.screen->setBodyText(QStringLiteral("x"));
    // No wait here: the change signal updates the bindings directly, so the buttons are enabled as
    // soon as setBodyText returns.
    QVERIFY(summary->isEnabled() && suggest->isEnabled());

    // The body reads with line height 1.5, also in text set from outside and in lines added later.
    auto* body = shown.item->findChild<QQuickItem*>(QStringLiteral("formattedBody"));
    QVERIFY(body);
    f.screen->setBodyText(QStringLiteral("bir\niki"));
    // The property holds Qt Quick's wrapper, and the QTextDocument inside it is the one the editor
    // draws, so edits through a cursor act on the displayed text.
    QTextDocument* document = body->property("textDocument").value<QQuickTextDocument*>()->textDocument();
    // A new line typed after the first, as Enter makes it.
    QTextCursor cursor(document->begin());
    // The cursor starts before "bir". Moving to the end of that block first makes insertBlock open
    // an empty line between "bir" and "iki", which gives the order bir, üç, iki checked below.
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("üç"));
    QCOMPARE(document->blockCount(), 3);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
        // Proportional height is a percentage, so 150 is the line height of 1.5.
        QCOMPARE(block.blockFormat().lineHeight(), 150.0);
    }
    // The edit was made in the document alone, so this shows that it travels back to the screen
    // and that the formatting adds nothing to the plain text.
    QCOMPARE(f.screen->bodyText(), QStringLiteral("bir\nüç\niki"));

    f.screen->_addTag(QStringLiteral("seçilen"));
    // The size of 2048 bytes is chosen for the label checked below: 2048 / 1024 is shown as "2.0
    // KB".
    f.pick({f.makeFile(QStringLiteral("rapor.pdf"), 2048)});
    QTRY_VERIFY(!shown.withText(QStringLiteral("seçilen")).isEmpty());
    QTRY_VERIFY(!shown.withText(QStringLiteral("rapor.pdf")).isEmpty());
    QVERIFY(!shown.withText(QStringLiteral("2.0 KB")).isEmpty());
    // withText skips hidden items, so the upload notice may exist in the tree as long as it is not
    // visible.
    QVERIFY(shown.withText(QStringLiteral("Dosyalar yükleniyor...")).isEmpty());
    if (const QString dir = qEnvironmentVariable("VELMOR_SCREENSHOT_DIR"); !dir.isEmpty())
        shown.window.grabWindow().save(dir + QStringLiteral("/create-note.png"));
    QVERIFY2(qmlprobe::warnings().isEmpty(), qPrintable(qmlprobe::warnings().join('\n')));
}

// Builds the dialogs directly, with no AI request, and gives each a window in its own scope. Both
// windows are gone before the final check, so warnings raised while they are torn down count too.
void TestCreateNoteQml::dialogsDrawWithoutWarnings()
{
    CreateFixture f;
    auto* tags = new TagSuggestionsDialog(f.screen, {QStringLiteral("toplantı"), QStringLiteral("proje")});
    f.t.navigator.showDialog(tags, true, f.screen);
    {
        Shown shown(QStringLiteral("TagSuggestionsDialog.qml"), tags);
        QVERIFY(shown.item);
        for (const QString& text : {QStringLiteral("AI Etiket Önerileri"), QStringLiteral("toplantı"),
                                    QStringLiteral("Kapat"), QStringLiteral("Tümünü Ekle")})
            QTRY_VERIFY2(!shown.withText(text).isEmpty(), qPrintable(text));
    }
    // nullopt stands for an answer without a summary, which is why the fallback text is expected
    // below.
    auto* summary = new SummaryDialog(f.screen, std::nullopt);
    f.t.navigator.showDialog(summary, true, f.screen);
    {
        Shown shown(QStringLiteral("SummaryDialog.qml"), summary);
        QVERIFY(shown.item);
        for (const QString& text :
             {QStringLiteral("AI Özet"), QStringLiteral("Özet oluşturulamadı"), QStringLiteral("Kullan")})
            QTRY_VERIFY2(!shown.withText(text).isEmpty(), qPrintable(text));
    }
    QVERIFY2(qmlprobe::warnings().isEmpty(), qPrintable(qmlprobe::warnings().join('\n')));
}

void TestCreateNoteQml::iconNamesAreGlyphsOfTheIconFont_data()
{
    QTest::addColumn<QString>("icon");
    // Several extensions can share an icon; the set keeps one row per name.
    QSet<QString> names;
    for (const QString& extension : NoteFileChoice::offeredExtensions())
        names.insert(NoteFileChoice::_getFileIcon(extension));
    // These names are written out by hand, so an icon newly used in the QML is tested only once it
    // is added here.
    names += {QStringLiteral("warning"),      QStringLiteral("error"),      QStringLiteral("check_circle"),
              QStringLiteral("auto_awesome"), QStringLiteral("summarize"),  QStringLiteral("label"),
              QStringLiteral("upload_file"),  QStringLiteral("add_circle"), QStringLiteral("attach_file")};
    // The formatting toolbar of the body.
    names += {QStringLiteral("format_bold"),          QStringLiteral("format_italic"), QStringLiteral("format_underlined"),
              QStringLiteral("strikethrough_s"),      QStringLiteral("code"),          QStringLiteral("link"),
              QStringLiteral("format_list_bulleted"), QStringLiteral("format_list_numbered"),
              QStringLiteral("format_quote"),         QStringLiteral("terminal"),      QStringLiteral("undo"),
              QStringLiteral("redo")};
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestCreateNoteQml::iconNamesAreGlyphsOfTheIconFont()
{
    QFETCH(QString, icon);
    // A name the font knows is a ligature: the whole word shapes into a single glyph.
    QTextLayout layout(icon, QFont(Theme::iconFont(), 22));
    // Glyph runs exist only after a line has been laid out, so the begin, create and end calls
    // must come first.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QCOMPARE(runs.size(), 1);
    // For example, "undo" has to become one glyph. In a font without that ligature it would be
    // shaped letter by letter into four, and the screen would show the word instead of the icon.
    QCOMPARE(runs.first().glyphIndexes().size(), 1);
}

} // namespace tst_createnoteqml

VELMOR_TEST_MAIN(tst_createnoteqml::TestCreateNoteQml)
#include "tst_createnoteqml.moc"
