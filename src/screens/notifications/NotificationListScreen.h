#pragma once

#include "NotificationListModel.h"
#include "app/AppContext.h"
#include "app/LoadFailure.h"
#include "app/Screen.h"

#include <functional>

struct HttpResponse;

// The signed-in user's notifications: read marks and a test notification. A list that cannot be
// loaded stays as it was, and the failure is told with "Tekrar Dene".
class NotificationListScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(NotificationListModel* notifications READ notifications CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(LoadFailure* loadFailure READ loadFailure CONSTANT)
public:
    NotificationListScreen(const AppContext& context, QString sessionCookie, QObject* parent = nullptr);
    QUrl qmlSource() const override;
    QString heading() const override { return QStringLiteral("Bildirimler"); }

    NotificationListModel* notifications() { return &m_notifications; }
    bool isLoading() const { return m_isLoading; }
    int unreadCount() const { return m_notifications.unreadCount(); }
    LoadFailure* loadFailure() { return &m_loadFailure; }

    Q_INVOKABLE void _loadNotifications();
    Q_INVOKABLE void _initializePushNotifications();
    Q_INVOKABLE void _markAsRead(qint64 id);
    // A row's tap: its record's id.
    Q_INVOKABLE void _markAsReadAt(int row);
    Q_INVOKABLE void _markAllAsRead();
    Q_INVOKABLE void _sendTestNotification();
    Q_INVOKABLE void _close();

    // The records of a list answer's `data`; ReadError when they cannot be read.
    static QList<Json> readNotifications(const Json& data);

signals:
    void isLoadingChanged();
    void unreadCountChanged();

protected:
    void onFirstShown() override;

private:
    void setLoading(bool value);
    void load(std::function<void()> done);
    void applyLoadAnswer(const HttpResponse& response);
    void loadFailed(const QString& reason);
    void sendReadMark(const QString& path, std::function<void(const HttpResponse&)> done);
    void onTestFailed(const QString& description);

    AppContext m_context;
    const QString m_sessionCookie;
    NotificationListModel m_notifications;
    bool m_isLoading = false;
    // The newest load: an older one's answer, arriving after it was sent, is dropped.
    quint64 m_latestLoad = 0;
    LoadFailure m_loadFailure;
};
