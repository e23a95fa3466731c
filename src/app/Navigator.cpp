/*
 * Keeps a stack of screens and a list of open dialogs, owns both, and tells the window of each
 * change by signals. A screen asks to close or leave through its own signals, which adopt()
 * connects. Closing removes the entry from its list first, then signals the window, schedules the
 * deletion and last runs the opener's follow-up with the result. Leaving goes through a question
 * when there are unsaved changes. Replacing or clearing the stack drops the old entries without
 * running their follow-ups.
 */
#include "Navigator.h"

#include "ConfirmDialog.h"

#include <algorithm>

Navigator::Navigator(QObject* parent) : QObject(parent)
{
    // The title comes from the top screen, so any change of the stack may change it.
    connect(this, &Navigator::stackChanged, this, &Navigator::windowTitleChanged);
}

Navigator::~Navigator()
{
    // Dialogs go before the screens that may have opened them. Each deletion also takes the object
    // off this parent's children, so QObject doesn't delete it again.
    for (Entry& entry : m_dialogs)
        delete entry.screen;
    for (Entry& entry : m_screens)
        delete entry.screen;
}

qsizetype Navigator::indexOf(const QList<Entry>& list, const Screen* screen) const
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].screen == screen)
            return i;
    }
    return -1;
}

// Takes ownership and connects the requests. Whether the object is a dialog or a screen is looked
// up when it asks to close, so one handler serves both.
void Navigator::adopt(Screen* screen)
{
    screen->setParent(this);
    connect(screen, &Screen::closeRequested, this, [this, screen](const QVariant& value) {
        if (indexOf(m_dialogs, screen) >= 0)
            closeDialog(screen, value);
        else
            close(screen, value);
    });
    connect(screen, &Screen::leaveRequested, this, [this, screen] { leave(screen); });
    connect(screen, &Screen::headingChanged, this, [this, screen] {
        if (top() == screen)
            emit windowTitleChanged();
    });
}

void Navigator::discard(Entry& entry)
{
    // Dialogs opened by this screen close with it, and their follow-ups don't run.
    closeDialogsOf(entry.screen);
    entry.screen->release();
}

void Navigator::deleteLater(const QList<Entry>& removed)
{
    // After the window has dropped the screens' items, so that no binding sees a screen go.
    for (const Entry& entry : removed)
        entry.screen->deleteLater();
}

bool Navigator::isOpenerAlive(const Entry& entry)
{
    // A null opener was destroyed or never given; either way the follow-up is not run. An opener
    // that isn't a Screen counts as alive while it exists, whereas a Screen must also still be
    // shown.
    if (!entry.opener)
        return false;
    const auto* openerScreen = qobject_cast<const Screen*>(entry.opener.data());
    return !openerScreen || openerScreen->isShown();
}

void Navigator::runFollowUp(Entry& entry, const QVariant& value)
{
    if (entry.followUp && isOpenerAlive(entry))
        entry.followUp(value);
}

bool Navigator::isCovered(const QObject* screen) const
{
    // Leaves out the last entry, which is the top: of three screens, 0 and 1 are covered. An
    // opener that isn't in the stack counts as uncovered.
    for (qsizetype i = 0; i + 1 < m_screens.size(); ++i) {
        if (m_screens[i].screen == screen)
            return true;
    }
    return false;
}

bool Navigator::push(Screen* screen, QObject* opener, FollowUp followUp)
{
    // An opener that has another screen over it may not push, so a late result can't open a screen
    // on top of where the user has gone since. The refused screen is deleted here: the caller
    // gives up ownership in both cases.
    if (isCovered(opener)) {
        delete screen;
        return false;
    }
    adopt(screen);
    m_screens.append({screen, opener, std::move(followUp), true});
    emit screenPushed(screen);
    emit stackChanged();
    screen->markShown();
    return true;
}

bool Navigator::replace(Screen* current, Screen* next)
{
    // The second test matters for an empty stack, where top() and a null current would be equal.
    // As in push(), a refused screen is deleted.
    if (top() != current || !current) {
        delete next;
        return false;
    }
    adopt(next);
    // The new entry takes the place before the old one is released, so top() already gives the new
    // screen to whatever runs meanwhile.
    Entry old = std::exchange(m_screens.last(), {next, nullptr, {}, true});
    discard(old);
    emit screenReplaced(next);
    deleteLater({old});
    emit stackChanged();
    next->markShown();
    return true;
}

void Navigator::clearAndShow(Screen* screen)
{
    adopt(screen);
    // Emptied before the signals go out, so a handler of dialogClosed finds no dialogs left in the
    // list.
    QList<Entry> dialogs = std::exchange(m_dialogs, {});
    for (Entry& entry : dialogs) {
        emit dialogClosed(entry.screen);
        entry.screen->release();
        entry.screen->deleteLater();
    }
    QList<Entry> old = std::exchange(m_screens, {{screen, nullptr, {}, true}});
    for (Entry& entry : old)
        discard(entry);
    emit stackReset(screen);
    deleteLater(old);
    emit stackChanged();
    screen->markShown();
}

