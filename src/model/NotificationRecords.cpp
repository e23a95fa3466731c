/*
 * Turns the raw fields of a notification into what is drawn: its read state, an icon with a colour
 * and a Turkish age text. The functions share no state, and the caller passes in the present
 * moment that ages are measured against.
 */
#include "NotificationRecords.h"

#include "NoteRecords.h"
#include "base/Palette.h"

namespace notifications {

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
    // Seconds were cut off by the division, so an age of 30 seconds reads "0 dakika önce".
    if (minutes < 60)
        return QStringLiteral("%1 dakika önce").arg(minutes);
    if (minutes < 24 * 60)
        return QStringLiteral("%1 saat önce").arg(minutes / 60);
    // Days are whole spans of 24 hours, not calendar days: 47 hours are 2820 minutes, and 2820 /
    // 1440 gives 1, while 48 hours give 2 and show the date.
    if (minutes / (24 * 60) == 1)
        return QStringLiteral("Dün");
    return QStringLiteral("%1/%2/%3").arg(read->date.day()).arg(read->date.month()).arg(read->date.year());
}

} // namespace notifications
