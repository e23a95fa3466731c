#include "NoteRecords.h"

#include <cmath>
#include <map>

namespace velmor::service::notes {

const char* const noteColumns =
    "n.id, n.title, n.content, n.category_id, n.tags, n.is_pinned, n.created_at, n.updated_at, "
    "n.archived_at, n.deleted_at, c.id, c.name, c.color, c.created_at";

Json attachmentJson(Service& service, const Row& row)
{
    // id, file_name, stored_name, mime_type, file_size, created_at
    Json a = Json::object();
    a["id"] = row.integer(0);
    a["file_name"] = row.text(1);
    a["file_size"] = row.integer(4);
    a["mime_type"] = row.text(3);
    a["download_url"] = service.origin() + apiPrefix + "/attachments/" + std::to_string(row.integer(0)) + "/download";
    a["file_path"] = row.text(2);
    a["created_at"] = row.text(5);
    return a;
}

// The attachments of several notes in one query, by note id.
Json categoryJson(const Row& row, std::size_t first)
{
    return Json{{"id", row.integer(first)},
                {"name", row.text(first + 1)},
                {"color", row.text(first + 2)},
                {"created_at", row.text(first + 3)}};
}

static std::map<std::int64_t, Json> attachmentsOf(Service& service, const std::vector<std::int64_t>& noteIds)
{
    std::map<std::int64_t, Json> byNote;
    if (noteIds.empty())
        return byNote;
    std::string placeholders;
    std::vector<SqlValue> params;
    for (std::int64_t id : noteIds) {
        placeholders += placeholders.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    for (const Row& row : service.db().query("SELECT id, file_name, stored_name, mime_type, file_size, created_at, note_id "
                                             "FROM attachments WHERE note_id IN (" + placeholders + ") ORDER BY id",
                                             params)) {
        Json& list = byNote[row.integer(6)];
        if (list.is_null())
            list = Json::array();
        list.push_back(attachmentJson(service, row));
    }
    return byNote;
}

static Json noteJson(const Row& row, Json attachments)
{
    Json note = Json::object();
    note["id"] = row.integer(0);
    note["title"] = row.text(1);
    note["content"] = row.text(2);
    if (row.isNull(10)) {
        note["category"] = nullptr;
    } else {
        note["category"] = categoryJson(row, 10);
    }
    note["category_id"] = row.isNull(10) ? Json(nullptr) : Json(row.integer(10));
    Json tags = Json::parse(row.text(4), nullptr, false);
    note["tags"] = tags.is_array() ? tags : Json::array();
    note["is_pinned"] = row.integer(5) != 0;
    note["created_at"] = row.text(6);
    note["updated_at"] = row.text(7);
    if (!row.isNull(8))
        note["archived_at"] = row.text(8);
    if (!row.isNull(9))
        note["deleted_at"] = row.text(9);
    note["attachments"] = attachments.is_array() ? std::move(attachments) : Json::array();
    return note;
}

Json noteJson(Service& service, const Row& row)
{
    return notesJson(service, {row}).front();
}

Json notesJson(Service& service, const std::vector<Row>& rows)
{
    std::vector<std::int64_t> ids;
    for (const Row& row : rows)
        ids.push_back(row.integer(0));
    std::map<std::int64_t, Json> attachments = attachmentsOf(service, ids);
    Json list = Json::array();
    for (const Row& row : rows)
        list.push_back(noteJson(row, std::move(attachments[row.integer(0)])));
    return list;
}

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

std::string shelfCondition(Shelf shelf)
{
    switch (shelf) {
    case Shelf::Active: return "n.deleted_at IS NULL AND n.is_archived = 0";
    case Shelf::Archive: return "n.deleted_at IS NULL AND n.is_archived = 1";
    case Shelf::Trash: return "n.deleted_at IS NOT NULL";
    }
    return "0";
}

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
    return {"SELECT COUNT(*) FROM notes n WHERE " + where,
            std::string("SELECT ") + noteColumns + " FROM (SELECT n.id FROM notes n WHERE " + where +
                " ORDER BY " + order + " LIMIT ? OFFSET ?) AS page CROSS JOIN notes n ON n.id = page.id " +
                "LEFT JOIN categories c ON c.id = n.category_id ORDER BY " + order};
}

std::string searchStatement(Shelf shelf, bool filtered, bool limit)
{
    return std::string("SELECT ") + noteColumns +
           " FROM notes n LEFT JOIN categories c ON c.id = n.category_id WHERE n.user_id = ? AND " +
           shelfCondition(shelf) + (filtered ? " AND instr(n.search_text, CAST(? AS BLOB)) > 0" : "") +
           " ORDER BY n.updated_at DESC, n.id DESC" + (limit ? " LIMIT ?" : "");
}

bool Plan::has(const std::string& feature) const
{
    for (const Json& f : features) {
        if (f.is_string() && f.get<std::string>() == feature)
            return true;
    }
    return false;
}

std::int64_t Plan::maxFileBytes() const
{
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

static Plan planFromRow(const Row& row)
{
    Plan plan;
    plan.id = row.integer(0);
    plan.name = row.text(1);
    plan.type = row.text(2);
    plan.price = row.real(3);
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

std::int64_t storageUsedBytes(Service& service, std::int64_t userId)
{
    auto row = service.db().queryOne("SELECT COALESCE(SUM(file_size), 0) FROM attachments WHERE user_id = ?", {userId});
    return row ? row->integer(0) : 0;
}

} // namespace velmor::service::notes
