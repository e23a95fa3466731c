#pragma once

#include "base/Presence.h"

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Base of every screen and dialog object: owns the screen's state and operations; its QML file
// only draws it. The navigator shows it and releases it when it is removed.
class Screen : public QObject, public Presence {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are created by C++")
    Q_PROPERTY(QUrl qmlSource READ qmlSource CONSTANT)
    Q_PROPERTY(QString heading READ heading NOTIFY headingChanged)
public:
    explicit Screen(QObject* parent = nullptr);

    // The QML file that draws this screen; it receives the screen as its `screen` property.
    virtual QUrl qmlSource() const = 0;

    // The screen's own heading, which the window title names; empty where the window shows only
    // the program's name. A screen whose heading changes emits headingChanged.
    virtual QString heading() const { return {}; }

    // True from the moment the navigator shows the screen until it is removed.
    bool isShown() const override { return m_shown; }

    // Asks whoever shows the screen or dialog to close it, handing back a value.
    Q_INVOKABLE void requestClose(const QVariant& value = {}) { emit closeRequested(value); }
    // The user leaves the screen (back arrow, Escape, Alt+Left): whoever shows it first asks about
    // changes that nothing would save.
    Q_INVOKABLE void requestLeave() { emit leaveRequested(); }

    // Before the window closes: sends at once what the screen would send later by itself (an
    // auto-save that is due).
    virtual void sendPendingWork() {}
    // The user changed something that nothing will save by itself (auto-save is off, or the screen
    // saves only on request).
    virtual bool hasUnsavedChanges() const { return false; }
    // Starts saving those changes (or finds their save already under way), then announces its end
    // with savingEnded; false when they cannot be saved as they stand (the screen tells the user
    // why).
    virtual bool saveUnsavedChanges() { return false; }
    // The user chose to leave without saving: the screen sends nothing more of those changes.
    virtual void discardUnsavedChanges() {}
    // A change that the screen itself must carry to its end is under way (a creation that still
    // sends its files): leaving waits for it, and the screen stays until it is answered.
    virtual bool isCompletingChange() const { return false; }

    // Called by the navigator.
    void markShown();
    void release();

signals:
    void closeRequested(const QVariant& value);
    void leaveRequested();
    void headingChanged();
    // A save of the changes that hasUnsavedChanges() reports has ended, saved or not.
    void savingEnded(bool saved);

protected:
    // Starts the screen's initial loads; runs once, when it is first shown.
    virtual void onFirstShown() {}
    // Runs when the navigator removes the screen, after its requests and timers have stopped.
    virtual void onReleased() {}

private:
    bool m_shown = false;
    bool m_everShown = false;
};

// The value a dialog closed with, when it is one of the enum `Choice` that the dialog hands back;
// nothing for any other value (a plain yes or no, or none when the dialog was closed from outside).
template <typename Choice> std::optional<Choice> closingChoice(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<Choice>())
        return std::nullopt;
    return value.value<Choice>();
}
