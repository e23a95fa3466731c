/*
 * Runs the form for a new note: it collects text, tags, a category and files, reads the plan's
 * limits from the profile, and creates the note. A creation goes from startCreation through
 * beginCreation, which waits for the files to be read, and sendCreation to onCreateAnswer, which
 * uploads the files; endCreation closes it on every outcome. Two flags steer this: m_isBusy covers
 * AI requests and creations alike, while m_creating marks a creation from the moment it is asked
 * for. A save requested during an AI request therefore waits, and the answer handler of that
 * request starts it.
 */
#include "CreateNoteScreen.h"

#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/MessageLine.h"
#include "base/Logging.h"
#include "base/Palette.h"
#include "model/NoteWrites.h"

#include <QDebug>
#include <QLocale>

#include <cmath>
#include <limits>

// The cookie parameter has been moved from by the time m_files is built, so m_files is given the
// member instead. This relies on m_sessionCookie being declared before m_files in the class, since
// members are initialised in that order.
CreateNoteScreen::CreateNoteScreen(const AppContext& context, QString sessionCookie,
                                   QList<Category> categories, QList<Tag> popularTags, QObject* parent)
    : Screen(parent), m_context(context), m_sessionCookie(std::move(sessionCookie)),
      m_categories(std::move(categories)), m_popularTags(std::move(popularTags)),
      m_files(context, m_sessionCookie, this, [this](const QString& text) { _showMessage(text); })
{
}

QUrl CreateNoteScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/CreateNoteScreen.qml"));
}

void CreateNoteScreen::onFirstShown()
{
    // The default limits apply until this request is answered, and stay if it fails.
    _loadUserSubscription();
}

void CreateNoteScreen::setBodyText(const QString& text)
{
    if (text == m_bodyText)
        return;
    // canUseAi is asked before and after the change, so that its signal goes out only when the
    // answer flips and not at every edit. setBusy does the same.
    const bool couldUseAi = canUseAi();
    m_bodyText = text;
    emit bodyTextChanged();
    if (canUseAi() != couldUseAi)
        emit canUseAiChanged();
}

void CreateNoteScreen::setTagInput(const QString& text)
{
    if (text == m_tagInput)
        return;
    m_tagInput = text;
    emit tagInputChanged();
}

void CreateNoteScreen::setBusy(bool value)
{
    if (value == m_isBusy)
        return;
    const bool couldUseAi = canUseAi();
    m_isBusy = value;
    emit isBusyChanged();
    if (canUseAi() != couldUseAi)
        emit canUseAiChanged();
}

QVariantList CreateNoteScreen::categoryOptions() const
{
    return notes::categoryOptions(m_categories);
}

std::optional<Category> CreateNoteScreen::selectedCategory() const
{
    if (m_selectedCategory < 0 || m_selectedCategory >= m_categories.size())
        return std::nullopt;
    return m_categories.at(m_selectedCategory);
}

void CreateNoteScreen::_selectCategory(int index)
{
    // Any index outside the list means no category, so -1 clears the choice.
    const int chosen = index >= 0 && index < m_categories.size() ? index : -1;
    if (chosen == m_selectedCategory)
        return;
    m_selectedCategory = chosen;
    emit selectedCategoryChanged();
}

QVariantList CreateNoteScreen::popularTagChips() const
{
    QVariantList chips;
    // A tag "iş" used 12 times reads "iş (12)". The chips keep the order of m_popularTags, because
    // _addPopularTag takes a position in that list.
    for (const Tag& tag : m_popularTags)
        chips.append(QStringLiteral("%1 (%2)").arg(tag.name()).arg(tag.count()));
    return chips;
}

void CreateNoteScreen::_addTag(const QString& text)
{
    // The comparison is exact, so "Rapor" and "rapor" are two tags.
    if (text.isEmpty() || m_selectedTags.contains(text))
        return;
    m_selectedTags.append(text);
    emit selectedTagsChanged();
}

void CreateNoteScreen::_removeTag(const QString& text)
{
    if (m_selectedTags.removeOne(text))
        emit selectedTagsChanged();
}

void CreateNoteScreen::_submitTagInput()
{
    // Spaces around the tag are dropped; an input of spaces alone becomes empty, and _addTag
    // ignores it.
    _addTag(m_tagInput.trimmed());
    // Cleared whether or not the tag was new. The field may hold this text already (typed but
    // not yet handed over), so the change is announced in any case.
    m_tagInput.clear();
    emit tagInputChanged();
}

