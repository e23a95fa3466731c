#include "Requests.h"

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
    return json::parse(response.text());
}

} // namespace api
