/*
 * Downloads an attachment and saves it without replacing anything already there. The start method
 * sends the request, picks a name and a folder once the answer is in, and passes the bytes to a
 * worker thread, which writes a temporary file and then gives it the first free name. The
 * transfer's job ties the steps together: it is the context of the exchange, and its gate lets a
 * cancel and the final naming exclude each other. Every outcome that is reported marks the job
 * finished before its message is shown.
 */
#include "AttachmentDownload.h"

#include "TransferProgress.h"
#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/DesktopServices.h"
#include "app/MessageLine.h"
#include "base/Logging.h"
#include "base/Palette.h"
#include "model/BackgroundWork.h"
#include "model/NoteRecords.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <unistd.h>

Expected<QString> AttachmentDownload::chooseFileName(const std::optional<QString>& givenName,
                                                     const std::optional<QByteArray>& contentDisposition,
                                                     const QString& address)
{
    // A given name wins. Without one, a quoted filename in the header is used, and a header with
    // no "filename=" leaves the last piece of the address. The starting value remains when the
    // header has "filename=" but no quoted text after it: "download" for an absent name, and an
    // empty text, which safeFileName refuses, for a name given as empty.
    QString name;
    if (givenName && !givenName->isEmpty()) {
        name = *givenName;
    } else {
        name = givenName ? QString() : QStringLiteral("download");
        if (contentDisposition && contentDisposition->contains("filename=")) {
            static const QRegularExpression quoted(QStringLiteral("filename=\"([^\"]+)\""));
            const QRegularExpressionMatch match = quoted.match(QString::fromUtf8(*contentDisposition));
            if (match.hasMatch())
                name = match.captured(1);
        } else {
            // Decoding comes before safeFileName, so an encoded slash is cut like a plain one:
            // "x%2Fy.pdf" becomes "x/y.pdf" and is saved as "y.pdf".
            name = QUrl::fromPercentEncoding(address.split(QLatin1Char('/')).last().toUtf8());
        }
    }
    return safeFileName(name);
}

Expected<QString> AttachmentDownload::safeFileName(const QString& name)
{
    // Only the last piece of a path, so that the file lands in the target folder.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    // With neither separator present, cut is -1 and the whole name is kept. "a/b\c.txt" gives
    // "c.txt", while "klasor/" leaves nothing and is refused below.
    const QString last = name.mid(cut + 1);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..") || last.contains(QChar(0)))
        return Expected<QString>::failure(QStringLiteral("geçersiz dosya adı \"%1\"").arg(last));
    return last;
}

std::function<void()> AttachmentDownload::openFolderAction(DesktopServices* desktop, const QString& folder)
{
    // The pointer is copied, not owned, so the desktop services have to live as long as the
    // message that carries this action.
    return [desktop, folder] {
        if (desktop)
            desktop->openFolder(folder);
    };
}

QString AttachmentDownload::targetFolder(const DesktopServices* desktop)
{
    const QString profile = qEnvironmentVariable("USERPROFILE");
    if (!profile.isEmpty())
        return QDir(profile).filePath(QStringLiteral("Downloads"));
    return desktop ? desktop->downloadsFolder() : QString();
}

