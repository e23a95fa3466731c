// The note's files in the editor: adding, downloading into the Downloads folder and removing.
#include "AttachmentDownload.h"
#include "NoteDetailScreen.h"
#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/DesktopServices.h"
#include "app/MessageLine.h"
#include "base/Logging.h"
#include "base/Palette.h"
#include "model/BackgroundWork.h"
#include "model/NoteWrites.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The answer to an upload or a removal: the decoded body of a 200 whose `success` is true;
// otherwise a ReadError carrying the failure's text.
Json confirmedAnswer(const HttpResponse& response, const QString& refusal, bool bodyIsUtf8)
{
    // The checks run from the outside in: a failed exchange reports its transport error before the
    // status is looked at, and the body is parsed only for a 200.
    if (response.failed())
        throw ReadError::failure(response.transportError);
    if (response.status != 200)
        throw ReadError::failure(QStringLiteral("Exception: Server error: %1").arg(response.status));
    // Uploads pass true and have the text read as UTF-8; removals pass false and leave the
    // decoding to the shared parser.
    Json body = bodyIsUtf8 ? json::parse(response.utf8Text()) : api::parseBody(response);
    // A 200 is not yet a success. When `success` is false, the answer's own `message` becomes the
    // error text, and `refusal` stands in when there is none to use.
    if (!json::requireBool(body, "success"))
        throw ReadError::failure(QStringLiteral("Exception: ") + json::textOr(body, "message", refusal));
    return body;
}

} // namespace

QString NoteDetailScreen::_getFileIcon(const QString& mimeType)
{
    const auto containsAny = [&mimeType](std::initializer_list<const char*> needles) {
        return std::any_of(needles.begin(), needles.end(), [&mimeType](const char* n) { return mimeType.contains(QLatin1String(n)); });
    };
    // The leading family decides first, so any type starting with "image/", "video/" or "audio/"
    // never reaches the substring tests below. Matching is case-sensitive.
    if (mimeType.startsWith(QLatin1String("image/")))
        return QStringLiteral("image");
    if (mimeType.startsWith(QLatin1String("video/")))
        return QStringLiteral("video_file");
    if (mimeType.startsWith(QLatin1String("audio/")))
        return QStringLiteral("audio_file");
    if (containsAny({"pdf"}))
        return QStringLiteral("picture_as_pdf");
    if (containsAny({"word", "document"}))
        return QStringLiteral("description");
    if (containsAny({"excel", "spreadsheet"}))
        return QStringLiteral("table_chart");
    // A substring is enough here: "application/gzip" contains "zip" and gets the archive icon too.
    if (containsAny({"zip", "archive"}))
        return QStringLiteral("archive");
    // An empty or unrecognised type ends up here, so every row has an icon.
    return QStringLiteral("insert_drive_file");
}

QString NoteDetailScreen::_formatFileSize(qint64 bytes)
{
    // The notes home's rule, with gigabytes on top.
    constexpr qint64 gigabyte = 1073741824;
    // The division is done in double to keep the fraction: 1610612736 bytes gives "1.5 GB". One
    // byte below the bound, 1073741823, still goes to the shared formatter.
    if (bytes >= gigabyte)
        return QString::number(double(bytes) / gigabyte, 'f', 1) + QStringLiteral(" GB");
    return notes::formatFileSize(bytes);
}

// Rows keep the order of m_attachments, so a row's position is the index that
// _downloadAttachmentAt and _deleteAttachmentAt look up. Reordering or filtering here would make
// them act on another file.
QVariantList NoteDetailScreen::attachmentRows() const
{
    QVariantList rows;
    for (const Json& record : m_attachments)
        rows.append(
            QVariantMap{{QStringLiteral("name"), notes::fieldText(record, "file_name")},
                        {QStringLiteral("size"), _formatFileSize(notes::fileSize(record))},
                        {QStringLiteral("icon"), _getFileIcon(notes::fieldText(record, "mime_type"))}});
    return rows;
}

namespace {

// Files chosen for upload, read whole, or the first failure to read one.
struct ReadFiles {
    QList<UploadFile> files;
    QString error;
};

// Works on the paths alone and touches no screen state, because uploadChosenFiles hands it to
// BackgroundWork.
ReadFiles readFiles(const QStringList& paths)
{
    ReadFiles read;
    for (const QString& path : paths) {
        QFile file(path);
        // One file that cannot be opened discards those already read, so the round uploads either
        // all chosen files or none.
        if (!file.open(QIODevice::ReadOnly))
            return {{}, file.errorString()};
        // Only the last part of the path goes along as the file's name, not the local folders.
        read.files.append({QFileInfo(path).fileName(), file.readAll()});
    }
    return read;
}

} // namespace

void NoteDetailScreen::_pickAndUploadFile()
{
    if (m_isUploading)
        return;
    m_context.desktop->pickFiles(this, {}, [this](const QStringList& paths, const QString& error) {
        uploadChosenFiles(paths, error);
    });
}

