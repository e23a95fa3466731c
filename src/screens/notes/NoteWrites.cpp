/*
 * Sends note changes and counts them until they end. Saves to the same note go out one at a time
 * in the order they were made, while other writes start at once. Each reply runs the callbacks,
 * starts the next waiting save and lowers the count; settled is emitted when it reaches zero.
 */
#include "NoteWrites.h"

#include "BackgroundWork.h"
#include "app/Screen.h"

NoteWrites::NoteWrites(HttpClient& http) : QObject(&http), m_http(http) {}

NoteWrites& NoteWrites::of(HttpClient& http)
{
    // The instance is a direct child of the client, so the client's child list serves as the
    // registry and its destruction deletes the instance.
    if (auto* existing = http.findChild<NoteWrites*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new NoteWrites(http);
}

namespace {

// The note a request saves (the address of a PUT); empty for other writes.
QString savedNote(const HttpRequest& request)
{
    // Query and fragment are dropped so that saves differing only there share one queue.
    return request.method == "PUT" ? request.url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment) : QString();
}

} // namespace

void NoteWrites::send(const HttpRequest& request, Screen* screen, HttpClient::Callback onAnswer,
                      std::function<void()> afterwards)
{
    // Counted before the queue check, so a save still waiting also holds back settled.
    ++m_pending;
    const QString note = savedNote(request);
    if (!note.isEmpty() && m_waitingSaves.contains(note)) {
        m_waitingSaves[note].append(
            [this, note, request, guard = QPointer<Screen>(screen), onAnswer = std::move(onAnswer),
             afterwards = std::move(afterwards)]() mutable {
                sendNow(note, request, guard, std::move(onAnswer), std::move(afterwards));
            });
        return;
    }
    // An entry, even with an empty list, marks a save under way for this note; later saves see it
    // and wait.
    if (!note.isEmpty())
        m_waitingSaves.insert(note, {});
    sendNow(note, request, screen, std::move(onAnswer), std::move(afterwards));
}

void NoteWrites::sendNow(const QString& note, const HttpRequest& request, Screen* screen,
                         HttpClient::Callback onAnswer, std::function<void()> afterwards)
{
    m_http.send(request, this,
                [this, note, guard = QPointer<QObject>(screen),
                 onAnswer = std::move(onAnswer), afterwards = std::move(afterwards)](const HttpResponse& response) {
                    if (onAnswer && BackgroundWork::isPresent(guard))
                        onAnswer(response);
                    // A follow-up write started here is counted before this one ends.
                    if (afterwards)
                        afterwards();
                    if (!note.isEmpty())
                        sendNextSave(note);
                    // Lowered last: a follow-up write raises 1 to 2, this brings it back to 1, and
                    // settled isn't emitted yet.
                    if (--m_pending == 0)
                        emit settled();
                });
}

void NoteWrites::sendNextSave(const QString& note)
{
    auto waiting = m_waitingSaves.find(note);
    if (waiting == m_waitingSaves.end())
        return;
    // Nothing waits, so the mark goes and the next save is sent directly.
    if (waiting->isEmpty()) {
        m_waitingSaves.erase(waiting);
        return;
    }
    // The entry stays while this save runs, even if its list is now empty, so newer saves still
    // queue.
    const std::function<void()> next = waiting->takeFirst();
    next();
}

void NoteWrites::whenSettled(QObject* context, std::function<void()> then)
{
    if (m_pending == 0) {
        then();
        return;
    }
    // The connection fires once, so a waiter that finds new writes pending has to register again
    // through whenSettled.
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
