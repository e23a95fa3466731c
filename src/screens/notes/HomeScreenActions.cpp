// The note card actions of the notes home.
#include "AttachmentDownload.h"
#include "HomeDialogs.h"
#include "HomeScreen.h"
#include "NoteExporter.h"
#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/ConfirmDialog.h"
#include "app/DesktopServices.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "app/Routes.h"
#include "base/Logging.h"
#include "base/Palette.h"
#include "body/NoteHtml.h"
#include "model/NoteWrites.h"

#include <QDebug>
#include <QTextCursor>
#include <QTextDocument>

// The row is looked up in m_visible at the moment of the call; a row that yields no record opens
// nothing.
void HomeScreen::_openNoteAt(int row)
{
    if (const NoteRecord note = m_visible.noteAt(row))
        _openNote(note);
}

void HomeScreen::_openNote(const NoteRecord& note)
{
    // This runs on each opening of a note, and Qt::UniqueConnection keeps the connection below
    // single. Without it, one save would raise recordsChanged once for every note opened so far.
    NoteWrites& writes = NoteWrites::of(*m_context.http);
    // The editor writes a manual save into this very record: the card and the search follow it.
    connect(&writes, &NoteWrites::recordWrittenBack, this, &HomeScreen::recordsChanged, Qt::UniqueConnection);
    Screen* detail =
        routes::create(routes::noteDetail, m_context, {.sessionCookie = m_sessionCookie, .note = note});
    // The value handed back is ignored: the list is reloaded whether or not the screen reports a
    // change.
    m_context.navigator->push(detail, this, [this](const QVariant&) {
        // The editor's saves still under way (an auto-save sent on closing among them) land
        // before page 1 is asked for, so that the page shows them.
        m_context.http->ledger().whenSettled(this, [this] { _loadNotes(1); });
    });
}

void HomeScreen::_openCreateNote()
{
    RouteArgs args{.sessionCookie = m_sessionCookie};
    // Both lists go along as constant copies, so a reload that replaces m_categories or
    // m_popularTags while the screen is open does not alter what it was given.
    args.categories = std::make_shared<const QList<Category>>(m_categories);
    args.popularTags = std::make_shared<const QList<Tag>>(m_popularTags);
    m_context.navigator->push(routes::create(routes::createNote, m_context, args), this,
                              [this](const QVariant&) {
                                  // A creation or an upload still under way lands before page 1 is asked for.
                                  m_context.http->ledger().whenSettled(this, [this] { _loadNotes(1); });
                              });
}

// Resolves the row first and then leaves the choice of action to the overload that takes a record;
// a row without a record drops the action.
void HomeScreen::_handleNoteAction(const QString& value, int row)
{
    if (const NoteRecord note = m_visible.noteAt(row))
        _handleNoteAction(value, note);
}

// A row without a record gives an empty map, so the caller needs no check of its own before
// reading it.
QVariantMap HomeScreen::exportPartsAt(int row) const
{
    const NoteRecord note = m_visible.noteAt(row);
    return note ? NoteExporter::partsOf(*note) : QVariantMap();
}

// "pin" and "unpin" lead to the same method, which goes by the record's state and not by the word.
// A value not listed here does nothing.
void HomeScreen::_handleNoteAction(const QString& value, const NoteRecord& note)
{
    if (value == QLatin1String("share"))
        _shareNote(note);
    else if (value == QLatin1String("pin") || value == QLatin1String("unpin"))
        _togglePin(note);
    else if (value == QLatin1String("archive"))
        _archiveNote(note);
    else if (value == QLatin1String("copy"))
        _copyNote(note);
    else if (value == QLatin1String("delete"))
        _deleteNote(note);
}

// Common path of pinning, archiving and deleting. The suffix is appended to the note's own path,
// so an empty one addresses the note itself, as the delete does. The record is dereferenced at
// once and must not be null.
void HomeScreen::runNoteChange(const QByteArray& method, const NoteRecord& note, const QString& suffix,
                               const QString& successText)
{
    m_context.http->send(
        api::request(method, api::url(ApiConfig::apiBaseUrl(), notes::notePath(*note) + suffix),
                     ApiConfig::getHeaders(m_sessionCookie)),
        this, [this, successText](const HttpResponse& response) {
            try {
                // A transport failure is thrown so that it ends in the same catch, and the same
                // wording, as an answer that cannot be read.
                if (response.failed())
                    throw ReadError::failure(response.transportError);
                // Only 200 counts as success here: a 204, for example, is shown as an HTTP error
                // and the list is not reloaded.
                if (response.status != 200) {
                    m_context.messages->show(QStringLiteral("HTTP Hatası: %1").arg(response.status));
                    return;
                }
                const Json body = api::parseBody(response);
                if (json::requireBool(body, "success")) {
                    // The list is asked for again instead of being patched in place, so order and
                    // pin state come from the service.
                    _loadNotes(1);
                    m_context.messages->show(successText);
                } else {
                    m_context.messages->show(QStringLiteral("API Hatası: ") +
                                             json::textOr(body, "message", QString()));
                }
            } catch (const ReadError& error) {
                m_context.messages->show(QStringLiteral("Hata: ") + api::shownText(error, lcNotes));
            }
        });
}

// The record's present state picks the direction: a note pinned on the home gets "/unpin", another
// one "/pin".
void HomeScreen::_togglePin(const NoteRecord& note)
{
    if (notes::isPinnedOnHome(*note))
        runNoteChange("PUT", note, QStringLiteral("/unpin"), QStringLiteral("Not sabitleme kaldırıldı!"));
    else
        runNoteChange("PUT", note, QStringLiteral("/pin"), QStringLiteral("Not sabitlendi!"));
}