void NoteDetailScreen::_dropFiles(const QList<QUrl>& urls)
{
    // Files dropped while an upload is running are ignored, not queued.
    if (!m_isUploading)
        uploadChosenFiles(DesktopServices::localFiles(urls), {});
}

void NoteDetailScreen::uploadChosenFiles(const QStringList& paths, const QString& error)
{
    if (!error.isEmpty()) {
        setUploading(false);
        m_context.messages->show(QStringLiteral("Dosya seçme hatası: ") + error);
        return;
    }
    // Nothing chosen, or a drop without local files, ends quietly and leaves the uploading state
    // as it was.
    if (paths.isEmpty())
        return;
    // Held from the reading on, so that the button cannot start a second round meanwhile. The
    // upload is under way from here: it goes on if the screen closes.
    setUploading(true);
    // NoteWrites, not the screen, is the context of the reading and the sending, which is what
    // lets the round outlive the screen.
    NoteWrites& writes = NoteWrites::of(*m_context.http);
    // The base request is built while this call runs, when the screen surely exists. The
    // continuation then works from that copy and reaches the screen only through a QPointer, which
    // becomes null when the screen is destroyed.
    BackgroundWork::run<ReadFiles>(
        &writes, [paths] { return readFiles(paths); },
        [writes = &writes, base = uploadRequest(),
         screen = QPointer<NoteDetailScreen>(this)](ReadFiles read) {
            if (read.error.isEmpty())
                return uploadInTurn(*writes, base, screen, std::move(read.files));
            if (!BackgroundWork::isPresent(screen))
                return;
            screen->setUploading(false);
            screen->m_context.messages->show(QStringLiteral("Dosya seçme hatası: ") + read.error);
        });
}

// The part every upload shares: address, cookie, progress and stop. It carries no file; the
// callers set `files` on it or on a copy.
HttpRequest NoteDetailScreen::uploadRequest()
{
    HttpRequest request =
        api::request("POST", noteUrl(QStringLiteral("/attachments")), {{"Cookie", m_sessionCookie.toUtf8()}});
    request.uploadProgress = [screen = QPointer(this)](qint64 sent, qint64 total) {
        if (BackgroundWork::isPresent(screen))
            screen->m_upload.update(sent, total);
    };
    // uploadInTurn copies this one request for each file, so all files of a round share the same
    // stop and a single cancel ends the rest.
    request.stop = m_upload.currentStop();
    return request;
}

void NoteDetailScreen::uploadInTurn(NoteWrites& writes, const HttpRequest& base,
                                    QPointer<NoteDetailScreen> screen, QList<UploadFile> files)
{
    // Holds no screen of its own: once started, every chosen file is sent even when the screen
    // closes meanwhile; only the answers are dropped then. A cancel stops it before the next file.
    if (files.isEmpty() || (base.stop && base.stop->isStopped())) {
        // The round's normal end and a cancel between files both arrive here, releasing the
        // uploading state that uploadChosenFiles took.
        if (BackgroundWork::isPresent(screen))
            screen->setUploading(false);
        return;
    }
    // Each step sends one file and passes the remainder on through `done`. With three files, the
    // fourth call finds the list empty and ends the round.
    HttpRequest request = base;
    request.files = {files.takeFirst()};
    sendUpload(writes, request, screen, [writes = &writes, base, screen, rest = std::move(files)]() mutable {
        uploadInTurn(*writes, base, screen, std::move(rest));
    });
}

void NoteDetailScreen::sendUpload(NoteWrites& writes, const HttpRequest& request,
                                  QPointer<NoteDetailScreen> screen, std::function<void()> done)
{
    const QString name = request.files.value(0).fileName;
    writes.send(
        request, screen,
        [screen, name](const HttpResponse& response) {
            // Tested before confirmedAnswer, so that a cancel gets its own message and is not
            // reported as a failed upload.
            if (response.cancelled) {
                screen->m_context.messages->show(name + QStringLiteral(" yüklenmedi: yükleme iptal edildi"));
                return;
            }
            try {
                const Json body = confirmedAnswer(response, QStringLiteral("Upload failed"), true);
                const Json* record = json::member(body, "data");
                if (!record || !record->is_object())
                    throw ReadError(QStringLiteral("data is not a map"));
                // The record from the answer is appended as it came, so the new row appears
                // without loading the note again.
                screen->m_attachments.append(*record);
                emit screen->attachmentsChanged();
                screen->m_context.messages->show(name + QStringLiteral(" başarıyla yüklendi"));
            } catch (const ReadError& error) {
                screen->m_context.messages->show(name + QStringLiteral(" yüklenemedi: ") +
                                                 api::shownText(error, lcNotes));
            }
        },
        std::move(done));
}

