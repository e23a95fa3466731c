/*
 * Sends requests that change notes and keeps the saves of one note in line. `send` opens a change
 * in the ledger, then either sends at once or parks the request under the note's address; each
 * answer runs the callbacks and then releases the next parked save. A key in `m_waitingSaves`
 * means a save of that note is under way, even when its list is empty.
 */
#include "NoteWrites.h"

#include "BackgroundWork.h"

NoteWrites::NoteWrites(HttpClient& http) : QObject(&http), m_http(http) {}

NoteWrites& NoteWrites::of(HttpClient& http)
{
    if (auto* existing = http.findChild<NoteWrites*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    // The constructor makes the client the parent, so the next call finds this object among its
    // children and the client deletes it.
    return *new NoteWrites(http);
}

namespace {

// The note a request saves (the address of a PUT); empty for other writes.
QString savedNote(const HttpRequest& request)
{
    return request.method == "PUT" ? NoteWrites::savesOf(request.url) : QString();
}

} // namespace

QString NoteWrites::savesOf(const QUrl& noteAddress)
{
    // Without query and fragment, PUTs to `notes/7` and `notes/7?a=1` share one key and so one
    // queue.
    return noteAddress.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
}

ChangeToken NoteWrites::send(HttpRequest request, QObject* screen, HttpClient::Callback onAnswer,
                             std::function<void()> afterwards)
{
    const QString note = savedNote(request);
    // A token the caller has already set is kept, so no second change is opened for the same
    // write.
    if (!request.change)
        request.change = m_http.ledger().open(note);
    ChangeToken change = request.change;
    if (!note.isEmpty() && m_waitingSaves.contains(note)) {
        // The screen may be destroyed while the save waits, hence the QPointer. The callbacks are
        // moved out when the closure runs, so it may run only once.
        m_waitingSaves[note].append([this, note, request, guard = QPointer<QObject>(screen),
                                     onAnswer = std::move(onAnswer),
                                     afterwards = std::move(afterwards)]() mutable {
            sendNow(note, request, guard, std::move(onAnswer), std::move(afterwards));
        });
        return change;
    }
    // Marks the note as busy before sending, so that a save made from now on waits.
    if (!note.isEmpty())
        m_waitingSaves.insert(note, {});
    sendNow(note, request, screen, std::move(onAnswer), std::move(afterwards));
    return change;
}

void NoteWrites::sendNow(const QString& note, const HttpRequest& request, QObject* screen,
                         HttpClient::Callback onAnswer, std::function<void()> afterwards)
{
    m_http.send(request, this,
                [this, note, guard = QPointer<QObject>(screen), onAnswer = std::move(onAnswer),
                 afterwards = std::move(afterwards)](const HttpResponse& response) {
                    if (onAnswer && BackgroundWork::isPresent(guard))
                        onAnswer(response);
                    // A follow-up write started here is counted before this one ends.
                    if (afterwards)
                        afterwards();
                    // Comes after both callbacks: a save of the same note made in one of them
                    // still finds the entry and joins the end of the queue.
                    if (!note.isEmpty())
                        sendNextSave(note);
                });
}

void NoteWrites::sendNextSave(const QString& note)
{
    auto waiting = m_waitingSaves.find(note);
    if (waiting == m_waitingSaves.end())
        return;
    // With A under way and B and C waiting, A's answer sends B, B's answer sends C, and C's answer
    // finds the list empty and drops the entry, so a later save goes out at once.
    if (waiting->isEmpty()) {
        m_waitingSaves.erase(waiting);
        return;
    }
    const std::function<void()> next = waiting->takeFirst();
    next();
}
