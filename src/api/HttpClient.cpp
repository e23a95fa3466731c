#include "HttpClient.h"

#include "BodyDecoding.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QIODevice>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <utility>

struct HttpClient::Exchange {
    HttpRequest request;
    Callback done;
    QPointer<QObject> context;
    bool hasContext = false;
    int redirects = 0;
    // Started with the exchange: its time limit counts across redirects.
    QElapsedTimer clock;
    // The time limit ended the current attempt.
    bool timedOut = false;
    // The request's HttpStop ended it.
    bool cancelled = false;
    // The body of the current attempt, read straight into one buffer sized from Content-Length,
    // so that a large download is held once, not twice.
    QByteArray body;
    bool tooLarge = false;
    // Held here, so that it ends however the exchange ends: with its answer, or, when the reply
    // goes unanswered (its screen closed), as dropped with the last reference.
    ChangeToken change;
    // For a submission that keeps its key when repeated: the digest of its bytes, and its key.
    QByteArray repeatDigest;
    QByteArray key;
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

// A request body that can be read once only. When a connection drops after the request went out
// and before its answer came, Qt sends the request again by itself, as long as it can rewind the
// body: for a request that changes something that would do it twice (a payment taken twice).
// This body refuses to rewind, so the exchange ends as a failure instead. The parts are shared,
// not copied.
class OneShotBody : public QIODevice {
public:
    OneShotBody(QList<QByteArray> parts, QObject* parent) : QIODevice(parent), m_parts(std::move(parts))
    {
        for (const QByteArray& part : m_parts)
            m_size += part.size();
        open(QIODevice::ReadOnly);
    }

    qint64 length() const { return m_size; }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_size - m_read + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_read == m_size && QIODevice::bytesAvailable() == 0; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_read == m_size)
            return -1;
        qint64 copied = 0;
        while (copied < maxSize && m_part < m_parts.size()) {
            const QByteArray& part = m_parts.at(m_part);
            const qint64 count = std::min<qint64>(maxSize - copied, part.size() - m_offset);
            std::memcpy(data + copied, part.constData() + m_offset, size_t(count));
            copied += count;
            m_offset += count;
            if (m_offset == part.size()) {
                ++m_part;
                m_offset = 0;
            }
        }
        m_read += copied;
        return copied;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QList<QByteArray> m_parts;
    qint64 m_size = 0;
    qint64 m_read = 0;
    qsizetype m_part = 0;
    qint64 m_offset = 0;
};

// multipart/form-data: one "attachments[]" part per file, each of type application/octet-stream.
QList<QByteArray> multipartBody(const QList<UploadFile>& files, const QByteArray& boundary)
{
    QList<QByteArray> parts;
    for (const UploadFile& file : files) {
        parts.append("--" + boundary +
                     "\r\nContent-Disposition: form-data; name=\"attachments[]\"; filename=" +
                     quotedFileName(file.fileName) + "\r\nContent-Type: application/octet-stream\r\n\r\n");
        parts.append(file.content);
        parts.append("\r\n");
    }
    parts.append("--" + boundary + "--\r\n");
    return parts;
}

QByteArray newBoundary()
{
    return "velmor-" + QUuid::createUuid().toByteArray(QUuid::Id128);
}

// The description of a transport failure, in Turkish; Qt's own (translated where Qt has a
// translation) for the rare ones.
QString describeFailure(const QNetworkReply* reply)
{
    switch (reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Sunucuya bağlanılamadı (bağlantı reddedildi).");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("Sunucu bağlantıyı yanıt vermeden kapattı.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Sunucu bulunamadı.");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Sunucuya bağlanırken süre doldu.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Güvenli bağlantı kurulamadı: sunucunun sertifikası doğrulanamadı.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("Ağ bağlantısı yok.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("Vekil sunucuya bağlanılamadı.");
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("Sunucunun yanıtı yarıda kesildi.");
    default:
        return reply->errorString();
    }
}

QString timeLimitText(int ms)
{
    return QStringLiteral("Sunucu %1 saniye içinde yanıt vermedi.").arg((ms + 999) / 1000);
}

QString stallText(int ms)
{
    return QStringLiteral("Aktarım %1 saniyedir ilerlemediği için durduruldu.").arg((ms + 999) / 1000);
}

