// A writer's walk through the note editor of the real window against the real stand-in service:
// spell checking as the user types, and its context menu.
#include "JourneyFixture.h"
#include "QmlProbe.h"
#include "TestMain.h"
#include "prefs/AppSettings.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/NoteDetailScreen.h"
#include "spell/SpellChecker.h"
#include "spell/SpellHighlighter.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickTextDocument>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <memory>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_journeys_editor {

namespace {

const QString demoUser = QStringLiteral("demo");
const QString demoPassword = QStringLiteral("Velmor2026!");
// Not Turkish, and far from any word the dictionary knows a suggestion for.
const QString misspelledWord = QStringLiteral("yazmıyrum");

QTextDocument* documentOf(QQuickItem* textEdit)
{
    auto* quick = textEdit->property("textDocument").value<QQuickTextDocument*>();
    return quick ? quick->textDocument() : nullptr;
}

QRectF placeOf(QQuickItem* textEdit, int position)
{
    QRectF place;
    QMetaObject::invokeMethod(textEdit, "positionToRectangle", Q_RETURN_ARG(QRectF, place),
                              Q_ARG(int, position));
    return place;
}

// The spell highlighter of the body's field.
SpellHighlighter* highlighterOf(QQuickItem* body)
{
    for (QQuickItem* up = body; up; up = up->parentItem()) {
        if (auto* found = up->findChild<SpellHighlighter*>(QString(), Qt::FindDirectChildrenOnly))
            return found;
    }
    return nullptr;
}

// Whether the characters [start, end) of the body are marked as misspelled, with a red line drawn
// from where the word starts.
bool underlined(QQuickItem* body, int start, int end)
{
    SpellHighlighter* highlighter = highlighterOf(body);
    if (!highlighter)
        return false;
    for (int at = start; at < end; ++at) {
        if (!highlighter->isMarked(at))
            return false;
    }
    const qreal x = placeOf(body, start).x() - body->property("leftPadding").toReal();
    for (const QVariant& mark : highlighter->marks()) {
        if (qAbs(mark.toMap().value(QStringLiteral("x")).toReal() - x) < 1.5)
            return true;
    }
    return false;
}

QPoint centreOf(QQuickItem* textEdit, int position)
{
    return textEdit->mapToScene(placeOf(textEdit, position).center() + QPointF(2, 0)).toPoint();
}

// The visible items of the spell menu's entries, by their text.
QQuickItem* menuEntry(Journey& journey, const QString& text)
{
    for (QQuickItem* item : qmlprobe::buttons(journey.window(), text)) {
        if (item->isVisible() && item->inherits("QQuickMenuItem"))
            return item;
    }
    return nullptr;
}

} // namespace

class TestJourneysEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void misspelledWordIsMarkedThenAddedToTheDictionary();

private:
    ServiceProcess m_service;
    QTemporaryDir m_settings;
    std::unique_ptr<SpellChecker> m_spelling;
};

void TestJourneysEditor::initTestCase()
{
    qmlprobe::setUp();
    QVERIFY2(m_service.start(), m_service.output().constData());
    // The system's dictionary, and a personal one of the test's own.
    SpellChecker::Files files = SpellChecker::defaultFiles();
    files.personal = m_settings.filePath(QStringLiteral("kisisel-sozluk.txt"));
    m_spelling = std::make_unique<SpellChecker>(files);
    SpellChecker::setInstance(m_spelling.get());
}

void TestJourneysEditor::init()
{
    QVERIFY(AppSettings::init(m_settings.filePath(QStringLiteral("settings.ini"))));
    AppSettings::setAutoSave(true);
    qmlprobe::warnings().clear();
}

