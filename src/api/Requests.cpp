/*
 * Builds requests for the service and reads its answers. A body is serialised on the way out and
 * parsed by parseBody() on the way in; getData() joins the two for endpoints that wrap their
 * result in `success` and `data`. Trouble in reading travels as ReadError, which shownText() turns
 * into words for the user.
 */
#include "Requests.h"

#include "BodyDecoding.h"
#include "ReadError.h"
#include "base/Logging.h"

#include <QDebug>

namespace api {

QUrl url(const QString& base, const QString& path, const Query& query)
{
    // `base` and `path` are not escaped here, so they must already be valid URL text; in strict
    // mode a malformed one gives an invalid QUrl instead of a corrected one.
    QByteArray encoded = (base + path).toUtf8();
    for (qsizetype i = 0; i < query.size(); ++i) {
        encoded += i == 0 ? '?' : '&';
        // Escaping both halves keeps separators inside a value apart from real ones: q = "a&b" and
        // p = "2" give ?q=a%26b&p=2.
        encoded += QUrl::toPercentEncoding(query[i].first) + '=' + QUrl::toPercentEncoding(query[i].second);
    }
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

HttpRequest request(const QByteArray& method, const QUrl& url, const HeaderList& headers)
{
    HttpRequest r;
    r.method = method;
    r.url = url;
    r.headers = headers;
    return r;
}

HttpRequest request(const QByteArray& method, const QUrl& url, const HeaderList& headers, const Json& body)
{
    HttpRequest r = request(method, url, headers);
    r.body = json::serialise(body);
    return r;
}

Json parseBody(const HttpResponse& response)
{
    // UTF-8 bodies go to the parser as they are (it rejects malformed UTF-8 itself); other
    // charsets are decoded to text first.
    if (isUtf8Body(response.header("content-type")))
        return json::parseUtf8(response.body);
    return json::parse(response.text());
}

QString failureReason(const HttpResponse& response)
{
    if (response.failed())
        return response.transportError;
    return QStringLiteral("HTTP Hatası: %1").arg(response.status);
}

QString shownText(const ReadError& error, const QLoggingCategory& (*category)())
{
    // Only this kind is logged, because userText() replaces its description with a general
    // sentence and the detail would be lost.
    if (error.isUnreadableAnswer())
        qCDebug(category).noquote() << "Unreadable answer:" << error.description();
    return error.userText();
}

void getData(HttpClient& http, const QUrl& url, const HeaderList& headers, QObject* context,
             const char* errorPrefix, std::function<void(const Json&)> onData, std::function<void()> onNoData)
{
    // `errorPrefix` is kept as a bare pointer until the answer arrives, so it must outlive the
    // call, as a string literal does.
    http.send(request("GET", url, headers), context,
              [errorPrefix, onData = std::move(onData),
               onNoData = std::move(onNoData)](const HttpResponse& response) {
                  try {
                      if (response.failed())
                          throw ReadError::failure(response.transportError);
                      const Json body = response.status == 200 ? parseBody(response) : Json();
                      // A missing or non-boolean `success` throws and is logged; a plain false,
                      // like a status other than 200, goes on to onNoData without a log line.
                      if (response.status == 200 && json::requireBool(body, "success")) {
                          const Json* data = json::member(body, "data");
                          // Inside the try on purpose: a ReadError from onData is logged and ends
                          // in onNoData as well. Without `data` the callback gets an empty object.
                          // The value lives only during the call, so onData must copy what it
                          // keeps.
                          onData(data ? *data : Json::object());
                          return;
                      }
                  } catch (const ReadError& error) {
                      qCDebug(lcApi).noquote() << errorPrefix << error.description();
                  }
                  if (onNoData)
                      onNoData();
              });
}

} // namespace api
