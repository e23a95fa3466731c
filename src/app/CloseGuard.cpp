/*
 * Turns the window's close event into a short sequence of steps. The event filter refuses the
 * event and starts beginClosing(), which sends pending work, may ask through a dialog, and then
 * waits on the change ledger or the time limit. Both of those report to changesEnded(), which
 * closes the window or asks once more. m_closing spans the whole attempt, m_waiting only the wait,
 * and m_allowed only the final close. A path that gives up must clear m_closing, or later close
 * events would be refused without starting anything.
 */
#include "CloseGuard.h"

#include "ConfirmDialog.h"
#include "Navigator.h"
#include "api/HttpClient.h"
#include "base/Palette.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QWindow>

CloseGuard::CloseGuard(Navigator& navigator, HttpClient& http, QObject* parent)
    : QObject(parent), m_navigator(navigator), m_http(http)
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(waitLimitMs);
    connect(&m_limit, &QTimer::timeout, this, [this] { changesEnded(false); });
    ChangeLedger& ledger = m_http.ledger();
    connect(&ledger, &ChangeLedger::opened, this, [this](quint64 serial) {
        if (m_closing)
            m_waitedFor.insert(serial);
    });
    // remove() both forgets the serial and tells whether this close waited for it, so the failure
    // of an unrelated change does not count.
    connect(&ledger, &ChangeLedger::ended, this, [this](quint64 serial, Change::Outcome outcome) {
        if (m_waitedFor.remove(serial) && outcome == Change::Outcome::Failed)
            m_changeFailed = true;
        if (m_waiting && nothingUnderWay())
            changesEnded(true);
    });
}

void CloseGuard::watch(QWindow* window)
{
    m_window = window;
    window->installEventFilter(this);
}

namespace {

bool isKeyEvent(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
           type == QEvent::Shortcut;
}

} // namespace

bool CloseGuard::eventFilter(QObject* watched, QEvent* event)
{
    // While closing waits, every key stops here: typing would go into a screen about to close, and
    // a shortcut could leave it (accepting the override keeps shortcuts from firing at all).
    if (m_waiting && isKeyEvent(event->type())) {
        event->accept();
        return true;
    }
    // During a wait this filter sits on the application too, so events of other objects also
    // arrive here and must pass on untouched.
    if (watched != m_window || event->type() != QEvent::Close || m_allowed)
        return QObject::eventFilter(watched, event);
    event->ignore();
    if (!m_closing)
        beginClosing();
    return true;
}

namespace {

QList<Screen*> everyScreen(const Navigator& navigator)
{
    return navigator.screens() + navigator.dialogs();
}

} // namespace

void CloseGuard::beginClosing()
{
    // Set before any work is sent: the ledger's opened handler records serials only while this is
    // true, and so adds the changes that sendPendingWork() opens to the ones copied below.
    m_closing = true;
    m_waitedFor = m_http.ledger().openSerials();
    m_changeFailed = false;
    for (Screen* screen : everyScreen(m_navigator))
        screen->sendPendingWork();
    const QList<Screen*> screens = everyScreen(m_navigator);
    if (std::any_of(screens.begin(), screens.end(), [](const Screen* s) { return s->hasUnsavedChanges(); }))
        askAboutUnsavedChanges();
    else
        waitForChanges();
}

void CloseGuard::askAboutUnsavedChanges()
{
    m_navigator.showDialog(ConfirmDialog::unsavedChangesQuestion(), false, this,
                           [this](const QVariant& choice) {
                               switch (ConfirmDialog::choiceOf(choice)) {
                               // Drops the unsaved edits, yet still waits for changes that were
                               // already sent.
                               case ConfirmDialog::Choice::Other:
                                   waitForChanges();
                                   break;
                               case ConfirmDialog::Choice::Confirm:
                                   saveUnsavedChanges();
                                   break;
                               case ConfirmDialog::Choice::Cancel:
                                   // Nothing else needs undoing, since beginClosing() replaces the
                                   // serials and resets the failure mark.
                                   m_closing = false;
                                   break;
                               }
                           });
}

void CloseGuard::saveUnsavedChanges()
{
    // Each save is in the ledger from the moment it is asked for, so waiting covers it.
    bool saved = true;
    for (Screen* screen : everyScreen(m_navigator)) {
        // A refusal does not end the loop: with two edited forms of which the first refuses, the
        // second is still saved, and the window stays open.
        if (screen->hasUnsavedChanges() && !screen->saveUnsavedChanges())
            saved = false;
    }
    // A form that cannot be saved as it stands keeps the window open; the screen said why.
    if (!saved) {
        m_closing = false;
        m_waitedFor.clear();
        return;
    }
    waitForChanges();
}

bool CloseGuard::nothingUnderWay() const
{
    return m_http.ledger().underWay() == 0;
}

void CloseGuard::waitForChanges()
{
    // With nothing to wait for, the outcome is settled at once; a change that failed while the
    // question was open still counts there.
    if (nothingUnderWay()) {
        changesEnded(true);
        return;
    }
    setWaiting(true);
    m_limit.start();
}

void CloseGuard::changesEnded(bool inTime)
{
    // The wait ends before any dialog opens, because the key filter would otherwise swallow the
    // keys meant for that dialog. It also keeps a late ledger signal from settling the same wait
    // twice.
    m_limit.stop();
    setWaiting(false);
    m_waitedFor.clear();
    if (inTime && !m_changeFailed)
        closeNow();
    else
        askToQuitAnyway();
}

void CloseGuard::askToQuitAnyway()
{
    ConfirmDialog::Texts texts;
    texts.title = QStringLiteral("Değişiklikler kaydedilemedi");
    texts.titleColor = palette::error;
    texts.text = QStringLiteral(
        "Bazı değişiklikleriniz sunucuya kaydedilemedi. Şimdi çıkarsanız bu değişiklikler kaybolabilir.");
    texts.cancelText = QStringLiteral("Vazgeç");
    texts.confirmText = QStringLiteral("Yine de Çık");
    texts.confirmColor = palette::error;
    m_navigator.showDialog(new ConfirmDialog(texts), false, this, [this](const QVariant& choice) {
        if (choice.toBool())
            closeNow();
        else
            m_closing = false;
    });
}

void CloseGuard::closeNow()
{
    m_closing = false;
    // Not from inside the close event that started it: the window ignores a close within its own.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The call is queued, so the window may be gone by now.
            if (!m_window)
                return;
            // True only around this call, so that a later close event is guarded again.
            m_allowed = true;
            m_window->close();
            m_allowed = false;
        },
        Qt::QueuedConnection);
}

void CloseGuard::setWaiting(bool value)
{
    // changesEnded() also comes here when no wait had started; then neither the filter nor the
    // signal is touched.
    if (value == m_waiting)
        return;
    m_waiting = value;
    if (value)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    emit waitingChanged();
}
