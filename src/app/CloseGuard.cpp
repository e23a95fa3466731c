#include "CloseGuard.h"

#include "ConfirmDialog.h"
#include "Navigator.h"
#include "Palette.h"
#include "api/HttpClient.h"

#include <QCloseEvent>
#include <QWindow>

CloseGuard::CloseGuard(Navigator& navigator, HttpClient& http, QObject* parent)
    : QObject(parent), m_navigator(navigator), m_http(http)
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(waitLimitMs);
    connect(&m_limit, &QTimer::timeout, this, [this] { changesEnded(false); });
    connect(&m_http, &HttpClient::changesSettled, this, [this] {
        if (m_waiting && nothingUnderWay())
            changesEnded(true);
    });
}

void CloseGuard::watch(QWindow* window)
{
    m_window = window;
    window->installEventFilter(this);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event)
{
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
    m_closing = true;
    m_failuresBefore = m_http.failedChanges();
    m_savingScreens.clear();
    m_saveFailed = false;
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
                               if (choice.toString() == ConfirmDialog::otherChoice)
                                   waitForChanges();
                               else if (choice.toBool())
                                   saveUnsavedChanges();
                               else
                                   m_closing = false;
                           });
}

void CloseGuard::saveUnsavedChanges()
{
    bool saved = true;
    for (Screen* screen : everyScreen(m_navigator)) {
        if (!screen->hasUnsavedChanges())
            continue;
        if (!screen->saveUnsavedChanges()) {
            saved = false;
            continue;
        }
        m_savingScreens.append(screen);
        connect(
            screen, &Screen::savingEnded, this, [this, screen](bool ok) { screenSavingEnded(screen, ok); },
            Qt::SingleShotConnection);
    }
    // A form that cannot be saved as it stands keeps the window open; the screen said why.
    if (!saved) {
        m_savingScreens.clear();
        m_closing = false;
        return;
    }
    waitForChanges();
}

void CloseGuard::screenSavingEnded(Screen* screen, bool saved)
{
    // Only a save this close is waiting for counts.
    if (!m_savingScreens.removeOne(screen))
        return;
    m_saveFailed = m_saveFailed || !saved;
    if (m_waiting && nothingUnderWay())
        changesEnded(true);
}

bool CloseGuard::nothingUnderWay()
{
    // A screen that went away took its save along.
    m_savingScreens.removeIf([](const QPointer<Screen>& screen) { return screen.isNull(); });
    return m_http.changesInFlight() == 0 && m_savingScreens.isEmpty();
}

void CloseGuard::waitForChanges()
{
    if (nothingUnderWay()) {
        changesEnded(true);
        return;
    }
    setWaiting(true);
    m_limit.start();
}

void CloseGuard::changesEnded(bool inTime)
{
    m_limit.stop();
    setWaiting(false);
    m_savingScreens.clear();
    // A refusal within a successful answer fails the save too, though not the request.
    if (inTime && m_http.failedChanges() == m_failuresBefore && !m_saveFailed)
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
            if (!m_window)
                return;
            m_allowed = true;
            m_window->close();
            m_allowed = false;
        },
        Qt::QueuedConnection);
}

void CloseGuard::setWaiting(bool value)
{
    if (value == m_waiting)
        return;
    m_waiting = value;
    emit waitingChanged();
}
