/*
 * Supplies the trash's side of the shared shelf screen: its Shelf of endpoints, texts and looks,
 * and the two actions a deleted note allows. cardAction() turns a row into a note id; restoring is
 * sent at once, while erasing for good first passes through a confirmation dialog. Both requests
 * end in the base's changeNote(), which loads page 1 again on success. Attachments are refused
 * with a message, without looking at the record.
 */
#include "TrashScreen.h"

#include "app/ConfirmDialog.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "app/Routes.h"
#include "base/Palette.h"

namespace {

// Called for the base constructor's argument, before the screen exists, so it relies on constants
// and static functions only.
ShelfScreen::Shelf trashShelf()
{
    ShelfScreen::Shelf shelf;
    shelf.title = QStringLiteral("Çöp Kutusu");
    shelf.listPath = QStringLiteral("/notes/trash");
    shelf.searchFlag = QStringLiteral("trash");
    shelf.pageCount = TrashScreen::pageCount;
    shelf.loadError = "Error loading trash:";
    shelf.searchError = "Error searching deleted notes:";
    shelf.loadFailed = QStringLiteral("Çöp kutusu yüklenemedi");
    shelf.searchTitle = QStringLiteral("Çöp Kutusunda Arama");
    shelf.searchHint = QStringLiteral("Silinmiş notlarda ara...");
    shelf.otherRoute = routes::archive;
    shelf.otherIcon = QStringLiteral("archive");
    shelf.otherTip = QStringLiteral("Arşiv");
    shelf.emptyIcon = QStringLiteral("delete");
    shelf.emptyText = QStringLiteral("Çöp kutusu boş");
    shelf.cardIcon = QStringLiteral("delete");
    shelf.cardIconColor = palette::error;
    shelf.attachmentsOpen = false;
    // Erasing is offered as PermanentDelete, not as Delete: Delete is the archive's move to the
    // trash and is ignored by this screen's cardAction().
    shelf.buttons = {{QStringLiteral("Geri Yükle"), QStringLiteral("restore"), palette::primary,
                      ShelfScreen::CardAction::Restore},
                     {QStringLiteral("Kalıcı Sil"), QStringLiteral("delete_forever"), palette::error,
                      ShelfScreen::CardAction::PermanentDelete}};
    shelf.dateLine = &TrashScreen::dateLine;
    return shelf;
}

} // namespace

TrashScreen::TrashScreen(const AppContext& context, QString sessionCookie, QString username, QObject* parent)
    : ShelfScreen(context, std::move(sessionCookie), std::move(username), trashShelf(), parent)
{
}

QString TrashScreen::dateLine(const Json& note)
{
    const Json* deleted = json::member(note, "deleted_at");
    // A record whose deleted_at is missing or null is dated by its last update instead. The choice
    // looks only at null, so any other deleted_at value is used as it is.
    const char* key = deleted && !deleted->is_null() ? "deleted_at" : "updated_at";
    return QStringLiteral("Silindi: ") +
           notes::formatDate(json::text(note, key), QDateTime::currentDateTime(), notes::DateStyle::DayInUtc);
}

void TrashScreen::_restoreNote(qint64 id)
{
    // For note 42 this sends POST to /notes/42/restore.
    changeNote("POST", id, QStringLiteral("/restore"), QStringLiteral("Not geri yüklendi!"),
               QStringLiteral("Not geri yüklenemedi"), "Error restoring note:");
}

// Only asks; the request is sent from the dialog's result callback. The id is captured by value,
// so the answer applies to the note that was pressed even if the list has been replaced while the
// dialog was open.
void TrashScreen::_showDeleteConfirmation(qint64 id)
{
    ConfirmDialog::Texts texts{
        QStringLiteral("Kalıcı Silme"),
        palette::text,
        QStringLiteral("Bu notu kalıcı olarak silmek istediğinizden emin misiniz? Bu işlem geri alınamaz."),
        QStringLiteral("İptal"),
        QStringLiteral("Sil"),
        palette::error};
    texts.textColor = palette::mutedText;
    texts.confirmFilled = false;
    m_context.navigator->showDialog(new ConfirmDialog(texts), true, this,
                                    [this, id](const QVariant& confirmed) {
                                        // A result that is not true, including an empty one,
                                        // leaves the note in the trash.
                                        if (confirmed.toBool())
                                            _permanentDelete(id);
                                    });
}

// Sends the request without asking, so a button must go through _showDeleteConfirmation() first.
// For note 42 it is DELETE on /notes/42/permanent; without the suffix it would be the address the
// archive uses to move a note to the trash.
void TrashScreen::_permanentDelete(qint64 id)
{
    changeNote("DELETE", id, QStringLiteral("/permanent"), QStringLiteral("Not kalıcı olarak silindi!"),
               QStringLiteral("Not kalıcı olarak silinemedi"), "Error permanently deleting note:");
}

void TrashScreen::cardAction(CardAction action, int row)
{
    // The row is turned into an id right away, because a reload can put another note in the same
    // row.
    const std::optional<qint64> id = notesModel()->idAt(row);
    if (!id)
        return;
    switch (action) {
    case CardAction::Restore:
        return _restoreNote(*id);
    case CardAction::PermanentDelete:
        return _showDeleteConfirmation(*id);
    case CardAction::Unarchive:
    case CardAction::Delete:
    case CardAction::SetReminder:
        // Not offered on this shelf.
        return;
    }
}

// Both arguments are unnamed because the reply is the same for each row and attachment.
void TrashScreen::attachmentTapped(int, int)
{
    // A deleted note's files are never fetched, whatever the record holds.
    m_context.messages->show(
        QStringLiteral("⚠️ Çöp kutusundaki dosyalar indirilemez. Önce notu geri yükleyin."),
        palette::warning);
}