void Navigator::close(Screen* screen, const QVariant& value)
{
    const qsizetype index = indexOf(m_screens, screen);
    if (index < 0)
        return;
    Entry entry = m_screens.takeAt(index);
    discard(entry);
    // The entry is already out, so an index equal to the size means it was the top: taking 2 from
    // three screens leaves size 2. Taking 1 removes a screen from below the top, and the window is
    // told to rebuild instead.
    if (index == m_screens.size())
        emit screenPopped();
    else
        emit stackRebuilt();
    deleteLater({entry});
    emit stackChanged();
    // Last, when the stack is up to date: an opener this screen was covering is on top again, and
    // its follow-up may push.
    runFollowUp(entry, value);
}

void Navigator::leave(Screen* screen)
{
    // Ignores a screen that isn't in the stack, one whose question is already open, and one that
    // is completing a change.
    if (indexOf(m_screens, screen) < 0 || isAskingToLeave(screen) || screen->isCompletingChange())
        return;
    if (!screen->hasUnsavedChanges()) {
        close(screen);
        return;
    }
    // The screen is the opener of its own question, so the question closes with it, and the answer
    // is acted on only while the screen is alive and shown.
    showDialog(ConfirmDialog::unsavedChangesQuestion(), false, screen,
               [this, screen](const QVariant& choice) {
                   // Other drops the changes and leaves, Confirm saves first, and any other answer
                   // keeps the screen open.
                   const ConfirmDialog::Choice answer = ConfirmDialog::choiceOf(choice);
                   if (answer == ConfirmDialog::Choice::Other) {
                       screen->discardUnsavedChanges();
                       close(screen);
                   } else if (answer == ConfirmDialog::Choice::Confirm && screen->saveUnsavedChanges()) {
                       // A failed save keeps the screen, with the failure shown by the screen itself.
                       connect(
                           screen, &Screen::savingEnded, this,
                           [this, screen](bool saved) {
                               // The connection ends after one signal, so if this save fails, a
                               // later one doesn't close the screen through it.
                               if (saved)
                                   close(screen);
                           },
                           Qt::SingleShotConnection);
                   }
               });
}

bool Navigator::isAskingToLeave(const Screen* screen) const
{
    return std::any_of(m_dialogs.begin(), m_dialogs.end(), [screen](const Entry& entry) {
        return entry.opener.data() == static_cast<const QObject*>(screen) &&
               ConfirmDialog::isUnsavedChangesQuestion(entry.screen);
    });
}

void Navigator::showDialog(Screen* dialog, bool dismissible, QObject* opener, FollowUp followUp)
{
    adopt(dialog);
    m_dialogs.append({dialog, opener, std::move(followUp), dismissible});
    emit dialogOpened(dialog, dismissible);
    dialog->markShown();
}

void Navigator::closeDialog(Screen* dialog, const QVariant& value)
{
    const qsizetype index = indexOf(m_dialogs, dialog);
    // A second request to close the same dialog ends here, so its follow-up runs at most once.
    if (index < 0)
        return;
    Entry entry = m_dialogs.takeAt(index);
    emit dialogClosed(dialog);
    dialog->release();
    dialog->deleteLater();
    // The dialog is off the list by now, so the follow-up can open another or close the screen
    // beneath.
    runFollowUp(entry, value);
}

void Navigator::dismissDialog(Screen* dialog)
{
    if (isDismissible(dialog))
        closeDialog(dialog);
}

bool Navigator::isDismissible(Screen* dialog) const
{
    const qsizetype index = indexOf(m_dialogs, dialog);
    // A dialog that is no longer listed has index -1 and counts as not dismissible.
    return index >= 0 && m_dialogs[index].dismissible;
}

void Navigator::closeDialogsOf(const Screen* owner)
{
    // Runs backwards, as takeAt() shifts the later entries down and a forward loop would skip one.
    for (qsizetype i = m_dialogs.size() - 1; i >= 0; --i) {
        if (m_dialogs[i].opener != owner)
            continue;
        Entry entry = m_dialogs.takeAt(i);
        emit dialogClosed(entry.screen);
        entry.screen->release();
        entry.screen->deleteLater();
    }
}

QList<Screen*> Navigator::screens() const
{
    // Bottom of the stack first, top last.
    QList<Screen*> list;
    for (const Entry& entry : m_screens)
        list.append(entry.screen);
    return list;
}

QList<Screen*> Navigator::dialogs() const
{
    QList<Screen*> list;
    for (const Entry& entry : m_dialogs)
        list.append(entry.screen);
    return list;
}

Screen* Navigator::top() const
{
    return m_screens.isEmpty() ? nullptr : m_screens.last().screen;
}

QString Navigator::windowTitle() const
{
    const Screen* screen = top();
    return windowTitleFor(screen ? screen->heading() : QString());
}

QString Navigator::windowTitleFor(const QString& heading)
{
    static const QString name = QStringLiteral("Velmor");
    // An empty heading, which an empty stack also gives, leaves the program's name without the
    // dash.
    return heading.isEmpty() ? name : name + QStringLiteral(" — ") + heading;
}

QVariantList Navigator::screenList() const
{
    QVariantList list;
    for (const Entry& entry : m_screens)
        list.append(QVariant::fromValue(entry.screen));
    return list;
}
