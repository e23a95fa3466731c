#include "HttpClient.h"

#include "BodyDecoding.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>

#include <utility>

struct HttpClient::Exchange {
    HttpRequest request;
    Callback done;
    QPointer<QObject> context;
    bool hasContext = false;
    int redirects = 0;
    // The body of the current attempt, read straight into one buffer sized from Content-Length,
    // so that a large download is held once, not twice.
    QByteArray body;
    bool tooLarge = false;
};

namespace {

bool isSafeHeaderValue(const QByteArray& value)
{
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

bool isSameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(443) == b.port(443);
}

QByteArray withUtf8Charset(const QByteArray& contentType)
{
    if (contentType.isEmpty() || !charsetOf(contentType).isEmpty())
        return contentType;
    return contentType + "; charset=utf-8";
}

QByteArray quotedFileName(const QString& name)
{
    QByteArray utf8 = name.toUtf8();
    utf8.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
    return '"' + utf8 + '"';
}

QHttpMultiPart* buildMultipart(const QList<UploadFile>& files)
{
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const UploadFile& file : files) {
        QHttpPart part;
        part.setRawHeader("Content-Disposition",
                          "form-data; name=\"attachments[]\"; filename=" + quotedFileName(file.fileName));
        part.setRawHeader("Content-Type", "application/octet-stream");
        part.setBody(file.content);
        multipart->append(part);
    }
    return multipart;
}

QHash<QByteArray, QByteArray> lowerCaseHeaders(const QNetworkReply* reply)
{
    QHash<QByteArray, QByteArray> headers;
    for (const auto& [name, value] : reply->rawHeaderPairs()) {
        const QByteArray key = name.toLower();
        // Qt joins repeated Set-Cookie lines with a newline; the service's readers expect ", ".
        QByteArray joined = value;
        joined.replace('\n', ", ");
        auto it = headers.find(key);
        if (it == headers.end())
            headers.insert(key, joined);
        else
            it.value() += ", " + joined;
    }
    return headers;
}

} // namespace

QString HttpResponse::text() const
{
    return decodeBody(body, header("content-type"));
}

QString HttpResponse::utf8Text() const
{
    return decodeUtf8(body);
}

HttpClient::HttpClient(QObject* parent) : QObject(parent) {}

HttpClient::~HttpClient() = default;

QNetworkAccessManager& HttpClient::network()
{
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        // Cookies are the screens' business: the session cookie travels as an explicit header only.
        m_network->setCookieJar(nullptr);
        m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *m_network;
}

QString HttpClient::addTrustedCertificates(const QString& pemFile)
{
    QFile file(pemFile);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read the certificate file %1: %2").arg(pemFile, file.errorString());
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        return QStringLiteral("The file %1 holds no PEM certificate.").arg(pemFile);
    m_extraAuthorities += certificates;
    m_ssl.reset();
    return {};
}

const QSslConfiguration& HttpClient::sslConfiguration()
{
    if (!m_ssl) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        config.addCaCertificates(m_extraAuthorities);
        m_ssl = config;
    }
    return *m_ssl;
}

void HttpClient::send(const HttpRequest& request, QObject* context, Callback done)
{
    auto exchange = std::make_shared<Exchange>();
    exchange->request = request;
    exchange->done = std::move(done);
    exchange->context = context;
    exchange->hasContext = context != nullptr;
    start(exchange);
}

void HttpClient::cancelAll(QObject* context)
{
    if (!context)
        return;
    // The transfers of objects the context owns (a download it follows) go with it.
    for (QNetworkReply* reply : context->findChildren<QNetworkReply*>()) {
        reply->disconnect();
        reply->abort();
        reply->deleteLater();
    }
}

void HttpClient::deliverLater(const std::shared_ptr<Exchange>& exchange, HttpResponse response)
{
    QObject* receiver = exchange->hasContext ? exchange->context.data() : this;
    if (!receiver)
        return;
    QTimer::singleShot(0, receiver, [exchange, response = std::move(response)] {
        if (exchange->done)
            exchange->done(response);
    });
}

