/*
 * Adds, deletes and serves the files attached to notes, keeping each file's bytes in the uploads
 * directory and its description in the attachments table. An upload passes the session, note, form
 * and plan checks, reserves storage, writes the files under generated names, then records them in
 * one transaction. Deletion runs the other way round: the record goes first, the file after the
 * commit. Both download routes look up a record before touching the disk, so a file without a
 * record is not served. The service passed at registration must outlive the router, since the
 * handlers hold a reference to it.
 */
#include "NoteRecords.h"
#include "core/Router.h"
#include "core/Security.h"

#include <httplib.h>

#include <fstream>

namespace velmor::service {

namespace {

// Takes what follows the last dot, in lower case: "Photo.JPG" gives "jpg" and "a.tar.gz" gives
// "gz". The result is empty when there is no dot, nothing after it, more than 8 characters after
// it, or any that is not a letter or digit. The stored name ends with this text, so it has to keep
// to the form that the /uploads route accepts.
std::string extensionOf(const std::string& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    // The difference counts the dot itself, so 9 means a dot and 8 characters.
    if (dot == std::string::npos || fileName.size() - dot > 9)
        return {};
    std::string ext;
    for (std::size_t i = dot + 1; i < fileName.size(); ++i) {
        // The character functions are undefined for negative values, which a plain char can hold
        // for bytes above 127.
        const unsigned char c = static_cast<unsigned char>(fileName[i]);
        if (!std::isalnum(c))
            return {};
        ext += static_cast<char>(std::tolower(c));
    }
    return ext;
}

std::string mimeTypeFor(const std::string& ext)
{
    static const std::map<std::string, std::string> types{
        {"png", "image/png"}, {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
        {"webp", "image/webp"}, {"pdf", "application/pdf"}, {"txt", "text/plain"}, {"md", "text/markdown"},
        {"doc", "application/msword"}, {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"}, {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"zip", "application/zip"}, {"mp3", "audio/mpeg"}, {"mp4", "video/mp4"}, {"csv", "text/csv"}};
    const auto it = types.find(ext);
    // An unknown or empty extension falls back to the generic binary type.
    return it == types.end() ? "application/octet-stream" : it->second;
}

// Only the last piece of a client's file name is kept, without control characters.
std::string cleanFileName(const std::string& name)
{
    // Both separators count, whatever system the client runs on: "C:\docs\a.txt" becomes "a.txt".
    // A name that ends in a separator leaves nothing here and gets the fallback name below.
    std::string base = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    std::string out;
    for (char c : base) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            out += c;
    }
    if (out.empty() || out == "." || out == "..")
        out = "dosya";
    return out.substr(0, 200);
}

// Builds the header with the name in two forms: a plain ASCII one for clients that do not read
// filename*, and the exact bytes percent-encoded. A UTF-8 "ö.txt" gives "__.txt" and "%C3%B6.txt",
// as the letter takes two bytes.
std::string contentDisposition(const std::string& fileName)
{
    std::string ascii;
    std::string encoded;
    static const char* hex = "0123456789ABCDEF";
    for (unsigned char c : fileName) {
        // A quote or backslash would end or alter the quoted value, and a line break would split
        // the header, so each becomes an underscore.
        ascii += (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') ? static_cast<char>(c) : '_';
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_')
            encoded += static_cast<char>(c);
        else {
            encoded += '%';
            // The high four bits give the first hex digit and the low four the second: 0xC3
            // becomes "C3".
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

// Holds reserved bytes for one user and gives them back on destruction, so every way out of an
// upload, exceptions included, releases them. Copying is disabled because two owners would release
// the same bytes twice.
class StorageReservation {
public:
    StorageReservation(Service& service, std::int64_t userId) : m_service(service), m_userId(userId) {}
    ~StorageReservation()
    {
        if (m_bytes > 0)
            m_service.storageReservations().release(m_userId, m_bytes);
    }
    StorageReservation(const StorageReservation&) = delete;
    StorageReservation& operator=(const StorageReservation&) = delete;

    // Call this once per object: a second success would overwrite m_bytes, and only the later
    // amount would be released.
    bool reserve(std::int64_t bytes, std::int64_t limit)
    {
        if (!m_service.storageReservations().reserve(m_userId, bytes, limit, [this] {
                return notes::storageUsedBytes(m_service, m_userId);
            }))
            return false;
        // Set only after success, so a refused reservation leaves 0 and the destructor releases
        // nothing.
        m_bytes = bytes;
        return true;
    }

private:
    Service& m_service;
    std::int64_t m_userId;
    std::int64_t m_bytes = 0;
};

// An upload's answer: one file's record, or the count and records of several.
Json uploadData(const Json& records)
{
    return records.size() == 1 ? records.front() : Json{{"count", records.size()}, {"attachments", records}};
}

std::string uploadMessage(const Json& records)
{
    return records.size() == 1 ? std::string("Dosya yüklendi.")
                               : std::to_string(records.size()) + " dosya yüklendi.";
}

void upload(Service& service, const httplib::Request& request, httplib::Response& response)
{
    const User user = service.requireUser(request);
    const std::int64_t noteId = http::pathId(request);
    // Called before the form is looked at, so a refusal here comes before any file is handled.
    notes::requireNote(service, user.id, noteId);
    if (!request.is_multipart_form_data())
        throw HttpError{400, "Dosyalar multipart/form-data olarak gönderilmeli."};
    std::vector<httplib::MultipartFormData> files;
    // Form fields under other names are ignored rather than refused.
    for (const auto& [name, file] : request.files) {
        if (name == "attachments[]" || name == "attachments")
            files.push_back(file);
    }
    if (files.empty())
        throw HttpError{400, "Yüklenecek dosya yok (attachments[] alanı bekleniyor)."};

    const notes::Plan plan = notes::planById(service, user.planId);
    if (!plan.has("file_attachments"))
        throw HttpError{403, "Planınız dosya eklemeyi desteklemiyor."};
    if (static_cast<std::int64_t>(files.size()) > plan.maxFiles)
        throw HttpError{403, "Bir seferde en fazla " + std::to_string(plan.maxFiles) + " dosya yüklenebilir."};
    std::int64_t total = 0;
    for (const auto& file : files) {
        if (static_cast<std::int64_t>(file.content.size()) > plan.maxFileBytes())
            throw HttpError{413, "Dosya boyutu sınırı aşıldı (en fazla " + plan.maxFileSize + "): " +
                                     cleanFileName(file.filename)};
        total += static_cast<std::int64_t>(file.content.size());
    }
    // The quota is checked and these bytes reserved in one step; the reservation ends once the
    // records below are stored (or the upload fails), when the stored total holds them.
    StorageReservation reservation(service, user.id);
    // With unlimited storage the reservation is skipped and the object stays idle. Otherwise the
    // limit is turned from megabytes into bytes: 100 becomes 104857600.
    if (!plan.has("unlimited_storage") && !reservation.reserve(total, plan.maxStorageMb * 1024 * 1024))
        throw HttpError{403, "Depolama alanı sınırınıza ulaştınız."};

    // The files are written first, then recorded in one transaction with the answer a repeat gets;
    // files whose records did not come to be are removed again.
    struct Written {
        std::string fileName;
        std::string ext;
        std::string stored;
        std::int64_t size;
    };
    std::vector<Written> written;
    const auto removeWritten = [&] {
        for (const Written& file : written) {
            // The error_code overload does not throw for a failed removal, so the remaining files
            // are still tried and the original error reaches the client.
            std::error_code ignored;
            std::filesystem::remove(service.uploadsDir() / file.stored, ignored);
        }
    };
    for (const auto& file : files) {
        const std::string fileName = cleanFileName(file.filename);
        const std::string ext = extensionOf(fileName);
        // The stored name is the service's own: a client's name never becomes a path.
        const std::string stored = security::randomToken(16) + (ext.empty() ? "" : "." + ext);
        // Listed before the file is opened, so that removeWritten also covers a file whose writing
        // fails halfway.
        written.push_back({fileName, ext, stored, static_cast<std::int64_t>(file.content.size())});
        std::ofstream out(service.uploadsDir() / stored, std::ios::binary);
        out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
        // Closing flushes the buffered bytes, so a full disk may show only now; the stream is
        // therefore tested after it.
        out.close();
        if (!out) {
            removeWritten(); // no half-written file without a record
            throw HttpError{500, "Dosya kaydedilemedi."};
        }
    }
    Json records = Json::array();
    try {
        // The lock lives inside the try block, so it is already gone when the catch block removes
        // the files.
        Database::Lock lock(service.db(), true);
        for (const Written& file : written) {
            const std::int64_t id = service.db().insert(
                "INSERT INTO attachments (note_id, user_id, file_name, stored_name, mime_type, file_size, "
                "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {noteId, user.id, file.fileName, file.stored, mimeTypeFor(file.ext), file.size,
                 Service::now()});
            // Read back so that the answer is built from the row as stored.
            const auto row = service.db().queryOne("SELECT id, file_name, stored_name, mime_type, file_size, "
                                                   "created_at FROM attachments WHERE id = ?",
                                                   {id});
            records.push_back(notes::attachmentJson(service, *row));
        }
        service.db().execute("UPDATE notes SET updated_at = ? WHERE id = ?", {Service::now(), noteId});
        // The records are what the editor adds to its list; they name no content.
        service.keepAnswer(user.id, uploadData(records), uploadMessage(records), noteId);
        lock.commit();
    } catch (...) {
        removeWritten();
        throw;
    }
    // Outside the try block on purpose: the records are committed by now, so an error here must
    // not remove their files.
    http::ok(response, uploadData(records), uploadMessage(records));
}

void sendFile(Service& service, httplib::Response& response, const std::string& stored, const std::string& mime,
              const std::string& fileName)
{
    const std::filesystem::path path = service.uploadsDir() / stored;
    std::ifstream in(path, std::ios::binary);
    // A record can outlive its file on disk; the client then gets the same 404 as for a missing
    // record.
    if (!in)
        throw HttpError{404, "Dosya bulunamadı."};
    // The whole file is read into memory before it is sent.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    response.set_header("Content-Disposition", contentDisposition(fileName));
    // Keeps browsers from guessing another type than the one recorded.
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_content(std::move(content), mime.c_str());
}

} // namespace

void registerAttachmentRoutes(Router& routes, Service& service)
{
    const std::string api = apiPrefix;
    routes.Post(api + R"(/notes/(\d+)/attachments)",
                [&](const httplib::Request& rq, httplib::Response& rs) { upload(service, rq, rs); });
    routes.Delete(api + R"(/notes/(\d+)/attachments/(\d+))", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        const std::int64_t noteId = http::pathId(rq, 1);
        const std::int64_t attachmentId = http::pathId(rq, 2);
        Database::Lock lock(service.db(), true);
        // All three ids must match, so another user's attachment, or one under a different note,
        // looks the same as one that does not exist.
        auto row = service.db().queryOne("SELECT stored_name FROM attachments WHERE id = ? AND note_id = ? AND user_id = ?",
                                         {attachmentId, noteId, user.id});
        if (!row)
            throw HttpError{404, "Dosya bulunamadı."};
        service.db().execute("DELETE FROM attachments WHERE id = ?", {attachmentId});
        service.keepAnswer(user.id, Json{{"id", attachmentId}}, "Dosya silindi.", noteId);
        lock.commit();
        std::error_code ignored;
        // Removed only after the commit, so a failed transaction cannot leave a record without its
        // file. A failed removal is ignored, and the answer still reports success.
        std::filesystem::remove(service.uploadsDir() / row->text(0), ignored);
        http::ok(rs, Json{{"id", attachmentId}}, "Dosya silindi.");
    });
    routes.Get(api + R"(/attachments/(\d+)/download)", [&](const httplib::Request& rq, httplib::Response& rs) {
        const User user = service.requireUser(rq);
        // The owner is part of the query, so a foreign id gives 404.
        auto row = service.db().queryOne("SELECT stored_name, mime_type, file_name FROM attachments WHERE id = ? AND user_id = ?",
                                         {http::pathId(rq), user.id});
        if (!row)
            throw HttpError{404, "Dosya bulunamadı."};
        sendFile(service, rs, row->text(0), row->text(1), row->text(2));
    });
    // Public address of a file; its random name is what guards it.
    routes.Get(R"(/uploads/([0-9a-f]{32}(?:\.[a-z0-9]{1,8})?))", [&](const httplib::Request& rq, httplib::Response& rs) {
        auto row = service.db().queryOne("SELECT stored_name, mime_type, file_name FROM attachments WHERE stored_name = ?",
                                         {std::string(rq.matches[1])});
        if (!row)
            throw HttpError{404, "Dosya bulunamadı."};
        sendFile(service, rs, row->text(0), row->text(1), row->text(2));
    });
}

} // namespace velmor::service
