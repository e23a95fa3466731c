/*
 * Runs a list screen whose endpoints, texts and buttons come from the Shelf given at construction.
 * Page loads and searches both become a ListRequest for fetchList(), which numbers it, remembers
 * it for a retry and sends it; applyList() then puts the answer into the model. The shared counter
 * m_latestList decides which answer counts, so requests may overlap. changeNote() alters a single
 * note on the service and, on success, goes back through loadPage() instead of editing the model.
 */
#include "ShelfScreen.h"
#include "app/ActiveFilters.h"

#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/MessageLine.h"
#include "app/Navigator.h"
#include "app/Routes.h"
#include "base/Logging.h"
#include "model/NoteWrites.h"
#include "screens/notes/SearchDialog.h"

#include <QDebug>

// Members are initialised in the order of their declaration: m_shelf has to stay declared before
// m_model, which takes its date line from it. The retry callback reads m_latestRequest when it is
// called, so it repeats whatever was asked for last, page or search.
ShelfScreen::ShelfScreen(const AppContext& context, QString sessionCookie, QString username, Shelf shelf,
                         QObject* parent)
    : Screen(parent), m_context(context), m_sessionCookie(std::move(sessionCookie)),
      m_username(std::move(username)), m_shelf(std::move(shelf)), m_model(m_shelf.dateLine, this),
      m_loadFailure(context.messages, [this] { fetchList(m_latestRequest); }, this)
{
}

QUrl ShelfScreen::qmlSource() const
{
    return QUrl(QStringLiteral("qrc:/Velmor/ShelfScreen.qml"));
}

// The first request waits until the screen is shown; construction alone sends nothing.
void ShelfScreen::onFirstShown()
{
    loadPage(1);
}

// The action travels as a plain integer, the form in which QML can hand it back to cardAction().
QVariantList ShelfScreen::cardButtons() const
{
    QVariantList list;
    for (const CardButton& button : m_shelf.buttons)
        list.append(QVariantMap{{"text", button.text},
                                {"icon", button.icon},
                                {"color", button.color},
                                {"action", static_cast<int>(button.action)}});
    return list;
}

QVariantList ShelfScreen::pageNumbers() const
{
    QVariantList list;
    for (int page : notes::buildPageNumbers(m_currentPage, m_totalPages))
        list.append(page);
    return list;
}

void ShelfScreen::setLoading(bool value)
{
    if (value == m_isLoading)
        return;
    m_isLoading = value;
    emit isLoadingChanged();
}

// The page total comes from the shelf, not from the answer. With a pageCount of 5, asking for page
// 3 leads to "page 3 of 5" once the load succeeds.
void ShelfScreen::loadPage(int page)
{
    fetchList({api::url(ApiConfig::apiBaseUrl(), m_shelf.listPath,
                        {{QStringLiteral("page"), QString::number(page)}}),
               page, m_shelf.pageCount, m_shelf.loadError, m_shelf.loadFailed});
}

void ShelfScreen::search(const QString& query)
{
    // An empty query means the plain list, so it becomes a load of page 1 and never reaches the
    // search endpoint.
    if (query.isEmpty()) {
        loadPage(1);
        return;
    }
    // Results are treated as page 1 of 1, since the request carries no page number.
    fetchList({api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/notes/search"),
                        {{QStringLiteral("q"), query}, {m_shelf.searchFlag, QStringLiteral("true")}}),
               1, 1, m_shelf.searchError, QStringLiteral("Arama yapılamadı")});
}

void ShelfScreen::fetchList(const ListRequest& request)
{
    // If a page load gets serial 4 and a search then gets 5, the answer to 4 is dropped whenever
    // it arrives. It does not end the loading state either, as the search is still under way.
    const quint64 serial = ++m_latestList;
    // On a retry, request refers to m_latestRequest itself and this assigns it to itself. The
    // callback below captures a copy, so later requests cannot change what this answer is applied
    // with.
    m_latestRequest = request;
    setLoading(true);
    m_context.http->send(api::request("GET", request.url, ApiConfig::getHeaders(m_sessionCookie)), this,
                         [this, serial, request](const HttpResponse& response) {
                             // A newer load or search is under way: its answer decides.
                             if (serial != m_latestList)
                                 return;
                             applyList(response, request);
                             setLoading(false);
                         });
}

// Takes the body by value because the notes are moved out of it into their own shared records. The
// result is complete or a ReadError is thrown; a single bad record rejects the whole list.
QList<NoteRecord> ShelfScreen::readNotes(Json body)
{
    if (!body.is_object() || !body.contains("data") || !body["data"].is_object())
        throw ReadError(QStringLiteral("the answer has no data map"));
    Json& data = body["data"];
    QList<NoteRecord> notes;
    if (!data.contains("notes") || data["notes"].is_null())
        return notes;
    Json& list = data["notes"];
    if (!list.is_array())
        throw ReadError(QStringLiteral("notes is not a list"));
    notes.reserve(qsizetype(list.size()));
    for (Json& note : list) {
        if (!note.is_object())
            throw ReadError(QStringLiteral("a note is not a map"));
        notes.append(std::make_shared<Json>(std::move(note)));
    }
    return notes;
}