void CreateNoteScreen::_addPopularTag(int index)
{
    if (index >= 0 && index < m_popularTags.size())
        _addTag(m_popularTags.at(index).name());
}

// ---- Messages ----

CreateNoteScreen::MessageStyle CreateNoteScreen::messageStyle(const QString& text)
{
    // The style is read from the wording, so rewording a message can change its colour and icon.
    // Limits come first: "Not limitiniz aşıldı" is a warning although it reports a failure. The
    // search is case-sensitive.
    if (text.contains(QStringLiteral("⚠️")) || text.contains(QLatin1String("En fazla")) ||
        text.contains(QLatin1String("limit")))
        return MessageStyle::Warning;
    // This has to be tested before success, because "başarısız" contains "başarı" and a failure
    // would otherwise turn green.
    if (text.contains(QStringLiteral("başarısız")))
        return MessageStyle::Error;
    if (text.contains(QStringLiteral("başarı")) || text.contains(QStringLiteral("tamamlandı")))
        return MessageStyle::Success;
    // Texts with none of the marks count as errors, such as "Bağlantı hatası: 500".
    return MessageStyle::Error;
}

Message CreateNoteScreen::styledMessage(const QString& text)
{
    Message message;
    message.text = text;
    message.floating = true;
    switch (messageStyle(text)) {
    case MessageStyle::Warning:
        message.color = palette::warning;
        message.icon = QStringLiteral("warning");
        break;
    case MessageStyle::Success:
        message.color = palette::success;
        message.icon = QStringLiteral("check_circle");
        break;
    case MessageStyle::Error:
        message.color = palette::error;
        message.icon = QStringLiteral("error");
        break;
    }
    return message;
}

void CreateNoteScreen::_showMessage(const QString& text)
{
    m_context.messages->show(styledMessage(text));
}

// ---- The plan ----

