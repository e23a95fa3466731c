/*
 * Turns note records into the values a card view shows. Rows are records and roles are values
 * worked out from a record's JSON at each read, so no card text is stored beside m_notes. setNotes
 * swaps the whole list, while data() gets its record from noteAt and hands the JSON to helpers
 * that use no model state.
 */
#include "NoteListModel.h"

#include "body/HtmlSanitizer.h"
#include "body/NoteHtml.h"

namespace {

// Null covers a missing, non-array and empty value alike, so callers test one pointer. It points
// into `note` and must not outlive it.
const Json* attachments(const Json& note)
{
    const Json* value = json::member(note, "attachments");
    return value && value->is_array() && !value->empty() ? value : nullptr;
}

// A plain-text body as styled text: its characters as they are, its lines as lines.
QString plainPreview(const QString& text)
{
    // Escaping comes first, or the <br> tags put in below would be escaped as well.
    QString out = text.toHtmlEscaped();
    // CRLF becomes LF first, so such a line end yields one <br> and leaves no stray carriage
    // return.
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    // Blank lines at the end would count as preview lines and bring an ellipsis with nothing
    // behind it: "a\n\n" gives "a".
    while (out.endsWith(QLatin1String("<br>")))
        out.chop(4);
    return out;
}

} // namespace

void NoteListModel::setNotes(QList<NoteRecord> notes)
{
    // The list may change only between these two calls, which tell views to drop their indexes.
    // The count property has its own signal.
    beginResetModel();
    m_notes = std::move(notes);
    endResetModel();
    emit countChanged();
}

// Gives a null record for a row out of range, including the -1 of an invalid index; data() relies
// on this.
NoteRecord NoteListModel::noteAt(int row) const
{
    return row >= 0 && row < m_notes.size() ? m_notes[row] : nullptr;
}

int NoteListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a card, and cards have no children.
    return parent.isValid() ? 0 : int(m_notes.size());
}

QString NoteListModel::previewHtml(const Json& note, int lines)
{
    const Json* content = json::member(note, "content");
    if (!content || !content->is_string())
        return {};
    const QString body = json::toQString(*content);
    const QString html = notehtml::isHtml(body) ? sanitizeStyledHtml(body) : plainPreview(body);
    // The text engine draws no ellipsis when its last line ends at a line break: a preview of more
    // lines than the card shows is cut here, with the ellipsis.
    qsizetype cut = -1;
    // Finds the break that ends the last allowed line. With 3 lines, "a<br>b<br>c<br>d" has breaks
    // at 1, 6 and 11, so the first 11 characters stay, followed by the ellipsis; "a<br>b<br>c" has
    // no third break and is returned whole.
    for (int line = 0; line < lines; ++line) {
        cut = html.indexOf(QLatin1String("<br>"), cut + 1);
        if (cut < 0)
            return html;
    }
    return html.left(cut) + QStringLiteral("…");
}

QVariantList NoteListModel::attachmentRows(const Json& note)
{
    QVariantList rows;
    const Json* list = attachments(note);
    if (!list)
        return rows;
    // The limit of 2 must match the 2 subtracted for MoreAttachmentsRole: five attachments give
    // two rows and "3 more".
    for (std::size_t i = 0; i < list->size() && i < 2; ++i) {
        const Json& attachment = (*list)[i];
        const QString mime = json::text(attachment, "mime_type").value_or(QString());
        rows.append(QVariantMap{
            {"icon", notes::fileIcon(mime)},
            {"name", json::text(attachment, "file_name").value_or(QStringLiteral("Bilinmeyen dosya"))},
            {"size", notes::formatFileSize(notes::fileSize(attachment))}});
    }
    return rows;
}

QString NoteListModel::updatedLine(const Json& note, const QDateTime& now)
{
    const std::optional<QString> created = json::text(note, "created_at");
    const std::optional<QString> updated = json::text(note, "updated_at");
    // Equal timestamps, compared as text, mean there is no update to report, so the line is empty.
    if (updated && created && *updated == *created)
        return {};
    return QStringLiteral("Güncellendi: ") + notes::formatDate(updated, now);
}

static int attachmentCount(const Json& note)
{
    const Json* list = attachments(note);
    return list ? int(list->size()) : 0;
}

QVariant NoteListModel::data(const QModelIndex& index, int role) const
{
    const NoteRecord record = noteAt(index.row());
    if (!record)
        return {};
    const Json& note = *record;
    switch (role) {
    case ContentRole: return previewHtml(note);
    case PinnedRole: return notes::isPinnedOnHome(note);
    case TagsRole: return QVariant(notes::listTags(note).mid(0, 3));
    case HasAttachmentsRole: return attachmentCount(note) > 0;
    case AttachmentCountRole: return attachmentCount(note);
    case AttachmentRowsRole: return attachmentRows(note);
    // Clamped, since a note with one attachment would otherwise give -1.
    case MoreAttachmentsRole: return std::max(0, attachmentCount(note) - 2);
    case HasCategoryRole: return notes::category(note) != nullptr;
    case CategoryNameRole: {
        const Json* c = notes::category(note);
        return c ? json::text(*c, "name").value_or(QString()) : QString();
    }
    case CategoryColorRole: {
        const Json* c = notes::category(note);
        // A note without a category passes an empty string, leaving the colour for that case to
        // displayColor.
        return notes::displayColor(c ? json::text(*c, "color").value_or(QString()) : QString());
    }
    case CreatedRole: return QStringLiteral("Oluşturuldu: ") + notes::formatDate(json::text(note, "created_at"));
    case UpdatedRole: return updatedLine(note, QDateTime::currentDateTime());
    default: return {};
    }
}

QHash<int, QByteArray> NoteListModel::roleNames() const
{
    return {{ContentRole, "contentHtml"},       {PinnedRole, "pinned"},
            {TagsRole, "tags"},                 {HasAttachmentsRole, "hasAttachments"},
            {AttachmentCountRole, "attachmentCount"}, {AttachmentRowsRole, "attachmentRows"},
            {MoreAttachmentsRole, "moreAttachments"}, {HasCategoryRole, "hasCategory"},
            {CategoryNameRole, "categoryName"}, {CategoryColorRole, "categoryColor"},
            {CreatedRole, "createdText"},       {UpdatedRole, "updatedText"}};
}
