#pragma once

#include "api/HttpClient.h"

#include <QObject>
#include <QPointer>

#include <functional>

class Screen;

// Requests that change a note (saves, file uploads and removals). Once sent they complete even
// when their screen closes meanwhile: the reply belongs to this object, which lives as long as the
// HTTP client, not to the screen. Only the answer is dropped when the screen has gone.
class NoteWrites : public QObject {
    Q_OBJECT
public:
    // The one instance that goes with this HTTP client.
    static NoteWrites& of(HttpClient& http);

    // `onAnswer` runs only while `screen` is still shown; `afterwards` runs in every case, after it,
    // and must not touch the screen.
    void send(const HttpRequest& request, Screen* screen, HttpClient::Callback onAnswer,
              std::function<void()> afterwards = {});

    int pending() const { return m_pending; }
    // Runs `then` once no write is under way (at once when none is), unless `context` has gone.
    void whenSettled(QObject* context, std::function<void()> then);

    // An editor has written a saved note back into the record it shares with the notes list.
    void announceWriteBack() { emit recordWrittenBack(); }

signals:
    void settled();
    void recordWrittenBack();

private:
    explicit NoteWrites(HttpClient& http);

    HttpClient& m_http;
    int m_pending = 0;
};
