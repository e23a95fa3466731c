#pragma once

#include "ServiceProcess.h"
#include "app/MyApp.h"

#include <QElapsedTimer>
#include <QString>

class QQuickItem;
class QQuickWindow;
class Screen;

// One user's walk through the real window against the real stand-in service: the program's window
// with all its screens, driven by mouse clicks and key presses as a person would, and the service
// read back through its own interface to see what it stored.
class Journey {
public:
    explicit Journey(ServiceProcess& service);
    ~Journey();
    Journey(const Journey&) = delete;
    Journey& operator=(const Journey&) = delete;

    MyApp app;
    ServiceProcess& service;

    QQuickWindow* window() const;
    Screen* top();
    template <typename T> T* topAs() { return qobject_cast<T*>(top()); }

    // Visible items, through the window's visual tree.
    QQuickItem* button(const QString& label) const;
    // A text field or editor by its accessible name ("Kullanıcı Adı", "İçerik").
    QQuickItem* field(const QString& accessibleName) const;
    bool shows(const QString& text) const;
    // Visible items whose accessible name starts with this text, in drawing order.
    QList<QQuickItem*> itemsNamed(const QString& namePrefix) const;

    // A left click in the middle of the item.
    void click(QQuickItem* item);
    // Clicks a visible button of this label; false when there is none.
    bool clickButton(const QString& label);
    // Clicks into the field and types the text, as keys.
    bool type(const QString& accessibleName, const QString& text);
    // Types at the cursor, wherever it is.
    void typeHere(const QString& text);

    // Signs in through the login screen and waits for the notes home with its first page.
    bool signIn(const QString& user, const QString& password);

    // Closes the window through its real close event; the time until it went away, or -1 when it
    // is still open after `withinMs`.
    qint64 closeWindow(int withinMs);
    // A question the window asked (its title), empty for none.
    QString openQuestion();

    // GET of the service's own interface with this session cookie; the decoded body.
    QByteArray serviceGet(const QString& path, const QString& sessionCookie);

private:
    bool m_reportedMissing = false;
};
