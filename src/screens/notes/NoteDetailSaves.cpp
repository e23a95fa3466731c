// The editor's saves: the auto-save after a pause in typing, the manual save, what the form shows of
// them, and what leaving the editor would lose.
#include "NoteDetailScreen.h"
#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/MessageLine.h"
#include "base/Logging.h"
#include "base/Palette.h"
#include "model/NoteWrites.h"
#include "prefs/AppSettings.h"

#include <QDebug>

namespace {

// A failure's reason as the form names it: without the "Exception: " that the message line carries.
QString failureReason(const QString& description)
{
    static const QString prefix = QStringLiteral("Exception: ");
    return description.startsWith(prefix) ? description.mid(prefix.size()) : description;
}

// The manual save's title and tags: an empty title goes out as "Başlıksız".
QString manualTitle(const QString& field)
{
    return field.isEmpty() ? QStringLiteral("Başlıksız") : field;
}

QString manualTags(const QStringList& tags)
{
    return tags.join(QStringLiteral(", "));
}

} // namespace

// ---- Save state ----

NoteDetailScreen::SaveState NoteDetailScreen::saveStateFor(bool saving, bool changed, bool failed)
{
    if (saving)
        return SaveState::Saving;
    if (!changed)
        return SaveState::Saved;
    return failed ? SaveState::Failed : SaveState::Unsaved;
}

NoteDetailScreen::SaveStateLook NoteDetailScreen::lookOfSaveState(SaveState state, const QString& failure)
{
    switch (state) {
    case SaveState::Saved:
        return {QStringLiteral("Kaydedildi"), palette::success, QStringLiteral("cloud_done")};
    case SaveState::Saving:
        return {QStringLiteral("Kaydediliyor…"), palette::mutedText, QStringLiteral("sync")};
    case SaveState::Unsaved:
        return {QStringLiteral("Kaydedilmemiş değişiklikler"), palette::warning, QStringLiteral("edit")};
    case SaveState::Failed:
        return {QStringLiteral("Kaydedilmedi: ") + failure, palette::error, QStringLiteral("error")};
    }
    return {};
}

NoteDetailScreen::SaveState NoteDetailScreen::saveState() const
{
    return saveStateFor(m_context.http->ledger().underWay(savesSubject()) > 0, formChanged(),
                        m_saveFailure.has_value());
}

QString NoteDetailScreen::savesSubject() const
{
    return NoteWrites::savesOf(noteUrl());
}

bool NoteDetailScreen::latestSaveCarriesForm() const
{
    const ChangeToken latest = m_latestSave.lock();
    return latest && latest->isUnderWay() && m_latestSaveForm == currentForm();
}

NoteDetailScreen::Form NoteDetailScreen::currentForm() const
{
    return {m_titleText, m_bodyText, m_tagList, m_selectedCategory, m_isPinned};
}

void NoteDetailScreen::updateSaveState()
{
    const SaveState state = saveState();
    const QString text = saveStateText();
    if (state == m_shownSaveState && text == m_shownSaveText)
        return;
    m_shownSaveState = state;
    m_shownSaveText = text;
    emit saveStateChanged();
}

void NoteDetailScreen::saveSent()
{
    m_saveFailure.reset();
    updateSaveState();
}

void NoteDetailScreen::saveAnswered(std::optional<QString> failure)
{
    m_saveFailure = std::move(failure);
    updateSaveState();
}

// ---- Leaving ----

bool NoteDetailScreen::hasUnsavedChanges() const
{
    if (!formChanged())
        return false;
    // Two empty texts are never saved.
    if (m_titleText.isEmpty() && m_bodyText.isEmpty())
        return true;
    // A save on its way (or waiting its turn) with the form as it stands carries the whole form,
    // and so does the auto-save that is due (sent at the latest as the screen closes).
    if (latestSaveCarriesForm())
        return false;
    return !AppSettings::autoSaveEnabled() || m_saveFailure || !m_autoSaveDue;
}

bool NoteDetailScreen::saveUnsavedChanges()
{
    return startManualSave();
}

void NoteDetailScreen::discardUnsavedChanges()
{
    m_autoSaveDue = false;
    m_autoSaveTimer->stop();
}

void NoteDetailScreen::sendPendingWork()
{
    // What is due, and equally a text whose auto-save failed before: the window is closing.
    if (!AppSettings::autoSaveEnabled())
        return;
    m_autoSaveDue = false;
    m_autoSaveTimer->stop();
    sendAutoSave();
}

// ---- Auto-save ----

void NoteDetailScreen::_onTextChanged()
{
    if (!m_listening || !AppSettings::autoSaveEnabled())
        return;
    m_autoSaveDue = m_titleText != m_lastSavedTitle || m_bodyText != m_lastSavedContent;
    m_autoSaveTimer->stop();
    if (m_autoSaveDue)
        m_autoSaveTimer->start();
}

void NoteDetailScreen::_autoSave()
{
    m_autoSaveDue = false;
    if (!AppSettings::autoSaveEnabled() || m_isBusy)
        return;
    sendAutoSave();
}

