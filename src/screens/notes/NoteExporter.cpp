/*
 * Turns a note record into a document for reading outside the program: a print job, a PDF, an HTML
 * page or plain text. A record is first flattened into a map of parts, and each output form is
 * built from that map alone. Values in the map are raw text, so the HTML builders escape them as
 * they insert them, while plain text takes them as they are. An export builds its whole content on
 * the calling thread and hands a worker only the path and the finished data. The file writers
 * answer with an error text, where an empty string means success, and that text becomes the
 * closing signal.
 */
#include "NoteExporter.h"

#include "NoteDetailScreen.h"
#include "body/HtmlSanitizer.h"
#include "body/NoteHtml.h"
#include "model/BackgroundWork.h"
#include "model/NoteRecords.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// A date of the record as it reads in a document that outlives the day: day, month, year and time.
QString dateText(const Json& note, const char* key)
{
    const QString text = notes::fieldText(note, key);
    const std::optional<notes::ServiceDateTime> read = notes::readDateTime(text);
    // A date that can't be read is shown as the record holds it, so a reader still sees something.
    // A readable one loses its seconds: 5 March 2024, 14:07:30 becomes "05.03.2024 14:07".
    if (!read)
        return text;
    return read->date.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
           read->time.toString(QStringLiteral("HH:mm"));
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed export
    // leaves an earlier file of that name as it was. A short write counts as a failure and skips
    // the commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return {};
}

} // namespace

QVariantMap NoteExporter::partsOf(const Json& note)
{
    QStringList tags;
    // Tags that are blank after trimming are dropped, so they leave no empty places between the
    // commas of the joined list.
    for (const QString& tag : notes::tagsAsList(json::member(note, "tags")))
        if (!tag.trimmed().isEmpty())
            tags.append(tag.trimmed());
    QStringList files;
    // Attachments that are missing or not an array give an empty list, and entries that aren't
    // objects are skipped. Only names are taken, not the files' contents.
    if (const Json* attachments = json::member(note, "attachments"); attachments && attachments->is_array()) {
        for (const Json& attachment : *attachments)
            if (attachment.is_object())
                files.append(notes::fieldText(attachment, "file_name"));
    }
    const Json* category = notes::category(note);
    // These keys are a contract with printableHtml and plainText, which look them up by the same
    // strings; a renamed key would silently drop its section. Values stay unescaped here, because
    // plain text needs them raw.
    return {{QStringLiteral("title"), notes::fieldText(note, "title", QStringLiteral("Başlıksız"))},
            {QStringLiteral("created"), dateText(note, "created_at")},
            {QStringLiteral("updated"), dateText(note, "updated_at")},
            {QStringLiteral("category"), category ? notes::fieldText(*category, "name") : QString()},
            {QStringLiteral("tags"), tags},
            {QStringLiteral("content"), notes::fieldText(note, "content")},
            {QStringLiteral("files"), files}};
}

QVariantMap NoteExporter::partsOfScreen(QObject* noteDetailScreen)
{
    // The cast gives null for a null pointer or another kind of object. That case, and a screen
    // that has no note yet, yields an empty map.
    const auto* screen = qobject_cast<NoteDetailScreen*>(noteDetailScreen);
    return screen && screen->note() ? partsOf(*screen->note()) : QVariantMap();
}

