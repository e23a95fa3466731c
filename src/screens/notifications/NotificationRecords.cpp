/*
 * Reads and builds notification records: whether one is unread, which icon suits its type, how its
 * age is worded, and ready-made sample records. The present time is passed in and not taken from
 * the clock, so the same arguments give the same result.
 */
#include "NotificationRecords.h"

#include "app/Palette.h"
#include "screens/notes/NoteRecords.h"

namespace notifications {

namespace {

// ISODate writes whole seconds; the milliseconds are dropped.
std::string isoLocal(const QDateTime& moment)
{
    return moment.toString(Qt::ISODate).toStdString();
}

Json record(qint64 id, const char* title, const QString& message, const char* type, const QDateTime& created)
{
    Json r = Json::object();
    r["id"] = id;
    r["title"] = title;
    r["message"] = message.toStdString();
    r["type"] = type;
    r["created_at"] = isoLocal(created);
    r["is_read"] = false;
    return r;
}

} // namespace

// Unread takes an explicit false. A record whose `is_read` is missing, null or not a boolean
// counts as read.
bool isUnread(const Json& record)
{
    const Json* value = json::member(record, "is_read");
    return value && value->is_boolean() && !value->get<bool>();
}

TypeIcon notificationIcon(const QString& type)
{
    if (type == QLatin1String("welcome"))
        return {QStringLiteral("celebration"), palette::gold};
    if (type == QLatin1String("feature"))
        return {QStringLiteral("new_releases"), palette::violet};
    if (type == QLatin1String("system"))
        return {QStringLiteral("info"), palette::pinAccent};
    if (type == QLatin1String("test"))
        return {QStringLiteral("notifications_active"), palette::success};
    return {QStringLiteral("notifications"), palette::primary};
}

QString formatDate(const std::optional<QString>& createdAt, const QDateTime& now)
{
    const std::optional<notes::ServiceDateTime> read =
        createdAt ? notes::readDateTime(*createdAt) : std::nullopt;
    if (!read)
        return QStringLiteral("Bilinmiyor");
    // A time ahead of the present (a clock set differently) reads as just now.
    const qint64 minutes = std::max<qint64>(0, read->moment.secsTo(now) / 60);
    if (minutes < 60)
        return QStringLiteral("%1 dakika önce").arg(minutes);
    if (minutes < 24 * 60)
        return QStringLiteral("%1 saat önce").arg(minutes / 60);
    // Counts elapsed time, not calendar days: from 1440 to 2879 minutes. Something from yesterday
    // evening still shows hours this morning.
    if (minutes / (24 * 60) == 1)
        return QStringLiteral("Dün");
    // Day, month and year without leading zeros, as in 5/3/2024.
    return QStringLiteral("%1/%2/%3").arg(read->date.day()).arg(read->date.month()).arg(read->date.year());
}

QList<Json> demoNotifications(const QDateTime& now)
{
    // 300 and 3600 seconds back, so the ages start at 5 minutes and 1 hour.
    return {record(1, "Hoş Geldiniz! 🎉",
                   QStringLiteral("Not uygulamasına hoş geldiniz! Bildirim sistemi aktif."), "welcome",
                   now.addSecs(-300)),
            record(2, "Sistem Başlatıldı ✨",
                   QStringLiteral("Bildirim sistemi başarıyla çalışıyor. Test bildirimi oluşturabilirsiniz."),
                   "system", now.addSecs(-3600))};
}

Json localTestNotification(const QDateTime& now)
{
    // The time in milliseconds serves as the id, far from the sample records' 1 and 2.
    return record(now.toMSecsSinceEpoch(), "Test Bildirimi 🔔",
                  QStringLiteral("Bildirim sistemi çalışıyor! Saat: ") +
                      now.toString(QStringLiteral("HH:mm")) + QStringLiteral(" (Local)"),
                  "test", now);
}

} // namespace notifications
