/*
 * Turns rows of notes, categories, attachments and plans into JSON text or structs, and builds the
 * SQL that lists and searches notes. Rows are read by column position, so each SELECT list and its
 * reader must change together. Note JSON is appended straight to a string; notesText first loads
 * the attachments of all its rows with one query, then writes the notes in the order given. The
 * Json variants parse that same text, so both forms carry the same fields.
 */
#include "NoteRecords.h"

#include "core/JsonText.h"

#include <cmath>
#include <map>

namespace velmor::service::notes {

// appendNote reads these by position, 0 to 13, with the category at 10 to 13; a column inserted in
// the middle shifts all that follow. A statement using the list must name notes n and categories
// c.
const char* const noteColumns =
    "n.id, n.title, n.content, n.category_id, n.tags, n.is_pinned, n.created_at, n.updated_at, "
    "n.archived_at, n.deleted_at, c.id, c.name, c.color, c.created_at";

namespace {

void appendText(std::string& out, const Row& row, std::size_t column)
{
    // A stored string is escaped directly from the row; other value types go through row.text
    // first.
    if (const auto* text = std::get_if<std::string>(&row.values.at(column)))
        json::appendString(out, *text);
    else
        json::appendString(out, row.text(column));
}

void appendInteger(std::string& out, std::int64_t value)
{
    out += std::to_string(value);
}

// id, file_name, stored_name, mime_type, file_size, created_at
void appendAttachment(std::string& out, Service& service, const Row& row)
{
    // Appending the brace yields out itself, so the brace is written before the key; the commas
    // below work the same way.
    json::appendKey(out += '{', "id");
    appendInteger(out, row.integer(0));
    json::appendKey(out += ',', "file_name");
    appendText(out, row, 1);
    json::appendKey(out += ',', "file_size");
    appendInteger(out, row.integer(4));
    json::appendKey(out += ',', "mime_type");
    appendText(out, row, 3);
    json::appendKey(out += ',', "download_url");
    json::appendString(out, service.origin() + apiPrefix + "/attachments/" + std::to_string(row.integer(0)) +
                                "/download");
    json::appendKey(out += ',', "file_path");
    appendText(out, row, 2);
    json::appendKey(out += ',', "created_at");
    appendText(out, row, 5);
    out += '}';
}

// first is the position of the category's id; name, color and created_at must follow it directly.
// appendNote passes 10.
void appendCategory(std::string& out, const Row& row, std::size_t first)
{
    json::appendKey(out += '{', "id");
    appendInteger(out, row.integer(first));
    json::appendKey(out += ',', "name");
    appendText(out, row, first + 1);
    json::appendKey(out += ',', "color");
    appendText(out, row, first + 2);
    json::appendKey(out += ',', "created_at");
    appendText(out, row, first + 3);
    out += '}';
}

// The attachments of several notes in one query: by note id, the members of its JSON list.
std::map<std::int64_t, std::string> attachmentsOf(Service& service, const std::vector<std::int64_t>& noteIds)
{
    std::map<std::int64_t, std::string> byNote;
    if (noteIds.empty())
        return byNote;
    // One placeholder per id, so three notes give "?, ?, ?" and the ids are bound rather than
    // written into the SQL.
    std::string placeholders;
    std::vector<SqlValue> params;
    for (std::int64_t id : noteIds) {
        placeholders += placeholders.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    for (const Row& row : service.db().query("SELECT id, file_name, stored_name, mime_type, file_size, created_at, note_id "
                                             "FROM attachments WHERE note_id IN (" + placeholders + ") ORDER BY id",
                                             params)) {
        // The first attachment of a note creates its empty list, so commas fall only between
        // members. note_id stands last, at 6, behind the columns that appendAttachment reads.
        std::string& list = byNote[row.integer(6)];
        if (!list.empty())
            list += ',';
        appendAttachment(list, service, row);
    }
    return byNote;
}

// A note row (noteColumns) with the members of its attachment list.
void appendNote(std::string& out, const Row& row, const std::string& attachments)
{
    json::appendKey(out += '{', "id");
    appendInteger(out, row.integer(0));
    json::appendKey(out += ',', "title");
    appendText(out, row, 1);
    json::appendKey(out += ',', "content");
    appendText(out, row, 2);
    json::appendKey(out += ',', "category");
    // Column 10 is the id from the joined category row: null when the note has no category or none
    // matches.
    if (row.isNull(10))
        out += "null";
    else
        appendCategory(out, row, 10);
    json::appendKey(out += ',', "category_id");
    // Uses the joined id and not n.category_id in column 3, so category and category_id are null
    // together.
    if (row.isNull(10))
        out += "null";
    else
        appendInteger(out, row.integer(10));
    // Tags are stored as a JSON list; anything else reads as no tags.
    json::appendKey(out += ',', "tags");
    const std::string storedTags = row.text(4);
    if (storedTags == "[]") {
        out += "[]";
    } else {
        // Parsing without exceptions gives a discarded value on bad JSON, which is not an array
        // and so becomes an empty list. The dump replaces invalid UTF-8 instead of throwing.
        const Json tags = Json::parse(storedTags, nullptr, false);
        out += tags.is_array() ? tags.dump(-1, ' ', false, Json::error_handler_t::replace) : "[]";
    }
    json::appendKey(out += ',', "is_pinned");
    out += row.integer(5) != 0 ? "true" : "false";
    json::appendKey(out += ',', "created_at");
    appendText(out, row, 6);
    json::appendKey(out += ',', "updated_at");
    appendText(out, row, 7);
    // The key is left out, not written as null, when the note is not archived; deleted_at below
    // follows the same rule.
    if (!row.isNull(8)) {
        json::appendKey(out += ',', "archived_at");
        appendText(out, row, 8);
    }
    if (!row.isNull(9)) {
        json::appendKey(out += ',', "deleted_at");
        appendText(out, row, 9);
    }
    json::appendKey(out += ',', "attachments");
    out += '[';
    out += attachments;
    out += "]}";
}

} // namespace

Json attachmentJson(Service& service, const Row& row)
{
    std::string text;
    appendAttachment(text, service, row);
    return Json::parse(text);
}

Json categoryJson(const Row& row, std::size_t first)
{
    std::string text;
    appendCategory(text, row, first);
    return Json::parse(text);
}

// The row must hold noteColumns. Looking up a note without attachments in the map yields an empty
// string, which becomes an empty list.
std::string noteText(Service& service, const Row& row)
{
    std::map<std::int64_t, std::string> attachments = attachmentsOf(service, {row.integer(0)});
    std::string out;
    appendNote(out, row, attachments[row.integer(0)]);
    return out;
}

std::string notesText(Service& service, const std::vector<Row>& rows)
{
    std::vector<std::int64_t> ids;
    ids.reserve(rows.size());
    for (const Row& row : rows)
        ids.push_back(row.integer(0));
    std::map<std::int64_t, std::string> attachments = attachmentsOf(service, ids);
    std::string out = "[";
    // About 1 KB per note is an estimate that saves reallocations, not a limit.
    out.reserve(rows.size() * 1024);
    for (const Row& row : rows) {
        // The text starts with the bracket, so a size above 1 means that a note has already been
        // written.
        if (out.size() > 1)
            out += ',';
        appendNote(out, row, attachments[row.integer(0)]);
    }
    out += ']';
    return out;
}

// Another user's note gets the same 404 as a missing one. No shelf is tested, so archived and
// trashed notes are found too.
Row requireNote(Service& service, std::int64_t userId, std::int64_t noteId)
{
    auto row = service.db().queryOne(std::string("SELECT ") + noteColumns +
                                         " FROM notes n LEFT JOIN categories c ON c.id = n.category_id "
                                         "WHERE n.id = ? AND n.user_id = ?",
                                     {noteId, userId});
    if (!row)
        throw HttpError{404, "Not bulunamadı."};
    return *row;
}

// Trash looks at deleted_at alone, so a note archived and then deleted is listed only there.
std::string shelfCondition(Shelf shelf)
{
    switch (shelf) {
    case Shelf::Active: return "n.deleted_at IS NULL AND n.is_archived = 0";
    case Shelf::Archive: return "n.deleted_at IS NULL AND n.is_archived = 1";
    case Shelf::Trash: return "n.deleted_at IS NOT NULL";
    }
    return "0";
}

// Returns the count, the page and the page picked from the far end. Parameters bind in this order:
// user id, category if byCategory, tag if byTag, then limit and offset for the two page
// statements.
ListStatements listStatements(Shelf shelf, bool byCategory, bool byTag)
{
    std::string where = "n.user_id = ? AND " + shelfCondition(shelf);
    if (byCategory)
        where += " AND n.category_id = ?";
    if (byTag)
        where += " AND EXISTS (SELECT 1 FROM json_each(n.tags) WHERE json_each.value = ?)";
    const std::string order = shelf == Shelf::Active    ? "n.is_pinned DESC, n.updated_at DESC, n.id DESC"
                              : shelf == Shelf::Archive ? "n.archived_at DESC, n.id DESC"
                                                        : "n.deleted_at DESC, n.id DESC";
    // The id at the end of each order breaks ties, so the reversed order is its exact mirror.
    std::string reversed = order;
    for (std::size_t at = reversed.find("DESC"); at != std::string::npos; at = reversed.find("DESC", at))
        reversed.replace(at, 4, "ASC");
    // The inner query picks only ids; the outer one loads the full rows and sorts them in the
    // normal order, whichever way they were picked. Of 95 notes, those at offset 80 with limit 10
    // are also found by the reversed statement at offset 5, without stepping over 80 rows.
    const auto page = [&](const std::string& pickOrder) {
        return std::string("SELECT ") + noteColumns + " FROM (SELECT n.id FROM notes n WHERE " + where +
               " ORDER BY " + pickOrder + " LIMIT ? OFFSET ?) AS page CROSS JOIN notes n ON n.id = page.id " +
               "LEFT JOIN categories c ON c.id = n.category_id ORDER BY " + order;
    };
    // These numbers must match the shelf values stored in note_counts. A user without count rows
    // gets 0 through COALESCE.
    const int shelfNumber = shelf == Shelf::Active ? 0 : shelf == Shelf::Archive ? 1 : 2;
    // Notes with a tag are counted; every other total is kept in note_counts.
    std::string count =
        byTag ? "SELECT COUNT(*) FROM notes n WHERE " + where
              : "SELECT COALESCE(SUM(count), 0) FROM note_counts WHERE user_id = ? AND shelf = " +
                    std::to_string(shelfNumber) + (byCategory ? " AND category = ?" : "");
    return {std::move(count), page(order), page(reversed)};
}

// Parameters bind as user id, then the search bytes if filtered, then the limit if asked for.
std::string searchStatement(Shelf shelf, bool filtered, bool limit)
{
    return std::string("SELECT ") + noteColumns +
           " FROM notes n LEFT JOIN categories c ON c.id = n.category_id WHERE n.user_id = ? AND " +
           shelfCondition(shelf) + (filtered ? " AND contains_bytes(n.search_text, CAST(? AS BLOB))" : "") +
           " ORDER BY n.updated_at DESC, n.id DESC" + (limit ? " LIMIT ?" : "");
}

bool Plan::has(const std::string& feature) const
{
    for (const Json& f : features) {
        // The type is tested first because get would throw on an element that is not a string. The
        // comparison is exact, letter case included.
        if (f.is_string() && f.get<std::string>() == feature)
            return true;
    }
    return false;
}

std::int64_t Plan::maxFileBytes() const
{
    // Reads leading digits, then one unit letter in either case: "10MB" gives 10 and M, so
    // 10485760. Without a unit the number counts bytes, and an empty text gives 0.
    std::int64_t number = 0;
    std::size_t i = 0;
    while (i < maxFileSize.size() && std::isdigit(static_cast<unsigned char>(maxFileSize[i])))
        number = number * 10 + (maxFileSize[i++] - '0');
    const char unit = i < maxFileSize.size() ? static_cast<char>(std::toupper(maxFileSize[i])) : 'B';
    switch (unit) {
    case 'G': return number * 1024 * 1024 * 1024;
    case 'M': return number * 1024 * 1024;
    case 'K': return number * 1024;
    default: return number;
    }
}

static const char* const planColumns = "id, name, type, price, features, max_notes, max_storage_mb, max_file_size, "
                                       "max_files, is_recommended, ai_enabled";

// Expects the columns of planColumns in their order, 0 to 10.
static Plan planFromRow(const Row& row)
{
    Plan plan;
    plan.id = row.integer(0);
    plan.name = row.text(1);
    plan.type = row.text(2);
    plan.price = row.real(3);
    // Features that are not a JSON list become an empty one, so has can loop over them without a
    // check.
    plan.features = Json::parse(row.text(4), nullptr, false);
    if (!plan.features.is_array())
        plan.features = Json::array();
    plan.maxNotes = row.integer(5);
    plan.maxStorageMb = row.integer(6);
    plan.maxFileSize = row.text(7);
    plan.maxFiles = row.integer(8);
    plan.recommended = row.integer(9) != 0;
    plan.aiEnabled = row.integer(10) != 0;
    return plan;
}

Plan planById(Service& service, std::int64_t planId)
{
    auto row = service.db().queryOne(std::string("SELECT ") + planColumns + " FROM plans WHERE id = ?", {planId});
    if (!row)
        throw HttpError{404, "Plan bulunamadı."};
    return planFromRow(*row);
}

std::vector<Plan> allPlans(Service& service)
{
    std::vector<Plan> plans;
    for (const Row& row : service.db().query(std::string("SELECT ") + planColumns + " FROM plans ORDER BY price, id"))
        plans.push_back(planFromRow(row));
    return plans;
}

// The sum of no rows is NULL, which COALESCE turns into 0. Attachments count whichever shelf their
// note is on.
std::int64_t storageUsedBytes(Service& service, std::int64_t userId)
{
    auto row = service.db().queryOne("SELECT COALESCE(SUM(file_size), 0) FROM attachments WHERE user_id = ?", {userId});
    return row ? row->integer(0) : 0;
}

} // namespace velmor::service::notes
