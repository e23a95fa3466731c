#pragma once

#include "api/Expected.h"
#include "api/Json.h"
#include "app/AppContext.h"
#include "base/Palette.h"

class DesktopServices;
struct Message;
class TransferProgress;
struct WriteGate;

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The attachment download of the notes home (and the archive): GET of the attachment's address
// with the session cookie, saved whole into the Downloads folder, with "Klasörü Aç" afterwards.
class AttachmentDownload {
public:
    static constexpr const char* userAgent = "Velmor Desktop/1.0 (Qt 6)";

    // Starts the download; messages go to the window's line. `context` is the screen that asked;
    // a refused or failed download is told in `failureColor` (the notes home's primary, the
    // archive's red). `progress` follows the transfer and can cancel it.
    static void start(const AppContext& app, const QString& sessionCookie, const QString& address,
                      const std::optional<QString>& givenName, QObject* context, TransferProgress& progress,
                      const QColor& failureColor = palette::primary);

    // What an attachment row of a note card downloads: the record's download_url and its file_name
    // (absent when missing or null). Nothing when the row does not exist or has no address.
    struct Source {
        QString address;
        std::optional<QString> fileName;
    };
    static std::optional<Source> sourceOf(const Json* note, int attachmentIndex);

    // The file name by the download rules; an error text when no safe name remains.
    static Expected<QString> chooseFileName(const std::optional<QString>& givenName,
                                            const std::optional<QByteArray>& contentDisposition,
                                            const QString& address);
    // The part of a name after its last "/" or "\\"; an error text when that is empty, "." or "..".
    static Expected<QString> safeFileName(const QString& name);
    // "Klasörü Aç": shows the folder in the system's file browser.
    static std::function<void()> openFolderAction(DesktopServices* desktop, const QString& folder);
    // Where both download paths save: USERPROFILE followed by its Downloads folder, else the
    // desktop's Downloads folder; empty when there is none.
    static QString targetFolder(const DesktopServices* desktop);
    // "rapor.pdf" as the `number`th other copy: "rapor (1).pdf" ("arsiv (1).tar.gz", "notlar (1)").
    static QString numberedName(const QString& name, int number);
    // The message of a saved download, the same from the note cards and the note view.
    static Message savedMessage(DesktopServices* desktop, const QString& path, const QString& folder);
    // Writes the whole file through a temporary one, so that a failure leaves nothing under the
    // final name. It never replaces a file: when the name is taken the first free numberedName is
    // used. Returns the path written, or an error text. A `gate` cancelled before the commit leaves
    // nothing written. Blocks: run it through writeInBackground from the interface thread.
    static Expected<QString> writeFile(const QString& path, const QByteArray& bytes,
                                       WriteGate* gate = nullptr);
    // writeFile on a worker thread; `done` gets its outcome on the interface thread, unless
    // `context` has gone or `gate` was cancelled by then.
    static void writeInBackground(QObject* context, const QString& path, const QByteArray& bytes,
                                  std::function<void(const Expected<QString>& written)> done,
                                  std::shared_ptr<WriteGate> gate = {});
};
