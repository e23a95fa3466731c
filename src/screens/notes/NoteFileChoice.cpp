/*
 * Lets the user attach files to a note: they are chosen in a dialog or dropped, read into memory
 * on a worker, checked against the plan's limits and later uploaded to the saved note. Dialog and
 * drop meet in takeChosenFiles, and a successful read replaces the whole selection. The limits are
 * checked twice, first on measured sizes before reading and then on what was read. An upload asked
 * for during a read waits for readingEnded, which comes after the selection is settled. Results
 * reach the user as messages, and the reading and uploading flags drive the view.
 */
#include "NoteFileChoice.h"

#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/DesktopServices.h"
#include "app/MessageLine.h"
#include "app/Screen.h"
#include "base/Logging.h"
#include "base/Palette.h"
#include "model/BackgroundWork.h"
#include "model/NoteRecords.h"
#include "model/NoteWrites.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <limits>

// The screen is the QObject parent and so owns this object. It is also the context passed along
// with the dialog, the worker and the upload.
NoteFileChoice::NoteFileChoice(const AppContext& context, QString sessionCookie, Screen* screen,
                               ShowMessage showMessage)
    : QObject(screen), m_context(context), m_sessionCookie(std::move(sessionCookie)), m_screen(screen),
      m_showMessage(std::move(showMessage))
{
}

// Entries must be lower case, since a dropped file's extension is lowered before it is looked up
// here.
const QStringList& NoteFileChoice::offeredExtensions()
{
    // html stands twice, as the dialog has always offered it.
    static const QStringList extensions{
        "pdf",  "doc", "docx", "xls",  "xlsx", "ppt",   "pptx", "odt",   "ods",  "odp",   "rtf",
        "txt",  "csv", "xml",  "html", "htm",  "md",    "tex",  "jpg",   "jpeg", "png",   "gif",
        "bmp",  "svg", "webp", "ico",  "tiff", "tif",   "psd",  "ai",    "eps",  "raw",   "cr2",
        "nef",  "orf", "sr2",  "mp4",  "avi",  "mkv",   "mov",  "wmv",   "flv",  "webm",  "3gp",
        "m4v",  "mpg", "mpeg", "mp3",  "wav",  "flac",  "aac",  "ogg",   "wma",  "m4a",   "opus",
        "zip",  "rar", "7z",   "tar",  "gz",   "bz2",   "xz",   "lzh",   "ace",  "js",    "ts",
        "html", "css", "php",  "py",   "java", "cpp",   "c",    "h",     "cs",   "go",    "rs",
        "rb",   "pl",  "sh",   "bat",  "ps1",  "sql",   "json", "yaml",  "yml",  "exe",   "msi",
        "dmg",  "pkg", "deb",  "rpm",  "apk",  "ipa",   "ttf",  "otf",   "woff", "woff2", "eot",
        "dwg",  "dxf", "step", "iges", "stl",  "obj",   "3ds",  "blend", "epub", "mobi",  "azw",
        "azw3", "fb2", "iso",  "img",  "bin",  "toast", "vcd",  "log",   "cfg",  "ini",   "conf"};
    return extensions;
}

QStringList NoteFileChoice::fileDialogFilters()
{
    QStringList patterns;
    for (const QString& extension : offeredExtensions())
        patterns.append(QStringLiteral("*.") + extension);
    // All patterns form a single filter entry, in the form "Desteklenen dosyalar (*.pdf *.doc
    // ...)".
    return {QStringLiteral("Desteklenen dosyalar (%1)").arg(patterns.join(QLatin1Char(' ')))};
}

