#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Layout constants of the login form.
class PlatformHelper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int defaultPadding READ defaultPadding CONSTANT)
    Q_PROPERTY(int maxWidth READ maxWidth CONSTANT)
public:
    using QObject::QObject;
    static constexpr int defaultPadding() { return 40; }
    static constexpr int maxWidth() { return 500; }
};
