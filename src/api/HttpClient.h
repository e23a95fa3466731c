#pragma once

#include "ApiConfig.h"
#include "ChangeLedger.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

struct UploadFile {
    QString fileName;
    QByteArray content;
};

// Lets whoever started an exchange end it early: its callback then runs with a cancelled
// response. Shared by the request and its starter, so it outlives the screen that made it.
class HttpStop : public QObject {
    Q_OBJECT
public:
    bool isStopped() const { return m_stopped; }
    void stop();

signals:
    void stopped();

private:
    bool m_stopped = false;
};

struct HttpRequest {
    static constexpr int defaultTimeoutMs = 30000;

    QByteArray method = "GET";
    QUrl url;
    HeaderList headers;
    // A text body (UTF-8). Absent means the request has no body at all.
    std::optional<QByteArray> body;
    // When not empty the request is a multipart/form-data upload of "attachments[]" parts.
    QList<UploadFile> files;
    // The whole exchange must end within this time (0: no such limit). A transfer (a request that
    // follows its progress, or sends files) has none: only silence ends it.
    int timeoutMs = defaultTimeoutMs;
    // The exchange fails when no byte moves either way for this long (0: no such limit).
    int idleTimeoutMs = defaultTimeoutMs;
    // Larger answers are abandoned as a transport failure.
    qint64 maxResponseBytes = 32 * 1024 * 1024;
    // Told the bytes of the request body sent so far and their total, as the upload goes on.
    std::function<void(qint64 sent, qint64 total)> uploadProgress;
    // Told the bytes of the answer's body received so far and their total (0 while unknown).
    std::function<void(qint64 received, qint64 total)> downloadProgress;
    // When given, stopping it ends the exchange (a user cancelling a transfer).
    std::shared_ptr<HttpStop> stop;
    // The change this request carries out, when its sender opened it (a queued save, a creation).
    // Otherwise a request that changes something opens one of its own. Either way the client ends
    // it after the callback has run: failed without an answer or with a refusal, dropped when the
    // user stopped it, stored otherwise (unless the callback ended it first, reading a refusal in
    // the answer).
    ChangeToken change;
    // A request that changes nothing the user would lose (signing in, asking the AI helpers): it
    // still goes out once with its own key, but it is no change under way.
    bool storesNothing = false;
    // The submission of a form (a creation, a payment, a registration, a plan choice): sent again
    // unchanged after an attempt that got no answer (which may have reached the service), it
    // carries that attempt's Idempotency-Key, so that the service carries it out at most once. Any
    // other request bytes, or any answer, make a new key.
    bool keepsKeyWhenRepeated = false;

    bool isTransfer() const { return !files.isEmpty() || uploadProgress || downloadProgress; }
    // True for the methods that change something on the service: such a request is sent at most
    // once, whatever the connection does, and carries an Idempotency-Key.
    bool changesData() const;
};

struct HttpResponse {
    // 0 when no HTTP answer arrived (transport failure).
    int status = 0;
    // Empty when an HTTP answer arrived; otherwise the failure's description, in Turkish.
    QString transportError;
    bool timedOut = false;
    // The request's HttpStop ended it.
    bool cancelled = false;
    // Lower-case names; repeated lines joined by ", " (Set-Cookie included).
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;

    bool failed() const { return status == 0; }
    QByteArray header(const QByteArray& lowerCaseName) const { return headers.value(lowerCaseName); }
    // Body text by the charset rule of the response's Content-Type; throws ReadError on bad bytes.
    QString text() const;
    // Body text as UTF-8 whatever the server declared (upload answers).
    QString utf8Text() const;
};

// The one HTTP client of the program. Every exchange is tied to a context object (normally the
// screen that asked): the reply is its child, so when the context goes the exchange goes with it
// and the callback never runs.
class HttpClient : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const HttpResponse&)>;

    explicit HttpClient(QObject* parent = nullptr);
    ~HttpClient() override;

    // Trusts the certificates of a PEM file in addition to the system's; returns an error text.
    QString addTrustedCertificates(const QString& pemFile);

    void send(const HttpRequest& request, QObject* context, Callback done);

    // Drops every exchange still running for this context or an object it owns; their callbacks
    // will not run.
    static void cancelAll(QObject* context);

    static constexpr int maxRedirects = 10;

    // The changes under way, this client's requests among them.
    ChangeLedger& ledger() { return m_ledger; }

    // For tests: no time limit of a request sent from now on is longer than `ms` (0: as asked).
    void setTimeLimitForTesting(int ms) { m_timeLimitForTesting = ms; }

private:
    struct Exchange;
    void start(const std::shared_ptr<Exchange>& exchange);
    void finish(const std::shared_ptr<Exchange>& exchange, QNetworkReply* reply);
    bool followRedirect(const std::shared_ptr<Exchange>& exchange, const HttpResponse& response,
                        const QUrl& from);
    void deliverLater(const std::shared_ptr<Exchange>& exchange, HttpResponse response);
    void deliver(Exchange& exchange, const HttpResponse& response);
    // The key for a request that keeps its key when repeated unchanged.
    QByteArray keyForRepeat(const HttpRequest& request, QByteArray* digest) const;

    const QSslConfiguration& sslConfiguration();
    QNetworkAccessManager& network();

    // Both made at the first request: loading the network and TLS backends is not start-up work.
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::optional<QSslConfiguration> m_ssl;
    QList<QSslCertificate> m_extraAuthorities;
    ChangeLedger m_ledger;
    // Digest of a submission's request bytes -> the key of its latest attempt that got no answer.
    QHash<QByteArray, QByteArray> m_unansweredKeys;
    int m_timeLimitForTesting = 0;
};