// A word typed wrong is underlined once the writer moves on, its menu offers the right words and
// "Sözlüğe Ekle", and an added word is taken as right from then on (also in the next run).
void TestJourneysEditor::misspelledWordIsMarkedThenAddedToTheDictionary()
{
    Journey journey(m_service);
    QVERIFY(journey.signIn(demoUser, demoPassword));
    SpellChecker* spelling = SpellChecker::instance();
    QVERIFY(spelling->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(spelling->isReady(), 20000);

    QQuickItem* card = nullptr;
    for (QQuickItem* item : journey.itemsNamed(QStringLiteral("Notu aç, "))) {
        if (item->isVisible() && !card)
            card = item;
    }
    QVERIFY(card);
    journey.click(card);
    QTRY_VERIFY(journey.topAs<NoteDetailScreen>());
    // The card may open the note straight into its edit form; else "Düzenle" opens it.
    QTRY_VERIFY(journey.field(QStringLiteral("Not başlığı")) || journey.button(QStringLiteral("Düzenle")));
    if (!journey.field(QStringLiteral("Not başlığı")))
        QVERIFY(journey.clickButton(QStringLiteral("Düzenle")));
    QTRY_VERIFY(qmlprobe::itemNamed(journey.window()->contentItem(), QStringLiteral("formattedBody")));
    QQuickItem* body = qmlprobe::itemNamed(journey.window()->contentItem(), QStringLiteral("formattedBody"));
    QTextDocument* document = documentOf(body);
    QVERIFY(document);

    // Typed at the end of the body: not judged while the cursor is still in it, marked once the
    // writer goes on.
    journey.click(body);
    if (!body->hasActiveFocus())
        body->forceActiveFocus(Qt::MouseFocusReason);
    QVERIFY(body->hasActiveFocus());
    QTest::keyClick(journey.window(), Qt::Key_End, Qt::ControlModifier);
    journey.typeHere(QStringLiteral(" Bugün ") + misspelledWord);
    const int start = int(document->toPlainText().indexOf(misspelledWord));
    QVERIFY2(start >= 0, qPrintable(document->toPlainText()));
    const int end = start + int(misspelledWord.size());
    QTest::qWait(50);
    QVERIFY(!underlined(body, start, end));
    journey.typeHere(QStringLiteral(" ve"));
    QTRY_VERIFY(underlined(body, start, end));
    // "Bugün" and "ve" are right.
    QVERIFY(!underlined(body, start - 6, start - 1));

    // The title is checked as well.
    QVERIFY(journey.type(QStringLiteral("Not başlığı"),
                         QStringLiteral(" ") + misspelledWord + QStringLiteral(" ")));
    QTRY_VERIFY(
        qmlprobe::itemNamed(journey.field(QStringLiteral("Not başlığı")), QStringLiteral("spellMark")));

    // The context menu of the word, from the keyboard: suggestions, "Sözlüğe Ekle" and "Yoksay".
    for (const QSize size : {QSize(540, 560), QSize(1280, 800), QSize(1920, 1080)}) {
        journey.window()->resize(size);
        body->forceActiveFocus(Qt::TabFocusReason);
        body->setProperty("cursorPosition", start + 3);
        QTest::keyClick(journey.window(), Qt::Key_Menu);
        QTRY_VERIFY2(menuEntry(journey, QStringLiteral("Sözlüğe Ekle")),
                     qPrintable(qmlprobe::warnings().join(u'\n')));
        QVERIFY(menuEntry(journey, QStringLiteral("Yoksay")));
        QVERIFY(menuEntry(journey, QStringLiteral("yazmıyorum")));
        qmlprobe::screenshot(journey.window(), QStringLiteral("journey-spell-menu-%1").arg(size.width()));
        QTest::keyClick(journey.window(), Qt::Key_Escape);
        QTRY_VERIFY(!menuEntry(journey, QStringLiteral("Sözlüğe Ekle")));
    }
    // With the mouse, where the word shows.
    qmlprobe::screenshot(journey.window(), QStringLiteral("journey-spell-marks"));
    QTest::mouseClick(journey.window(), Qt::RightButton, Qt::NoModifier, centreOf(body, start + 3));
    QTRY_VERIFY(menuEntry(journey, QStringLiteral("Sözlüğe Ekle")));
    journey.click(menuEntry(journey, QStringLiteral("Sözlüğe Ekle")));
    QTRY_VERIFY(!underlined(body, start, end));
    QTRY_VERIFY(
        !qmlprobe::itemNamed(journey.field(QStringLiteral("Not başlığı")), QStringLiteral("spellMark")));
    QFile personal(spelling->personalFile());
    QVERIFY(personal.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(personal.readAll()).split(u'\n').contains(misspelledWord));

    // The body and title as typed reach the service: the marks are the editor's alone.
    const qint64 took = journey.closeWindow(10000);
    QVERIFY2(took >= 0, qPrintable(QStringLiteral("still open; question: ") + journey.openQuestion()));
    QCOMPARE(journey.openQuestion(), QString());
}

} // namespace tst_journeys_editor

VELMOR_TEST_MAIN(tst_journeys_editor::TestJourneysEditor)
#include "tst_journeys_editor.moc"