void NoteDetailScreen::sendAutoSave()
{
    const Form sent = currentForm();
    if (sent.title == m_lastSavedTitle && sent.body == m_lastSavedContent)
        return;
    if (sent.title.isEmpty() && sent.body.isEmpty())
        return;
    Json payload = Json::object();
    payload["title"] = sent.title.toStdString();
    payload["content"] = sent.body.toStdString();
    payload["tags"] = sent.tags.join(QLatin1Char(',')).toStdString();
    payload["category_id"] = categoryIdValue();
    payload["is_pinned"] = sent.pinned;
    // Sent while a manual save is under way (the screen or the window closing), it waits its turn
    // behind it, so that this newer text is the one that stays.
    m_latestSaveForm = sent;
    m_latestSave =
        NoteWrites::of(*m_context.http)
            .send(api::request("PUT", noteUrl(), ApiConfig::getHeaders(m_sessionCookie), payload), this,
                  [this, sent](const HttpResponse& response) { autoSaveAnswered(response, sent); });
    // Once the save is in the ledger, so that the line goes straight to "saving".
    saveSent();
}

void NoteDetailScreen::autoSaveAnswered(const HttpResponse& response, const Form& sent)
{
    if (response.failed()) {
        qCDebug(lcNotes).noquote() << "Auto-save error: " + response.transportError;
        saveAnswered(response.transportError);
        return;
    }
    if (response.status != 200) {
        saveAnswered(QStringLiteral("HTTP %1").arg(response.status));
        return;
    }
    // What was sent, not what the fields hold now: later typing is compared against it and saved
    // in turn.
    m_lastSavedTitle = sent.title;
    m_lastSavedContent = sent.body;
    m_savedForm = sent;
    saveAnswered(std::nullopt);
}

// ---- Manual save ----

void NoteDetailScreen::_saveNote()
{
    startManualSave();
}

bool NoteDetailScreen::startManualSave()
{
    if (m_titleText.isEmpty() && m_bodyText.isEmpty()) {
        m_context.messages->show(QStringLiteral("Başlık veya içerik boş olamaz!"));
        return false;
    }
    setBusy(true);
    const Form sent = currentForm();
    const Json categoryId = categoryIdValue();
    Json payload = Json::object();
    payload["title"] = manualTitle(sent.title).toStdString();
    payload["content"] = sent.body.toStdString();
    payload["category_id"] = categoryId;
    payload["tags"] = manualTags(sent.tags).toStdString();
    payload["is_pinned"] = sent.pinned;
    HttpRequest request = api::request("PUT", noteUrl(), ApiConfig::getHeaders(m_sessionCookie), payload);
    // Opened here, so that a refusal inside a successful answer fails it.
    request.change = m_context.http->ledger().open(savesSubject());
    m_latestSave = request.change;
    m_latestSaveForm = sent;
    saveSent();
    NoteWrites::of(*m_context.http)
        .send(request, this,
              [this, sent, categoryId,
               change = std::weak_ptr<Change>(request.change)](const HttpResponse& response) {
                  const bool saved = manualSaveAnswered(response, sent, categoryId);
                  if (const ChangeToken token = change.lock(); token && !saved)
                      token->failed();
                  // Last: whoever waits for it may close the screen now.
                  emit savingEnded(saved);
              });
    return true;
}

bool NoteDetailScreen::manualSaveAnswered(const HttpResponse& response, const Form& sent,
                                          const Json& categoryId)
{
    bool saved = false;
    try {
        if (response.failed())
            throw ReadError::failure(response.transportError);
        if (response.status != 200)
            throw ReadError::failure(QStringLiteral("Exception: HTTP %1").arg(response.status));
        const Json answer = api::parseBody(response);
        if (!json::requireBool(answer, "success"))
            throw ReadError::failure(QStringLiteral("Exception: ") +
                                     json::textOr(answer, "message", QStringLiteral("Güncelleme başarısız")));
        Json& note = *m_note;
        if (!note.is_object())
            note = Json::object(); // nothing readable to keep in a record of another kind
        const QString storedTitle = manualTitle(sent.title);
        note["title"] = storedTitle.toStdString();
        note["content"] = sent.body.toStdString();
        note["category_id"] = categoryId;
        note["tags"] = manualTags(sent.tags).toStdString();
        note["is_pinned"] = sent.pinned ? 1 : 0;
        m_isEditing = false;
        emit noteChanged();
        NoteWrites::of(*m_context.http).announceWriteBack();
        emit isEditingChanged();
        // The fields, the save line and the next auto-save start from what the service stored: an
        // empty title was stored as "Başlıksız", and the field says so too.
        Form stored = sent;
        stored.title = storedTitle;
        if (m_titleText == sent.title && storedTitle != sent.title) {
            m_titleText = storedTitle;
            emit titleTextChanged();
        }
        m_lastSavedTitle = storedTitle;
        m_lastSavedContent = sent.body;
        m_savedForm = stored;
        saveAnswered(std::nullopt);
        m_context.messages->show(QStringLiteral("Not başarıyla güncellendi!"), palette::success);
        saved = true;
    } catch (const ReadError& error) {
        const QString text = api::shownText(error, lcNotes);
        saveAnswered(failureReason(text));
        m_context.messages->show(QStringLiteral("Hata: ") + text);
    }
    setBusy(false);
    return saved;
}
