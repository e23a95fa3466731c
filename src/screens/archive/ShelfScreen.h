#pragma once

#include "ShelfNoteModel.h"
#include "app/AppContext.h"
#include "app/LoadFailure.h"
#include "app/Screen.h"
#include "screens/notes/TransferProgress.h"

#include <QColor>

#include <optional>

struct HttpResponse;

// The frame that the archive and the trash share: a list of the user's archived or deleted notes,
// loaded page by page or found by a search on the service, with the same title bar, pagination
// bar and search dialog. Each screen gives its own shelf: endpoints, page count, texts and looks.
class ShelfScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString otherIcon READ otherIcon CONSTANT)
    Q_PROPERTY(QString otherTip READ otherTip CONSTANT)
    Q_PROPERTY(QString emptyIcon READ emptyIcon CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(QString cardIcon READ cardIcon CONSTANT)
    Q_PROPERTY(QColor cardIconColor READ cardIconColor CONSTANT)
    Q_PROPERTY(bool attachmentsOpen READ attachmentsOpen CONSTANT)
    Q_PROPERTY(QVariantList cardButtons READ cardButtons CONSTANT)
    Q_PROPERTY(ShelfNoteModel* notes READ notesModel CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY pagesChanged)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY pagesChanged)
    Q_PROPERTY(QVariantList pageNumbers READ pageNumbers NOTIFY pagesChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    // The active search as a chip ({kind, label, clearName}); its clear control runs clearSearch().
    Q_PROPERTY(QVariantList filterChips READ filterChips NOTIFY searchTextChanged)
    Q_PROPERTY(QString noMatchTitle READ noMatchTitle CONSTANT)
    // The attachment download of a shelf whose attachments open.
    Q_PROPERTY(TransferProgress* download READ download CONSTANT)
    // The latest page load or search, when it failed: the list stays and "Tekrar Dene" repeats it.
    Q_PROPERTY(LoadFailure* loadFailure READ loadFailure CONSTANT)
public:
    // What a card's button does to its note; each shelf offers its own.
    enum class CardAction { Unarchive, Delete, SetReminder, Restore, PermanentDelete };
    Q_ENUM(CardAction)

    // A button of a card: its text, icon, colour and the action it names to cardAction().
    struct CardButton {
        QString text;
        QString icon;
        QColor color;
        CardAction action;
    };

    struct Shelf {
        QString title;
        QString listPath;      // "/notes/archive"
        QString searchFlag;    // the search's second query pair: "archive" or "trash" = "true"
        int pageCount = 1;     // fixed after every page load; the service's count is not used
        const char* loadError; // console prefixes
        const char* searchError;
        QString loadFailed; // what the user is told when a page cannot be loaded
        QString searchTitle;
        QString searchHint;
        QString otherRoute; // the other shelf, opened from the title bar
        QString otherIcon;
        QString otherTip;
        QString emptyIcon;
        QString emptyText;
        QString cardIcon;
        QColor cardIconColor;
        bool attachmentsOpen = false; // rows drawn as links (archive) or greyed out (trash)
        QList<CardButton> buttons;
        std::function<QString(const Json&)> dateLine;
    };

    ShelfScreen(const AppContext& context, QString sessionCookie, QString username, Shelf shelf,
                QObject* parent = nullptr);
    QUrl qmlSource() const override;
    QString heading() const override { return m_shelf.title; }

    QString sessionCookie() const { return m_sessionCookie; }
    QString username() const { return m_username; }
    QString title() const { return m_shelf.title; }
    QString otherIcon() const { return m_shelf.otherIcon; }
    QString otherTip() const { return m_shelf.otherTip; }
    QString emptyIcon() const { return m_shelf.emptyIcon; }
    QString emptyText() const { return m_shelf.emptyText; }
    QString cardIcon() const { return m_shelf.cardIcon; }
    QColor cardIconColor() const { return m_shelf.cardIconColor; }
    bool attachmentsOpen() const { return m_shelf.attachmentsOpen; }
    QVariantList cardButtons() const;
    ShelfNoteModel* notesModel() { return &m_model; }
    const QList<NoteRecord>& noteList() const { return m_model.notes(); }
    bool isLoading() const { return m_isLoading; }
    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    QVariantList pageNumbers() const;
    QString searchText() const { return m_searchText; }
    TransferProgress* download() { return &m_download; }
    LoadFailure* loadFailure() { return &m_loadFailure; }

    // The title bar: search, home (closes this screen), the other shelf, the user menu.
    Q_INVOKABLE void showSearchDialog();
    QVariantList filterChips() const;
    static QString noMatchTitle();
    // "Temizle" of the search dialog, and the search chip's clear control.
    Q_INVOKABLE void clearSearch();
    Q_INVOKABLE void goHome();
    Q_INVOKABLE void openOtherShelf();
    Q_INVOKABLE void openProfile();
    Q_INVOKABLE void logout();

    // The pagination bar's buttons.
    Q_INVOKABLE void loadPage(int page);
    // A card's button (its action name and the card's row) and an attachment row of a card.
    Q_INVOKABLE virtual void cardAction(ShelfScreen::CardAction action, int row) = 0;
    Q_INVOKABLE virtual void attachmentTapped(int row, int attachmentIndex) = 0;

    // The search dialog's text: kept while the screen lives; each change searches at once.
    void setSearchText(const QString& text);

    // The notes of a list answer's body: data.notes (none when missing or null). ReadError when
    // there is no data object, when notes is no list or when one of its records is no map.
    static QList<NoteRecord> readNotes(Json body);

signals:
    void isLoadingChanged();
    void pagesChanged();
    void searchTextChanged();

protected:
    void onFirstShown() override;

    void search(const QString& query);
    // A change of one note (unarchive, delete, restore, permanent delete): on success page 1 is
    // loaded again and `successText` shown. A refusal is silent but for the console; an exchange that
    // brought no answer (the service down or silent past the time limit) is told after
    // `failureText`, since the user cannot tell it from a change still under way.
    void changeNote(const QByteArray& method, qint64 id, const QString& suffix, const QString& successText,
                    const QString& failureText, const char* errorPrefix);

    AppContext m_context;

private:
    // A list request: a page (`failureText` the shelf's own) or a search.
    struct ListRequest {
        QUrl url;
        int page = 1;
        int totalPages = 1;
        const char* errorPrefix = "";
        QString failureText;
    };
    void fetchList(const ListRequest& request);
    void applyList(const HttpResponse& response, const ListRequest& request);
    void setLoading(bool value);
    void openShelfRoute(const QString& route);

    const QString m_sessionCookie;
    const QString m_username;
    const Shelf m_shelf;
    ShelfNoteModel m_model;
    bool m_isLoading = false;
    int m_currentPage = 1;
    int m_totalPages = 1;
    QString m_searchText;
    // Page loads and searches overlap freely; only the answer to the latest one may change the
    // list, so that a late answer to an older search text never replaces a newer one's.
    quint64 m_latestList = 0;
    // The latest page load or search asked for: what "Tekrar Dene" asks for again.
    ListRequest m_latestRequest;
    TransferProgress m_download{this};
    LoadFailure m_loadFailure;
};
