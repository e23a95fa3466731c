/*
 * Runs the notes home: it loads one page of notes at a time and keeps the filters, the unread
 * badge and the ways to other screens. Category and tag filters go to the service and need a new
 * load, while the search only narrows the page already held. An answer passes from _loadNotes
 * through onNotesAnswer and readNotesPage to setNotes, which refills the search and then the
 * visible list. Page loads and unread counts carry serial numbers, so an answer overtaken by a
 * newer request is dropped.
 */
#include "HomeScreen.h"

#include "app/ActiveFilters.h"

#include "HomeDialogs.h"
#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "app/Routes.h"
#include "base/Logging.h"
#include "base/Palette.h"
#include "model/NoteServices.h"

#include <QDebug>

// The retry callback reads m_requestedPage when it runs, so it repeats the latest page asked for,
// not the page on show.
HomeScreen::HomeScreen(const AppContext& context, QString sessionCookie, QString username, QObject* parent)
    : Screen(parent), m_context(context), m_sessionCookie(std::move(sessionCookie)),
      m_username(std::move(username)), m_visible(this), m_welcomeTimer(new QTimer(this)),
      m_loadFailure(context.messages, [this] { _loadNotes(m_requestedPage); }, this)
{
    m_welcomeTimer->setSingleShot(true);
    // A welcome that falls due while the screen is not shown is dropped, not postponed: the timer
    // is single-shot.
    connect(m_welcomeTimer, &QTimer::timeout, this, [this] {
        if (!isShown())
            return;
        Message welcome;
        welcome.text = QStringLiteral("Hoş geldiniz! Bildirim sistemi aktif 🎉");
        welcome.color = palette::success;
        welcome.icon = QStringLiteral("celebration");
        welcome.floating = true;
        m_context.messages->show(welcome);
    });
}

QUrl HomeScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/HomeScreen.qml"));
}

void HomeScreen::onFirstShown()
{
    // None of these requests waits for another, and their answers may come in any order.
    _loadNotes(1);
    _loadCategories();
    _loadPopularTags();
    _loadNotificationCount();
    _loadUserSubscription();
    _initializePushNotifications();
}