QString NoteFileChoice::fileExtension(const QString& fileName)
{
    // Only the part after the last dot counts: "archive.tar.gz" gives "gz". A name without a dot
    // gives an empty string, and so does one that ends in a dot.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QString NoteFileChoice::_getFileIcon(const QString& extension)
{
    static const QList<QPair<QStringList, QString>> table{
        {{"pdf"}, "picture_as_pdf"},
        {{"doc", "docx", "odt", "rtf"}, "description"},
        {{"xls", "xlsx", "ods", "csv"}, "table_chart"},
        {{"ppt", "pptx", "odp"}, "slideshow"},
        {{"txt", "md", "log", "cfg", "ini", "conf"}, "text_snippet"},
        {{"jpg", "jpeg", "png", "gif", "bmp", "svg", "webp", "ico", "tiff", "tif", "psd", "ai", "raw", "cr2",
          "nef"},
         "image"},
        {{"mp4", "avi", "mkv", "mov", "wmv", "flv", "webm", "3gp", "m4v", "mpg", "mpeg"}, "video_file"},
        {{"mp3", "wav", "flac", "aac", "ogg", "wma", "m4a", "opus"}, "audiotrack"},
        {{"zip", "rar", "7z", "tar", "gz", "bz2", "xz", "lzh", "ace"}, "archive"},
        {{"js", "ts", "html", "htm", "css", "php", "py",  "java", "cpp",  "c",   "h",    "cs",
          "go", "rs", "rb",   "pl",  "sh",  "bat", "ps1", "sql",  "json", "xml", "yaml", "yml"},
         "code"},
        {{"exe", "msi", "dmg", "pkg", "deb", "rpm", "apk", "ipa"}, "install_desktop"},
        {{"ttf", "otf", "woff", "woff2", "eot"}, "font_download"},
        {{"epub", "mobi", "azw", "azw3", "fb2"}, "menu_book"},
        {{"dwg", "dxf", "step", "iges", "stl", "obj", "3ds", "blend"}, "view_in_ar"},
        {{"iso", "img", "bin", "toast", "vcd"}, "album"},
    };
    const QString lower = extension.toLower();
    // The first row that holds the extension wins, and case doesn't matter. An offered extension
    // that stands in no row, such as "eps", gets the generic icon at the end.
    for (const auto& [extensions, icon] : table) {
        if (extensions.contains(lower))
            return icon;
    }
    return QStringLiteral("insert_drive_file");
}

QVariantList NoteFileChoice::fileRows() const
{
    // Rows keep the order of the selection, because _removeFile takes a row's position as its
    // index. The size shown is that of the bytes held in memory.
    QVariantList rows;
    for (const UploadFile& file : m_selectedFiles)
        rows.append(QVariantMap{{QStringLiteral("name"), file.fileName},
                                {QStringLiteral("size"), notes::formatFileSize(file.content.size())},
                                {QStringLiteral("icon"), _getFileIcon(fileExtension(file.fileName))}});
    return rows;
}

void NoteFileChoice::setSelectedFiles(QList<UploadFile> files)
{
    m_selectedFiles = std::move(files);
    emit selectedFilesChanged();
}

void NoteFileChoice::setReading(bool value)
{
    // Signals only a real change, so bindings aren't evaluated again for nothing.
    if (value == m_isReading)
        return;
    m_isReading = value;
    emit isReadingChanged();
}

void NoteFileChoice::_removeFile(int index)
{
    // The index comes from outside and may no longer fit a selection that has since changed; one
    // out of range is ignored.
    if (index < 0 || index >= m_selectedFiles.size())
        return;
    m_selectedFiles.removeAt(index);
    emit selectedFilesChanged();
}

// Checks the count first, then each file, then the sum, and reports the first limit broken. Sizes
// equal to a limit pass. With 10 bytes per file and 25 in total, three files of 10 pass one by
// one, but their sum of 30 gives TotalTooLarge. The two texts only serve the messages and don't
// affect the outcome.
NoteFileChoice::ChoiceCheck NoteFileChoice::checkChoice(const QList<QPair<QString, qint64>>& files,
                                                        const FileLimits& limits,
                                                        const QString& fileSizeLimitText,
                                                        const QString& storageLimitText)
{
    if (files.size() > limits.maxFiles)
        return {ChoiceCheck::TooMany,
                QStringLiteral("⚠️ En fazla %1 dosya ekleyebilirsiniz!\n\nLütfen daha az dosya seçin "
                               "veya ayrı notlar oluşturun.")
                    .arg(limits.maxFiles)};
    qint64 total = 0;
    for (const auto& [name, size] : files) {
        if (size > limits.maxFileBytes)
            return {ChoiceCheck::FileTooLarge, name + QStringLiteral(" dosyası ") + fileSizeLimitText +
                                                   QStringLiteral(" limitini aşıyor!")};
        // The sum stops at the largest qint64 instead of overflowing, since a wrapped negative
        // total would pass the limit. This relies on sizes not being negative.
        total = total > std::numeric_limits<qint64>::max() - size ? std::numeric_limits<qint64>::max()
                                                                  : total + size;
    }
    if (total > limits.maxTotalBytes)
        return {ChoiceCheck::TotalTooLarge, QStringLiteral("Toplam dosya boyutu ") + storageLimitText +
                                                QStringLiteral(" limitini aşıyor!")};
    return {ChoiceCheck::Accepted, QStringLiteral("%1 dosya seçildi").arg(files.size())};
}

namespace {

// Shared by a failed dialog and a failed read; the technical reason goes to the log only.
const QString pickFailure =
    QStringLiteral("⚠️ Dosya seçme hatası!\n\nLütfen tekrar deneyin veya farklı dosyalar seçin.");

} // namespace

// What the worker hands back. With an error set, both lists are empty. When the limits were
// broken, sizes is filled but files is empty, so files may be used only after checkChoice has
// accepted the sizes. Otherwise the two lists match index by index.
struct NoteFileChoice::ReadChoice {
    QList<QPair<QString, qint64>> sizes;
    QList<UploadFile> files;
    QString error;
};

namespace {

using ReadChoice = NoteFileChoice::ReadChoice;

// Runs on a worker, so failures are returned as data and no message is shown from here. All files
// are opened and measured before the first is read, and they stay open in between, so reading uses
// the same handles that were measured. The limit texts are left empty because only the outcome
// matters at this stage.
ReadChoice readChoice(const QStringList& paths, const NoteFileChoice::FileLimits& limits)
{
    ReadChoice read;
    std::vector<std::unique_ptr<QFile>> opened;
    for (const QString& path : paths) {
        auto file = std::make_unique<QFile>(path);
        // One file that can't be opened fails the whole choice; nothing is taken in part.
        if (!file->open(QIODevice::ReadOnly))
            return {{}, {}, file->errorString()};
        read.sizes.append({QFileInfo(path).fileName(), file->size()});
        opened.push_back(std::move(file));
    }
    // Only a choice within the limits is read: the limits bound what is held in memory.
    if (NoteFileChoice::checkChoice(read.sizes, limits, {}, {}).outcome !=
        NoteFileChoice::ChoiceCheck::Accepted)
        return read;
    for (std::size_t i = 0; i < opened.size(); ++i) {
        QByteArray content = opened[i]->readAll();
        // readAll returns whatever it got and reports no error itself, so the file's error state
        // tells a full read from one that broke off.
        if (opened[i]->error() != QFileDevice::NoError)
            return {{}, {}, opened[i]->errorString()};
        // A file that changed since it was measured is judged by what was read.
        read.sizes[qsizetype(i)].second = content.size();
        read.files.append({read.sizes[qsizetype(i)].first, std::move(content)});
    }
    return read;
}

} // namespace

void NoteFileChoice::_pickFiles()
{
    // A new choice is ignored while the last one is being read.
    if (m_isReading)
        return;
    m_context.desktop->pickFiles(
        m_screen, fileDialogFilters(),
        [this](const QStringList& paths, const QString& error) { takeChosenFiles(paths, error); });
}

void NoteFileChoice::_dropFiles(const QList<QUrl>& urls)
{
    if (m_isReading)
        return;
    // A drop passes the dialog's filter too: only the extensions that it offers.
    QStringList accepted;
    // Refused files don't block the others: dropping a.pdf and b.xyz names b.xyz in a message and
    // goes on to read a.pdf.
    QStringList refused;
    for (const QString& path : DesktopServices::localFiles(urls)) {
        if (offeredExtensions().contains(fileExtension(path).toLower()))
            accepted.append(path);
        else
            refused.append(QFileInfo(path).fileName());
    }
    if (!refused.isEmpty())
        m_showMessage(QStringLiteral("Bu dosya türü eklenemez: ") + refused.join(QStringLiteral(", ")));
    if (!accepted.isEmpty())
        takeChosenFiles(accepted, {});
}

void NoteFileChoice::takeChosenFiles(const QStringList& paths, const QString& error)
{
    if (!error.isEmpty()) {
        qCDebug(lcNotes).noquote() << "File dialog failed:" << error;
        m_showMessage(pickFailure);
        return;
    }
    // No paths and no error means that nothing was chosen: the earlier selection stays, and
    // readingEnded isn't emitted.
    if (paths.isEmpty())
        return;
    // A copy, so the worker and the second check judge by the same limits even if m_limits changes
    // during the read.
    const PlanLimits limits = m_limits;
    // Set before the work starts, so an upload requested from now on waits in whenRead.
    setReading(true);
    BackgroundWork::run<ReadChoice>(
        m_screen, [paths, files = limits.files] { return readChoice(paths, files); },
        [this, limits](ReadChoice read) {
            // The order matters: the flag falls first, then the selection is settled, and
            // readingEnded comes last because a waiting upload reads the selection as soon as it
            // hears the signal.
            setReading(false);
            const bool accepted = takeRead(std::move(read), limits);
            emit readingEnded(accepted);
        });
}

// Settles the outcome of a read and returns whether the files were accepted. A read error or too
// many files leaves the earlier selection in place, while a file or a total that is too large
// clears it.
bool NoteFileChoice::takeRead(ReadChoice read, const PlanLimits& limits)
{
    if (!read.error.isEmpty()) {
        qCDebug(lcNotes).noquote() << "Reading the chosen files failed:" << read.error;
        m_showMessage(pickFailure);
        return false;
    }
    // Checked again with the limit texts, now on the sizes really read. A file that grew between
    // measuring and reading is caught here.
    const ChoiceCheck check = checkChoice(read.sizes, limits.files, limits.fileSizeText, limits.storageText);
    switch (check.outcome) {
    case ChoiceCheck::TooMany:
        m_showMessage(check.message);
        return false;
    case ChoiceCheck::FileTooLarge:
    case ChoiceCheck::TotalTooLarge:
        setSelectedFiles({});
        m_showMessage(check.message);
        return false;
    case ChoiceCheck::Accepted:
        break;
    }
    // The new files replace the earlier selection; they aren't added to it.
    setSelectedFiles(std::move(read.files));
    Message chosen;
    chosen.text = check.message;
    chosen.color = palette::success;
    m_context.messages->show(chosen);
    return true;
}

void NoteFileChoice::whenRead(QObject* context, std::function<void(bool accepted)> then)
{
    // With no read under way the callback runs at once, inside this call, and gets true even if
    // nothing is selected.
    if (!m_isReading) {
        then(true);
        return;
    }
    // The connection fires once and then removes itself, so a later read doesn't run the callback
    // again. If the context object is destroyed first, the callback is dropped.
    connect(this, &NoteFileChoice::readingEnded, context, std::move(then), Qt::SingleShotConnection);
}

// ---- Upload ----

std::optional<QByteArray> NoteFileChoice::sessionIdOf(const QString& sessionCookie)
{
    if (!sessionCookie.contains(QLatin1String("PHPSESSID=")))
        return std::nullopt;
    // The match ends at the first character outside the set: "lang=tr; PHPSESSID=ab,c-3; x=1"
    // gives "ab,c-3". A cookie with an empty value gives nothing.
    static const QRegularExpression pattern(QStringLiteral("PHPSESSID=([a-zA-Z0-9,\\-]+)"));
    const QRegularExpressionMatch match = pattern.match(sessionCookie);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLatin1();
}

void NoteFileChoice::setUploading(bool value)
{
    if (value == m_isUploading)
        return;
    m_isUploading = value;
    emit isUploadingChanged();
}

void NoteFileChoice::setUploadProgress(qint64 sent, qint64 total)
{
    if (sent == m_uploadSent && total == m_uploadTotal)
        return;
    m_uploadSent = sent;
    m_uploadTotal = total;
    emit uploadProgressChanged();
}

QString NoteFileChoice::uploadProgressText() const
{
    // The total is zero from the start of an upload until progress reports one, and no text is
    // shown for that time.
    if (m_uploadTotal <= 0)
        return {};
    return notes::formatFileSize(m_uploadSent) + QStringLiteral(" / ") + notes::formatFileSize(m_uploadTotal);
}

namespace {

// The new note's id as a whole number, or nothing.
std::optional<qint64> wholeNumber(const Json& id)
{
    if (id.is_number_integer())
        return id.get<qint64>();
    // JSON may carry a whole number as a float: 42.0 is taken as 42, while 42.5 and the string
    // "42" are refused. The bound of 9e15 lies just below 2^53, up to which a double holds each
    // whole number exactly.
    if (id.is_number_float()) {
        const double value = id.get<double>();
        if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 9e15)
            return qint64(value);
    }
    return std::nullopt;
}

} // namespace