QString NoteExporter::printableHtml(const QVariantMap& parts)
{
    QString out = QStringLiteral("<div style=\"color:#111827; font-size:16px;\">");
    out += QStringLiteral("<p style=\"font-size:24px; font-weight:700; margin-bottom:8px;\">%1</p>")
               .arg(escaped(parts.value(QStringLiteral("title")).toString()));
    // Each value is escaped before the join, so the line breaks put between the facts stay markup
    // while a "<" in a category name shows as a character. Empty facts are left out, and with none
    // at all the paragraph is left out too.
    QStringList facts;
    if (const QString created = parts.value(QStringLiteral("created")).toString(); !created.isEmpty())
        facts.append(QStringLiteral("Oluşturuldu: ") + escaped(created));
    if (const QString updated = parts.value(QStringLiteral("updated")).toString(); !updated.isEmpty())
        facts.append(QStringLiteral("Güncellendi: ") + escaped(updated));
    if (const QString category = parts.value(QStringLiteral("category")).toString(); !category.isEmpty())
        facts.append(QStringLiteral("Kategori: ") + escaped(category));
    if (const QStringList tags = parts.value(QStringLiteral("tags")).toStringList(); !tags.isEmpty())
        facts.append(QStringLiteral("Etiketler: ") + escaped(tags.join(QStringLiteral(", "))));
    if (!facts.isEmpty())
        out += QStringLiteral("<p style=\"color:#4B5563; font-size:13px; margin-bottom:12px;\">%1</p>")
                   .arg(facts.join(QStringLiteral("<br>")));
    out += QStringLiteral("<hr>");
    const QString content = parts.value(QStringLiteral("content")).toString();
    // HTML content goes through the sanitizer and is inserted as markup. Other content is escaped,
    // and pre-wrap keeps its line breaks and runs of spaces, which HTML would otherwise collapse.
    if (notehtml::isHtml(content)) {
        out += sanitizeRichHtml(content, RichLook::Paper);
    } else {
        out += QStringLiteral("<div style=\"line-height:150%; white-space:pre-wrap;\">") + escaped(content) +
               QStringLiteral("</div>");
    }
    if (const QStringList files = parts.value(QStringLiteral("files")).toStringList(); !files.isEmpty()) {
        out += QStringLiteral("<hr><p style=\"font-size:18px; font-weight:700;\">Dosyalar</p><ul>");
        for (const QString& file : files)
            out += QStringLiteral("<li>") + escaped(file) + QStringLiteral("</li>");
        out += QStringLiteral("</ul>");
    }
    out += QStringLiteral("</div>");
    return out;
}

QString NoteExporter::htmlPage(const QVariantMap& parts)
{
    // Both values go into one arg call, which fills the places in a single pass. With two chained
    // calls, a title containing "%2" would itself be replaced by the note's body. The declared
    // charset matches the UTF-8 bytes that exportTo makes.
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\"><title>%1</title></head>"
               "<body style=\"font-family:sans-serif; max-width:800px; margin:24px auto;\">\n%2\n"
               "</body></html>\n")
        .arg(escaped(parts.value(QStringLiteral("title")).toString()), printableHtml(parts));
}

QString NoteExporter::plainText(const QVariantMap& parts)
{
    QString out = parts.value(QStringLiteral("title")).toString() + QLatin1Char('\n');
    for (const auto& [key, label] :
         {std::pair{"created", "Oluşturuldu: "}, std::pair{"updated", "Güncellendi: "},
          std::pair{"category", "Kategori: "}}) {
        // The keys are plain ASCII, but the labels hold Turkish letters and must be decoded as
        // UTF-8; Latin-1 would garble them.
        if (const QString value = parts.value(QLatin1String(key)).toString(); !value.isEmpty())
            out += QString::fromUtf8(label) + value + QLatin1Char('\n');
    }
    if (const QStringList tags = parts.value(QStringLiteral("tags")).toStringList(); !tags.isEmpty())
        out += QStringLiteral("Etiketler: ") + tags.join(QStringLiteral(", ")) + QLatin1Char('\n');
    out += QLatin1Char('\n');
    const QString content = parts.value(QStringLiteral("content")).toString();
    if (notehtml::isHtml(content)) {
        // Read as the editor reads it: one line per block, the cells of a row apart.
        QTextDocument document;
        QTextCursor cursor(&document);
        notehtml::loadHtml(cursor, content);
        // Qt's rich text marks a line break inside a block with U+2028, which many text editors
        // don't show as a new line, so none may remain in the output.
        out += document.toPlainText().replace(QChar(0x2028), QLatin1Char('\n'));
    } else {
        out += content;
    }
    out += QLatin1Char('\n');
    if (const QStringList files = parts.value(QStringLiteral("files")).toStringList(); !files.isEmpty()) {
        out += QStringLiteral("\nDosyalar:\n");
        for (const QString& file : files)
            out += QStringLiteral("- ") + file + QLatin1Char('\n');
    }
    return out;
}

