/*
 * Loads the user's notifications over HTTP into the list model and sends read marks and test
 * requests back. A load's answer passes through applyLoadAnswer(), which either replaces the
 * records and clears the failure or reports a failure and leaves the records alone. Read marks
 * change the model first and reach the service afterwards. A successful test request leads to
 * another load, so the new notification appears through the same path as the others. Loads may
 * overlap, and a serial number decides which answer counts.
 */
#include "NotificationListScreen.h"

#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "base/Logging.h"
#include "base/Palette.h"
#include "model/NotificationRecords.h"

#include <QDebug>
#include <QPointer>

// The callback given to m_loadFailure starts a fresh load when the user tries again. The model's
// recordsChanged is passed on as unreadCountChanged, because the unread count is computed from the
// records and has no setter that could announce it.
NotificationListScreen::NotificationListScreen(const AppContext& context, QString sessionCookie,
                                               QObject* parent)
    : Screen(parent), m_context(context), m_sessionCookie(std::move(sessionCookie)), m_notifications(this),
      m_loadFailure(context.messages, [this] { _loadNotifications(); }, this)
{
    connect(&m_notifications, &NotificationListModel::recordsChanged, this,
            &NotificationListScreen::unreadCountChanged);
}

QUrl NotificationListScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/NotificationListScreen.qml"));
}

void NotificationListScreen::onFirstShown()
{
    _loadNotifications();
    _initializePushNotifications();
}

