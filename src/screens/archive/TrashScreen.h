#pragma once

#include "ShelfScreen.h"

// The user's deleted notes: restore one, or delete it for good after a confirmation. Their files
// are listed but cannot be downloaded.
class TrashScreen : public ShelfScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
public:
    static constexpr int pageCount = 3;

    TrashScreen(const AppContext& context, QString sessionCookie, QString username,
                QObject* parent = nullptr);

    Q_INVOKABLE void _loadDeletedNotes(int page) { loadPage(page); }
    Q_INVOKABLE void _searchDeletedNotes(const QString& query) { search(query); }
    void _restoreNote(qint64 id);
    void _showDeleteConfirmation(qint64 id);
    void _permanentDelete(qint64 id);

    // "Silindi: " and the day of deleted_at, or of updated_at when deleted_at is missing or null.
    static QString dateLine(const Json& note);

    void cardAction(CardAction action, int row) override;
    void attachmentTapped(int row, int attachmentIndex) override;
};
