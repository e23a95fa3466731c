#pragma once

#include "HttpClient.h"
#include "Json.h"
#include "ReadError.h"

#include <QLoggingCategory>

namespace api {

using Query = QList<QPair<QString, QString>>;

// `base` followed by `path`, then "?" and the pairs in order, each value percent-encoded as a URI
// component.
QUrl url(const QString& base, const QString& path, const Query& query = {});

HttpRequest request(const QByteArray& method, const QUrl& url, const HeaderList& headers);
HttpRequest request(const QByteArray& method, const QUrl& url, const HeaderList& headers, const Json& body);

// The body text of an answer parsed as JSON (charset rule of the answer); throws ReadError.
Json parseBody(const HttpResponse& response);

// Why an exchange brought no usable answer, for the user: the transport's own (Turkish)
// description, or the status of an answer other than 200.
QString failureReason(const HttpResponse& response);

// What a message shows after its prefix for `error` (ReadError::userText); the reader's own
// description of an answer that could not be read goes to the console under `category`.
QString shownText(const ReadError& error, const QLoggingCategory& (*category)());

// GET of a session endpoint: `onData` gets `data` of a 200 answer whose `success` is true (it may
// throw ReadError). A failure goes to the console after `errorPrefix`. `onNoData` runs whenever
// the load ends without data: a failure, another status or a refusal.
void getData(HttpClient& http, const QUrl& url, const HeaderList& headers, QObject* context,
             const char* errorPrefix, std::function<void(const Json&)> onData,
             std::function<void()> onNoData = {});

} // namespace api