void HttpClient::start(const std::shared_ptr<Exchange>& exchange)
{
    if (exchange->hasContext && !exchange->context)
        return;
    const HttpRequest& request = exchange->request;

    if (!request.url.isValid() || request.url.scheme() != QLatin1String("https")) {
        HttpResponse refused;
        refused.transportError = QStringLiteral("Only https addresses are allowed: %1")
                                     .arg(request.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        deliverLater(exchange, refused);
        return;
    }

    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setSslConfiguration(sslConfiguration());
    if (request.timeoutMs > 0)
        networkRequest.setTransferTimeout(request.timeoutMs);

    for (const auto& [name, value] : request.headers) {
        if (!isSafeHeaderValue(name) || !isSafeHeaderValue(value)) {
            HttpResponse refused;
            refused.transportError = QStringLiteral("Invalid header value for %1").arg(QString::fromLatin1(name));
            deliverLater(exchange, refused);
            return;
        }
        const bool isContentType = name.compare("content-type", Qt::CaseInsensitive) == 0;
        if (isContentType && !request.files.isEmpty())
            continue; // the multipart part sets its own type with the boundary
        networkRequest.setRawHeader(name, isContentType && request.body ? withUtf8Charset(value) : value);
    }

    QNetworkReply* reply = nullptr;
    if (!request.files.isEmpty()) {
        QHttpMultiPart* multipart = buildMultipart(request.files);
        reply = network().post(networkRequest, multipart);
        multipart->setParent(reply);
    } else if (request.method == "GET" && !request.body) {
        reply = network().get(networkRequest);
    } else {
        reply = network().sendCustomRequest(networkRequest, request.method, request.body.value_or(QByteArray()));
    }
    reply->setParent(exchange->hasContext ? exchange->context.data() : this);
    if (request.uploadProgress)
        connect(reply, &QNetworkReply::uploadProgress, reply,
                [progress = request.uploadProgress](qint64 sent, qint64 total) {
                    // Qt ends with a (0, 0) that would read as nothing sent.
                    if (total > 0)
                        progress(sent, total);
                });
    if (request.downloadProgress)
        connect(reply, &QNetworkReply::downloadProgress, reply,
                [progress = request.downloadProgress](qint64 received, qint64 total) {
                    progress(received, std::max<qint64>(total, 0));
                });

    exchange->body.clear();
    exchange->tooLarge = false;
    const qint64 limit = request.maxResponseBytes;
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, exchange, limit] {
        const qint64 expected = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (expected > 0 && expected <= limit)
            exchange->body.reserve(expected);
    });
    // The reply keeps only a little itself.
    reply->setReadBufferSize(1024 * 1024);
    connect(reply, &QNetworkReply::readyRead, reply, [reply, exchange, limit] {
        if (exchange->tooLarge)
            return;
        QByteArray& buffer = exchange->body;
        const qint64 available = reply->bytesAvailable();
        if (buffer.size() + available > limit) {
            exchange->tooLarge = true;
            reply->abort();
            return;
        }
        const qsizetype start = buffer.size();
        buffer.resize(start + available);
        const qint64 read = reply->read(buffer.data() + start, available);
        buffer.resize(start + std::max<qint64>(read, 0));
    });
    connect(reply, &QNetworkReply::finished, reply, [this, exchange, reply] { finish(exchange, reply); });
}

void HttpClient::finish(const std::shared_ptr<Exchange>& exchange, QNetworkReply* reply)
{
    reply->deleteLater();
    if (!exchange->tooLarge && reply->bytesAvailable() > 0)
        exchange->body.append(reply->readAll());

    HttpResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (exchange->tooLarge) {
        response.transportError =
            QStringLiteral("The answer is larger than %1 bytes").arg(exchange->request.maxResponseBytes);
    } else if (!status.isValid() || reply->error() == QNetworkReply::OperationCanceledError) {
        response.timedOut = reply->error() == QNetworkReply::OperationCanceledError;
        response.transportError =
            response.timedOut ? QStringLiteral("The request timed out") : reply->errorString();
    } else {
        response.status = status.toInt();
        response.headers = lowerCaseHeaders(reply);
        response.body = std::exchange(exchange->body, QByteArray());
        const QNetworkReply::NetworkError error = reply->error();
        const bool brokenTransfer =
            (error > QNetworkReply::NoError && error <= QNetworkReply::UnknownNetworkError) ||
            error == QNetworkReply::ProtocolFailure;
        if (brokenTransfer) {
            // The connection broke after the status line: the body is incomplete.
            response = HttpResponse{};
            response.transportError = reply->errorString();
        }
    }
    exchange->body = QByteArray();
    if (followRedirect(exchange, response, reply->url()))
        return;
    if (exchange->done)
        exchange->done(response);
}

bool HttpClient::followRedirect(const std::shared_ptr<Exchange>& exchange, const HttpResponse& response,
                                const QUrl& from)
{
    static const QList<int> redirectStatuses{301, 302, 303, 307, 308};
    if (!redirectStatuses.contains(response.status) || exchange->redirects >= maxRedirects)
        return false;
    const QByteArray location = response.header("location");
    if (location.isEmpty())
        return false;
    const QUrl target = from.resolved(QUrl::fromEncoded(location));
    if (!target.isValid() || target.scheme() != QLatin1String("https"))
        return false;

    HttpRequest& request = exchange->request;
    if (!isSameOrigin(from, target)) {
        // Credentials never travel to another origin.
        static const QList<QByteArray> private_headers{"cookie", "authorization", "session-id"};
        request.headers.removeIf(
            [](const auto& header) { return private_headers.contains(header.first.toLower()); });
    }
    if (response.status == 303 || ((response.status == 301 || response.status == 302) && request.method == "POST")) {
        request.method = "GET";
        request.body.reset();
        request.files.clear();
        request.headers.removeIf(
            [](const auto& header) { return header.first.compare("content-type", Qt::CaseInsensitive) == 0; });
    }
    request.url = target;
    ++exchange->redirects;
    start(exchange);
    return true;
}
