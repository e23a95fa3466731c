/*
 * Runs a TLS server inside the test process and plays back programmed answers. accept() hooks up
 * each new socket, and onReadable() gathers its bytes in m_buffers until a whole request is there.
 * It then records the request, emits requestReceived and hands over to respond(), which picks an
 * answer through answerFor() and writes it at once, later or byte by byte. The work is driven by
 * signals and timers, so the test has to spin its event loop for a request to be served. A route
 * with no answer programmed by then gives 404.
 */
#include "FakeService.h"

#include "tls/CertificateFactory.h"

#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

struct TestCertificates {
    QTemporaryDir dir;
    QString caPath;
    QSslCertificate certificate;
    QSslKey key;
};

// Made once per test process; never stored in the repository.
TestCertificates& certificates()
{
    // The static initialiser runs the lambda on first use, so every FakeService in the process
    // shares one authority and one certificate, and a client that trusts caFile() trusts them all.
    static TestCertificates* made = [] {
        auto* c = new TestCertificates;
        const velmor::tls::LoopbackCertificates pem = velmor::tls::makeLoopbackCertificates("Velmor tests", 2);
        c->caPath = c->dir.filePath(QStringLiteral("ca.pem"));
        QFile file(c->caPath);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromStdString(pem.caCertificatePem));
        c->certificate = QSslCertificate(QByteArray::fromStdString(pem.serverCertificatePem), QSsl::Pem);
        c->key = QSslKey(QByteArray::fromStdString(pem.serverKeyPem), QSsl::Ec, QSsl::Pem);
        return c;
    }();
    return *made;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

// 64 MiB for headers and body together; onReadable() aborts a connection that has buffered more.
constexpr qsizetype maxRequestBytes = 64 * 1024 * 1024;

} // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    const QList<QByteArray> values = headerValues(name);
    return values.isEmpty() ? QByteArray() : values.first();
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    return !headerValues(name).isEmpty();
}

QList<QByteArray> RecordedRequest::headerValues(const QByteArray& name) const
{
    QList<QByteArray> values;
    // Names are compared without regard to case and repeats stay in arrival order, so two
    // Set-Cookie lines give two values and header() returns the first.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    }
    return values;
}

FakeAnswer FakeAnswer::json(int status, const QByteArray& body, const QByteArray& contentType)
{
    return text(status, body, contentType);
}

FakeAnswer FakeAnswer::text(int status, const QByteArray& body, const QByteArray& contentType)
{
    FakeAnswer answer;
    answer.status = status;
    answer.body = body;
    if (!contentType.isEmpty())
        answer.headers.append({"Content-Type", contentType});
    return answer;
}

FakeAnswer& FakeAnswer::withHeader(const QByteArray& name, const QByteArray& value)
{
    headers.append({name, value});
    return *this;
}

FakeAnswer& FakeAnswer::after(int ms)
{
    delayMs = ms;
    return *this;
}

FakeAnswer& FakeAnswer::trickled(int msPerByte)
{
    trickleMs = msPerByte;
    return *this;
}

FakeAnswer FakeAnswer::dropped()
{
    FakeAnswer answer;
    answer.drop = true;
    return answer;
}

FakeAnswer FakeAnswer::never()
{
    FakeAnswer answer;
    answer.silent = true;
    return answer;
}

FakeAnswer FakeAnswer::cutShort(int status, const QByteArray& body, const QByteArray& contentType)
{
    FakeAnswer answer;
    answer.status = status;
    // respond() sends `raw` as it stands, so no Content-Length is added and the closing connection
    // is what ends the body.
    answer.raw = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: " + contentType +
                 "\r\nConnection: close\r\n\r\n" + body;
    return answer;
}

FakeService::FakeService(QObject* parent) : QObject(parent), m_server(new QSslServer(this))
{
    TestCertificates& certs = certificates();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certs.certificate);
    config.setPrivateKey(certs.key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(config);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeService::accept);
    // Port 0 lets the system pick a free port, which origin() then reads back, so several services
    // can run side by side.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("FakeService could not listen on 127.0.0.1");
}

FakeService::~FakeService() = default;

QString FakeService::origin() const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(port());
}

quint16 FakeService::port() const
{
    return m_server->serverPort();
}

QString FakeService::caFile()
{
    return certificates().caPath;
}