void HomeScreen::_archiveNote(const NoteRecord& note)
{
    runNoteChange("PUT", note, QStringLiteral("/archive"), QStringLiteral("Not arşivlendi!"));
}

// Nothing is sent until the dialog is answered. The record is captured by value, so the answer
// applies to the note chosen even if the rows have changed meanwhile.
void HomeScreen::_deleteNote(const NoteRecord& note)
{
    ConfirmDialog::Texts texts{QStringLiteral("Not Sil"),
                               Qt::white,
                               QStringLiteral("Bu notu çöp kutusuna taşımak istediğinizden emin misiniz?"),
                               QStringLiteral("İptal"),
                               QStringLiteral("Sil"),
                               palette::error};
    texts.textColor = palette::mutedText;
    m_context.navigator->showDialog(
        new ConfirmDialog(texts), true, this, [this, note](const QVariant& confirmed) {
            // An invalid QVariant converts to false, so a dialog closed without an answer deletes
            // nothing.
            if (confirmed.toBool())
                runNoteChange("DELETE", note, QString(), QStringLiteral("Not çöp kutusuna taşındı!"));
        });
}

// Puts the note on the clipboard, as plain text alone or, for an HTML body, as text and HTML
// together, so that the program pasted into can take the form it understands.
void HomeScreen::_copyNote(const NoteRecord& note)
{
    // A missing title or body becomes an empty string, and the copy still goes ahead.
    const QString title = json::text(*note, "title").value_or(QString());
    const QString body = json::text(*note, "content").value_or(QString());
    if (!notehtml::isHtml(body)) {
        m_context.desktop->setClipboardText(title + QStringLiteral("\n\n") + body);
    } else {
        // Read through the editor's own reader: the clipboard gets the tags the editor keeps and
        // nothing else of an untrusted body, and its readable text without any tag.
        QTextDocument document;
        // The document is a temporary one without a view; it serves both forms below, so the text
        // and the HTML come from the same reading of the body.
        QTextCursor cursor(&document);
        notehtml::loadHtml(cursor, body);
        // The title is plain text and has to be escaped before it enters markup: "a < b" becomes
        // "a &lt; b". An empty title adds no heading.
        const QString titleHtml =
            title.isEmpty() ? QString()
                            : QStringLiteral("<h1>") + title.toHtmlEscaped() + QStringLiteral("</h1>");
        m_context.desktop->setClipboardContent(title + QStringLiteral("\n\n") + document.toPlainText(),
                                               titleHtml + notehtml::writeHtml(document));
    }
    m_context.messages->show(QStringLiteral("Not panoya kopyalandı!"));
}

// Unlike runNoteChange, this needs the answer's data, so it reads the response itself and leaves
// at the first step that fails.
void HomeScreen::_shareNote(const NoteRecord& note)
{
    m_context.http->send(
        api::request("POST",
                     api::url(ApiConfig::apiBaseUrl(), notes::notePath(*note) + QStringLiteral("/share")),
                     ApiConfig::getHeaders(m_sessionCookie)),
        this, [this](const HttpResponse& response) {
            if (response.failed()) {
                m_context.messages->show(QStringLiteral("Hata: ") + response.transportError);
                return;
            }
            // Tested before the general status check, which would otherwise show an expired
            // session as a bare HTTP error.
            if (response.status == 401) {
                m_context.messages->show(QStringLiteral("Oturum süresi doldu. Lütfen tekrar giriş yapın."),
                                         palette::error);
                return;
            }
            if (response.status != 200) {
                m_context.messages->show(QStringLiteral("HTTP Hatası: %1").arg(response.status));
                return;
            }
            Json body;
            try {
                body = api::parseBody(response);
            } catch (const ReadError& error) {
                // The reason goes to the log only; the user gets a general sentence.
                qCDebug(lcNotes).noquote() << "Share answer unreadable:" << error.description();
                m_context.messages->show(QStringLiteral("Sunucu yanıtı işlenirken hata oluştu"));
                return;
            }
            const Json* data = json::member(body, "data");
            // Members are looked up only in an object: with "data" missing, or holding a string,
            // link stays null and the error message below is shown.
            const Json* link = data && data->is_object() ? json::member(*data, "share_url") : nullptr;
            if (link && !link->is_null()) {
                m_context.navigator->showDialog(new ShareDialog(notes::textForm(*link), m_context), true,
                                                this);
                return;
            }
            // A missing message and a JSON null are treated alike: {"message": null} shows the
            // fallback text.
            const Json* message = json::member(body, "message");
            m_context.messages->show(QStringLiteral("Paylaşım hatası: ") +
                                     (message && !message->is_null()
                                          ? notes::textForm(*message)
                                          : QStringLiteral("Bilinmeyen paylaşım hatası")));
        });
}

// Nothing happens when sourceOf finds no source for this index. The local record is held until the
// call below has returned.
void HomeScreen::_openAttachmentAt(int row, int attachmentIndex)
{
    const NoteRecord note = m_visible.noteAt(row);
    if (const auto source = AttachmentDownload::sourceOf(note.get(), attachmentIndex))
        _openAttachment(source->address, source->fileName);
}

void HomeScreen::_openAttachment(const QString& address, const std::optional<QString>& fileName)
{
    AttachmentDownload::start(m_context, m_sessionCookie, address, fileName, this, m_download);
}
