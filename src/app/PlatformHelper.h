#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Layout constants: the login form's, and the widest any screen's content grows (the widest card
// of the account screens), so that wide windows show it centred rather than stretched.
class PlatformHelper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int defaultPadding READ defaultPadding CONSTANT)
    Q_PROPERTY(int maxWidth READ maxWidth CONSTANT)
    Q_PROPERTY(int contentWidth READ contentWidth CONSTANT)
public:
    using QObject::QObject;
    static constexpr int defaultPadding() { return 40; }
    static constexpr int maxWidth() { return 500; }
    static constexpr int contentWidth() { return 1200; }
};
