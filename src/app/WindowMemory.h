#pragma once

#include "prefs/AppSettings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>

class QWindow;

// The main window's size, position and maximised state, kept in the preference store when the
// window closes and given back at the next start, on the screens that exist then.
class WindowMemory : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Places the window as it was left (or leaves its default size when nothing is stored), then
    // shows it; from then on follows its size and position until it closes.
    void restoreAndShow(QWindow* window);
    // What closing the window now would store.
    AppSettings::WindowState current() const;

public slots:
    void save() const;

public:
    // `saved` moved and shrunk onto the screen it overlaps most (the first one, centred, when it
    // overlaps none), no smaller than `minimum` nor larger than that screen's available area.
    static QRect placeOnScreens(const QRect& saved, const QList<QRect>& availableAreas, const QSize& minimum);

private:
    void follow();
    void stateChanged(Qt::WindowState state);

    QPointer<QWindow> m_window;
    // The geometry of the window when last neither maximised nor full screen.
    QRect m_normalGeometry;
    // Moves and resizes come as several changes (x, then width...): one look after them all.
    QTimer m_settle;
};
