#pragma once

#include "Screen.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The stack of screens and the modal dialogs above it. C++ owns it; the window mirrors it.
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(int depth READ depth NOTIFY stackChanged)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY windowTitleChanged)
public:
    // Runs once when the opened screen or dialog closes, with the value it handed back (invalid
    // when it handed back nothing). It does not run once its opener has gone.
    using FollowUp = std::function<void(const QVariant&)>;

    explicit Navigator(QObject* parent = nullptr);
    ~Navigator() override;

    // Shows `screen` on top. An opener that is a stacked screen must be the top one: an answer that
    // arrives while another screen covers its screen moves nothing. False (and `screen` is deleted)
    // when refused.
    bool push(Screen* screen, QObject* opener = nullptr, FollowUp followUp = {});
    // Replaces `current` by `next` while `current` is the top screen; `current` is discarded.
    // False (and `next` is deleted) when `current` is covered or gone.
    bool replace(Screen* current, Screen* next);
    // Removes every screen and dialog, then shows `screen` alone.
    void clearAndShow(Screen* screen);
    Q_INVOKABLE void close(Screen* screen, const QVariant& value = {});
    // Closes `screen` as its user leaves it: at once, or, when it has changes that nothing would
    // save, after asking whether to save them first (leaving once they are saved), leave without
    // them, or stay.
    void leave(Screen* screen);

    void showDialog(Screen* dialog, bool dismissible, QObject* opener = nullptr, FollowUp followUp = {});
    Q_INVOKABLE void closeDialog(Screen* dialog, const QVariant& value = {});
    // A click outside a dialog: closes it handing back nothing, unless it is not dismissible.
    Q_INVOKABLE void dismissDialog(Screen* dialog);
    Q_INVOKABLE bool isDismissible(Screen* dialog) const;

    int depth() const { return int(m_screens.size()); }
    QList<Screen*> screens() const;
    Q_INVOKABLE QVariantList screenList() const;
    QList<Screen*> dialogs() const;
    Screen* top() const;

    // The window's title: the program's name and the top screen's heading.
    QString windowTitle() const;
    // "Velmor — {heading}", or "Velmor" alone without a heading.
    static QString windowTitleFor(const QString& heading);

signals:
    void stackChanged();
    void windowTitleChanged();
    // For the window: what changed on the stack.
    void screenPushed(Screen* screen);
    void screenReplaced(Screen* screen);
    void stackReset(Screen* screen);
    void screenPopped();
    void stackRebuilt();
    void dialogOpened(Screen* dialog, bool dismissible);
    void dialogClosed(Screen* dialog);

private:
    struct Entry {
        Screen* screen = nullptr;
        QPointer<QObject> opener;
        FollowUp followUp;
        bool dismissible = true;
    };

    void adopt(Screen* screen);
    void discard(Entry& entry);
    static void deleteLater(const QList<Entry>& removed);
    void closeDialogsOf(const Screen* owner);
    void runFollowUp(Entry& entry, const QVariant& value);
    static bool isOpenerAlive(const Entry& entry);
    bool isCovered(const QObject* screen) const;
    bool isAskingToLeave(const Screen* screen) const;
    qsizetype indexOf(const QList<Entry>& list, const Screen* screen) const;

    QList<Entry> m_screens;
    QList<Entry> m_dialogs;
};
