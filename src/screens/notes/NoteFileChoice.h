#pragma once

#include "api/HttpClient.h"
#include "api/Json.h"
#include "app/AppContext.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class Screen;

// The files of a new note: chosen in the file dialog or dropped, checked against the plan's limits,
// read off the interface thread, and sent in one upload once the note exists. Held by the note
// creation screen, whose answers (messages, the upload's outcome) it takes only while that screen
// is shown.
class NoteFileChoice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the note creation screen")
    Q_PROPERTY(QVariantList fileRows READ fileRows NOTIFY selectedFilesChanged)
    Q_PROPERTY(bool isReading READ isReading NOTIFY isReadingChanged)
    Q_PROPERTY(bool isUploading READ isUploading NOTIFY isUploadingChanged)
    Q_PROPERTY(double uploadSent READ uploadSent NOTIFY uploadProgressChanged)
    Q_PROPERTY(double uploadTotal READ uploadTotal NOTIFY uploadProgressChanged)
    Q_PROPERTY(QString uploadProgressText READ uploadProgressText NOTIFY uploadProgressChanged)
public:
    // The limits of one choice of files.
    struct FileLimits {
        qint64 maxFiles = 2;
        qint64 maxFileBytes = 10 * 1048576LL;
        qint64 maxTotalBytes = 50 * 1048576LL;
    };
    // The limits with the texts that name them in the warnings.
    struct PlanLimits {
        FileLimits files;
        QString fileSizeText = QStringLiteral("10MB");
        QString storageText = QStringLiteral("50MB");
    };
    // The checks of a choice in their order: the warning that refuses it, or none.
    struct ChoiceCheck {
        enum Outcome { Accepted, TooMany, FileTooLarge, TotalTooLarge } outcome = Accepted;
        QString message;
    };
    // The screen's styled message line.
    using ShowMessage = std::function<void(const QString&)>;

    // A choice of files as the worker found it: each file's name and size and, when the choice is
    // within the limits, its contents; or the first failure to read one.
    struct ReadChoice;

    NoteFileChoice(const AppContext& context, QString sessionCookie, Screen* screen, ShowMessage showMessage);

    const QList<UploadFile>& selectedFiles() const { return m_selectedFiles; }
    QVariantList fileRows() const;
    bool isReading() const { return m_isReading; }
    bool isUploading() const { return m_isUploading; }
    double uploadSent() const { return double(m_uploadSent); }
    double uploadTotal() const { return double(m_uploadTotal); }
    QString uploadProgressText() const;
    const PlanLimits& limits() const { return m_limits; }
    // The plan's limits, once the plan is known; a choice made before keeps to the defaults.
    void setLimits(const PlanLimits& limits) { m_limits = limits; }
    // Files chosen or on their way in: a new note with them is not an empty one.
    bool hasFiles() const { return !m_selectedFiles.isEmpty() || m_isReading; }

    Q_INVOKABLE void _pickFiles();
    // Files dropped on the screen, taken exactly as a choice in the file dialog.
    Q_INVOKABLE void _dropFiles(const QList<QUrl>& urls);
    // The outcome of the file dialog (or a drop): read, checked against the limits, then kept.
    void takeChosenFiles(const QStringList& paths, const QString& error);
    Q_INVOKABLE void _removeFile(int index);
    // Runs `then` once no choice is being read (at once when none is), with whether the last
    // reading was accepted; not once `context` has gone.
    void whenRead(QObject* context, std::function<void(bool accepted)> then);
    // Sends every chosen file to the new note in one request, after a reading under way; `done`
    // runs when it has ended, whatever the outcome, unless the screen has gone by then.
    void _uploadFiles(const Json& noteId, std::function<void()> done);
    // Stops the upload under way: the note stays, without the files the service had not taken whole.
    Q_INVOKABLE void _cancelUpload();

    // Rules of the files, pure.
    static ChoiceCheck checkChoice(const QList<QPair<QString, qint64>>& files, const FileLimits& limits,
                                   const QString& fileSizeLimitText, const QString& storageLimitText);
    // The icon of a chosen file by its extension (the text after the last "."); the generic file
    // icon for a name without one.
    static QString _getFileIcon(const QString& extension);
    static QString fileExtension(const QString& fileName);
    // The file dialog's filter: the extensions it offers, in order.
    static const QStringList& offeredExtensions();
    static QStringList fileDialogFilters();
    // "Session-ID" for a PHPSESSID cookie: the id's letters, digits, commas and hyphens.
    static std::optional<QByteArray> sessionIdOf(const QString& sessionCookie);

signals:
    void selectedFilesChanged();
    void isReadingChanged();
    void isUploadingChanged();
    void uploadProgressChanged();
    // A reading of chosen files has ended; `accepted` when its files are now the choice.
    void readingEnded(bool accepted);

private:
    // The read choice checked against the limits it was read with: kept, or refused with a warning.
    bool takeRead(ReadChoice read, const PlanLimits& limits);
    void setSelectedFiles(QList<UploadFile> files);
    void setReading(bool value);
    void setUploading(bool value);
    void setUploadProgress(qint64 sent, qint64 total);
    void sendUpload(const Json& noteId, std::function<void()> done);
    void onUploadAnswer(const HttpResponse& response, qsizetype filesSent);

    AppContext m_context;
    const QString m_sessionCookie;
    Screen* m_screen;
    ShowMessage m_showMessage;
    PlanLimits m_limits;
    QList<UploadFile> m_selectedFiles;
    bool m_isReading = false;
    bool m_isUploading = false;
    qint64 m_uploadSent = 0;
    qint64 m_uploadTotal = 0;
    std::shared_ptr<HttpStop> m_uploadStop;
};