namespace {

// A plan value that must be a number when present.
const Json* planNumber(const Json& plan, const char* key)
{
    // Missing and null both give nullptr, which leaves the default to the caller. Any other kind
    // throws, and _loadUserSubscription then keeps all the defaults.
    const Json* value = json::member(plan, key);
    if (!value || value->is_null())
        return nullptr;
    if (!value->is_number())
        throw ReadError(QStringLiteral("type '%1' is not a subtype of type 'num' (%2)")
                            .arg(QString::fromLatin1(value->type_name()), QLatin1String(key)));
    return value;
}

qint64 clampedInteger(double value)
{
    // Converting a double outside the range of qint64 is undefined, so such values are cut off
    // first, at a bound a little inside the true limit of about 9.22e18. Fractions round down: 2.7
    // gives 2 and -0.5 gives -1.
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(std::floor(value));
}

// A number as the service wrote it: an integer in its digits, a real with at least one decimal.
QString numberText(const Json& value)
{
    if (value.is_number_integer())
        return QString::fromStdString(value.dump());
    const double real = value.get<double>();
    // The general format below would print 512.0 as "512", so whole reals are given their decimal
    // here. Larger ones, from 1e15 on, are left to the shortest form.
    if (std::isfinite(real) && real == std::floor(real) && std::abs(real) < 1e15)
        return QString::number(real, 'f', 1);
    return QString::number(real, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString CreateNoteScreen::storageLimitTextFor(const Json& plan)
{
    const Json* value = planNumber(plan, "max_storage_mb");
    // The default is an integer, so that it reads "50MB" and not "50.0MB".
    const Json megabytes = value ? *value : Json(50);
    const double amount = megabytes.get<double>();
    if (amount >= 1000) {
        // The text counts 1000 MB as one GB: 2000 gives "2GB", 1500 gives "1.5GB" and 999 stays
        // "999MB". The limit that is enforced comes from fileLimitsOf, which counts 1048576 bytes
        // to the megabyte.
        const bool whole = std::fmod(amount, 1000.0) == 0;
        return QString::number(amount / 1000, 'f', whole ? 0 : 1) + QStringLiteral("GB toplam");
    }
    return numberText(megabytes) + QStringLiteral("MB toplam");
}

QString CreateNoteScreen::fileSizeLimitTextFor(const Json& plan)
{
    QString text = json::textOr(plan, "max_file_size", QStringLiteral("10M"));
    // The plan writes its units as one letter: "10M" is shown as "10MB" and "2G" as "2GB".
    return text.replace(QLatin1Char('M'), QLatin1String("MB")).replace(QLatin1Char('G'), QLatin1String("GB"));
}

QString CreateNoteScreen::limitHint() const
{
    return QStringLiteral("Tüm dosya türleri desteklenir (Tek dosya: %1, %2)")
        .arg(fileSizeLimitText(), storageLimitText());
}

void CreateNoteScreen::_loadUserSubscription()
{
    api::getData(*m_context.http, api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/profile")),
                 ApiConfig::getHeaders(m_sessionCookie), this,
                 "Failed to load user subscription:", [this](const Json& data) {
                     // An account without a plan is no error; the defaults simply stay.
                     const Json* plan = json::member(data, "plan");
                     if (!plan || plan->is_null())
                         return;
                     if (!plan->is_object())
                         throw ReadError(QStringLiteral("plan is not a map"));
                     // Every limit is read now, so that a plan of the wrong kinds is refused
                     // whole and the defaults stay in force.
                     NoteFileChoice::PlanLimits limits;
                     limits.files = fileLimitsOf(*plan);
                     limits.storageText = storageLimitTextFor(*plan);
                     limits.fileSizeText = fileSizeLimitTextFor(*plan);
                     m_userPlan = *plan;
                     m_files.setLimits(limits);
                     emit limitsChanged();
                 });
}

qint64 CreateNoteScreen::convertSizeToBytes(const QString& text)
{
    // Upper case and the removal of "B" make "2gb", "2GB" and "2G" alike, each giving 2 *
    // 1073741824 = 2147483648 bytes. A number without a unit counts as megabytes.
    const QString upper = text.toUpper().remove(QLatin1Char('B'));
    QString digits = upper;
    digits.remove(QLatin1Char('G')).remove(QLatin1Char('M'));
    bool ok = false;
    qint64 number = digits.trimmed().toLongLong(&ok);
    if (!ok)
        number = 10;
    const qint64 unit = upper.contains(QLatin1Char('G')) ? 1073741824LL : 1048576LL;
    qint64 bytes = 0;
    // The builtin reports an overflow instead of wrapping around. The unit is positive, so the
    // sign of the number tells which end of the range to return.
    if (__builtin_mul_overflow(number, unit, &bytes))
        return number < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return bytes;
}

NoteFileChoice::FileLimits CreateNoteScreen::fileLimitsOf(const Json& plan)
{
    NoteFileChoice::FileLimits limits;
    // A missing max_files or max_storage_mb leaves the default of FileLimits in place, while a
    // missing max_file_size is read as "10M", which is 10485760 bytes.
    if (const Json* maxFiles = planNumber(plan, "max_files"))
        limits.maxFiles = clampedInteger(maxFiles->get<double>());
    limits.maxFileBytes = convertSizeToBytes(json::textOr(plan, "max_file_size", QStringLiteral("10M")));
    // The product is formed as a double and clamped afterwards, so a huge plan value ends at the
    // largest qint64 instead of overflowing. 50 MB gives 52428800 bytes.
    if (const Json* storage = planNumber(plan, "max_storage_mb"))
        limits.maxTotalBytes = clampedInteger(storage->get<double>() * 1048576.0);
    return limits;
}

// ---- Creation ----

void CreateNoteScreen::_createNote()
{
    // The save control is off while an AI request runs; the question on leaving may still save.
    if (m_isBusy)
        return;
    startCreation();
}

// Returns false only when the text is empty. A call during a running creation joins it: no second
// note is sent, and the open ledger entry is kept.
bool CreateNoteScreen::startCreation()
{
    if (m_bodyText.isEmpty()) {
        _showMessage(QStringLiteral("İçerik gerekli!"));
        return false;
    }
    if (m_creating)
        return true;
    m_creating = true;
    // The entry is opened even when the note still has to wait for an AI answer, so the pending
    // change is on record from the start. endCreation settles it.
    m_creation = m_context.http->ledger().open();
    // An AI request under way ends first (its answer may still change the tags); the note goes
    // once it has been answered.
    if (!m_isBusy)
        beginCreation();
    return true;
}

void CreateNoteScreen::beginCreation()
{
    // When sendAi calls this it has just lowered the busy state, so it is raised again here and
    // stays up until endCreation.
    setBusy(true);
    // Files still being read go with the note: it is sent once they are in. A choice that the
    // reading refused (its warning is shown) leaves the note unsent, for the user to choose again.
    m_files.whenRead(this, [this](bool accepted) {
        if (accepted)
            sendCreation();
        else
            endCreation(Change::Outcome::Dropped);
    });
}

void CreateNoteScreen::sendCreation()
{
    // Made as an array explicitly, so that a note without tags sends [] and not null.
    Json tags = Json::array();
    for (const QString& tag : std::as_const(m_selectedTags))
        tags.push_back(tag.toStdString());
    Json body = Json::object();
    body["title"] = "";
    body["content"] = m_bodyText.toStdString();
    body["tags"] = std::move(tags);
    const std::optional<Category> category = selectedCategory();
    // Without a chosen category the key is still sent, with null as its value.
    body["category_id"] = category ? Json(category->id()) : Json(nullptr);
    HttpRequest request = api::request("POST", api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/notes")),
                                       ApiConfig::getHeaders(m_sessionCookie), body);
    request.keepsKeyWhenRepeated = true;
    // Sent through the note writes: once sent, the note is made even if the screen closes meanwhile.
    NoteWrites::of(*m_context.http).send(request, this, [this](const HttpResponse& response) {
        onCreateAnswer(response);
    });
}

bool CreateNoteScreen::hasUnsavedChanges() const
{
    // A creation under way carries everything; leaving waits for it (isCompletingChange).
    if (m_creating)
        return false;
    // Any one of these is enough to count: a note with only a category chosen is already unsaved
    // work.
    return !m_bodyText.isEmpty() || !m_selectedTags.isEmpty() || m_selectedCategory >= 0 ||
           m_files.hasFiles();
}

bool CreateNoteScreen::saveUnsavedChanges()
{
    return startCreation();
}

bool CreateNoteScreen::isCompletingChange() const
{
    // True through the whole creation, including the waits for an AI answer, for files being read
    // and for uploads.
    return m_creating;
}

namespace {

// The message of a 403 answer to the creation.
QString refusalOfLimit(const HttpResponse& response)
{
    // A missing or null message gives the text that suggests an upgrade. A message of another
    // kind, or a body that cannot be read, falls through to the last text, so a 403 always has
    // something to show.
    try {
        const Json body = api::parseBody(response);
        const Json* message = json::member(body, "message");
        if (!message || message->is_null())
            return QStringLiteral("Not limitiniz aşıldı. Premium plana geçin.");
        if (message->is_string())
            return json::toQString(*message);
    } catch (const ReadError&) {
    }
    return QStringLiteral("Not limitiniz aşıldı. Daha fazla not oluşturamazsınız.");
}

} // namespace

void CreateNoteScreen::onCreateAnswer(const HttpResponse& response)
{
    try {
        if (response.failed())
            throw ReadError::failure(response.transportError);
        if (response.status == 403) {
            // Both built-in refusal texts contain "limit", so messageStyle shows them as warnings
            // and not as errors.
            _showMessage(refusalOfLimit(response));
        } else if (response.status != 200) {
            _showMessage(QStringLiteral("Bağlantı hatası: %1").arg(response.status));
        } else {
            const Json body = api::parseBody(response);
            if (json::requireBool(body, "success")) {
                const Json* data = json::member(body, "data");
                const Json* note = data ? json::member(*data, "note") : nullptr;
                const Json* id = note ? json::member(*note, "id") : nullptr;
                // The return keeps a stored note away from the failed ending below. The creation
                // stays open during the uploads, and their callback ends it as stored.
                m_files._uploadFiles(id ? *id : Json(), [this] { endCreation(Change::Outcome::Stored); });
                return;
            }
            _showMessage(json::textOr(body, "message", QStringLiteral("Not oluşturulamadı")));
        }
    } catch (const ReadError& error) {
        _showMessage(QStringLiteral("Hata: ") + api::shownText(error, lcNotes));
    }
    // Reached by every answer that did not lead to the uploads, after its message has been shown.
    endCreation(Change::Outcome::Failed);
}

void CreateNoteScreen::endCreation(Change::Outcome outcome)
{
    const bool created = outcome == Change::Outcome::Stored;
    m_creating = false;
    setBusy(false);
    // The member is emptied before the token is used, so a creation is settled only once. A
    // dropped one is reported neither as stored nor as failed: its token just goes out of scope
    // here.
    if (const ChangeToken creation = std::exchange(m_creation, nullptr)) {
        if (created)
            creation->stored();
        else if (outcome == Change::Outcome::Failed)
            creation->failed();
    }
    // After a failure or a drop the screen is not closed from here, and the text, tags and
    // category are kept for another try.
    if (created) {
        requestClose();
        Message message;
        message.text = QStringLiteral("Not başarıyla oluşturuldu!");
        message.color = palette::success;
        m_context.messages->show(message);
    }
    // Last: whoever waits for it may close the screen now.
    emit savingEnded(created);
}
