/*
 * Fetches two lists over HTTP, the popular tags and the demo categories. Each public call only
 * picks the address, headers, key and log prefix, then hands over to one shared template that
 * sends the request, reads the body and converts it. The result arrives later through `done`,
 * never as a return value.
 */
#include "NoteServices.h"

#include "api/Requests.h"
#include "base/Logging.h"

#include <QDebug>

namespace {

// Sends a GET and turns `data.{key}` of a successful answer into a list with `convert`; an empty
// list otherwise, with `errorPrefix` and the failure on the console.
template <typename T>
void fetchList(HttpClient& http, const QUrl& url, const HeaderList& headers, const char* key, const char* errorPrefix,
               QObject* context, std::function<void(QList<T>)> done)
{
    // `key` and `errorPrefix` are captured as bare pointers and read when the answer comes, so
    // they must outlive the request; the string literals passed below do.
    http.send(api::request("GET", url, headers), context,
              [key, errorPrefix, done](const HttpResponse& response) {
                  QList<T> list;
                  try {
                      if (response.failed())
                          throw ReadError::failure(response.transportError);
                      // An answer that did not fail but has a status other than 200 leaves the
                      // list empty without a log line.
                      if (response.status == 200)
                          list = notes::readDataList<T>(api::parseBody(response), key);
                  } catch (const ReadError& error) {
                      qCDebug(lcNotes).noquote() << errorPrefix + error.description();
                      list.clear();
                  }
                  // Stands after the try block, so the good path and the caught failure both end
                  // in this one call.
                  done(list);
              });
}

} // namespace

void TagService::getPopularTags(HttpClient& http, const QString& sessionCookie, QObject* context,
                                std::function<void(QList<Tag>)> done)
{
    fetchList<Tag>(http, api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/tags/popular")),
                   ApiConfig::getHeaders(sessionCookie), "tags", "Error fetching tags: ", context, std::move(done));
}

void CategoryService::getDemoCategories(HttpClient& http, QObject* context, std::function<void(QList<Category>)> done)
{
    // The empty header list means this request carries no session cookie, unlike the one for tags.
    fetchList<Category>(http, api::url(ApiConfig::apiBaseUrl(), QStringLiteral("/demo/categories")), {}, "categories",
                        "Error fetching demo categories: ", context, std::move(done));
}