void ShelfScreen::applyList(const HttpResponse& response, const ListRequest& request)
{
    // Whatever fails, the list and its page numbers stay as the user last saw them.
    const auto failed = [this, &request](const QString& reason) {
        // Without a reason the failure text stands alone, with no trailing colon.
        m_loadFailure.report(reason.isEmpty() ? request.failureText
                                              : request.failureText + QStringLiteral(": ") + reason);
    };
    if (response.failed() || response.status != 200) {
        qCDebug(lcArchive).noquote() << request.errorPrefix << api::failureReason(response);
        return failed(api::failureReason(response));
    }
    try {
        Json body = api::parseBody(response);
        if (!json::requireBool(body, "success"))
            return failed(json::text(body, "message").value_or(QString()));
        // readNotes() throws before setNotes() runs, so a malformed answer leaves the model and
        // the page numbers untouched. The page values change only after the notes are in place.
        m_model.setNotes(readNotes(std::move(body)));
        m_currentPage = request.page;
        m_totalPages = request.totalPages;
        emit pagesChanged();
        m_loadFailure.clear();
    } catch (const ReadError& error) {
        qCDebug(lcArchive).noquote() << request.errorPrefix << error.description();
        failed(error.userText());
    }
}

// For id 42 and the suffix "/restore" the address ends in /notes/42/restore. The callback keeps
// errorPrefix as a bare pointer, so callers must pass text that outlives the request, such as a
// string literal.
void ShelfScreen::changeNote(const QByteArray& method, qint64 id, const QString& suffix,
                             const QString& successText, const QString& failureText, const char* errorPrefix)
{
    const QUrl url = api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/notes/%1").arg(id) + suffix);
    // The change reaches the service even when the screen closes meanwhile; only its answer is dropped.
    NoteWrites::of(*m_context.http)
        .send(api::request(method, url, ApiConfig::getHeaders(m_sessionCookie)), this,
              [this, successText, failureText, errorPrefix](const HttpResponse& response) {
                  if (response.failed()) {
                      qCDebug(lcArchive).noquote() << errorPrefix << response.transportError;
                      m_context.messages->show(failureText + QStringLiteral(": ") + response.transportError);
                      return;
                  }
                  try {
                      if (response.status != 200 || !json::requireBool(api::parseBody(response), "success"))
                          return;
                      // Takes a new serial, so a list requested before the change can no longer
                      // arrive late and bring the old state back.
                      loadPage(1);
                      m_context.messages->show(successText);
                  } catch (const ReadError& error) {
                      qCDebug(lcArchive).noquote() << errorPrefix << error.description();
                  }
              });
}

void ShelfScreen::showSearchDialog()
{
    // The dialog keeps no link to the text itself: it reads and changes the search through these
    // callbacks, which go through the same functions as the rest of the screen.
    SearchDialog::Target target{m_shelf.searchTitle, m_shelf.searchHint, [this] { return m_searchText; },
                                [this](const QString& text) { setSearchText(text); },
                                [this] { clearSearch(); }};
    m_context.navigator->showDialog(new SearchDialog(this, std::move(target)), true, this);
}

void ShelfScreen::setSearchText(const QString& text)
{
    // Only the signal depends on a change. The search below runs for the same text too, which
    // fetches its results afresh.
    if (text != m_searchText) {
        m_searchText = text;
        emit searchTextChanged();
    }
    search(text);
}

QVariantList ShelfScreen::filterChips() const
{
    // The two empty arguments leave the search text as the only source of chips.
    return activefilters::toVariantList(activefilters::chips(m_searchText, std::nullopt, std::nullopt));
}

QString ShelfScreen::noMatchTitle()
{
    return activefilters::noMatchTitle;
}

void ShelfScreen::clearSearch()
{
    if (!m_searchText.isEmpty()) {
        m_searchText.clear();
        emit searchTextChanged();
    }
    // Runs even when no search text was set, so clearing always fetches the first page.
    loadPage(1);
}

void ShelfScreen::goHome()
{
    m_context.navigator->close(this);
}

// Hands the session cookie and username on, so the opened screen works for the same user.
void ShelfScreen::openShelfRoute(const QString& route)
{
    m_context.navigator->push(
        routes::create(route, m_context, {.sessionCookie = m_sessionCookie, .username = m_username}), this);
}

void ShelfScreen::openOtherShelf()
{
    openShelfRoute(m_shelf.otherRoute);
}

void ShelfScreen::openProfile()
{
    openShelfRoute(routes::profile);
}

void ShelfScreen::logout()
{
    // Nothing stored is erased. No signed-in screen may stay beneath the login screen (nor go on
    // loading there), so the whole stack goes.
    m_context.navigator->clearAndShow(routes::create(routes::login, m_context));
}