QString cancelledText()
{
    return QStringLiteral("Aktarım iptal edildi.");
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

bool HttpRequest::changesData() const
{
    return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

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
    exchange->clock.start();
    if (m_timeLimitForTesting > 0) {
        for (int* limit : {&exchange->request.timeoutMs, &exchange->request.idleTimeoutMs}) {
            if (*limit > 0)
                *limit = std::min(*limit, m_timeLimitForTesting);
        }
    }
    // One key per action, kept across redirects: the service answers a repeated key with its first
    // answer and changes nothing again.
    const bool hasKey = std::any_of(request.headers.begin(), request.headers.end(), [](const auto& header) {
        return header.first.compare("idempotency-key", Qt::CaseInsensitive) == 0;
    });
    if (request.changesData() && !hasKey) {
        QByteArray key = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        if (request.keepsKeyWhenRepeated) {
            key = keyForRepeat(request, &exchange->repeatDigest);
            exchange->key = key;
        }
        exchange->request.headers.append({"Idempotency-Key", key});
    }
    exchange->change = std::exchange(exchange->request.change, nullptr);
    if (!exchange->change && request.changesData() && !request.storesNothing)
        exchange->change = m_ledger.open();
    start(exchange);
}

void HttpClient::cancelAll(QObject* context)
{
    if (!context)
        return;
    // The transfers of objects the context owns (a download it follows) go with it; their callbacks
    // do not run.
    for (QNetworkReply* reply : context->findChildren<QNetworkReply*>()) {
        // Every connection of the reply goes: the network layer stalls later exchanges on the
        // connection when it sees this abort end. Nothing counts on them: a change under way ends
        // in the ledger when its exchange goes with the reply.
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
    QTimer::singleShot(0, receiver,
                       [this, guard = QPointer<HttpClient>(this), exchange, response = std::move(response)] {
                           if (guard)
                               deliver(*exchange, response);
                       });
}

QByteArray HttpClient::keyForRepeat(const HttpRequest& request, QByteArray* digest) const
{
    // Only a digest is kept: the bytes may hold a password.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(request.method + '\n' + request.url.toEncoded() + '\n');
    for (const auto& [name, value] : request.headers)
        hash.addData(name + ": " + value + '\n');
    hash.addData(request.body.value_or(QByteArray()));
    for (const UploadFile& file : request.files)
        hash.addData(file.fileName.toUtf8() + '\n' + file.content);
    *digest = hash.result();
    const QByteArray earlier = m_unansweredKeys.value(*digest);
    return earlier.isEmpty() ? QUuid::createUuid().toByteArray(QUuid::WithoutBraces) : earlier;
}

void HttpClient::deliver(Exchange& exchange, const HttpResponse& response)
{
    if (!exchange.repeatDigest.isEmpty()) {
        m_unansweredKeys.remove(exchange.repeatDigest);
        if (response.failed() && !response.cancelled) {
            // A handful of forms at most; an old entry only costs a repeated submission its dedup.
            if (m_unansweredKeys.size() >= 64)
                m_unansweredKeys.clear();
            m_unansweredKeys.insert(exchange.repeatDigest, exchange.key);
        }
    }
    if (exchange.done)
        exchange.done(response);
    // After the callback, which may have read a refusal inside a successful answer.
    if (const ChangeToken change = std::exchange(exchange.change, nullptr)) {
        if (response.cancelled)
            change->dropped(); // a transfer the user stopped has not failed
        else if (response.failed() || response.status >= 400)
            change->failed();
        else
            change->stored();
    }
}

void HttpStop::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    emit stopped();
}

void HttpClient::start(const std::shared_ptr<Exchange>& exchange)
{
    if (exchange->hasContext && !exchange->context)
        return;
    const HttpRequest& request = exchange->request;
    if (request.stop && request.stop->isStopped()) {
        HttpResponse cancelled;
        cancelled.cancelled = true;
        cancelled.transportError = cancelledText();
        deliverLater(exchange, cancelled);
        return;
    }

    if (!request.url.isValid() || request.url.scheme() != QLatin1String("https")) {
        HttpResponse refused;
        refused.transportError = QStringLiteral("Yalnızca https adreslerine bağlanılabilir: %1")
                                     .arg(request.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        deliverLater(exchange, refused);
        return;
    }

    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setSslConfiguration(sslConfiguration());
    // A limit on the whole exchange that is no longer than the one on silence always ends it first;
    // Qt's limit would only race it and tell of a stalled transfer where nothing was transferred.
    const bool deadlineComesFirst =
        !request.isTransfer() && request.timeoutMs > 0 && request.timeoutMs <= request.idleTimeoutMs;
    if (request.idleTimeoutMs > 0 && !deadlineComesFirst)
        networkRequest.setTransferTimeout(request.idleTimeoutMs);

    for (const auto& [name, value] : request.headers) {
        if (!isSafeHeaderValue(name) || !isSafeHeaderValue(value)) {
            HttpResponse refused;
            refused.transportError =
                QStringLiteral("Geçersiz başlık değeri: %1").arg(QString::fromLatin1(name));
            deliverLater(exchange, refused);
            return;
        }
        const bool isContentType = name.compare("content-type", Qt::CaseInsensitive) == 0;
        if (isContentType && !request.files.isEmpty())
            continue; // the multipart part sets its own type with the boundary
        networkRequest.setRawHeader(name, isContentType && request.body ? withUtf8Charset(value) : value);
    }

    QNetworkReply* reply = nullptr;
    if (request.changesData() || !request.files.isEmpty()) {
        QList<QByteArray> parts{request.body.value_or(QByteArray())};
        if (!request.files.isEmpty()) {
            const QByteArray boundary = newBoundary();
            networkRequest.setRawHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
            parts = multipartBody(request.files, boundary);
        }
        auto* body = new OneShotBody(std::move(parts), nullptr);
        // Qt would otherwise copy the body into a buffer of its own, which it can rewind.
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body->length());
        reply = network().sendCustomRequest(networkRequest, request.method, body);
        body->setParent(reply);
    } else if (request.method == "GET" && !request.body) {
        reply = network().get(networkRequest);
    } else {
        reply =
            network().sendCustomRequest(networkRequest, request.method, request.body.value_or(QByteArray()));
    }
    reply->setParent(exchange->hasContext ? exchange->context.data() : this);
    exchange->timedOut = false;
    if (request.stop)
        connect(request.stop.get(), &HttpStop::stopped, reply, [reply, exchange] {
            exchange->cancelled = true;
            reply->abort();
        });
    if (request.timeoutMs > 0 && !request.isTransfer()) {
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        // A coarse timer may end up to 5 % early: the service gets the whole time the message names.
        deadline->setTimerType(Qt::PreciseTimer);
        connect(deadline, &QTimer::timeout, reply, [reply, exchange] {
            exchange->timedOut = true;
            reply->abort();
        });
        deadline->start(int(std::max<qint64>(request.timeoutMs - exchange->clock.elapsed(), 0)));
    }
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
    const HttpRequest& request = exchange->request;
    if (exchange->tooLarge) {
        response.transportError =
            QStringLiteral("Sunucunun yanıtı %1 bayttan büyük.").arg(request.maxResponseBytes);
    } else if (exchange->cancelled) {
        response.cancelled = true;
        response.transportError = cancelledText();
    } else if (exchange->timedOut) {
        response.timedOut = true;
        response.transportError = timeLimitText(request.timeoutMs);
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        // Only Qt's own limit on a silent transfer cancels a reply that is still followed.
        response.timedOut = true;
        response.transportError = stallText(request.idleTimeoutMs);
    } else if (!status.isValid()) {
        response.transportError = describeFailure(reply);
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
            response.transportError = QStringLiteral("Sunucunun yanıtı yarıda kesildi.");
        }
    }
    exchange->body = QByteArray();
    if (followRedirect(exchange, response, reply->url()))
        return;
    deliver(*exchange, response);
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
    if (response.status == 303 ||
        ((response.status == 301 || response.status == 302) && request.method == "POST")) {
        request.method = "GET";
        request.body.reset();
        request.files.clear();
        request.headers.removeIf([](const auto& header) {
            return header.first.compare("content-type", Qt::CaseInsensitive) == 0;
        });
    }
    request.url = target;
    ++exchange->redirects;
    start(exchange);
    return true;
}