QString NoteExporter::writePdf(const QString& path, const QString& html, const QString& title)
{
    // Runs on a worker when called from exportTo, so it uses only its arguments and objects
    // created here.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    {
        // The inner scope destroys the writer before the commit, so the PDF is complete when the
        // file is put in place. Printing returns no result; a write that failed on the way
        // surfaces when commit refuses the file.
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Velmor"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        QTextDocument document;
        document.setHtml(html);
        document.print(&writer);
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

QString NoteExporter::fileName(const QString& title, const QString& extension)
{
    QString name;
    // The walk goes by UTF-16 unit, and half of a surrogate pair isn't printable, so emoji and
    // other characters beyond the basic plane drop out whole. "Plan: 3/4" with "pdf" becomes "Plan
    // 34.pdf".
    for (const QChar c : title.simplified()) {
        if (c.isPrint() && !QStringLiteral("\\/:*?\"<>|").contains(c))
            name += c;
    }
    // The limit of 80 applies to the title part, before the extension is added. Trimming again
    // removes a space that the cut or a dropped character left at an end.
    name = name.left(80).trimmed();
    // A leading dot would make the file hidden on Unix systems. A title of only dots ends up empty
    // here and takes the fallback name below.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Not");
    return name + QLatin1Char('.') + extension;
}

QUrl NoteExporter::suggestedFile(const QString& title, const QString& extension)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QUrl::fromLocalFile(QDir(folder).filePath(fileName(title, extension)));
}

QUrl NoteExporter::folderOf(const QUrl& file)
{
    return QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
}

bool NoteExporter::print(const QVariantMap& parts)
{
    // The print dialog is a widget: only a widget application can show it.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(parts.value(QStringLiteral("title")).toString());
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Yazdır"));
    // Cancelling also returns true: the result tells whether a dialog could be shown, not whether
    // anything was printed.
    if (dialog.exec() != QDialog::Accepted)
        return true;
    QTextDocument document;
    document.setHtml(printableHtml(parts));
    document.print(&printer);
    return true;
}

void NoteExporter::exportTo(const QUrl& file, const QString& kind, const QVariantMap& parts)
{
    // A plain path put into a QUrl, such as "/home/a/note.pdf", has no file scheme and isn't a
    // local file to Qt, so its text is used as the path.
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    // An empty path or an export already running ends the call without a finished signal, so
    // callers can't count on one answer per call.
    if (path.isEmpty() || m_busy)
        return;
    // The markup is made here (the sanitizer's tables are built once, on this thread); only the
    // writing goes to a worker.
    const QString title = parts.value(QStringLiteral("title")).toString();
    std::function<QString()> work;
    if (kind == QLatin1String("pdf")) {
        // The work captures copies and not this object, so the worker shares no state with it.
        work = [path, html = printableHtml(parts), title] { return writePdf(path, html, title); };
    } else {
        // Kinds other than "pdf" and "html" are written as plain text.
        const QByteArray bytes =
            (kind == QLatin1String("html") ? htmlPage(parts) : plainText(parts)).toUtf8();
        work = [path, bytes] { return writeFile(path, bytes); };
    }
    m_busy = true;
    emit busyChanged();
    BackgroundWork::run<QString>(this, std::move(work), [this, path](QString error) {
        // The flag is cleared before finished is emitted, so a handler of that signal can start
        // the next export straight away.
        m_busy = false;
        emit busyChanged();
        if (error.isEmpty())
            emit finished(true, QStringLiteral("Dışa aktarıldı: ") + path);
        else
            emit finished(false, QStringLiteral("Dışa aktarılamadı: ") + error);
    });
}
