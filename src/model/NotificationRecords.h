#pragma once

#include "api/Json.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

// Notification records as the service sends them (decoded JSON objects) and the rules that draw them.
namespace notifications {

// Unread exactly when `is_read` is the boolean false; missing, true or a number count as read.
bool isUnread(const Json& record);

struct TypeIcon {
    QString icon; // Material icon name
    QColor color;
};
// The icon of a `type` (exact, case-sensitive); a bell for any other type.
TypeIcon notificationIcon(const QString& type);

// The age of `created_at`: "N dakika önce", "N saat önce", "Dün", or the date as d/m/yyyy;
// "Bilinmiyor" when missing or unreadable.
QString formatDate(const std::optional<QString>& createdAt, const QDateTime& now);

} // namespace notifications
