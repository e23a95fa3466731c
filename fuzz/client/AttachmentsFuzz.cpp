// A note's attachment records as the cards, the editor and the download read them: sizes, icons,
// names and the download source of each row. Input: a note record's JSON.
#include "FuzzSupport.h"

#include "screens/notes/AttachmentDownload.h"
#include "screens/notes/NoteDetailScreen.h"
#include "screens/notes/NoteListModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<Json> note = fuzz::parsed(fuzz::bytes(data, size));
    if (!note)
        return 0;
    (void)NoteListModel::attachmentRows(*note);
    const Json* list = json::member(*note, "attachments");
    if (!list || !list->is_array())
        return 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& attachment = (*list)[i];
        const qint64 size = notes::fileSize(attachment);
        (void)notes::formatFileSize(size);
        (void)NoteDetailScreen::_formatFileSize(size);
        const QString mime = json::text(attachment, "mime_type").value_or(QString());
        (void)notes::fileIcon(mime);
        (void)NoteDetailScreen::_getFileIcon(mime);
        (void)notes::fieldText(attachment, "id");
        if (const auto source = AttachmentDownload::sourceOf(&*note, int(i)))
            (void)AttachmentDownload::chooseFileName(source->fileName, std::nullopt, source->address);
    }
    return 0;
}
