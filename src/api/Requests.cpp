#include "Requests.h"

#include "BodyDecoding.h"

namespace api {

QUrl url(const QString& base, const QString& path, const Query& query)
{
    QByteArray encoded = (base + path).toUtf8();
    for (qsizetype i = 0; i < query.size(); ++i) {
        encoded += i == 0 ? '?' : '&';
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
    const QByteArray contentType = response.header("content-type");
    const QByteArray charset = charsetOf(contentType);
    const bool utf8 = charset == "utf-8" || charset == "utf8" ||
                      (charset.isEmpty() && contentType.split(';').first().trimmed().toLower() == "application/json");
    if (!utf8)
        return json::parse(response.text());
    return json::parseUtf8(response.body);
}

} // namespace api
