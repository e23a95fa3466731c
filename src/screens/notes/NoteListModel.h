#pragma once

#include "model/NoteRecords.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The note cards of the notes home: what each card shows, read from the note records on demand,
// so that a page of any size is ready as soon as its records are.
class NoteListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the notes home")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role {
        ContentRole = Qt::UserRole + 1,
        PinnedRole,
        TagsRole,
        HasAttachmentsRole,
        AttachmentCountRole,
        AttachmentRowsRole,
        MoreAttachmentsRole,
        HasCategoryRole,
        CategoryNameRole,
        CategoryColorRole,
        CreatedRole,
        UpdatedRole,
    };

    // Lines of a card's preview.
    static constexpr int previewLines = 3;

    using QAbstractListModel::QAbstractListModel;

    void setNotes(QList<NoteRecord> notes);
    const QList<NoteRecord>& notes() const { return m_notes; }
    NoteRecord noteAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The card's texts, as the rules give them (also what tests read).
    static QString previewHtml(const Json& note, int lines = previewLines);
    static QVariantList attachmentRows(const Json& note);
    static QString updatedLine(const Json& note, const QDateTime& now);

signals:
    void countChanged();

private:
    QList<NoteRecord> m_notes;
};
