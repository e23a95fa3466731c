#pragma once

#include "NoteListModel.h"
#include "TransferProgress.h"
#include "app/AppContext.h"
#include "app/LoadFailure.h"
#include "app/Screen.h"
#include "model/NoteRecords.h"
#include "model/NoteSearch.h"

#include <QTimer>

struct HttpResponse;

class HomeScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
    Q_PROPERTY(QString username READ username CONSTANT)
    Q_PROPERTY(NoteListModel* visibleNotes READ visibleNotes CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY unreadCountChanged)
    Q_PROPERTY(int currentPage READ currentPage NOTIFY pagesChanged)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY pagesChanged)
    Q_PROPERTY(QVariantList pageNumbers READ pageNumbers NOTIFY pagesChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    // The active search and filters, one chip each ({kind, label, clearName}), and whether any is.
    Q_PROPERTY(QVariantList filterChips READ filterChips NOTIFY filtersChanged)
    Q_PROPERTY(bool filtersActive READ filtersActive NOTIFY filtersChanged)
    Q_PROPERTY(QString noMatchTitle READ noMatchTitle CONSTANT)
    Q_PROPERTY(QString noMatchHint READ noMatchHint CONSTANT)
    Q_PROPERTY(TransferProgress* download READ download CONSTANT)
    // The latest page load, when it failed: the list stays as it was and "Tekrar Dene" repeats it.
    Q_PROPERTY(LoadFailure* loadFailure READ loadFailure CONSTANT)
public:
    static constexpr int welcomeDelayMs = 3000;

    HomeScreen(const AppContext& context, QString sessionCookie, QString username, QObject* parent = nullptr);
    QUrl qmlSource() const override;
    QString heading() const override { return QStringLiteral("Notlarım"); }

    QString sessionCookie() const { return m_sessionCookie; }
    QString username() const { return m_username; }
    NoteListModel* visibleNotes() { return &m_visible; }
    const QList<NoteRecord>& notes() const { return m_notes; }
    const QList<Category>& categories() const { return m_categories; }
    const QList<Tag>& popularTags() const { return m_popularTags; }
    std::optional<Category> selectedCategory() const { return m_selectedCategory; }
    std::optional<QString> selectedTag() const { return m_selectedTag; }
    const std::optional<Json>& currentPlan() const { return m_currentPlan; }
    bool isLoading() const { return m_isLoading; }
    int unreadCount() const { return m_unreadCount; }
    QString badgeText() const;
    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    QVariantList pageNumbers() const;
    QString searchText() const { return m_searchText; }
    QVariantList filterChips() const;
    bool filtersActive() const;
    static QString noMatchTitle();
    static QString noMatchHint();
    TransferProgress* download() { return &m_download; }
    LoadFailure* loadFailure() { return &m_loadFailure; }

    Q_INVOKABLE void _loadNotes(int page = 1);
    Q_INVOKABLE void _loadCategories();
    Q_INVOKABLE void _loadPopularTags();
    Q_INVOKABLE void _loadNotificationCount();
    Q_INVOKABLE void _loadUserSubscription();
    Q_INVOKABLE void _initializePushNotifications();
    Q_INVOKABLE void _filterNotes(const QString& query);
    Q_INVOKABLE void _showSearchDialog();
    Q_INVOKABLE void _showFiltersDialog();
    Q_INVOKABLE void _showMessage(const QString& text);
    Q_INVOKABLE void _logout();
    // The archive and trash buttons of the top bar.
    Q_INVOKABLE void _openArchive();
    Q_INVOKABLE void _openTrash();
    // The bell: the notification list; the unread count is loaded again when it closes.
    Q_INVOKABLE void _openNotifications();
    // The user menu's entry with the user's name.
    Q_INVOKABLE void _openProfile();

    // A card's tap: the note's detail screen, on the very record of the list; page 1 is reloaded
    // when it closes.
    Q_INVOKABLE void _openNoteAt(int row);
    void _openNote(const NoteRecord& note);
    // The "+" button: note creation with the loaded categories and popular tags; page 1 is
    // reloaded when it closes, either way.
    Q_INVOKABLE void _openCreateNote();

    // The card menu (menu value and the card's row in the visible list) and its actions.
    Q_INVOKABLE void _handleNoteAction(const QString& value, int row);
    // What printing and export write out of the note of a card.
    Q_INVOKABLE QVariantMap exportPartsAt(int row) const;
    void _handleNoteAction(const QString& value, const NoteRecord& note);
    void _togglePin(const NoteRecord& note);
    void _archiveNote(const NoteRecord& note);
    void _deleteNote(const NoteRecord& note);
    void _copyNote(const NoteRecord& note);
    void _shareNote(const NoteRecord& note);
    // An attachment row of a card: the record's download_url and file_name.
    Q_INVOKABLE void _openAttachmentAt(int row, int attachmentIndex);
    void _openAttachment(const QString& address, const std::optional<QString>& fileName);

    // A chip's clear control: the search shows the whole page again; a category or tag filter is
    // dropped and page 1 loaded.
    Q_INVOKABLE void _clearFilter(const QString& kind);

    // Sets both filters (from the filters dialog) and loads page 1.
    void applyFilters(std::optional<Category> category, std::optional<QString> tag);

    // A page answer read by the rules of the page load: its notes and page numbers; ReadError when
    // it cannot be read.
    struct Page {
        QList<NoteRecord> notes;
        int page = 1;
        int totalPages = 1;
    };
    static Page readNotesPage(Json body);

    // For tests: the welcome message's delay.
    void setWelcomeDelayForTesting(int ms) { m_welcomeDelayMs = ms; }

signals:
    void isLoadingChanged();
    void unreadCountChanged();
    void pagesChanged();
    void searchTextChanged();
    void filtersChanged();

protected:
    void onFirstShown() override;

private:
    void setLoading(bool value);
    // Applies a page answer; a failure keeps the list and offers "Tekrar Dene".
    void onNotesAnswer(const HttpResponse& response);
    void setNotes(QList<NoteRecord> notes);
    // The records of the page were changed in place: the search texts and the cards are made anew.
    void recordsChanged();
    // api::getData of a session endpoint.
    void loadData(const QString& path, const char* errorPrefix, std::function<void(const Json&)> onData);
    // Sends a pin, archive or delete request and handles its answer the common way.
    void runNoteChange(const QByteArray& method, const NoteRecord& note, const QString& suffix,
                       const QString& successText);

    AppContext m_context;
    const QString m_sessionCookie;
    const QString m_username;

    QList<NoteRecord> m_notes;
    NoteListModel m_visible;
    NoteSearch m_search;
    QList<Category> m_categories;
    QList<Tag> m_popularTags;
    std::optional<Category> m_selectedCategory;
    std::optional<QString> m_selectedTag;
    std::optional<Json> m_currentPlan;
    QString m_searchText;
    bool m_isLoading = false;
    // The newest page load: an older one's answer, arriving after it was sent, is dropped.
    quint64 m_latestLoad = 0;
    // The page of the latest load: what "Tekrar Dene" asks for again.
    int m_requestedPage = 1;
    // The newest count of unread notifications asked for; an older answer is dropped.
    quint64 m_latestCount = 0;
    int m_unreadCount = 0;
    int m_currentPage = 1;
    int m_totalPages = 1;
    QTimer* m_welcomeTimer = nullptr;
    int m_welcomeDelayMs = welcomeDelayMs;
    TransferProgress m_download{this};
    LoadFailure m_loadFailure;
};
