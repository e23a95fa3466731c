#pragma once

#include "Screen.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class HttpClient;
class Navigator;
class QWindow;

// Keeps the window open while the user's changes are still on their way. Closing first sends
// every auto-save that is due, asks about changes that nothing would save, then waits (within a
// time limit) until the change ledger has nothing under way; only a change it waited for that
// failed, or one that did not end in time, asks whether to quit anyway.
class CloseGuard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    // The window says that it is saving.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
public:
    // Longer than an ordinary request's own limit, so that a stuck request has ended by itself.
    static constexpr int waitLimitMs = 35000;

    CloseGuard(Navigator& navigator, HttpClient& http, QObject* parent = nullptr);

    // Guards this window's close events from now on.
    void watch(QWindow* window);
    bool waiting() const { return m_waiting; }
    void setWaitLimitForTesting(int ms) { m_limit.setInterval(ms); }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void waitingChanged();

private:
    void beginClosing();
    void askAboutUnsavedChanges();
    void saveUnsavedChanges();
    void waitForChanges();
    bool nothingUnderWay() const;
    void changesEnded(bool inTime);
    void askToQuitAnyway();
    void closeNow();
    void setWaiting(bool value);

    Navigator& m_navigator;
    HttpClient& m_http;
    QPointer<QWindow> m_window;
    QTimer m_limit;
    // Set while a close is under way (waiting or asking), so a second click does not start another.
    bool m_closing = false;
    bool m_waiting = false;
    // The next close event is let through.
    bool m_allowed = false;
    // The changes this close waits for: those under way when it began and those opened since.
    QSet<quint64> m_waitedFor;
    bool m_changeFailed = false;
};
