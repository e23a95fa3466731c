#pragma once

#include "ShelfScreen.h"

// The user's archived notes: return one to the notes, move it to the trash, ask for a reminder on
// it, download its files.
class ArchiveScreen : public ShelfScreen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by C++")
public:
    static constexpr int pageCount = 5;

    ArchiveScreen(const AppContext& context, QString sessionCookie, QString username,
                  QObject* parent = nullptr);

    Q_INVOKABLE void _loadArchivedNotes(int page) { loadPage(page); }
    Q_INVOKABLE void _searchArchivedNotes(const QString& query) { search(query); }
    void _unarchiveNote(qint64 id);
    void _deleteNote(qint64 id);
    void _setReminder(qint64 id);
    void _openAttachment(const QString& address, const std::optional<QString>& fileName);

    // "Arşivlendi: " and the archiving day.
    static QString dateLine(const Json& note);

    void cardAction(CardAction action, int row) override;
    void attachmentTapped(int row, int attachmentIndex) override;
};
