// What the notes screens draw: the note card's targets and shadow, the editor's card.
#include "TestMain.h"
#include "TestContext.h"
#include "screens/notes/NoteDetailScreen.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// The test's own names, apart from those of the tests compiled beside it.
namespace tst_notesqml {

namespace {

// A QML item shown alone in a window of its own.
struct Shown {
    // The order of these members matters. They are destroyed in reverse, so the item goes first,
    // while the window it is drawn in and the engine that runs its bindings still exist.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> item;

    Shown(const QUrl& source, const QVariantMap& properties, qreal width)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine, source);
        // The properties are set while the object is being created, so required ones are filled
        // and bindings don't first run on missing values.
        item.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
        // A constructor can't fail a test, so a load error is only logged and item stays null.
        // Each test must therefore check item before it calls named().
        if (!item) {
            qWarning() << component.errorString();
            return;
        }
        // The item sits 20 pixels in from the left, so 40 extra leaves the same margin on the
        // right.
        window.resize(int(width) + 40, 900);
        // This sets only the visual parent. The unique_ptr still owns the item.
        item->setParentItem(window.contentItem());
        item->setPosition({20, 20});
        item->setWidth(width);
        window.show();
    }

    QList<QQuickItem*> named(const QString& name) const
    {
        QList<QQuickItem*> found;
        collect(item.get(), name, found);
        return found;
    }

    // Walks the visual children depth first and not the QObject children, because items made by a
    // repeater or view are found reliably only that way. The starting item must not be null.
    static void collect(QQuickItem* from, const QString& name, QList<QQuickItem*>& found)
    {
        if (from->objectName() == name)
            found.append(from);
        for (QQuickItem* child : from->childItems())
            collect(child, name, found);
    }
};

// A complete set of values for a card with one attachment, so the only row has index 0, which the
// click test expects in the signal.
QVariantMap cardProperties()
{
    return {{"contentHtml", "gövde"},
            {"pinned", false},
            {"tags", QStringList()},
            {"hasAttachments", true},
            {"attachmentCount", 1},
            {"attachmentRows", QVariantList{QVariantMap{
                                   {"icon", "picture_as_pdf"}, {"name", "rapor.pdf"}, {"size", "1.0 MB"}}}},
            {"moreAttachments", 0},
            {"hasCategory", false},
            {"categoryName", QString()},
            {"categoryColor", QColor(Qt::gray)},
            {"createdText", "Oluşturuldu: 09:05"},
            {"updatedText", QString()}};
}

} // namespace

// Loads the real QML files from the resources, finds parts by objectName and checks their geometry
// or reaction to a click. Renaming such an object in QML breaks the lookup here.
class TestNotesQml : public QObject {
    Q_OBJECT
private slots:
    // The style has to be chosen before the first QML file using Qt Quick Controls is loaded, so
    // it is set once ahead of the tests.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void wholeAttachmentRowStartsTheDownload_data();
    void wholeAttachmentRowStartsTheDownload();
    void noteCardHasAShadowBeneathIt();
    void editorCardIsRoundedLikeTheOthers();
};

void TestNotesQml::wholeAttachmentRowStartsTheDownload_data()
{
    QTest::addColumn<qreal>("where"); // across the row, 0 to 1
    // The fractions are turned into a position by the row's real width: in a row 300 wide, 0.02 is
    // x = 6 and 0.98 is x = 294, close to both ends.
    QTest::newRow("icon") << 0.02;
    QTest::newRow("name") << 0.3;
    QTest::newRow("between name and size") << 0.8;
    QTest::newRow("size") << 0.98;
}

void TestNotesQml::wholeAttachmentRowStartsTheDownload()
{
    QFETCH(qreal, where);
    Shown card(QUrl(QStringLiteral("qrc:/Velmor/NoteCard.qml")), cardProperties(), 400);
    QVERIFY(card.item);
    // A click sent before the window is exposed may not be delivered, so the test waits for it
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&card.window));
    // The signals are declared in QML and have no C++ member to point to, so the spies name them
    // by text.
    QSignalSpy downloads(card.item.get(), SIGNAL(attachmentClicked(int)));
    QSignalSpy opened(card.item.get(), SIGNAL(opened()));
    const QList<QQuickItem*> rows = card.named(QStringLiteral("attachmentRow"));
    QCOMPARE(rows.size(), 1);
    QQuickItem* row = rows.first();
    // The layout may give the row its width only after the window is shown. A point computed
    // earlier could miss the target.
    QTRY_VERIFY(row->width() > 100);
    const QPointF point = row->mapToScene(QPointF(row->width() * where, row->height() / 2));
    QTest::mouseClick(&card.window, Qt::LeftButton, {}, point.toPoint());
    QTRY_COMPARE(downloads.size(), 1);
    QCOMPARE(downloads.first().first().toInt(), 0);
    // The click must not also reach the card beneath, which would open the note along with the
    // download.
    QCOMPARE(opened.size(), 0);
}

void TestNotesQml::noteCardHasAShadowBeneathIt()
{
    Shown card(QUrl(QStringLiteral("qrc:/Velmor/NoteCard.qml")), cardProperties(), 400);
    QVERIFY(card.item);
    const QList<QQuickItem*> shadows = card.named(QStringLiteral("cardShadow"));
    QCOMPARE(shadows.size(), 1);
    QQuickItem* shadow = shadows.first();
    QVERIFY(shadow->z() < 0); // drawn under the card's own fill
    QCOMPARE(shadow->width(), card.item->width());
    QCOMPARE(shadow->property("radius").toInt(), card.item->property("radius").toInt());
    // Counts the visible rectangles at least as tall as the shadow item. The type is compared by
    // class name, because QQuickRectangle is not part of Qt's public C++ headers. At least two are
    // needed, which makes the edge fall off in steps.
    int layers = 0;
    for (QQuickItem* child : shadow->childItems())
        layers +=
            child->inherits("QQuickRectangle") && child->isVisible() && child->height() >= shadow->height();
    QVERIFY(layers >= 2);
}

void TestNotesQml::editorCardIsRoundedLikeTheOthers()
{
    // Declared before the view so that it is destroyed after it, since the QML in the view works
    // on a screen built from this context.
    TestContext t;
    auto* screen =
        new NoteDetailScreen(t.context(), std::make_shared<Json>(Json{{"id", 1}}), QStringLiteral("c"));
    t.navigator.push(screen);
    Shown view(QUrl(QStringLiteral("qrc:/Velmor/NoteDetailScreen.qml")),
               {{"screen", QVariant::fromValue(screen)}}, 600);
    QVERIFY(view.item);
    const QList<QQuickItem*> cards = view.named(QStringLiteral("noteCard"));
    QCOMPARE(cards.size(), 1);
    QCOMPARE(cards.first()->property("radius").toInt(), 20);
}

} // namespace tst_notesqml

VELMOR_TEST_MAIN(tst_notesqml::TestNotesQml)
#include "tst_notesqml.moc"
