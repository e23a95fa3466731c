#include "Screen.h"

#include "api/HttpClient.h"

#include <QTimer>

Screen::Screen(QObject* parent) : QObject(parent) {}

void Screen::markShown()
{
    m_shown = true;
    if (!m_everShown) {
        m_everShown = true;
        onFirstShown();
    }
}

void Screen::release()
{
    m_shown = false;
    // Work still under way belongs to a screen that is gone: requests are dropped, timers stopped.
    HttpClient::cancelAll(this);
    for (QTimer* timer : findChildren<QTimer*>())
        timer->stop();
    onReleased();
}
