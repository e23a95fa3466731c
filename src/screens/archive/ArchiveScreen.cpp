/*
 * Supplies the archive's side of the shared shelf screen: a filled-in Shelf that the base class
 * reads for its endpoints, texts and looks, and the actions behind a card's buttons. A button
 * press arrives in cardAction() as a row, which the model turns into a note id for the matching
 * action. Unarchiving and deleting go through the base's changeNote(), which loads the list again
 * on success, while a reminder is sent from here and leaves the list alone. An attachment tap
 * skips the id and starts a download from the record itself.
 */
#include "ArchiveScreen.h"

#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/MessageLine.h"
#include "app/Routes.h"
#include "base/Logging.h"
#include "base/Palette.h"
#include "model/NoteWrites.h"
#include "screens/notes/AttachmentDownload.h"

#include <QDebug>

namespace {

// Runs while the constructor's arguments for the base are being built, so no screen object exists
// yet. That is why it is a free function and why the date line is passed as a static member
// function.
ShelfScreen::Shelf archiveShelf()
{
    ShelfScreen::Shelf shelf;
    shelf.title = QStringLiteral("Arşiv");
    shelf.listPath = QStringLiteral("/notes/archive");
    shelf.searchFlag = QStringLiteral("archive");
    shelf.pageCount = ArchiveScreen::pageCount;
    shelf.loadError = "Error loading archive:";
    shelf.searchError = "Error searching archived notes:";
    shelf.loadFailed = QStringLiteral("Arşiv yüklenemedi");
    shelf.searchTitle = QStringLiteral("Arşivde Arama");
    shelf.searchHint = QStringLiteral("Arşivlenmiş notlarda ara...");
    shelf.otherRoute = routes::trash;
    shelf.otherIcon = QStringLiteral("delete");
    shelf.otherTip = QStringLiteral("Çöp Kutusu");
    shelf.emptyIcon = QStringLiteral("archive");
    shelf.emptyText = QStringLiteral("Arşivlenmiş not yok");
    shelf.cardIcon = QStringLiteral("archive");
    shelf.cardIconColor = palette::warning;
    shelf.attachmentsOpen = true;
    // cardButtons() hands these to QML in this order. An action offered here also needs its own
    // case in cardAction(), otherwise its button does nothing.
    shelf.buttons = {{QStringLiteral("Arşivden Çıkar"), QStringLiteral("unarchive"), palette::success,
                      ShelfScreen::CardAction::Unarchive},
                     {QStringLiteral("Çöp Kutusu"), QStringLiteral("delete"), palette::error,
                      ShelfScreen::CardAction::Delete},
                     {QStringLiteral("Hatırlatıcı"), QStringLiteral("notifications"), palette::violet,
                      ShelfScreen::CardAction::SetReminder}};
    shelf.dateLine = &ArchiveScreen::dateLine;
    return shelf;
}

} // namespace

ArchiveScreen::ArchiveScreen(const AppContext& context, QString sessionCookie, QString username,
                             QObject* parent)
    : ShelfScreen(context, std::move(sessionCookie), std::move(username), archiveShelf(), parent)
{
}

QString ArchiveScreen::dateLine(const Json& note)
{
    return QStringLiteral("Arşivlendi: ") + notes::formatDate(json::text(note, "archived_at"),
                                                              QDateTime::currentDateTime(),
                                                              notes::DateStyle::DayInUtc);
}

void ArchiveScreen::_unarchiveNote(qint64 id)
{
    // For note 42 this sends PUT to /notes/42/unarchive.
    changeNote("PUT", id, QStringLiteral("/unarchive"), QStringLiteral("Not arşivden çıkarıldı!"),
               QStringLiteral("Not arşivden çıkarılamadı"), "Error unarchiving note:");
}

void ArchiveScreen::_deleteNote(qint64 id)
{
    // The empty suffix addresses the note itself, so note 42 gets DELETE on /notes/42, which is
    // the move to the trash. Erasing for good is a different address, used by the trash screen.
    changeNote("DELETE", id, QString(), QStringLiteral("Not çöp kutusuna taşındı!"),
               QStringLiteral("Not çöp kutusuna taşınamadı"), "Error deleting note:");
}

// Does not use changeNote(): the request carries a JSON body, the list is not loaded again, and
// failures have a message of their own.
void ArchiveScreen::_setReminder(qint64 id)
{
    const QUrl url = api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/notes/%1/reminder").arg(id));
    NoteWrites::of(*m_context.http)
        .send(api::request("POST", url, ApiConfig::getHeaders(sessionCookie()), Json{{"note_id", id}}), this,
              [this](const HttpResponse& response) {
                  try {
                      // Thrown only to reach the catch below, so that a failed exchange and an
                      // unreadable answer end in the same log line and the same message.
                      if (response.failed())
                          throw ReadError::failure(response.transportError);
                      // A refusal by the service is silent; only an answer that cannot be read
                      // tells the user the feature is not there yet.
                      if (response.status != 200)
                          return;
                      if (json::requireBool(api::parseBody(response), "success"))
                          m_context.messages->show(QStringLiteral("Hatırlatıcı ayarlandı!"));
                  } catch (const ReadError& error) {
                      qCDebug(lcArchive).noquote() << "Error setting reminder:" << error.description();
                      m_context.messages->show(QStringLiteral("Hatırlatıcı özelliği yakında eklenecek!"));
                  }
              });
}

// The progress object belongs to the screen, so downloads started from different cards all report
// to the same one.
void ArchiveScreen::_openAttachment(const QString& address, const std::optional<QString>& fileName)
{
    AttachmentDownload::start(m_context, sessionCookie(), address, fileName, this, *download(),
                              palette::error);
}

void ArchiveScreen::cardAction(CardAction action, int row)
{
    // Empty when the row is outside the list or its record has no integer id; no request is made
    // then.
    const std::optional<qint64> id = notesModel()->idAt(row);
    if (!id)
        return;
    // There is no default case, so a compiler that checks enum switches can point here when
    // CardAction gains a value.
    switch (action) {
    case CardAction::Unarchive:
        return _unarchiveNote(*id);
    case CardAction::Delete:
        return _deleteNote(*id);
    case CardAction::SetReminder:
        return _setReminder(*id);
    case CardAction::Restore:
    case CardAction::PermanentDelete:
        // Not offered on this shelf.
        return;
    }
}

void ArchiveScreen::attachmentTapped(int row, int attachmentIndex)
{
    // A row outside the list gives a null pointer here, and a tap for which no source is found is
    // ignored.
    if (const auto source = AttachmentDownload::sourceOf(notesModel()->noteAt(row).get(), attachmentIndex))
        _openAttachment(source->address, source->fileName);
}