// The result of the read is ignored on purpose of the flow: after a refused choice, whatever is
// still selected gets uploaded, and with nothing selected the caller's done runs straight away.
void NoteFileChoice::_uploadFiles(const Json& noteId, std::function<void()> done)
{
    // Files still being read belong to the note too: the upload waits for them.
    whenRead(m_screen,
             [this, noteId, done = std::move(done)](bool) mutable { sendUpload(noteId, std::move(done)); });
}

void NoteFileChoice::sendUpload(const Json& noteId, std::function<void()> done)
{
    // No files is a normal case, not an error. The early exits here call done too, so the caller's
    // next step isn't held up by a missing upload.
    if (m_selectedFiles.isEmpty()) {
        done();
        return;
    }
    const std::optional<qint64> id = wholeNumber(noteId);
    if (!id) {
        // The note exists, but its files have no address to go to.
        m_showMessage(QStringLiteral("Dosya yükleme hatası: data.note.id is not a whole number"));
        done();
        return;
    }
    setUploading(true);
    setUploadProgress(0, 0);
    // The whole cookie is always sent; the Session-ID header is added only when an id could be
    // read from it.
    HeaderList headers{{"Cookie", m_sessionCookie.toUtf8()}};
    if (const std::optional<QByteArray> sessionId = sessionIdOf(m_sessionCookie))
        headers.append({"Session-ID", *sessionId});
    HttpRequest request = api::request(
        "POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/notes/%1/attachments").arg(*id)), headers);
    // The request gets its own list, so removing a file from the selection during the upload
    // doesn't change what is sent.
    request.files = m_selectedFiles;
    // The stop handle is shared between the request and this object, which keeps it so that
    // _cancelUpload can reach the running upload.
    m_uploadStop = std::make_shared<HttpStop>();
    request.stop = m_uploadStop;
    // The upload can outlive the screen and this object with it, so progress goes through a
    // guarded pointer and is dropped once either is gone.
    request.uploadProgress = [choice = QPointer<NoteFileChoice>(this)](qint64 sent, qint64 total) {
        if (choice && BackgroundWork::isPresent(choice->m_screen))
            choice->setUploadProgress(sent, total);
    };
    // Taken now, because the selection may change before the answer arrives and the success
    // message may need the number sent.
    const qsizetype count = m_selectedFiles.size();
    // Once sent, the files reach the note even when the screen closes meanwhile.
    NoteWrites::of(*m_context.http)
        .send(request, m_screen, [this, count, done = std::move(done)](const HttpResponse& response) {
            // The handle is released first, so a late cancel does nothing. The result is shown and
            // the uploading flag cleared before done runs, so the caller's next step finds the
            // upload finished.
            m_uploadStop.reset();
            onUploadAnswer(response, count);
            setUploading(false);
            done();
        });
}