void FakeService::on(const QByteArray& method, const QByteArray& path, const FakeAnswer& answer)
{
    // The key is method, space, path, as in "GET /a"; a path given with a query would never match,
    // because onReadable() cuts the query off first.
    m_answers[method + ' ' + path].append(answer);
}

qsizetype FakeService::requestCount(const QByteArray& method, const QByteArray& path) const
{
    return std::count_if(m_requests.begin(), m_requests.end(), [&](const RecordedRequest& request) {
        return request.method == method && request.path == path;
    });
}

void FakeService::clearAnswers()
{
    m_answers.clear();
}

void FakeService::accept()
{
    while (m_server->hasPendingConnections()) {
        auto* socket = qobject_cast<QSslSocket*>(m_server->nextPendingConnection());
        if (!socket)
            continue;
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QSslSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        connect(socket, &QSslSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError) {
            socket->abort();
        });
    }
}

void FakeService::onReadable(QSslSocket* socket)
{
    // This reference points into m_buffers, and abort() can emit disconnected at once, whose
    // handler removes the entry; hence each abort() below is followed by a return.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (buffer.size() > maxRequestBytes) {
        socket->abort();
        return;
    }
    // Without the blank line the headers are incomplete; the bytes stay buffered and the next
    // readyRead parses them again from the start.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    RecordedRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2) {
        socket->abort();
        return;
    }
    request.method = requestLine[0];
    request.target = requestLine[1];
    // "/a?x=1" gives path "/a" and rawQuery "x=1"; without a "?" the query is empty.
    const qsizetype question = request.target.indexOf('?');
    request.path = question < 0 ? request.target : request.target.left(question);
    request.rawQuery = question < 0 ? QByteArray() : request.target.mid(question + 1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon);
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // With headerEnd at 100 and a Content-Length of 20 the request is whole at 124 bytes, 4 of
    // them being the separator. A request without that header counts as having no body.
    if (buffer.size() < headerEnd + 4 + contentLength)
        return;
    request.body = buffer.mid(headerEnd + 4, contentLength);
    buffer.remove(0, headerEnd + 4 + contentLength);
    // Recorded before the signal, so a slot already finds it in requests(); answered after it, so
    // a slot can still program the answer with on().
    m_requests.append(request);
    emit requestReceived();
    respond(socket, request);
}

FakeAnswer FakeService::answerFor(const RecordedRequest& request)
{
    auto it = m_answers.find(request.method + ' ' + request.path);
    if (it == m_answers.end() || it->isEmpty())
        return FakeAnswer::json(404, R"({"success":false,"message":"Bu adres programlanmadı"})");
    // Answers A and B programmed for one route give A, B, B and so on: the last one is never taken
    // out.
    return it->size() > 1 ? it->takeFirst() : it->first();
}

void FakeService::respond(QSslSocket* socket, const RecordedRequest& request)
{
    const FakeAnswer answer = answerFor(request);
    if (answer.silent)
        return;
    // The socket may be gone when a delayed or trickled send runs. The lambda holds its own copy
    // of the answer, since this call has returned by then.
    QPointer<QSslSocket> guard(socket);
    auto send = [guard, answer] {
        if (!guard)
            return;
        if (answer.drop) {
            guard->abort();
            return;
        }
        QByteArray out = answer.raw;
        if (out.isEmpty()) {
            out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
            for (const auto& [name, value] : answer.headers)
                out += name + ": " + value + "\r\n";
            // Computed here, so a programmed answer that brings its own Content-Length would carry
            // the header twice.
            out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += answer.body;
        }
        if (answer.trickleMs <= 0) {
            guard->write(out);
            guard->disconnectFromHost();
            return;
        }
        // Owned by the socket, so it ends with it. At 50 ms per byte, a 3-byte answer writes at
        // 50, 100 and 150 ms and closes at 200 ms.
        auto* timer = new QTimer(guard);
        timer->setInterval(answer.trickleMs);
        QObject::connect(timer, &QTimer::timeout, guard, [guard, timer, out, sent = qsizetype(0)]() mutable {
            if (sent < out.size()) {
                guard->write(out.mid(sent++, 1));
                return;
            }
            timer->stop();
            guard->disconnectFromHost();
        });
        timer->start();
    };
    // A drop waits for the delay too; a silent answer has already returned above.
    if (answer.delayMs > 0)
        QTimer::singleShot(answer.delayMs, socket, send);
    else
        send();
}