void HomeScreen::setLoading(bool value)
{
    // The signal is sent only on a real change, so a second load started during the first does not
    // announce loading again.
    if (value == m_isLoading)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

QString HomeScreen::badgeText() const
{
    if (m_unreadCount <= 0)
        return {};
    // 99 shows as "99", 100 as "99+"; zero gives an empty text.
    return m_unreadCount >= 100 ? QStringLiteral("99+") : QString::number(m_unreadCount);
}

QVariantList HomeScreen::pageNumbers() const
{
    QVariantList list;
    for (int page : notes::buildPageNumbers(m_currentPage, m_totalPages))
        list.append(page);
    return list;
}

void HomeScreen::_showMessage(const QString& text)
{
    m_context.messages->show(text, palette::primary);
}

void HomeScreen::_loadNotes(int page)
{
    // The lambda keeps its own copy of the number. If load 1 is still open when load 2 starts,
    // m_latestLoad is 2 and the answer to load 1 no longer matches.
    const quint64 load = ++m_latestLoad;
    // Set before the answer is known, while m_currentPage moves only on success. After a failed
    // step from page 2 to 3, the list stays on 2 and a retry asks for 3.
    m_requestedPage = page;
    setLoading(true);
    api::Query query{{QStringLiteral("page"), QString::number(page)}};
    if (m_selectedCategory)
        query.append({QStringLiteral("category"), QString::number(m_selectedCategory->id())});
    // An empty tag is left out of the query, as if no tag were chosen.
    if (m_selectedTag && !m_selectedTag->isEmpty())
        query.append({QStringLiteral("tag"), *m_selectedTag});
    m_context.http->send(api::request("GET",
                                      api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/notes"), query),
                                      ApiConfig::getHeaders(m_sessionCookie)),
                         this, [this, load](const HttpResponse& response) {
                             // A newer load is under way (other filters or another page): its
                             // answer decides what the list shows, and when loading ends.
                             if (load != m_latestLoad)
                                 return;
                             // The answer is applied before loading ends, so the end of loading is
                             // announced with the new list already in place. A ReadError is caught
                             // inside, so loading ends after an unreadable answer too.
                             onNotesAnswer(response);
                             setLoading(false);
                         });
}

namespace {

// A page number of the pagination object: 1 when missing, a failure when of another kind.
int pageValue(const Json* pagination, const char* key)
{
    const Json* value = pagination ? json::member(*pagination, key) : nullptr;
    if (!value || value->is_null())
        return 1;
    // Only JSON integers pass: 2 is accepted, while 2.0 and "2" are failures.
    if (!value->is_number_integer())
        throw ReadError(QStringLiteral("type '%1' is not a subtype of type 'int' (%2)")
                            .arg(QString::fromLatin1(value->type_name()), QLatin1String(key)));
    // Clamped as 64 bits before narrowing, so a huge number cannot wrap in the int; 0 becomes page
    // 1.
    return int(std::clamp<qint64>(value->get<qint64>(), 1, 1000000));
}

} // namespace

HomeScreen::Page HomeScreen::readNotesPage(Json body)
{
    Page result;
    // A missing `data`, or one that is not an object, is no failure: the result is then an empty
    // list on page 1 of 1.
    Json* data =
        body.is_object() && body.contains("data") && body["data"].is_object() ? &body["data"] : nullptr;
    const Json* pagination = data ? json::member(*data, "pagination") : nullptr;
    if (pagination && !pagination->is_object() && !pagination->is_null())
        throw ReadError(QStringLiteral("pagination is not a map"));
    result.page = pageValue(pagination, "page");
    result.totalPages = pageValue(pagination, "total_pages");
    if (data && data->contains("notes") && !(*data)["notes"].is_null()) {
        Json& list = (*data)["notes"];
        if (!list.is_array())
            throw ReadError(QStringLiteral("notes is not a list"));
        result.notes.reserve(qsizetype(list.size()));
        // Each note is moved out of the body, which is why the body is taken by value, into a
        // shared record of its own. Holders of that record see later changes made to it in place.
        for (Json& note : list)
            result.notes.append(std::make_shared<Json>(std::move(note)));
    }
    return result;
}

void HomeScreen::onNotesAnswer(const HttpResponse& response)
{
    // Whatever fails, the list stays as the user last saw it: nothing stands in for the account's
    // notes.
    const auto failed = [this](const QString& text) { m_loadFailure.report(text, palette::primary); };
    if (response.failed() || response.status != 200) {
        qCDebug(lcNotes).noquote() << "Error loading notes:" << api::failureReason(response);
        return failed(QStringLiteral("Notlar yüklenemedi: ") + api::failureReason(response));
    }
    try {
        Json body = api::parseBody(response);
        if (!json::requireBool(body, "success"))
            return failed(json::textOr(body, "message", QStringLiteral("Notlar yüklenemedi")));
        // The whole page is read before anything is assigned, so a ReadError here leaves the notes
        // and both page numbers untouched.
        Page page = readNotesPage(std::move(body));
        setNotes(std::move(page.notes));
        m_currentPage = page.page;
        // Both numbers are set before the single signal, because the current page, the page count
        // and the page buttons are all read again on it.
        m_totalPages = page.totalPages;
        emit pagesChanged();
        m_loadFailure.clear();
    } catch (const ReadError& error) {
        qCDebug(lcNotes).noquote() << "JSON decode error:" << error.description();
        failed(QStringLiteral("API JSON hatası: ") + error.userText());
    }
}

void HomeScreen::setNotes(QList<NoteRecord> notes)
{
    m_notes = std::move(notes);
    // The search must be given the new records before it filters; otherwise the visible list would
    // be drawn from the previous page.
    m_search.reset(m_notes);
    // The search chip stays, so every page it is shown over is narrowed by it.
    m_visible.setNotes(m_search.filter(m_searchText));
}

void HomeScreen::recordsChanged()
{
    // m_notes itself needs no update, since its entries point to the changed records. Only what
    // was derived from them is rebuilt, with the search text kept.
    m_search.reset(m_notes);
    m_visible.setNotes(m_search.filter(m_searchText));
}

void HomeScreen::_filterNotes(const QString& query)
{
    // The signals go out only for a new text, but the filter below runs even for the same one.
    // filtersChanged is needed as well because the search has a chip of its own.
    if (query != m_searchText) {
        m_searchText = query;
        emit searchTextChanged();
        emit filtersChanged();
    }
    m_visible.setNotes(m_search.filter(query));
}

void HomeScreen::_loadCategories()
{
    // No signal follows the answer: a filters dialog copies the list when it is built, so one
    // opened earlier keeps only the "Tümü" chip for categories.
    CategoryService::getDemoCategories(*m_context.http, this,
                                       [this](QList<Category> list) { m_categories = std::move(list); });
}

void HomeScreen::_loadPopularTags()
{
    TagService::getPopularTags(*m_context.http, m_sessionCookie, this,
                               [this](QList<Tag> list) { m_popularTags = std::move(list); });
}

void HomeScreen::loadData(const QString& path, const char* errorPrefix,
                          std::function<void(const Json&)> onData)
{
    api::getData(*m_context.http, api::url(ApiConfig::apiBaseUrl(), path),
                 ApiConfig::getHeaders(m_sessionCookie), this, errorPrefix, std::move(onData));
}

void HomeScreen::_loadNotificationCount()
{
    // A count that cannot be read leaves the badge as it was: no number is made up.
    const quint64 serial = ++m_latestCount;
    loadData(QStringLiteral("/notifications"),
             "Error loading notification count:", [this, serial](const Json& data) {
                 if (serial != m_latestCount)
                     return;
                 const Json* count = json::member(data, "unread_count");
                 // Thrown before the member is assigned, so the old badge survives. A missing or
                 // null count, in contrast, is read as 0, and a negative one is clamped to 0.
                 if (count && !count->is_null() && !count->is_number_integer())
                     throw ReadError(QStringLiteral("unread_count is not an integer"));
                 m_unreadCount = count && !count->is_null()
                                     ? int(std::clamp<qint64>(count->get<qint64>(), 0, 1000000000))
                                     : 0;
                 emit unreadCountChanged();
             });
}

void HomeScreen::_loadUserSubscription()
{
    loadData(QStringLiteral("/profile"), "Failed to load user subscription:", [this](const Json& data) {
        const Json* plan = json::member(data, "plan");
        // A missing or null plan keeps the one read before.
        if (plan && !plan->is_null())
            m_currentPlan = *plan;
    });
}

void HomeScreen::_initializePushNotifications()
{
    qCDebug(lcNotes) << "In-app notifications initialized";
    // The delay is read here, so a changed value counts from the next start. Starting a running
    // timer begins the wait again.
    m_welcomeTimer->start(m_welcomeDelayMs);
}

void HomeScreen::_showSearchDialog()
{
    // The callbacks work on this screen's own search text through _filterNotes, so searching from
    // the dialog sends no request.
    SearchDialog::Target target{
        QStringLiteral("Arama"), QStringLiteral("Not başlığı, içerik veya etiket ara..."),
        [this] { return m_searchText; }, [this](const QString& text) { _filterNotes(text); },
        [this] { _filterNotes(QString()); }};
    m_context.navigator->showDialog(new SearchDialog(this, std::move(target)), true, this);
}

void HomeScreen::_showFiltersDialog()
{
    m_context.navigator->showDialog(new FiltersDialog(this), true, this);
}

// Both filters are set before the signal and the load, so the chips and the query agree and one
// request covers both changes. Page 1 is loaded because the old page number may not exist under
// the new filters. The search text is kept.
void HomeScreen::applyFilters(std::optional<Category> category, std::optional<QString> tag)
{
    m_selectedCategory = std::move(category);
    m_selectedTag = std::move(tag);
    emit filtersChanged();
    _loadNotes(1);
}

QVariantList HomeScreen::filterChips() const
{
    const std::optional<QString> categoryName =
        m_selectedCategory ? std::optional<QString>(m_selectedCategory->name()) : std::nullopt;
    return activefilters::toVariantList(activefilters::chips(m_searchText, categoryName, m_selectedTag));
}

bool HomeScreen::filtersActive() const
{
    // Derived from the chips themselves, so the flag and the chips cannot disagree.
    return !filterChips().isEmpty();
}

QString HomeScreen::noMatchTitle()
{
    return activefilters::noMatchTitle;
}

QString HomeScreen::noMatchHint()
{
    return activefilters::noMatchHint;
}

void HomeScreen::_clearFilter(const QString& kind)
{
    // An unknown kind is treated as the search. Clearing the search works on the page held;
    // clearing the category or tag passes the other filter on unchanged and loads page 1.
    switch (activefilters::kindFromName(kind).value_or(activefilters::Kind::Search)) {
    case activefilters::Kind::Search:
        _filterNotes(QString());
        break;
    case activefilters::Kind::Category:
        applyFilters(std::nullopt, m_selectedTag);
        break;
    case activefilters::Kind::Tag:
        applyFilters(m_selectedCategory, std::nullopt);
        break;
    }
}

void HomeScreen::_logout()
{
    // Nothing stored is erased: the preference store and the credential stay. No signed-in screen
    // may stay beneath the login screen, so the whole stack goes.
    m_context.navigator->clearAndShow(routes::create(routes::login, m_context));
}

void HomeScreen::_openArchive()
{
    // No close callback is passed, unlike for the notifications, so coming back from the archive
    // starts no load from here.
    m_context.navigator->push(routes::create(routes::archive, m_context,
                                             {.sessionCookie = m_sessionCookie, .username = m_username}),
                              this);
}

void HomeScreen::_openTrash()
{
    m_context.navigator->push(
        routes::create(routes::trash, m_context, {.sessionCookie = m_sessionCookie, .username = m_username}),
        this);
}

void HomeScreen::_openNotifications()
{
    m_context.navigator->push(
        routes::create(routes::notifications, m_context, {.sessionCookie = m_sessionCookie}), this,
        [this](const QVariant&) {
            // Sent at once so that the badge need not wait for open requests. If the later count
            // goes out before this one is answered, the serial number drops this answer.
            _loadNotificationCount();
            // Read marks made there may still be on their way, and the count above may not count
            // them yet: it is asked for again once they have been answered.
            if (m_context.http->ledger().underWay() > 0)
                m_context.http->ledger().whenSettled(this, [this] { _loadNotificationCount(); });
        });
}

void HomeScreen::_openProfile()
{
    m_context.navigator->push(routes::create(routes::profile, m_context,
                                             {.sessionCookie = m_sessionCookie, .username = m_username}),
                              this);
}
