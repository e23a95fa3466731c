#pragma once

#include "api/Json.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A note written out for reading elsewhere: printed through the desktop's print dialog, or saved as
// a PDF, an HTML page or plain text. Each form holds the title, the dates, the category and tags,
// the formatted body and the names of the attached files; the body is read as the note view reads
// it, so nothing is loaded and nothing runs.
class NoteExporter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    using QObject::QObject;

    // The parts of a note record that are written out: title, created, updated, category, tags,
    // content, files.
    static QVariantMap partsOf(const Json& note);
    // The same for the note a detail screen shows.
    Q_INVOKABLE static QVariantMap partsOfScreen(QObject* noteDetailScreen);
    // One page of HTML in dark colours on white, for the print dialog and the PDF.
    static QString printableHtml(const QVariantMap& parts);
    // A page of HTML that opens in any browser (the same page, with its character set).
    static QString htmlPage(const QVariantMap& parts);
    // The note as plain text: the body's words by lines, the files listed at the end.
    static QString plainText(const QVariantMap& parts);
    // Writes a PDF of the printable HTML; empty on success, else why it failed.
    static QString writePdf(const QString& path, const QString& html, const QString& title);
    // A file name for the note: its title without characters that file systems refuse.
    static QString fileName(const QString& title, const QString& extension);
    // Where the save dialog proposes to write it: that name in the documents folder.
    Q_INVOKABLE static QUrl suggestedFile(const QString& title, const QString& extension);
    // The folder a file is in.
    Q_INVOKABLE static QUrl folderOf(const QUrl& file);

    bool busy() const { return m_busy; }

    // The desktop's print dialog for the note; false where no dialog can be shown.
    Q_INVOKABLE bool print(const QVariantMap& parts);
    // Writes the note to a file the user chose, as "pdf", "html" or "txt"; `finished` tells how it went.
    Q_INVOKABLE void exportTo(const QUrl& file, const QString& kind, const QVariantMap& parts);

signals:
    void busyChanged();
    void finished(bool ok, const QString& message);

private:
    bool m_busy = false;
};