QString AttachmentDownload::numberedName(const QString& name, int number)
{
    // The number goes before the extension, as file browsers number copies; a name that starts
    // with its only dot (".bashrc") has none.
    static const QRegularExpression withExtension(QStringLiteral(R"(^(.+?)((?:\.tar)?\.[^.\s]{1,10})$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // The first group is as short as it can be, so that ".tar" falls to the extension. An
    // extension has 1 to 10 characters with no space or dot: "v1.2 notlar" therefore counts as
    // having none and becomes "v1.2 notlar (1)".
    const QString mark = QStringLiteral(" (%1)").arg(number);
    const QRegularExpressionMatch match = withExtension.match(name);
    return match.hasMatch() ? match.captured(1) + mark + match.captured(2) : name + mark;
}

Message AttachmentDownload::savedMessage(DesktopServices* desktop, const QString& path, const QString& folder)
{
    Message saved;
    saved.text = QStringLiteral("Dosya indirildi: ") + QDir::toNativeSeparators(path);
    saved.color = palette::success;
    saved.durationMs = 5000;
    saved.actionText = QStringLiteral("Klasörü Aç");
    saved.action = openFolderAction(desktop, folder);
    return saved;
}

Expected<QString> AttachmentDownload::writeFile(const QString& path, const QByteArray& bytes, WriteGate* gate)
{
    using Written = Expected<QString>;
    const QFileInfo wanted(path);
    if (!QDir().mkpath(wanted.absolutePath()))
        return Written::failure(QStringLiteral("klasör oluşturulamadı: %1").arg(wanted.absolutePath()));
    // Written whole under a hidden name first, so that a failure leaves nothing under the final one.
    QTemporaryFile file(wanted.dir().filePath(QStringLiteral(".velmor-indirme-XXXXXX")));
    // The hidden file lies in the target folder itself because a hard link cannot cross file
    // systems.
    if (!file.open())
        return Written::failure(file.errorString());
    // The flush pushes out what is still buffered, so that a full disk shows up here, before the
    // final name exists.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return Written::failure(file.errorString());
    // Declared outside the block so that the lock lasts until the return. The look at `cancelled`,
    // the naming and the setting of `committed` are then one step for whoever takes the same
    // mutex: a cancel is either seen here or finds the file committed.
    std::unique_lock<std::mutex> held;
    if (gate) {
        held = std::unique_lock(gate->mutex);
        if (gate->cancelled)
            return Written::failure(QStringLiteral("cancelled"));
    }
    // Never replaces a file: the first free name takes it. A hard link is made only where the name
    // is free, in one step, so two downloads of one name at once cannot both take it (a rename
    // would replace what the other wrote); the hidden file then goes with `file`. Where the folder
    // takes no links, a rename after a look stands in.
    const QString written = file.fileName();
    // Closing leaves the hidden file on disk. It is removed when `file` is destroyed, which also
    // cleans up after the failures below.
    file.close();
    constexpr int lastNumber = 9999;
    // Number 0 stands for the wanted name itself. With "rapor.pdf" and "rapor (1).pdf" taken, the
    // third round saves "rapor (2).pdf".
    for (int number = 0; number <= lastNumber; ++number) {
        const QString target =
            number == 0 ? path : wanted.dir().filePath(numberedName(wanted.fileName(), number));
        if (::link(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) == 0) {
            if (gate)
                gate->committed = true;
            return target;
        }
        // Only a taken name moves on to the next number from here; any other error means that the
        // link itself did not work, and the rename is tried for the same name.
        if (errno == EEXIST)
            continue;
        QFile moved(written);
        if (!QFileInfo::exists(target) && moved.rename(target)) {
            // The file now lives under its final name, so there is nothing left for `file` to
            // remove.
            file.setAutoRemove(false);
            if (gate)
                gate->committed = true;
            return target;
        }
        // The target is still free, so the rename failed for another reason and further numbers
        // would not help. If the target has appeared meanwhile, the loop goes on to the next
        // number.
        if (!QFileInfo::exists(target))
            return Written::failure(moved.errorString());
    }
    return Written::failure(QStringLiteral("boş bir dosya adı bulunamadı: %1").arg(wanted.fileName()));
}

void AttachmentDownload::writeInBackground(QObject* context, const QString& path, const QByteArray& bytes,
                                           std::function<void(const Expected<QString>&)> done,
                                           std::shared_ptr<WriteGate> gate)
{
    BackgroundWork::run<Expected<QString>>(
        context,
        [path, bytes = QByteArray(bytes), gate]() mutable {
            // The closure gives up its hold on the bytes as it passes them on, so a large download
            // is not kept by it once the write has returned. This is why the lambda is mutable.
            return writeFile(path, std::exchange(bytes, {}), gate.get());
        },
        [gate, done = std::move(done)](const Expected<QString>& written) {
            // The gate is looked at again here because a cancel can arrive after the worker has
            // finished but before this call. Without a gate the outcome is passed on
            // unconditionally.
            if (!gate || !gate->isCancelled())
                done(written);
        });
}

void AttachmentDownload::start(const AppContext& app, const QString& sessionCookie, const QString& address,
                               const std::optional<QString>& givenName, QObject* context,
                               TransferProgress& progress, const QColor& failureColor)
{
    HttpRequest request = api::request(
        "GET", QUrl(address), {{"Cookie", sessionCookie.toUtf8()}, {"User-Agent", QByteArray(userAgent)}});
    // A download is held whole in memory until it is written.
    request.maxResponseBytes = qint64(4) * 1024 * 1024 * 1024;
    TransferJob* job = progress.begin();
    // The progress object may be destroyed while the transfer runs, hence the QPointer here and in
    // the answer handler.
    request.downloadProgress = [progress = QPointer(&progress), job](qint64 received, qint64 total) {
        if (progress)
            progress->update(job, received, total);
    };
    // The job is the exchange's context: a cancel drops the transfer with it.
    app.http->send(
        request, job,
        [app, address, givenName, context, failureColor, job,
         progress = QPointer(&progress)](const HttpResponse& response) {
            const auto finish = [job, progress] {
                if (progress)
                    progress->finish(job);
            };
            try {
                // A transport failure is thrown so that it ends in the same catch as an error body
                // that cannot be read.
                if (response.failed())
                    throw ReadError::failure(response.transportError);
                if (response.status != 200) {
                    finish();
                    const Json body = api::parseBody(response);
                    app.messages->show(QStringLiteral("Download failed: ") +
                                           json::textOr(body, "message", QStringLiteral("Unknown error")),
                                       failureColor);
                    return;
                }
            } catch (const ReadError& error) {
                finish();
                qCDebug(lcNotes).noquote() << "Download error:" << error.description();
                app.messages->show(QStringLiteral("Download error: ") + error.userText(), failureColor);
                return;
            }
            // An absent header stays distinct from an empty one, though both lead chooseFileName
            // to the address when no name was given.
            const std::optional<QByteArray> disposition =
                response.headers.contains("content-disposition")
                    ? std::optional(response.header("content-disposition"))
                    : std::nullopt;
            const auto chosen = chooseFileName(givenName, disposition, address);
            const QString folder = targetFolder(app.desktop);
            const auto notSaved = [app](const QString& error) {
                app.messages->show(QStringLiteral("Dosya kaydedilemedi: ") + error, palette::error);
            };
            // No write will follow in these two cases, so the transfer ends now. Otherwise it
            // stays open until the write has been answered, and the job's gate can still stop the
            // file from appearing.
            if (!chosen || folder.isEmpty())
                finish();
            if (!chosen)
                return notSaved(chosen.error());
            if (folder.isEmpty())
                return notSaved(QStringLiteral("indirme klasörü bulunamadı"));
            const QString path = QDir(folder).filePath(*chosen);
            writeInBackground(
                context, path, response.body,
                [app, folder, notSaved, finish](const Expected<QString>& written) {
                    finish();
                    if (!written)
                        return notSaved(written.error());
                    app.messages->show(savedMessage(app.desktop, *written, folder));
                },
                job->gate);
        });
}

std::optional<AttachmentDownload::Source> AttachmentDownload::sourceOf(const Json* note, int attachmentIndex)
{
    // A null note, a list that is missing or of another kind, and a row outside it all end in
    // nothing to download.
    const Json* list = note ? json::member(*note, "attachments") : nullptr;
    if (!list || !list->is_array() || attachmentIndex < 0 || std::size_t(attachmentIndex) >= list->size())
        return std::nullopt;
    const Json& attachment = (*list)[std::size_t(attachmentIndex)];
    const std::optional<QString> address = json::text(attachment, "download_url");
    if (!address)
        return std::nullopt;
    // A null name is treated as a missing one, so that chooseFileName turns to the header or the
    // address.
    const Json* name = json::member(attachment, "file_name");
    return Source{*address, name && !name->is_null() ? std::optional(notes::textForm(*name)) : std::nullopt};
}
