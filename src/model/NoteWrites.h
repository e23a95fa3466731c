#pragma once

#include "api/HttpClient.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// Requests that change a note (saves, file uploads and removals). Once sent they complete even
// when their screen closes meanwhile: the reply belongs to this object, which lives as long as the
// HTTP client, not to the screen. Only the answer is dropped when the screen has gone.
// Saves of one note (PUTs to its address) go out one at a time, in the order they were made: two
// at once could reach the service in either order and leave the older text stored, and their
// answers could come back in either order.
class NoteWrites : public QObject {
    Q_OBJECT
public:
    // The one instance that goes with this HTTP client.
    static NoteWrites& of(HttpClient& http);

    // `onAnswer` runs only while `screen` is still shown; `afterwards` runs in every case, after it,
    // and must not touch the screen. The change is open in the ledger from now on, while it waits
    // its turn too; a save's subject is the note's address.
    ChangeToken send(HttpRequest request, QObject* screen, HttpClient::Callback onAnswer,
                     std::function<void()> afterwards = {});

    // The subject under which the ledger counts the saves of the note at this address.
    static QString savesOf(const QUrl& noteAddress);

    // An editor has written a saved note back into the record it shares with the notes list.
    void announceWriteBack() { emit recordWrittenBack(); }

signals:
    void recordWrittenBack();

private:
    explicit NoteWrites(HttpClient& http);
    // `note`: the note the request saves, empty for other writes.
    void sendNow(const QString& note, const HttpRequest& request, QObject* screen,
                 HttpClient::Callback onAnswer, std::function<void()> afterwards);
    // A save of this note was answered: the next one waiting goes out.
    void sendNextSave(const QString& note);

    HttpClient& m_http;
    // Per note address with a save under way: the saves made meanwhile, to send in turn.
    QHash<QString, QList<std::function<void()>>> m_waitingSaves;
};
