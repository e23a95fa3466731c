/*
 * Serves the note, category, tag and share-link requests over HTTP. registerNoteRoutes ties each
 * path to a handler; apart from the shared page and the demo categories, handlers first resolve
 * the user and then look up data by that user's id. Changes other than sharing run under a write
 * lock, keep their answer for a repeated request, commit, and only then reply. List pages are
 * answered from the user's cached answers when possible, and otherwise read under one lock and
 * cached.
 */
#include "NoteRecords.h"
#include "core/Router.h"
#include "core/Security.h"
#include "core/TextTools.h"

#include <httplib.h>

#include <cmath>

namespace velmor::service {

using namespace notes;

namespace {

constexpr std::int64_t pageSize = 20;

std::int64_t queryInteger(const httplib::Request& request, const char* name, std::int64_t fallback)
{
    if (!request.has_param(name))
        return fallback;
    const std::string value = request.get_param_value(name);
    // Nine digits at most keep std::stoll from overflowing and leave room for later arithmetic:
    // page 999999999 gives an offset of 19999999960, which still fits 64 bits. A minus sign is no
    // digit, so negative values end here too.
    if (value.size() > 9 || !http::isDigits(value))
        throw HttpError{400, std::string("Geçersiz sorgu değeri: ") + name};
    return std::stoll(value);
}

// Tags as a list of texts, from a JSON list or one comma-separated text.
Json tagList(const Json& value)
{
    Json tags = Json::array();
    // Trims blanks and tabs, then drops a tag that is empty, over 100 bytes or already listed,
    // without an error. The comparison is exact, so "Work" and "work" are two tags.
    auto add = [&](std::string tag) {
        tag.erase(0, tag.find_first_not_of(" \t"));
        while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t'))
            tag.pop_back();
        if (!tag.empty() && tag.size() <= 100 && std::find(tags.begin(), tags.end(), tag) == tags.end())
            tags.push_back(tag);
    };
    if (value.is_array()) {
        for (const Json& item : value) {
            if (!item.is_string())
                throw HttpError{400, "Etiketler metin olmalı."};
            add(item.get<std::string>());
        }
    } else if (value.is_string()) {
        const std::string text = value.get<std::string>();
        std::size_t start = 0;
        // The test is <= so that the text after the last comma is taken too. For "a, b,a" the cuts
        // are 0-1, 2-4 and 5-6, then start becomes 7 and the loop ends with ["a","b"].
        while (start <= text.size()) {
            // Without min, the npos of a last tag plus 1 would wrap to 0 and the loop would start
            // over.
            const std::size_t comma = std::min(text.find(',', start), text.size());
            add(text.substr(start, comma - start));
            start = comma + 1;
        }
    } else if (!value.is_null()) {
        throw HttpError{400, "Etiketler bir liste ya da metin olmalı."};
    }
    if (tags.size() > 50)
        throw HttpError{400, "En fazla 50 etiket eklenebilir."};
    return tags;
}

// A category id the user may use (their own or a shared one), or null.
SqlValue categoryValue(Service& service, const Json& body, std::int64_t userId)
{
    const std::optional<std::int64_t> id = http::integer(body, "category_id");
    if (!id)
        return nullptr;
    // An unknown id and one that belongs to another user get the same answer, so the reply does
    // not tell which ids are taken.
    if (!service.db().queryOne("SELECT id FROM categories WHERE id = ? AND (user_id IS NULL OR user_id = ?)",
                               {*id, userId}))
        throw HttpError{400, "Kategori bulunamadı."};
    return *id;
}

void checkLength(const std::string& text, std::size_t max, const char* what)
{
    // Lengths are in bytes, not letters: a UTF-8 "ş" takes two, so 300 of them make 600 and fail a
    // limit of 500.
    if (text.size() > max)
        throw HttpError{400, std::string(what) + " çok uzun."};
}

Json pagination(std::int64_t page, std::int64_t total)
{
    // Rounds up: 41 notes give (41 + 19) / 20 = 3 pages. An empty shelf still reports one page.
    const std::int64_t pages = std::max<std::int64_t>(1, (total + pageSize - 1) / pageSize);
    return Json{{"page", page}, {"limit", pageSize}, {"total", total}, {"total_pages", pages}};
}

void listNotes(Service& service, const httplib::Request& request, httplib::Response& response, Shelf shelf)
{
    const User user = service.requireUser(request);
    const std::int64_t page = std::max<std::int64_t>(1, queryInteger(request, "page", 1));
    // The path tells the shelves apart, and page=0 and no page share an entry. A new query
    // parameter that changes the list must be added here, or one list would be answered with
    // another's text.
    const std::string cacheKey = request.path + '?' + std::to_string(page) + '&' + request.get_param_value("category") +
                                 '&' + request.get_param_value("tag");
    if (std::optional<std::string> cached = service.cachedAnswer(user.id, cacheKey)) {
        response.set_content(std::move(*cached), "application/json; charset=utf-8");
        return;
    }
    std::vector<SqlValue> params{user.id};
    // Filters apply to the active shelf only; archive and trash ignore them. The values must go in
    // as user id, category, tag to match the statement's placeholders.
    const bool byCategory = shelf == Shelf::Active && request.has_param("category");
    if (byCategory)
        params.emplace_back(queryInteger(request, "category", 0));
    const bool byTag =
        shelf == Shelf::Active && request.has_param("tag") && !request.get_param_value("tag").empty();
    if (byTag)
        params.emplace_back(request.get_param_value("tag"));
    const ListStatements statements = listStatements(shelf, byCategory, byTag);
    Database::Lock lock(service.db(), false);
    // The total, the rows and this number come from one hold of the lock. Taken after it, the
    // number could count a change that the cached text lacks.
    const std::int64_t readAtChange = service.db().changeCount();
    const std::int64_t total = service.db().queryOne(statements.count, params)->integer(0);
    // A page past the end is empty without a look at the notes; a page in the back half is picked
    // from the end of the shelf.
    const std::int64_t before = (page - 1) * pageSize;
    // Negative when the page is not full. With 45 notes, page 1 has before 0 and after 25 and is
    // picked from the start; page 2 has 20 and 5, page 3 has 40 and -15, and both are picked from
    // the end.
    const std::int64_t after = total - before - pageSize;
    const bool fromStart = before <= std::max<std::int64_t>(0, after);
    std::vector<Row> rows;
    // Guards the sums below as well: page 4 of 40 notes has after -40, which would make the page
    // size -20, and SQLite takes a negative LIMIT as no limit.
    if (before < total) {
        std::vector<SqlValue> pageParams = params;
        if (fromStart) {
            pageParams.emplace_back(pageSize);
            pageParams.emplace_back(before);
        } else {
            // A last page that is not full takes only what is left: with after -15, that is 5
            // notes and 0 to skip. Asking for 20 would bring in 15 notes of the page before.
            pageParams.emplace_back(pageSize + std::min<std::int64_t>(0, after));
            pageParams.emplace_back(std::max<std::int64_t>(0, after));
        }
        rows = service.db().query(fromStart ? statements.page : statements.pageFromEnd, pageParams);
    }
    http::okText(response, "{\"notes\":" + notesText(service, rows) +
                               ",\"pagination\":" + pagination(page, total).dump() + '}');
    service.cacheAnswer(user.id, cacheKey, readAtChange, response.body);
}

// Whether a note row (noteColumns) holds the lower-cased query in its title, its body text or one
// of its tags, letters compared the Turkish way (İ/i, I/ı).
bool matchesSearch(const Row& row, const std::string& loweredQuery)
{
    const std::vector<std::string> fields = text::searchFields(row.text(1), row.text(2), row.text(4));
    // Each text is searched apart, so a query with a line break cannot match across the seam of
    // two joined texts, such as the end of the title and the start of the body.
    return std::any_of(fields.begin(), fields.end(), [&](const std::string& field) {
        return field.find(loweredQuery) != std::string::npos;
    });
}

void searchNotes(Service& service, const httplib::Request& request, httplib::Response& response)
{
    constexpr std::size_t maxResults = 100;
    const User user = service.requireUser(request);
    const Shelf shelf = request.get_param_value("trash") == "true"     ? Shelf::Trash
                        : request.get_param_value("archive") == "true" ? Shelf::Archive
                                                                       : Shelf::Active;
    const std::string q = request.get_param_value("q");
    checkLength(q, 500, "Arama metni");
    // SQLite folds only ASCII letters: the query is matched against each note's folded texts. They
    // are kept joined by line breaks, so only a query that holds one needs each text checked apart.
    const std::string lowered = text::lowerTurkish(q);
    const bool checkFields = lowered.find('\n') != std::string::npos;
    service.refreshSearchText();
    std::vector<SqlValue> params{user.id};
    if (!lowered.empty())
        params.emplace_back(lowered);
    // The cap may sit in the SQL only when each row it returns is a hit. With the check per text,
    // false hits among the first 100 rows would push real ones out, so the loop below counts
    // instead.
    if (!checkFields)
        params.emplace_back(static_cast<std::int64_t>(maxResults));
    std::vector<Row> found;
    for (Row& row : service.db().query(searchStatement(shelf, !lowered.empty(), !checkFields), params)) {
        if (!checkFields || matchesSearch(row, lowered))
            found.push_back(std::move(row));
        if (found.size() == maxResults)
            break;
    }
    http::okText(response, "{\"notes\":" + notesText(service, found) + '}');
}

void createNote(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const User user = service.requireUser(request);
    const Json body = http::body(request);
    const std::string title = http::text(body, "title", false);
    const std::string content = http::text(body, "content", false);
    checkLength(title, 500, "Başlık");
    checkLength(content, 1024 * 1024, "Not içeriği");
    const Json tags = tagList(body.contains("tags") ? body["tags"] : Json());
    const SqlValue category = categoryValue(service, body, user.id);
    const Plan plan = planById(service, user.planId);

    // The input is checked before the lock, which keeps the hold short. The count must be inside
    // it: two requests at once could otherwise both read 49 of 50 and both insert.
    Database::Lock lock(service.db(), true);
    // Archived notes count towards the limit, trashed ones do not. COUNT without GROUP BY gives
    // one row even for no notes, so the result needs no null check.
    const std::int64_t count =
        service.db().queryOne("SELECT COUNT(*) FROM notes WHERE user_id = ? AND deleted_at IS NULL", {user.id})->integer(0);
    if (!plan.has("unlimited_notes") && count >= plan.maxNotes)
        throw HttpError{403, "Not limitinize ulaştınız (" + std::to_string(plan.maxNotes) +
                                 " not). Daha fazla not için planınızı yükseltin."};
    const std::string at = Service::now();
    // The search text is made from the same title, content and tag text as the columns. Code that
    // writes one of these must rewrite it too, as updateNote does, or search works on old text.
    const std::int64_t id = service.db().insert(
        "INSERT INTO notes (user_id, title, content, category_id, tags, created_at, updated_at, search_text) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, CAST(? AS BLOB))",
        {user.id, title, content, category, tags.dump(), at, at,
         text::searchText(title, content, tags.dump())});
    // A repeat needs the new note's id, not its text.
    service.keepAnswer(user.id, Json{{"note", Json{{"id", id}}}}, "Not oluşturuldu.", id);
    // The note and its kept answer are committed together, so a repeat cannot find one without the
    // other.
    lock.commit();
    http::okText(response, "{\"note\":" + noteText(service, requireNote(service, user.id, id)) + '}',
                 "Not oluşturuldu.");
}

void updateNote(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const User user = service.requireUser(request);
    const std::int64_t id = http::pathId(request);
    const Json body = http::body(request);
    // Read and written under one hold, so the folded text is made from the texts that are stored.
    Database::Lock lock(service.db(), true);
    const Row before = requireNote(service, user.id, id);
    // Starts from the stored texts, so a field the body leaves out still goes into the new search
    // text.
    std::string title = before.text(1);
    std::string content = before.text(2);
    std::string tags = before.text(4);
    // Grows in step with params: each added "?" has its value pushed in the same order. A body
    // with only a title binds five values: time, title, search text, id, user id. Request data is
    // bound, not pasted in.
    std::string sets = "updated_at = ?";
    std::vector<SqlValue> params{Service::now()};
    if (body.contains("title")) {
        title = http::text(body, "title", false);
        checkLength(title, 500, "Başlık");
        sets += ", title = ?";
        params.emplace_back(title);
    }
    if (body.contains("content")) {
        content = http::text(body, "content", false);
        checkLength(content, 1024 * 1024, "Not içeriği");
        sets += ", content = ?";
        params.emplace_back(content);
    }
    // The presence of the key decides: a missing category_id keeps the category, while a null from
    // categoryValue clears it.
    if (body.contains("category_id")) {
        sets += ", category_id = ?";
        params.emplace_back(categoryValue(service, body, user.id));
    }
    if (body.contains("tags")) {
        tags = tagList(body["tags"]).dump();
        sets += ", tags = ?";
        params.emplace_back(tags);
    }
    if (body.contains("is_pinned")) {
        const Json& pinned = body["is_pinned"];
        if (!pinned.is_boolean() && !pinned.is_number_integer())
            throw HttpError{400, "is_pinned bir mantıksal değer olmalı."};
        sets += ", is_pinned = ?";
        // Stored as 0 or 1 whatever integer came in: 5 becomes 1.
        params.emplace_back(static_cast<std::int64_t>(pinned.is_boolean() ? pinned.get<bool>() : pinned.get<std::int64_t>() != 0));
    }
    sets += ", search_text = CAST(? AS BLOB)";
    params.emplace_back(text::searchText(title, content, tags));
    params.emplace_back(id);
    params.emplace_back(user.id);
    service.db().execute("UPDATE notes SET " + sets + " WHERE id = ? AND user_id = ?", params);
    service.keepAnswer(user.id, Json{{"note", Json{{"id", id}}}}, "Not güncellendi.", id);
    lock.commit();
    http::okText(response, "{\"note\":" + noteText(service, requireNote(service, user.id, id)) + '}',
                 "Not güncellendi.");
}

// A one-statement change of a note of the user; 404 when nothing matched.
void changeNote(Service& service, const httplib::Request& request, httplib::Response& response, const std::string& set,
                const std::string& condition, const std::string& message)
{
    const User user = service.requireUser(request);
    const std::int64_t id = http::pathId(request);
    Database::Lock lock(service.db(), true);
    // A note the user does not have ends here with 404. One that exists but fails the condition,
    // such as archiving an archived note, changes no row and gets the 400 below.
    requireNote(service, user.id, id);
    // In SQLite a bare "?" takes the number after the highest so far, so with ?1 in `set` the id
    // is ?2 and the user id ?3. A `set` without ?1 would shift them and compare the id with the
    // time. Callers must pass fixed text, as it becomes part of the statement.
    const std::int64_t changed = service.db().execute(
        "UPDATE notes SET " + set + " WHERE id = ? AND user_id = ? AND " + condition, {Service::now(), id, user.id});
    if (changed == 0)
        throw HttpError{400, "Bu işlem bu not için yapılamaz."};
    service.keepAnswer(user.id, Json{{"id", id}}, message, id);
    lock.commit();
    http::ok(response, Json{{"id", id}}, message);
}

void removeFiles(Service& service, const std::vector<Row>& storedNames)
{
    for (const Row& row : storedNames) {
        // Errors are dropped: the note's row is already gone, so a file that is missing or cannot
        // be removed must not turn a finished deletion into an error answer.
        std::error_code ignored;
        std::filesystem::remove(service.uploadsDir() / row.text(0), ignored);
    }
}

} // namespace

// The handlers keep `service` by reference, so it must outlive the router.
void registerNoteRoutes(Router& routes, Service& service)
{
    const std::string api = apiPrefix;
    routes.Get(api + "/notes", [&](const httplib::Request& rq, httplib::Response& rs) { listNotes(service, rq, rs, Shelf::Active); });
    routes.Get(api + "/notes/archive", [&](const httplib::Request& rq, httplib::Response& rs) { listNotes(service, rq, rs, Shelf::Archive); });
    routes.Get(api + "/notes/trash", [&](const httplib::Request& rq, httplib::Response& rs) { listNotes(service, rq, rs, Shelf::Trash); });
    routes.Get(api + "/notes/search", [&](const httplib::Request& rq, httplib::Response& rs) { searchNotes(service, rq, rs); });
    routes.Post(api + "/notes", [&](const httplib::Request& rq, httplib::Response& rs) { createNote(service, rq, rs); });
    routes.Put(api + R"(/notes/(\d+))", [&](const httplib::Request& rq, httplib::Response& rs) { updateNote(service, rq, rs); });

    // A local of this function, so the handlers that need it copy it; a reference would dangle
    // once registration returns.
    const std::string active = "deleted_at IS NULL";
    routes.Delete(api + R"(/notes/(\d+))", [&, active](const httplib::Request& rq, httplib::Response& rs) {
        changeNote(service, rq, rs, "deleted_at = ?1", active, "Not çöp kutusuna taşındı.");
    });
    routes.Put(api + R"(/notes/(\d+)/pin)", [&, active](const httplib::Request& rq, httplib::Response& rs) {
        changeNote(service, rq, rs, "is_pinned = 1, updated_at = ?1", active, "Not sabitlendi.");
    });
    routes.Put(api + R"(/notes/(\d+)/unpin)", [&, active](const httplib::Request& rq, httplib::Response& rs) {
        changeNote(service, rq, rs, "is_pinned = 0, updated_at = ?1", active, "Not sabitlemesi kaldırıldı.");
    });
    // Unlike pin and unarchive, this leaves updated_at alone. The condition refuses a second
    // archive, which would overwrite archived_at.
    routes.Put(api + R"(/notes/(\d+)/archive)", [&](const httplib::Request& rq, httplib::Response& rs) {
        changeNote(service, rq, rs, "is_archived = 1, archived_at = ?1", "deleted_at IS NULL AND is_archived = 0",
                   "Not arşivlendi.");
    });
    routes.Put(api + R"(/notes/(\d+)/unarchive)", [&](const httplib::Request& rq, httplib::Response& rs) {
        changeNote(service, rq, rs, "is_archived = 0, archived_at = NULL, updated_at = ?1",
                   "deleted_at IS NULL AND is_archived = 1", "Not arşivden çıkarıldı.");
    });
    routes.Post(api + R"(/notes/(\d+)/restore)", [&](const httplib::Request& rq, httplib::Response& rs) {
        // A note moved to the trash from the archive comes back to the notes, not to the archive.
        changeNote(service, rq, rs, "deleted_at = NULL, is_archived = 0, archived_at = NULL, updated_at = ?1",
                   "deleted_at IS NOT NULL", "Not geri yüklendi.");
    });
    routes.Delete(api + R"(/notes/(\d+)/permanent)", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        const std::int64_t id = http::pathId(rq);
        requireNote(service, user.id, id);
        Database::Lock lock(service.db(), true);
        // The names are read before the note goes, and the files are removed only after the
        // commit, so a refused or failed deletion leaves them on disk.
        const auto files = service.db().query("SELECT stored_name FROM attachments WHERE note_id = ?", {id});
        // requireNote ran before the lock, so the statement checks owner and trash itself; a note
        // restored in between matches no row and is refused.
        if (service.db().execute("DELETE FROM notes WHERE id = ? AND user_id = ? AND deleted_at IS NOT NULL",
                                 {id, user.id}) == 0)
            throw HttpError{400, "Yalnızca çöp kutusundaki notlar kalıcı olarak silinebilir."};
        // The kept answers that name the note went with it (idempotency_keys.note_id); this one names
        // it no more.
        service.keepAnswer(user.id, Json{{"id", id}}, "Not kalıcı olarak silindi.");
        lock.commit();
        removeFiles(service, files);
        http::ok(rs, Json{{"id", id}}, "Not kalıcı olarak silindi.");
    });
    routes.Post(api + R"(/notes/(\d+)/share)", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        const std::int64_t id = http::pathId(rq);
        requireNote(service, user.id, id);
        auto row = service.db().queryOne("SELECT share_token FROM notes WHERE id = ?", {id});
        std::string token = row ? row->text(0) : std::string();
        // A note keeps its first token, so sharing again returns the same link and links already
        // given out go on working.
        if (token.empty()) {
            token = security::randomToken(16);
            service.db().execute("UPDATE notes SET share_token = ? WHERE id = ? AND user_id = ?", {token, id, user.id});
        }
        http::ok(rs, Json{{"share_url", service.origin() + "/share/" + token}}, "Paylaşım bağlantısı oluşturuldu.");
    }, Router::Answers::HoldSecrets); // the link's token is all that guards the shared note
    // No login here: the token alone finds the note. Trashing a note leaves its token in place, so
    // the link gives 404 until the note is restored and then works again.
    routes.Get(R"(/share/([0-9a-f]{32}))", [&](const httplib::Request& rq, httplib::Response& rs) {
        auto row = service.db().queryOne("SELECT title, content FROM notes WHERE share_token = ? AND deleted_at IS NULL",
                                         {std::string(rq.matches[1])});
        if (!row)
            throw HttpError{404, "Paylaşılan not bulunamadı."};
        // The body is shown as plain text: a shared page never runs what a note holds.
        const std::string html = "<!doctype html><meta charset=\"utf-8\"><title>" + text::escapeHtml(row->text(0)) +
                                 "</title><h1>" + text::escapeHtml(row->text(0)) + "</h1><p>" +
                                 text::escapeHtml(text::plainText(row->text(1))) + "</p>";
        // Tells the browser to load no scripts, styles, images or other resources for this page,
        // in addition to the escaping above.
        rs.set_header("Content-Security-Policy", "default-src 'none'");
        rs.set_content(html, "text/html; charset=utf-8");
    });
    routes.Post(api + R"(/notes/(\d+)/reminder)", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        const std::int64_t id = http::pathId(rq);
        const Json body = http::body(rq);
        if (const auto noteId = http::integer(body, "note_id"); noteId && *noteId != id)
            throw HttpError{400, "note_id adresteki notla aynı olmalı."};
        Database::Lock lock(service.db(), true);
        const Row note = requireNote(service, user.id, id);
        // Fixed at one day ahead; the body has no say in it. The notification text says "yarın"
        // (tomorrow), so the two must change together.
        const std::string remindAt = Service::dateAfterDays(1);
        service.db().execute("UPDATE notes SET reminder_at = ? WHERE id = ? AND user_id = ?", {remindAt, id, user.id});
        service.notify(user.id, "Hatırlatıcı kuruldu",
                       "\"" + (note.text(1).empty() ? std::string("Başlıksız") : note.text(1)) +
                           "\" notu için yarın bir hatırlatma alacaksınız.",
                       "reminder");
        const Json data{{"id", id}, {"reminder_at", remindAt}};
        service.keepAnswer(user.id, data, "Hatırlatıcı kuruldu.", id);
        lock.commit();
        http::ok(rs, data, "Hatırlatıcı kuruldu.");
    });

    // A null user_id marks a category shared by all users. categoryValue uses the same test, so
    // what is listed here is what a note may be given.
    routes.Get(api + "/categories", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        Json list = Json::array();
        for (const Row& row : service.db().query(
                 "SELECT id, name, color, created_at FROM categories WHERE user_id IS NULL OR user_id = ? ORDER BY id",
                 {user.id}))
            list.push_back(categoryJson(row));
        http::ok(rs, list);
    });
    routes.Get(api + "/demo/categories", [&](const httplib::Request&, httplib::Response& rs) {
        Json list = Json::array();
        for (const Row& row : service.db().query(
                 "SELECT id, name, color, created_at FROM categories WHERE user_id IS NULL ORDER BY id"))
            list.push_back(categoryJson(row));
        http::ok(rs, Json{{"categories", list}});
    });
    routes.Get(api + "/tags/popular", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        Json list = Json::array();
        // json_each gives one row per tag of each note, so notes tagged ["a","b"] and ["a"] count
        // a twice and b once. SQLite fails the whole query on malformed JSON, so the tags column
        // must hold valid lists.
        for (const Row& row : service.db().query(
                 "SELECT json_each.value AS tag, COUNT(*) AS uses FROM notes n, json_each(n.tags) "
                 "WHERE n.user_id = ? AND n.deleted_at IS NULL GROUP BY tag ORDER BY uses DESC, tag LIMIT 20",
                 {user.id}))
            list.push_back(Json{{"name", row.text(0)}, {"count", row.integer(1)}});
        http::ok(rs, Json{{"tags", list}});
    });
}

} // namespace velmor::service
