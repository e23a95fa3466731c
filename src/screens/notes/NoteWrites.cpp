#include "NoteWrites.h"

#include "BackgroundWork.h"
#include "app/Screen.h"

NoteWrites::NoteWrites(HttpClient& http) : QObject(&http), m_http(http) {}

NoteWrites& NoteWrites::of(HttpClient& http)
{
    if (auto* existing = http.findChild<NoteWrites*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new NoteWrites(http);
}

void NoteWrites::send(const HttpRequest& request, Screen* screen, HttpClient::Callback onAnswer,
                      std::function<void()> afterwards)
{
    ++m_pending;
    m_http.send(request, this,
                [this, guard = QPointer<QObject>(screen), onAnswer = std::move(onAnswer),
                 afterwards = std::move(afterwards)](const HttpResponse& response) {
                    if (onAnswer && BackgroundWork::isPresent(guard))
                        onAnswer(response);
                    // A follow-up write started here is counted before this one ends.
                    if (afterwards)
                        afterwards();
                    if (--m_pending == 0)
                        emit settled();
                });
}

void NoteWrites::whenSettled(QObject* context, std::function<void()> then)
{
    if (m_pending == 0) {
        then();
        return;
    }
    connect(
        this, &NoteWrites::settled, context,
        [this, guard = QPointer<QObject>(context), then = std::move(then)] {
            if (!BackgroundWork::isPresent(guard))
                return;
            // Another waiter may have sent a write of its own as this one settled.
            if (m_pending > 0)
                whenSettled(guard, then);
            else
                then();
        },
        Qt::SingleShotConnection);
}
