/*
 * Checks a shown window in two ways: a message handler gathers warnings in one process-wide list,
 * and searches walk the tree of visual children from the window's content item. setUp() sets the
 * style and installs the handler, so it has to run before any QML with controls is loaded and
 * before warnings() means anything. The list keeps growing until a test clears it.
 */
#include "QmlProbe.h"

#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

namespace qmlprobe {

namespace {

// Depth first, each parent before its children, with `item` itself included.
void collectItems(QQuickItem* item, QList<QQuickItem*>& items)
{
    items.append(item);
    for (QQuickItem* child : item->childItems())
        collectItems(child, items);
}

} // namespace

void setUp()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    qInstallMessageHandler(collect);
}

void verifyNoWarnings()
{
    // QVERIFY2 returns from this function only, so the calling test goes on after a failure.
    QVERIFY2(warnings().isEmpty(), qPrintable(warnings().join(QLatin1Char('\n'))));
}

QStringList& warnings()
{
    static QStringList collected;
    return collected;
}

void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Qt's HTTP reply reports this when an error from its network thread reaches a transfer that
    // was cancelled a moment before (a screen closed while loading); nothing of the view's own.
    static const QString cancelledTransferRace = QStringLiteral(
        "QNetworkReplyImplPrivate::error: Internal problem, this method must only be called once.");
    if (type != QtDebugMsg && type != QtInfoMsg && text != cancelledTransferRace)
        warnings().append(text);
}

QList<QQuickItem*> itemsWithText(QQuickWindow* window, const QString& text)
{
    QList<QQuickItem*> items;
    collectItems(window->contentItem(), items);
    QList<QQuickItem*> found;
    for (QQuickItem* item : items) {
        if (item->property("text").toString() == text && item->isVisible())
            found.append(item);
    }
    return found;
}

QQuickItem* itemNamed(QQuickItem* root, const QString& objectName)
{
    // An invisible item hides its whole subtree, so the search doesn't go down into it.
    if (!root->isVisible())
        return nullptr;
    if (root->objectName() == objectName)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = itemNamed(child, objectName))
            return found;
    }
    return nullptr;
}

QList<QQuickItem*> buttons(QQuickWindow* window, const QString& label)
{
    QList<QQuickItem*> items;
    collectItems(window->contentItem(), items);
    QList<QQuickItem*> found;
    for (QQuickItem* item : items) {
        // Matching the base class by name covers the button types derived from it without needing
        // Qt's private headers.
        if (item->inherits("QQuickAbstractButton") && item->isVisible() &&
            (item->property("text").toString() == label || item->property("tip").toString() == label))
            found.append(item);
    }
    return found;
}

void screenshot(QQuickWindow* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("VELMOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Gives pending changes time to reach the scene before the grab.
    QTest::qWait(100);
    window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace qmlprobe
