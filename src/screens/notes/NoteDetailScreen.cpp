/*
 * Fills one note's edit form from its record, keeps the fields current as the user edits, and
 * draws the read-only view from the record itself. Edits of the title, body, tags, category and
 * pin store the field, signal it and end in updateSaveState(), which compares the form with
 * m_savedForm; of these, only title and body also arm the auto-save timer. Typing therefore
 * reaches the view only once a manual save writes the form back into the record. The first showing
 * loads the categories and starts listening; release stops listening and sends what is still due.
 */
#include "NoteDetailScreen.h"

#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/MessageLine.h"
#include "base/Logging.h"
#include "base/Palette.h"
#include "body/HtmlSanitizer.h"
#include "model/NoteWrites.h"
#include "prefs/AppSettings.h"

#include <QDebug>

using notes::category;
using notes::fieldText;

namespace {

// The note's category id: `category_id` when it holds a value, else `category.id`; null for none.
Json noteCategoryId(const Json& note)
{
    const Json* id = json::member(note, "category_id");
    // A null category_id counts as absent: {"category_id": null, "category": {"id": 7}} gives 7.
    if (!id || id->is_null()) {
        const Json* noteCategory = category(note);
        id = noteCategory ? json::member(*noteCategory, "id") : nullptr;
    }
    return id ? *id : Json(nullptr);
}

} // namespace

NoteDetailScreen::NoteDetailScreen(const AppContext& context, NoteRecord note, QString sessionCookie,
                                   QObject* parent)
    : Screen(parent), m_context(context), m_note(std::move(note)), m_sessionCookie(std::move(sessionCookie)),
      m_autoSaveTimer(new QTimer(this))
{
    m_autoSaveTimer->setSingleShot(true);
    m_autoSaveTimer->setInterval(autoSaveDelayMs);
    connect(m_autoSaveTimer, &QTimer::timeout, this, &NoteDetailScreen::_autoSave);
    // While the busy flag is set, _autoSave() returns without sending, so a cancelled download has
    // to clear it.
    connect(&m_download, &TransferProgress::cancelled, this, [this] { setBusy(false); });
    connect(this, &NoteDetailScreen::noteChanged, this, &Screen::headingChanged);

    // Filled before the change listener is registered, so that filling starts no timer.
    m_titleText = fieldText(*m_note, "title");
    m_bodyText = fieldText(*m_note, "content");
    m_isPinned = notes::isPinnedInEditor(*m_note);
    // The texts an auto-save is measured against: equal to the fields at the start, so an
    // untouched note has nothing to send.
    m_lastSavedTitle = m_titleText;
    m_lastSavedContent = m_bodyText;
    m_tagList = _getTagsAsList(json::member(*m_note, "tags"));
    if (const Json* list = json::member(*m_note, "attachments"); list && list->is_array())
        m_attachments = QList<Json>(list->begin(), list->end());
    // Taken once title, body, tags and pin are filled, or an untouched note would count as
    // changed. The category is still -1 here; loading the list sets it on both sides.
    m_savedForm = currentForm();
    m_noteCategoryId = noteCategoryId(*m_note);
    m_shownSaveText = saveStateText();
    // The save line follows the saves of this note wherever they are in their turn.
    connect(&m_context.http->ledger(), &ChangeLedger::opened, this, &NoteDetailScreen::updateSaveState);
    connect(&m_context.http->ledger(), &ChangeLedger::ended, this, &NoteDetailScreen::updateSaveState);
}

QUrl NoteDetailScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/NoteDetailScreen.qml"));
}

void NoteDetailScreen::onFirstShown()
{
    _loadCategories();
    // Until this is set, _onTextChanged() returns at once and arms nothing.
    m_listening = true;
}

void NoteDetailScreen::onReleased()
{
    m_listening = false;
    // Typing of the last three seconds would be lost with the stopped timer: what was due is sent
    // now. It completes after the screen has gone; its answer is dropped.
    if (std::exchange(m_autoSaveDue, false) && AppSettings::autoSaveEnabled())
        sendAutoSave();
}

QString NoteDetailScreen::noteTitle() const
{
    const Json* title = json::member(*m_note, "title");
    return title && !title->is_null() ? notes::textForm(*title) : QStringLiteral("Başlıksız");
}

bool NoteDetailScreen::hasCategoryChip() const
{
    return category(*m_note) != nullptr;
}

QString NoteDetailScreen::categoryChipName() const
{
    const Json* value = category(*m_note);
    return value ? fieldText(*value, "name") : QString();
}

QColor NoteDetailScreen::categoryChipColor() const
{
    const Json* value = category(*m_note);
    return notes::displayColor(value ? fieldText(*value, "color") : QString());
}

QStringList NoteDetailScreen::noteTags() const
{
    QStringList tags;
    for (const QString& tag : _getTagsAsList(json::member(*m_note, "tags")))
        tags.append(tag.trimmed());
    return tags;
}

QVariantMap NoteDetailScreen::content() const
{
    return _buildContent(fieldText(*m_note, "content"));
}

QVariantMap NoteDetailScreen::_buildContent(const QString& text)
{
    if (text.isEmpty())
        return {{QStringLiteral("format"), QStringLiteral("empty")},
                {QStringLiteral("text"), QStringLiteral("İçerik bulunamadı")}};
    // One of each sign anywhere in the text is enough: "a < b" stays plain, while "a < b > c" is
    // treated as HTML.
    if (text.contains(QLatin1Char('<')) && text.contains(QLatin1Char('>')))
        return {{QStringLiteral("format"), QStringLiteral("html")},
                {QStringLiteral("text"), sanitizeRichHtml(text)}};
    return {{QStringLiteral("format"), QStringLiteral("plain")}, {QStringLiteral("text"), text}};
}

