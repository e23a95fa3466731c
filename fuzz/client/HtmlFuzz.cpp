// A note's body through the HTML sanitizer's two forms and the card's preview text. Input: the
// body's text (UTF-8).
#include "FuzzSupport.h"

#include "body/HtmlSanitizer.h"
#include "screens/notes/NoteListModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray utf8 = fuzz::bytes(data, size);
    const QString html = QString::fromUtf8(utf8);
    (void)sanitizeStyledHtml(html);
    (void)sanitizeRichHtml(html);
    Json note = Json::object();
    note["content"] = utf8.toStdString();
    // The notes home's cards show three lines, the archive's and the trash's two.
    (void)NoteListModel::previewHtml(note);
    (void)NoteListModel::previewHtml(note, 2);
    return 0;
}
