#pragma once

#include <QObject>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

// Line height for editable text: a TextEdit or TextArea has no lineHeight of its own, so every
// block of its document gets a proportional line height.
class LineSpacing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Gives every block that lacks it `factor` times the normal line height; a document whose
    // blocks all have it is left untouched, so calling it after every change costs no edit.
    Q_INVOKABLE static void apply(QQuickTextDocument* document, qreal factor);
};