QStringList NoteDetailScreen::_getTagsAsList(const Json* value)
{
    return notes::tagsAsList(value);
}

void NoteDetailScreen::setTitleText(const QString& text)
{
    if (text == m_titleText)
        return;
    m_titleText = text;
    emit titleTextChanged();
    // Reads the field just stored, so it follows the assignment. Each edit restarts the delay, and
    // typing back to the last saved texts stops the timer.
    _onTextChanged();
    updateSaveState();
}

void NoteDetailScreen::setBodyText(const QString& text)
{
    if (text == m_bodyText)
        return;
    m_bodyText = text;
    emit bodyTextChanged();
    _onTextChanged();
    updateSaveState();
}

void NoteDetailScreen::setTagInput(const QString& text)
{
    if (text == m_tagInput)
        return;
    m_tagInput = text;
    emit tagInputChanged();
}

void NoteDetailScreen::setBusy(bool value)
{
    if (value == m_isBusy)
        return;
    m_isBusy = value;
    emit isBusyChanged();
}

void NoteDetailScreen::setUploading(bool value)
{
    // Keeps begin() and finish() in step: repeating the same value neither restarts nor finishes
    // the progress a second time.
    if (value == m_isUploading)
        return;
    m_isUploading = value;
    if (value)
        m_upload.begin();
    else
        m_upload.finish();
    emit isUploadingChanged();
}

QUrl NoteDetailScreen::noteUrl(const QString& suffix) const
{
    // Without a suffix this is the address of the saves and, through savesSubject(), what the
    // ledger knows them by.
    return api::url(ApiConfig::apiBaseUrl(), notes::notePath(*m_note) + suffix);
}

std::optional<Category> NoteDetailScreen::selectedCategory() const
{
    if (m_selectedCategory < 0 || m_selectedCategory >= m_categories.size())
        return std::nullopt;
    return m_categories.at(m_selectedCategory);
}

Json NoteDetailScreen::categoryIdValue() const
{
    // For a note in category 7 whose list never loaded, 7 is sent; once the user picks "no
    // category", null is sent.
    if (!m_categoryChosen)
        return m_noteCategoryId;
    const std::optional<Category> chosen = selectedCategory();
    return chosen ? Json(chosen->id()) : Json(nullptr);
}

QVariantList NoteDetailScreen::categoryOptions() const
{
    return notes::categoryOptions(m_categories);
}

void NoteDetailScreen::_loadCategories()
{
    api::getData(
        *m_context.http, api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/categories")),
        ApiConfig::getHeaders(m_sessionCookie), this, "Error loading categories:",
        [this](const Json& data) {
            if (!data.is_array())
                throw ReadError(QStringLiteral("data is not a list"));
            // Built aside, so that an element that throws midway leaves the earlier list whole.
            QList<Category> loaded;
            for (const Json& element : data)
                loaded.append(Category::fromJson(element));
            m_categories = std::move(loaded);
            m_categoriesUnavailable = false;
            // A position means something only in the list it was searched in, so this follows the
            // move.
            m_selectedCategory = findNoteCategory();
            // The note's own category is what the service holds.
            m_savedForm.category = m_selectedCategory;
            emit categoriesChanged();
            updateSaveState();
        },
        [this] {
            // A failed reload with an earlier list still at hand does not count as unavailable.
            m_categoriesUnavailable = m_categories.isEmpty();
            emit categoriesChanged();
        });
}

int NoteDetailScreen::findNoteCategory() const
{
    const Json& id = m_noteCategoryId;
    if (id.is_null())
        return -1;
    for (qsizetype i = 0; i < m_categories.size(); ++i) {
        // Gives the position, not the id: id 7 among ids 3 and 7 yields 1. An id held as text
        // matches nothing.
        if (id.is_number_integer() && id.get<qint64>() == m_categories.at(i).id())
            return int(i);
    }
    qCDebug(lcNotes).noquote() << "Kategori bulunamadı: " + notes::textForm(id);
    return -1;
}

void NoteDetailScreen::_selectCategory(int index)
{
    m_selectedCategory = index >= 0 && index < m_categories.size() ? index : -1;
    // Set for -1 too, so that choosing no category overrides the note's own id.
    m_categoryChosen = true;
    emit categoriesChanged();
    updateSaveState();
}

void NoteDetailScreen::_startEditing()
{
    if (m_isEditing)
        return;
    m_isEditing = true;
    emit isEditingChanged();
}

void NoteDetailScreen::_togglePin()
{
    m_isPinned = !m_isPinned;
    emit isPinnedChanged();
    // A pin change alone arms no auto-save, but the next one sent for a text change carries it.
    updateSaveState();
}

void NoteDetailScreen::_addTag(const QString& text)
{
    // The comparison is exact, so "Work" and "work" are two tags. A refused tag stays in the
    // input, which is cleared only after an addition.
    if (text.isEmpty() || m_tagList.contains(text))
        return;
    m_tagList.append(text);
    emit tagListChanged();
    setTagInput(QString());
    updateSaveState();
}

void NoteDetailScreen::_removeTag(const QString& text)
{
    if (!m_tagList.removeOne(text))
        return;
    emit tagListChanged();
    // Order counts in the comparison: removing "a" from a, b and adding it again gives b, a, which
    // still shows as changed.
    updateSaveState();
}
