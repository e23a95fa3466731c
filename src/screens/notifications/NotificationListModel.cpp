/*
 * Holds the notifications as JSON records and turns their fields into display values when a view
 * asks for a role. New records reset the whole model, while read marks edit records in place and
 * announce the touched rows. Both paths end in recordsChanged, from which listeners know to ask
 * for unreadCount() again, since that is counted afresh and not stored.
 */
#include "NotificationListModel.h"

#include "app/Clock.h"
#include "model/NoteRecords.h"
#include "model/NotificationRecords.h"
#include <algorithm>

void NotificationListModel::setRecords(QList<Json> records)
{
    beginResetModel();
    m_records = std::move(records);
    endResetModel();
    emit countChanged();
    emit recordsChanged();
}

bool NotificationListModel::markReadById(qint64 id)
{
    for (int row = 0; row < m_records.size(); ++row) {
        // A record without a usable id yields an empty optional, which equals no id, so it is
        // passed over.
        if (json::integer(m_records[row], "id") == id) {
            markReadAt(row);
            return true;
        }
    }
    return false;
}

void NotificationListModel::markReadAt(int row)
{
    if (row < 0 || row >= m_records.size() || !m_records[row].is_object())
        return;
    m_records[row]["is_read"] = true;
    emit dataChanged(index(row), index(row));
    emit recordsChanged();
}

void NotificationListModel::markAllRead()
{
    for (Json& record : m_records) {
        if (record.is_object())
            record["is_read"] = true;
    }
    // An empty list has no first or last row to name: the last would be -1.
    if (!m_records.isEmpty())
        emit dataChanged(index(0), index(int(m_records.size()) - 1));
    emit recordsChanged();
}

int NotificationListModel::unreadCount() const
{
    return int(std::count_if(m_records.begin(), m_records.end(), notifications::isUnread));
}

int NotificationListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, meaning one of its rows, has no children.
    return parent.isValid() ? 0 : int(m_records.size());
}

QVariant NotificationListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    const Json& record = m_records[index.row()];
    switch (role) {
    case TitleRole:
        return notes::fieldText(record, "title");
    case MessageRole:
        return notes::fieldText(record, "message");
    case AgeRole:
        // Worked out at the moment of reading, so the same record gives a different age later.
        return notifications::formatDate(json::text(record, "created_at"), Clock::now());
    case IconRole:
        // A missing type becomes an empty string, which matches no known type and gets the general
        // bell icon.
        return notifications::notificationIcon(json::text(record, "type").value_or(QString())).icon;
    case IconColorRole:
        return notifications::notificationIcon(json::text(record, "type").value_or(QString())).color;
    case UnreadRole:
        return notifications::isUnread(record);
    default:
        return {};
    }
}

QHash<int, QByteArray> NotificationListModel::roleNames() const
{
    return {{TitleRole, "title"},   {MessageRole, "message"},     {AgeRole, "age"},
            {IconRole, "iconName"}, {IconColorRole, "iconColor"}, {UnreadRole, "unread"}};
}