// Sends one file outside the chain of uploadInTurn: the uploading state is not touched here, and
// what follows is up to `done`.
void NoteDetailScreen::_uploadSingleFile(const UploadFile& file, std::function<void()> done)
{
    HttpRequest request = uploadRequest();
    request.files = {file};
    sendUpload(NoteWrites::of(*m_context.http), request, this, std::move(done));
}

void NoteDetailScreen::_downloadAttachmentAt(int index)
{
    if (index >= 0 && index < m_attachments.size())
        _downloadAttachment(m_attachments.at(index));
}

void NoteDetailScreen::_downloadAttachment(const Json& attachment)
{
    // Busy lasts until downloadSaved or downloadFailed clears it, so a new way out of the answer
    // below must end in one of them.
    setBusy(true);
    const QUrl address(ApiConfig::serverOrigin() + QStringLiteral("/uploads/") +
                       notes::fieldText(attachment, "file_path"));
    const QString givenName = notes::fieldText(attachment, "file_name", QStringLiteral("dosya"));
    HttpRequest request = api::request("GET", address, {});
    // A download is held whole in memory until it is written.
    request.maxResponseBytes = qint64(4) * 1024 * 1024 * 1024;
    TransferJob* job = m_download.begin();
    request.downloadProgress = [this, job](qint64 received, qint64 total) {
        m_download.update(job, received, total);
    };
    // The job is the exchange's context: a cancel drops the transfer with it.
    m_context.http->send(request, job, [this, givenName, job](const HttpResponse& response) {
        try {
            if (response.failed())
                throw ReadError::failure(response.transportError);
            if (response.status != 200)
                throw ReadError::failure(
                    QStringLiteral("Exception: Dosya indirilemedi: HTTP %1").arg(response.status));
            const QString folder = AttachmentDownload::targetFolder(m_context.desktop);
            if (folder.isEmpty())
                throw ReadError::failure(QStringLiteral("Exception: Downloads klasörü bulunamadı"));
            // The name comes from the attachment's record, so it passes through safeFileName
            // before it is joined to the folder. A refused name ends the download with that
            // function's error.
            const auto name = AttachmentDownload::safeFileName(givenName);
            if (!name)
                throw ReadError::failure(name.error());
            AttachmentDownload::writeInBackground(
                this, QDir(folder).filePath(*name), response.body,
                [this, folder, job](const Expected<QString>& written) {
                    // The job stays open while the file is being written and is finished here for
                    // both outcomes. Errors thrown before the writing starts finish it in the
                    // catch below instead.
                    m_download.finish(job);
                    if (written)
                        downloadSaved(*written, folder);
                    else
                        downloadFailed(written.error());
                },
                job->gate);
        } catch (const ReadError& error) {
            m_download.finish(job);
            downloadFailed(api::shownText(error, lcNotes));
        }
    });
}

void NoteDetailScreen::downloadSaved(const QString& path, const QString& folder)
{
    m_context.messages->show(AttachmentDownload::savedMessage(m_context.desktop, path, folder));
    setBusy(false);
}

void NoteDetailScreen::downloadFailed(const QString& description)
{
    qCDebug(lcNotes).noquote() << "Download error: " + description;
    m_context.messages->show(QStringLiteral("İndirme hatası: ") + description, palette::plainRed);
    setBusy(false);
}

void NoteDetailScreen::_deleteAttachmentAt(int index)
{
    if (index < 0 || index >= m_attachments.size())
        return;
    const Json& record = m_attachments.at(index);
    const Json* id = json::member(record, "id");
    // A record without an id, or with a null one, cannot be addressed on the server, so the
    // request is not sent.
    if (id && !id->is_null())
        _deleteAttachment(*id, notes::fieldText(record, "file_name"));
}

void NoteDetailScreen::_deleteAttachment(const Json& attachmentId, const QString& fileName)
{
    const QUrl address = noteUrl(QStringLiteral("/attachments/") + notes::textForm(attachmentId));
    // The id and the name are copied into the callback: `attachmentId` may refer into
    // m_attachments, which can change before the answer arrives.
    NoteWrites::of(*m_context.http)
        .send(api::request("DELETE", address, ApiConfig::getHeaders(m_sessionCookie)), this,
              [this, attachmentId, fileName](const HttpResponse& response) {
                  try {
                      // Called only for its throw: on a refusal the removal below is skipped and
                      // the row stays.
                      confirmedAnswer(response, QStringLiteral("Delete failed"), false);
                      // The record is found again by id, not by index, since other uploads or
                      // removals may have shifted the list meanwhile.
                      m_attachments.removeIf([&attachmentId](const Json& record) {
                          const Json* id = json::member(record, "id");
                          return id && *id == attachmentId;
                      });
                      emit attachmentsChanged();
                      m_context.messages->show(fileName + QStringLiteral(" silindi"));
                  } catch (const ReadError& error) {
                      m_context.messages->show(fileName + QStringLiteral(" silinemedi: ") +
                                               api::shownText(error, lcNotes));
                  }
              });
}
