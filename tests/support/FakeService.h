#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>

#include <QMetaType>

class QSslServer;
class QSslSocket;

using RawHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request exactly as it arrived.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray path;
    QByteArray rawQuery; // after "?", undecoded
    RawHeaders headers;  // names as sent, in order
    QByteArray body;

    // The first value of a header (case-insensitive name); empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    QList<QByteArray> headerValues(const QByteArray& name) const;
};

// What the service answers to one request.
struct FakeAnswer {
    int status = 200;
    RawHeaders headers;
    QByteArray body;
    int delayMs = 0;
    // Closes the connection after reading the request, without any answer.
    bool drop = false;
    // Keeps the connection open after reading the request and never answers (a frozen service).
    bool silent = false;
    // Sent verbatim instead of a composed answer (for truncated or malformed answers).
    QByteArray raw;
    // When above 0, the answer goes out one byte at a time, this many milliseconds apart (a server
    // that is never silent for long, yet never done).
    int trickleMs = 0;

    static FakeAnswer json(int status, const QByteArray& body, const QByteArray& contentType = "application/json");
    static FakeAnswer text(int status, const QByteArray& body, const QByteArray& contentType);
    FakeAnswer& withHeader(const QByteArray& name, const QByteArray& value);
    FakeAnswer& after(int ms);
    FakeAnswer& trickled(int msPerByte);
    static FakeAnswer dropped();
    static FakeAnswer never();
    // An answer without Content-Length whose connection ends after `body`: a body cut short (for
    // example inside a token) that the client receives as complete.
    static FakeAnswer cutShort(int status, const QByteArray& body,
                               const QByteArray& contentType = "application/json");
};

Q_DECLARE_METATYPE(FakeAnswer)

// A scriptable HTTPS service on 127.0.0.1 with a certificate made for this test run. A test
// programs answers by method and path and reads back every request as it arrived.
class FakeService : public QObject {
    Q_OBJECT
public:
    explicit FakeService(QObject* parent = nullptr);
    ~FakeService() override;

    // https://127.0.0.1:{port}
    QString origin() const;
    quint16 port() const;
    // PEM file of the authority that signed the service's certificate.
    static QString caFile();

    // Answers requests with this method and path (no query). Several answers for the same route
    // are used in turn; the last one then repeats.
    void on(const QByteArray& method, const QByteArray& path, const FakeAnswer& answer);
    void clearAnswers();

    QList<RecordedRequest> requests() const { return m_requests; }
    qsizetype requestCount() const { return m_requests.size(); }
    // How many requests with this method reached this path (no query).
    qsizetype requestCount(const QByteArray& method, const QByteArray& path) const;
    RecordedRequest lastRequest() const { return m_requests.isEmpty() ? RecordedRequest{} : m_requests.last(); }
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived();

private:
    void accept();
    void onReadable(QSslSocket* socket);
    void respond(QSslSocket* socket, const RecordedRequest& request);
    FakeAnswer answerFor(const RecordedRequest& request);

    QSslServer* m_server = nullptr;
    QHash<QSslSocket*, QByteArray> m_buffers;
    QHash<QByteArray, QList<FakeAnswer>> m_answers;
    QList<RecordedRequest> m_requests;
};