void NotificationListScreen::setLoading(bool value)
{
    if (value == m_isLoading)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

void NotificationListScreen::_initializePushNotifications()
{
    qCDebug(lcNotifications) << "In-app notification system active";
}

void NotificationListScreen::_loadNotifications()
{
    load({});
}

// Starts a load and calls `done`, if given, once its answer has been handled. `done` runs after a
// failed or outdated answer as well, so it must not take the list to be fresh. For example, if
// loads 1 and 2 are both under way, m_latestLoad is 2: the answer with serial 1 touches neither
// the list nor the loading flag, but its `done` still runs.
void NotificationListScreen::load(std::function<void()> done)
{
    const quint64 serial = ++m_latestLoad;
    setLoading(true);
    m_context.http->send(api::request("GET",
                                      api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/notifications")),
                                      ApiConfig::getHeaders(m_sessionCookie)),
                         this, [this, serial, done = std::move(done)](const HttpResponse& response) {
                             // A newer load is under way: its answer decides the list (and holds
                             // whatever this one would have shown).
                             if (serial == m_latestLoad) {
                                 applyLoadAnswer(response);
                                 // Inside the check, since an outdated answer must not end the
                                 // loading state while the newer request is still waiting.
                                 setLoading(false);
                             }
                             if (done)
                                 done();
                         });
}

// A missing or null list counts as an empty one, while another kind of value throws. A single
// entry that is not an object rejects the whole answer, so the model's rows can be relied on to be
// objects after a load.
QList<Json> NotificationListScreen::readNotifications(const Json& data)
{
    if (!data.is_object())
        throw ReadError(QStringLiteral("data is not a map"));
    const Json* list = json::member(data, "notifications");
    QList<Json> records;
    if (!list || list->is_null())
        return records;
    if (!list->is_array())
        throw ReadError(QStringLiteral("notifications is not a list"));
    records.reserve(qsizetype(list->size()));
    for (const Json& item : *list) {
        if (!item.is_object())
            throw ReadError(QStringLiteral("a notification is not a map"));
        records.append(item);
    }
    return records;
}

// Sorts an answer by where it went wrong: the transport, the HTTP status, a refusal in the body,
// or a body of the wrong shape. Each of these ends in loadFailed(), and the records are replaced
// after the last check has passed.
void NotificationListScreen::applyLoadAnswer(const HttpResponse& response)
{
    if (response.failed()) {
        qCDebug(lcNotifications).noquote() << "Error loading notifications:" << response.transportError;
        return loadFailed(response.transportError);
    }
    if (response.status != 200) {
        qCDebug(lcNotifications).noquote() << "HTTP Error:" << response.status;
        return loadFailed(api::failureReason(response));
    }
    try {
        const Json body = api::parseBody(response);
        if (!json::requireBool(body, "success")) {
            // The refusal's message is the service's text for the user, never a credential.
            const std::optional<QString> message = json::text(body, "message");
            qCDebug(lcNotifications).noquote() << "API Error:" << message.value_or(QStringLiteral("null"));
            return loadFailed(message.value_or(QString()));
        }
        const Json* data = json::member(body, "data");
        if (!data)
            throw ReadError(QStringLiteral("data is missing"));
        // The argument is read completely before setRecords() is entered, so a ReadError thrown
        // there leaves the old rows in place.
        m_notifications.setRecords(readNotifications(*data));
        m_loadFailure.clear();
    } catch (const ReadError& error) {
        qCDebug(lcNotifications).noquote() << "Error loading notifications:" << error.description();
        loadFailed(error.userText());
    }
}

void NotificationListScreen::loadFailed(const QString& reason)
{
    // The list stays as the user last saw it: nothing stands in for the account's notifications.
    QString text = QStringLiteral("Bildirimler yüklenemedi");
    // With no reason the text ends without a colon; a refusal without a message comes here that
    // way.
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    m_loadFailure.report(text);
}

// `done` may run after the screen is gone, as the client is the context here. It must not capture
// a bare `this`: use nothing of the screen, as _markAsRead() does, or a QPointer, as
// _markAllAsRead() does.
void NotificationListScreen::sendReadMark(const QString& path, std::function<void(const HttpResponse&)> done)
{
    // The mark reaches the service even when the screen closes at once: the exchange belongs to the
    // client, and only the screen's part of the answer is dropped.
    m_context.http->send(
        api::request("PUT", api::url(ApiConfig::apiBaseUrl(), path), ApiConfig::getHeaders(m_sessionCookie)),
        m_context.http, std::move(done));
}

// The row turns read at once, without waiting for the service. A failed request is logged and the
// row is not turned back; the next successful load brings the service's own state. The request is
// sent even when no row has this id.
void NotificationListScreen::_markAsRead(qint64 id)
{
    m_notifications.markReadById(id);
    sendReadMark(QStringLiteral("/notifications/%1/read").arg(id), [](const HttpResponse& response) {
        if (response.failed())
            qCDebug(lcNotifications).noquote()
                << "Error marking notification as read:" << response.transportError;
        else if (response.status != 200)
            qCDebug(lcNotifications).noquote() << "Failed to mark notification as read:" << response.status;
    });
}

void NotificationListScreen::_markAsReadAt(int row)
{
    // The row number comes from the interface, so it is checked before it indexes the records.
    if (row < 0 || row >= m_notifications.records().size())
        return;
    if (const std::optional<qint64> id = json::integer(m_notifications.records()[row], "id"))
        _markAsRead(*id);
    else
        m_notifications.markReadAt(row); // a record without a usable id has no path to mark on the service
}

void NotificationListScreen::_markAllAsRead()
{
    m_notifications.markAllRead();
    sendReadMark(
        QStringLiteral("/notifications/read-all"), [screen = QPointer(this)](const HttpResponse& response) {
            if (response.failed()) {
                qCDebug(lcNotifications).noquote()
                    << "Error marking all notifications as read:" << response.transportError;
            } else if (response.status != 200) {
                qCDebug(lcNotifications).noquote()
                    << "Failed to mark all notifications as read:" << response.status;
            } else if (screen && screen->isShown()) {
                screen->m_context.messages->show(QStringLiteral("Tüm bildirimler okundu olarak işaretlendi"),
                                                 palette::success);
            }
        });
}

// Asks the service to create a notification and then reloads the list, rather than adding a row
// here. The steps are nested: the load starts in the request's answer, and the success message
// waits for the load's answer.
void NotificationListScreen::_sendTestNotification()
{
    m_context.http->send(
        api::request("POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/notifications/test")),
                     ApiConfig::getHeaders(m_sessionCookie)),
        this, [this](const HttpResponse& response) {
            // A failure of the transport is told in its own words; the others are raised here.
            const QString prefix = QStringLiteral("Exception: ");
            if (response.failed()) {
                onTestFailed(response.transportError);
                return;
            }
            if (response.status != 200) {
                onTestFailed(prefix + QStringLiteral("HTTP Error: %1").arg(response.status));
                return;
            }
            try {
                const Json body = api::parseBody(response);
                if (!json::requireBool(body, "success")) {
                    onTestFailed(prefix + QStringLiteral("API Error: ") +
                                 json::textOr(body, "message", QStringLiteral("null")));
                    return;
                }
            } catch (const ReadError& error) {
                onTestFailed(prefix + api::shownText(error, lcNotifications));
                return;
            }
            // The message tells of the creation, which has succeeded by now. It appears even if
            // this reload fails, in which case the load failure is reported as well.
            load([this] {
                Message done;
                done.text = QStringLiteral("Test bildirimi oluşturuldu!");
                done.color = palette::success;
                done.durationMs = 3000;
                done.icon = QStringLiteral("notifications_active");
                done.floating = true;
                m_context.messages->show(done);
            });
        });
}

void NotificationListScreen::onTestFailed(const QString& description)
{
    // Nothing is added to the list: a notification the service never made is not the account's.
    qCDebug(lcNotifications).noquote() << "Error creating test notification:" << description;
    Message failed;
    failed.text = QStringLiteral("Test bildirimi oluşturulamadı - API: ") + description;
    failed.color = palette::warning;
    failed.icon = QStringLiteral("warning");
    failed.floating = true;
    m_context.messages->show(failed);
}

void NotificationListScreen::_close()
{
    m_context.navigator->close(this);
}
