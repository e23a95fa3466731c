// A page of notes as the notes home, the archive and the trash read it, every card drawn from its
// records, and the notes home's search over the page. Input: the search query, a line break, the
// page's JSON body.
#include "FuzzSupport.h"

#include "model/NoteSearch.h"
#include "screens/archive/ArchiveScreen.h"
#include "screens/archive/ShelfNoteModel.h"
#include "screens/archive/ShelfScreen.h"
#include "screens/archive/TrashScreen.h"
#include "screens/notes/HomeScreen.h"
#include "screens/notes/NoteListModel.h"

namespace {

// The record rules the cards and the editor apply beyond the models' roles.
void readRecord(const Json& note)
{
    (void)notes::editorTags(note);
    (void)notes::isPinnedInEditor(note);
    (void)notes::notePath(note);
    (void)notes::fieldText(note, "title");
    (void)ShelfNoteModel::title(note);
    (void)ArchiveScreen::dateLine(note);
    (void)TrashScreen::dateLine(note);
    (void)NoteListModel::updatedLine(note, fuzz::fixedNow());
    const std::optional<QString> created = json::text(note, "created_at");
    (void)notes::formatDate(created, fuzz::fixedNow(), notes::DateStyle::DayInUtc);
    if (const Json* category = notes::category(note))
        fuzz::refusing([&] { (void)Category::fromJson(*category); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [queryLine, body] = fuzz::firstLine(fuzz::bytes(data, size));
    const QString query = QString::fromUtf8(queryLine);
    const std::optional<Json> answer = fuzz::parsed(body);
    if (!answer)
        return 0;

    fuzz::refusing([&] { (void)json::requireBool(*answer, "success"); });
    fuzz::refusing([&] {
        const HomeScreen::Page page = HomeScreen::readNotesPage(*answer);
        (void)notes::buildPageNumbers(page.page, page.totalPages);
        NoteListModel cards;
        cards.setNotes(page.notes);
        fuzz::readEveryRole(cards);
        for (const NoteRecord& note : page.notes)
            readRecord(*note);

        NoteSearch search;
        search.reset(page.notes);
        (void)search.filter(query);
    });
    fuzz::refusing([&] {
        ShelfNoteModel shelf(&ArchiveScreen::dateLine);
        shelf.setNotes(ShelfScreen::readNotes(*answer));
        fuzz::readEveryRole(shelf);
        for (int row = 0; row < shelf.rowCount(); ++row)
            (void)shelf.idAt(row);
    });
    return 0;
}
