/*
 * Runs the whole program in its window against a running service. The constructor points the API
 * at that service before the program starts, and the destructor points it elsewhere again. Items
 * are found by walking the visible item tree for a label or accessible name, then clicks and keys
 * are sent to the window as events. Waiting is done in short steps that let the event loop run, so
 * screens can load meanwhile. Only serviceGet() goes round the window, with a client of its own.
 */
#include "JourneyFixture.h"

#include "QmlProbe.h"
#include "TestContext.h"
#include "api/ApiConfig.h"
#include "api/Requests.h"
#include "app/ConfirmDialog.h"
#include "screens/notes/HomeScreen.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

namespace {

// Depth first, a parent before its children and siblings in childItems() order. A hidden item cuts
// off everything below it.
void collect(QQuickItem* item, QList<QQuickItem*>& items)
{
    if (!item->isVisible())
        return;
    items.append(item);
    for (QQuickItem* child : item->childItems())
        collect(child, items);
}

QString accessibleName(QQuickItem* item)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

} // namespace

Journey::Journey(ServiceProcess& service) : service(service)
{
    // Certificate and address are set before start(), so that requests from the first screens
    // already reach this service.
    app.http().addTrustedCertificates(service.caFile());
    ApiConfig::configure(service.origin());
    if (!app.start())
        qWarning("the window did not load");
    else if (!QTest::qWaitForWindowExposed(app.window()))
        qWarning("the window was not shown");
}

Journey::~Journey()
{
    // The address is shared by the whole process and outlives this object, so it must not keep
    // pointing at this test's service.
    ApiConfig::configure(QStringLiteral("https://velmor.app"));
}

QQuickWindow* Journey::window() const
{
    return app.window();
}

Screen* Journey::top()
{
    // An open dialog hides the screen below it here, so topAs() gives null for that screen until
    // the dialog closes.
    const QList<Screen*> dialogs = app.navigator().dialogs();
    return dialogs.isEmpty() ? app.navigator().top() : dialogs.last();
}

QQuickItem* Journey::button(const QString& label) const
{
    QList<QQuickItem*> found = qmlprobe::buttons(window(), label);
    // An icon button named for what it does ("Yeni not").
    if (found.isEmpty()) {
        QList<QQuickItem*> items;
        collect(window()->contentItem(), items);
        for (QQuickItem* item : items) {
            if (item->inherits("QQuickAbstractButton") && accessibleName(item) == label)
                found.append(item);
        }
    }
    // The last one drawn is the one on top (a dialog over its screen).
    return found.isEmpty() ? nullptr : found.last();
}

QQuickItem* Journey::field(const QString& name) const
{
    QList<QQuickItem*> items;
    collect(window()->contentItem(), items);
    // The loop does not stop at the first match: the last one wins, as in button(), so a field of
    // a covering screen is preferred.
    QQuickItem* found = nullptr;
    for (QQuickItem* item : items) {
        const bool editable = item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
        if (editable && item->isEnabled() && accessibleName(item) == name)
            found = item;
    }
    return found;
}

QList<QQuickItem*> Journey::itemsNamed(const QString& namePrefix) const
{
    QList<QQuickItem*> items;
    collect(window()->contentItem(), items);
    QList<QQuickItem*> found;
    for (QQuickItem* item : items) {
        if (accessibleName(item).startsWith(namePrefix))
            found.append(item);
    }
    return found;
}

bool Journey::shows(const QString& text) const
{
    return !qmlprobe::itemsWithText(window(), text).isEmpty();
}

void Journey::click(QQuickItem* item)
{
    // Half the size, mapped to the scene: an unscaled 100 by 40 item at (10, 20) is clicked at
    // (60, 40).
    QTest::mouseClick(window(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

bool Journey::clickButton(const QString& label)
{
    QQuickItem* item = button(label);
    if (!item || !item->isEnabled()) {
        // exchange() sets the flag and returns its old value, so only the first miss in this
        // Journey prints.
        if (!std::exchange(m_reportedMissing, true)) {
            // What there was to click instead, for the failure's message (once: callers retry).
            QList<QQuickItem*> items;
            collect(window()->contentItem(), items);
            QStringList shown;
            for (QQuickItem* other : items) {
                if (other->inherits("QQuickAbstractButton"))
                    shown.append(accessibleName(other) +
                                 (other->isEnabled() ? QString() : QStringLiteral(" (off)")));
            }
            fprintf(stderr, "no button %s%s among: %s; message line: %s\n", qPrintable(label),
                    item ? " (off)" : "", qPrintable(shown.join(QStringLiteral(" | "))),
                    qPrintable(app.messages().text()));
        }
        return false;
    }
    click(item);
    return true;
}

bool Journey::type(const QString& accessibleName, const QString& text)
{
    QQuickItem* item = field(accessibleName);
    if (!item)
        return false;
    click(item);
    // Keys go to whichever item has focus, so it is forced when the click did not give it.
    if (!item->hasActiveFocus())
        item->forceActiveFocus(Qt::MouseFocusReason);
    typeHere(text);
    return true;
}

void Journey::typeHere(const QString& text)
{
    // One key a character, with its text, Turkish letters included.
    for (const QChar c : text) {
        // Characters other than the space have no key code here; the text sent with the event
        // carries them.
        const Qt::Key key = c == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window(), key, QString(c), Qt::NoModifier);
    }
}

bool Journey::signIn(const QString& user, const QString& password)
{
    if (!type(QStringLiteral("Kullanıcı Adı"), user) || !type(QStringLiteral("Şifre"), password) ||
        !clickButton(QStringLiteral("Giriş Yap")))
        return false;
    QElapsedTimer clock;
    clock.start();
    // The notes home with its first page (the demo account has notes).
    while (clock.elapsed() < 30000) {
        // Asks the navigator itself, not top(), so a dialog over the notes home does not keep the
        // sign-in from counting.
        auto* home = qobject_cast<HomeScreen*>(app.navigator().top());
        if (home && !home->isLoading() && home->totalPages() >= 1 && home->notes().size() > 0)
            return true;
        QTest::qWait(20);
    }
    return false;
}

qint64 Journey::closeWindow(int withinMs)
{
    QElapsedTimer clock;
    clock.start();
    window()->close();
    while (clock.elapsed() < withinMs) {
        // The program may hold the close back for a while, so visibility is polled instead of
        // trusting close() to finish at once.
        if (!window()->isVisible())
            return clock.elapsed();
        QTest::qWait(10);
    }
    // Looks once more, since the window may have gone during the last wait.
    return window()->isVisible() ? -1 : clock.elapsed();
}

QString Journey::openQuestion()
{
    for (Screen* dialog : app.navigator().dialogs()) {
        if (auto* question = qobject_cast<ConfirmDialog*>(dialog))
            return question->title();
    }
    return {};
}

QByteArray Journey::serviceGet(const QString& path, const QString& sessionCookie)
{
    // A separate client is not bound by a time limit set on the program's own, but it needs the
    // service's certificate again.
    HttpClient http;
    http.addTrustedCertificates(service.caFile());
    const HttpResponse response =
        sendAndWait(http, api::request("GET", api::url(ApiConfig::apiBaseUrl(), path),
                                       ApiConfig::getHeaders(sessionCookie)));
    return response.body;
}
