#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Keeps the delegates of a view among their siblings in the order of their index. A view adds a
// delegate it makes as its content's last child, whatever its place; Tab walks the children in
// that order, so a row made above the others after a scroll would be reached last.
class ReadingOrder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Moves `item` before the first sibling whose `index` is greater than `index`, or after the
    // last one. Siblings without an `index` keep their places.
    Q_INVOKABLE static void place(QQuickItem* item, int index);
};
