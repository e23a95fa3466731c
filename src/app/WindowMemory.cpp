/*
 * Restores the main window's geometry at start, follows it while the window lives and stores it on
 * closing. restoreAndShow() comes first: it sets the window that the other methods test for and
 * makes the connections that drive follow(), stateChanged() and save(). The geometry kept is the
 * last one seen in the normal state, so a window closed while maximised still remembers the size
 * it returns to.
 */
#include "WindowMemory.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>

QRect WindowMemory::placeOnScreens(const QRect& saved, const QList<QRect>& availableAreas,
                                   const QSize& minimum)
{
    // Without a screen there is nothing to fit the window to, and first() needs a non-empty list.
    if (availableAreas.isEmpty())
        return saved;
    QRect area = availableAreas.first();
    bool overlaps = false;
    qint64 largest = 0;
    for (const QRect& candidate : availableAreas) {
        const QRect shared = candidate.intersected(saved);
        // Widened to 64 bits before multiplying, so that a large area cannot overflow int.
        const qint64 size = qint64(shared.width()) * shared.height();
        // Strictly greater, so of two screens with equal shares the earlier one is kept.
        if (!shared.isEmpty() && size > largest) {
            largest = size;
            area = candidate;
            overlaps = true;
        }
    }
    // The minimum is itself capped at the screen's size, as std::clamp needs a lower bound no
    // greater than the upper. A minimum width of 900 on a screen 800 wide gives 800.
    const QSize size(std::clamp(saved.width(), std::min(minimum.width(), area.width()), area.width()),
                     std::clamp(saved.height(), std::min(minimum.height(), area.height()), area.height()));
    QRect placed(QPoint(), size);
    if (!overlaps) {
        placed.moveCenter(area.center());
        return placed;
    }
    // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1919, a window 800
    // wide gets an x of at most 1120, so its right edge meets the screen's.
    placed.moveTopLeft(QPoint(std::clamp(saved.x(), area.left(), area.right() + 1 - size.width()),
                              std::clamp(saved.y(), area.top(), area.bottom() + 1 - size.height())));
    return placed;
}

void WindowMemory::restoreAndShow(QWindow* window)
{
    m_window = window;
    if (!window)
        return;
    bool maximized = false;
    if (const std::optional<AppSettings::WindowState> state = AppSettings::windowState()) {
        QList<QRect> areas;
        for (const QScreen* screen : QGuiApplication::screens())
            areas.append(screen->availableGeometry());
        window->setGeometry(placeOnScreens(state->geometry, areas, window->minimumSize()));
        maximized = state->maximized;
    }
    // Read before the window is maximised below, so a normal geometry is known even if the window
    // stays maximised until it closes.
    m_normalGeometry = window->geometry();
    m_settle.setSingleShot(true);
    // A zero interval fires once control is back in the event loop, and each further change
    // restarts the timer, so a burst of changes leads to one follow().
    m_settle.setInterval(0);
    connect(&m_settle, &QTimer::timeout, this, &WindowMemory::follow);
    for (auto changed :
         {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, changed, &m_settle, qOverload<>(&QTimer::start));
    connect(window, &QWindow::windowStateChanged, this, &WindowMemory::stateChanged);
    // The window's own close signal: it comes only when the close goes ahead. (Its event type is not
    // public, hence the connection by name.)
    if (qobject_cast<QQuickWindow*>(window))
        connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SLOT(save()));
    // Shown only now, with geometry and connections in place, so that it does not appear elsewhere
    // first and its first changes are followed.
    if (maximized)
        window->showMaximized();
    else
        window->show();
}

void WindowMemory::follow()
{
    // A minimised window is skipped as well, so the last normal geometry survives all three
    // states.
    if (m_window &&
        !(m_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        m_normalGeometry = m_window->geometry();
}

void WindowMemory::stateChanged(Qt::WindowState state)
{
    // A platform may report the maximised size just before the maximised state: a change not yet
    // looked at by then is the screen's size, not the window's own.
    if (state == Qt::WindowMaximized || state == Qt::WindowFullScreen)
        m_settle.stop();
}

AppSettings::WindowState WindowMemory::current() const
{
    if (!m_window)
        return {};
    // Changes not yet looked at count.
    if (m_settle.isActive())
        const_cast<WindowMemory*>(this)->follow();
    // The flag comes from the window's present state but the rectangle from the last normal one,
    // so the two can differ on purpose.
    return {m_normalGeometry, (m_window->windowStates() & Qt::WindowMaximized) != 0};
}

void WindowMemory::save() const
{
    // Once the window is gone current() would give an empty state, which must not overwrite the
    // stored one.
    if (m_window)
        AppSettings::setWindowState(current());
}
