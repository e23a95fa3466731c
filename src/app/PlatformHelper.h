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
    Q_PROPERTY(int cardSpacing READ cardSpacing CONSTANT)
public:
    using QObject::QObject;
    static constexpr int defaultPadding() { return 40; }
    static constexpr int maxWidth() { return 500; }
    static constexpr int contentWidth() { return 1200; }

    // Cards of the note lists side by side: one column in a narrow window, two from 1,100 pixels
    // of width (a laptop's screen shows rows of two), three from 2,000.
    static constexpr int cardSpacing() { return 16; }
    static constexpr int cardColumnsFor(int width) { return width >= 2000 ? 3 : width >= 1100 ? 2 : 1; }
    // The width of the card grid in `available` pixels: one column keeps the reading width of the
    // other screens' content; more columns fill the window, up to a card of 900 pixels.
    static constexpr int cardGridWidthFor(int available, int columns)
    {
        const int widest = columns <= 1 ? contentWidth() : columns * 900 + (columns - 1) * cardSpacing();
        return available < widest ? available : widest;
    }
    Q_INVOKABLE int cardColumns(int width) const { return cardColumnsFor(width); }
    Q_INVOKABLE int cardGridWidth(int available, int columns) const
    {
        return cardGridWidthFor(available, columns);
    }
};
