/*
 * Reorders one item among its siblings by their `index`, so that Tab reaches rows in list order.
 */
#include "ReadingOrder.h"

#include <QQuickItem>

void ReadingOrder::place(QQuickItem* item, int index)
{
    QQuickItem* parent = item ? item->parentItem() : nullptr;
    if (!parent)
        return;
    QQuickItem* lastBefore = nullptr;
    for (QQuickItem* sibling : parent->childItems()) {
        if (sibling == item)
            continue;
        // toInt() gives 0 for a missing property too; only the flag tells such a sibling from a
        // real index 0.
        bool isIndexed = false;
        const int siblingIndex = sibling->property("index").toInt(&isIndexed);
        if (!isIndexed)
            continue;
        // With siblings 2, 3, 7 and `index` 5, the item goes before 7; with `index` 9 none is
        // greater, so it goes after 7.
        if (siblingIndex > index) {
            item->stackBefore(sibling);
            return;
        }
        lastBefore = sibling;
    }
    if (lastBefore)
        item->stackAfter(lastBefore);
}
