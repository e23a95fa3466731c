/*
 * Presents a list of shared JSON note records to QML as a flat list model. setNotes() replaces the
 * whole list, and data() works out each role from the record when a view asks, so no derived text
 * is stored. Lookups by row go through noteAt(), whose range check covers data() and idAt() too.
 */
#include "ShelfNoteModel.h"

#include "screens/notes/NoteListModel.h"

namespace {

// A missing list, or a value that is not an array, counts as no attachments.
int attachmentCount(const Json& note)
{
    const Json* list = json::member(note, "attachments");
    return list && list->is_array() ? int(list->size()) : 0;
}

} // namespace

ShelfNoteModel::ShelfNoteModel(std::function<QString(const Json&)> dateLine, QObject* parent)
    : QAbstractListModel(parent), m_dateLine(std::move(dateLine))
{
}

void ShelfNoteModel::setNotes(QList<NoteRecord> notes)
{
    beginResetModel();
    m_notes = std::move(notes);
    endResetModel();
    // Sent after the reset has ended, so a handler that reads count gets the new size. It is also
    // sent when the size did not change.
    emit countChanged();
}

NoteRecord ShelfNoteModel::noteAt(int row) const
{
    // The result shares ownership, so a caller's record stays valid even if setNotes() replaces
    // the list meanwhile.
    return row >= 0 && row < m_notes.size() ? m_notes[row] : nullptr;
}

std::optional<qint64> ShelfNoteModel::idAt(int row) const
{
    const NoteRecord note = noteAt(row);
    return note ? json::integer(*note, "id") : std::nullopt;
}

int ShelfNoteModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has rows only under the invalid root index.
    return parent.isValid() ? 0 : int(m_notes.size());
}

QString ShelfNoteModel::title(const Json& note)
{
    return notes::fieldText(note, "title", QStringLiteral("Başlıksız"));
}

QVariant ShelfNoteModel::data(const QModelIndex& index, int role) const
{
    const NoteRecord record = noteAt(index.row());
    if (!record)
        return {};
    const Json& note = *record;
    switch (role) {
    case TitleRole:
        return title(note);
    case ContentRole:
        return NoteListModel::previewHtml(note, previewLines);
    case DateRole:
        return m_dateLine(note);
    case HasIdRole:
        return json::integer(note, "id").has_value();
    case HasAttachmentsRole:
        return attachmentCount(note) > 0;
    case AttachmentCountRole:
        return attachmentCount(note);
    case AttachmentRowsRole:
        return NoteListModel::attachmentRows(note);
    case MoreAttachmentsRole:
        // What remains beyond the first two attachments: 5 give 3, while 1 gives 0 instead of -1.
        return std::max(0, attachmentCount(note) - 2);
    default:
        return {};
    }
}

QHash<int, QByteArray> ShelfNoteModel::roleNames() const
{
    return {{TitleRole, "title"},
            {ContentRole, "contentHtml"},
            {DateRole, "dateText"},
            {HasIdRole, "hasId"},
            {HasAttachmentsRole, "hasAttachments"},
            {AttachmentCountRole, "attachmentCount"},
            {AttachmentRowsRole, "attachmentRows"},
            {MoreAttachmentsRole, "moreAttachments"}};
}
