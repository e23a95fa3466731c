#pragma once

#include "api/Json.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The rows of the notification list: what each row shows, read from the records on demand.
class NotificationListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the notification list")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { TitleRole = Qt::UserRole + 1, MessageRole, AgeRole, IconRole, IconColorRole, UnreadRole };

    using QAbstractListModel::QAbstractListModel;

    void setRecords(QList<Json> records);
    // Sets `is_read` to true in the first record with this id; false when none has it.
    bool markReadById(qint64 id);
    void markReadAt(int row);
    void markAllRead();

    const QList<Json>& records() const { return m_records; }
    int unreadCount() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();
    // A record's read state changed, or the list did.
    void recordsChanged();

private:
    QList<Json> m_records;
};
