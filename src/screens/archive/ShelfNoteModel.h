#pragma once

#include "model/NoteRecords.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The note cards of the archive or the trash, read from the records on demand.
class ShelfNoteModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the archive and trash screens")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        ContentRole,
        DateRole,
        HasIdRole,
        HasAttachmentsRole,
        AttachmentCountRole,
        AttachmentRowsRole,
        MoreAttachmentsRole,
    };

    // Lines of a card's preview.
    static constexpr int previewLines = 2;

    // `dateLine` gives a card's date line ("Arşivlendi: …", "Silindi: …").
    explicit ShelfNoteModel(std::function<QString(const Json&)> dateLine, QObject* parent = nullptr);

    void setNotes(QList<NoteRecord> notes);
    const QList<NoteRecord>& notes() const { return m_notes; }
    NoteRecord noteAt(int row) const;
    // The card's note id; nothing when the record has no integer id (its buttons then do nothing).
    std::optional<qint64> idAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString title(const Json& note);

signals:
    void countChanged();

private:
    std::function<QString(const Json&)> m_dateLine;
    QList<NoteRecord> m_notes;
};