void NoteFileChoice::_cancelUpload()
{
    // Only asks for the stop. The handle and the uploading flag stay as they are until the answer
    // callback clears them.
    if (m_uploadStop)
        m_uploadStop->stop();
}

void NoteFileChoice::onUploadAnswer(const HttpResponse& response, qsizetype filesSent)
{
    // Tested before anything else, so a cancel by the user gets its own message and isn't reported
    // as a failed transfer.
    if (response.cancelled) {
        m_showMessage(QStringLiteral("Dosya yükleme iptal edildi: not, dosyaları olmadan kaydedildi."));
        return;
    }
    try {
        // A transport failure is thrown as a ReadError so that it shares the catch below with
        // errors from reading the answer.
        if (response.failed())
            throw ReadError::failure(response.transportError);
        // Only status 200 counts as success; any other, 201 included, is shown with its number.
        if (response.status != 200) {
            m_showMessage(QStringLiteral("Dosya yükleme başarısız: %1").arg(response.status));
            return;
        }
        // Upload answers are UTF-8 whatever the service declares.
        const Json body = json::parse(response.utf8Text());
        if (!json::requireBool(body, "success")) {
            m_showMessage(QStringLiteral("Dosya yükleme hatası: ") +
                          json::textOr(body, "message", QString()));
            return;
        }
        const Json* data = json::member(body, "data");
        const Json* count = data ? json::member(*data, "count") : nullptr;
        Message uploaded;
        // The service's own count is preferred over the number sent: if it reports 2 for 3 files,
        // the message says 2. A missing or null count falls back to the number sent.
        uploaded.text = (count && !count->is_null() ? notes::textForm(*count) : QString::number(filesSent)) +
                        QStringLiteral(" dosya yüklendi!");
        uploaded.color = palette::success;
        m_context.messages->show(uploaded);
    } catch (const ReadError& error) {
        m_showMessage(QStringLiteral("Dosya yükleme hatası: ") + api::shownText(error, lcNotes));
    }
}
