#include "QmlProbe.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace qmlprobe {

namespace {

void collectItems(QQuickItem* item, QList<QQuickItem*>& items)
{
    items.append(item);
    for (QQuickItem* child : item->childItems())
        collectItems(child, items);
}

} // namespace

QStringList& warnings()
{
    static QStringList collected;
    return collected;
}

void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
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

} // namespace qmlprobe
