#pragma once

#include "HttpClient.h"
#include "Json.h"

namespace api {

using Query = QList<QPair<QString, QString>>;

// `base` followed by `path`, then "?" and the pairs in order, each value percent-encoded as a URI
// component.
QUrl url(const QString& base, const QString& path, const Query& query = {});

HttpRequest request(const QByteArray& method, const QUrl& url, const HeaderList& headers);
HttpRequest request(const QByteArray& method, const QUrl& url, const HeaderList& headers, const Json& body);

// The body text of an answer parsed as JSON (charset rule of the answer); throws ReadError.
Json parseBody(const HttpResponse& response);

} // namespace api
