/*
 * Lets a test appear to the service as different clients and then read what the service left on
 * disk. A request opens its own socket bound to the chosen address, does the TLS handshake, writes
 * the HTTP text by hand and reads until the service closes the connection; the result is the same
 * Reply that Client gives. The mail helpers search the outbox from oldest to newest for codes and
 * reset tokens, and newUser joins both halves into a signed-in account.
 */
#pragma once

// Requests to the running stand-in service from a chosen loopback address (127.0.0.1, 127.0.0.2,
// ...), each on a TLS connection of its own with the certificate verified, and a look at what the
// service wrote: its mails and its database.
#include "ServiceClient.h"
#include "ServiceProcess.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QSslSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace servicetest {

// A TLS connection to the service from a chosen loopback address (and port, 0: any), its
// certificate verified.
inline std::unique_ptr<QSslSocket> connectFrom(const ServiceProcess& service, const char* source,
                                               quint16 sourcePort = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    // Port 0 lets the system pick a free port.
    local.sin_port = htons(sourcePort);
    ::inet_pton(AF_INET, source, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(service.port());
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    // Binding before connecting fixes the source address that the service sees. QSslSocket is
    // given the finished connection afterwards.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return nullptr;
    }
    auto socket = std::make_unique<QSslSocket>();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the default authorities, so only a certificate that leads to the service's own CA
    // file is accepted.
    tls.setCaCertificates(QSslCertificate::fromPath(service.caFile()));
    socket->setSslConfiguration(tls);
    // The socket is handed over already connected and knows no host name, so the name to check the
    // certificate against is given here.
    socket->setPeerVerifyName(QStringLiteral("127.0.0.1"));
    // On success the QSslSocket owns the descriptor and closes it, so it is closed by hand only
    // when the handover fails.
    if (!socket->setSocketDescriptor(fd)) {
        ::close(fd);
        return nullptr;
    }
    socket->startClientEncryption();
    if (!socket->waitForEncrypted(10000))
        return nullptr;
    return socket;
}

// Splits a raw HTTP answer into status, headers and body. Without the blank line that ends the
// head, the Reply stays at status 0.
inline Reply parseAnswer(const QByteArray& answer)
{
    Reply reply;
    const qsizetype headEnd = answer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return reply;
    const QList<QByteArray> lines = answer.left(headEnd).split('\n');
    // "HTTP/1.1 200 OK" splits into three parts, of which the second gives 200. value() returns an
    // empty array for a missing part, which becomes 0.
    const QList<QByteArray> statusLine = lines.value(0).split(' ');
    reply.status = statusLine.value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The split at "\n" leaves a "\r" at the end of each line, which trimmed() removes.
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            reply.headers.emplace(line.left(colon).toStdString(),
                                  line.mid(colon + 1).trimmed().toStdString());
    }
    reply.raw = answer.mid(headEnd + 4).toStdString();
    // With exceptions switched off, a body that is not JSON gives a discarded value; raw still
    // holds the text.
    reply.body = Json::parse(reply.raw, nullptr, false);
    return reply;
}

// Reads an answer whose connection the service closes after it.
inline Reply readAnswer(QSslSocket& socket)
{
    QByteArray answer;
    QDeadlineTimer deadline(30000);
    // Reads until the service closes the connection or 30 seconds have passed, whichever comes
    // first.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        if (socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            answer += socket.readAll();
    }
    // Picks up whatever was still buffered when the connection closed.
    answer += socket.readAll();
    return parseAnswer(answer);
}

// One request from a chosen loopback address, on a connection of its own.
inline Reply requestFrom(const ServiceProcess& service, const char* source, const std::string& method,
                         const std::string& path, const std::string& body = {},
                         const std::string& type = "application/json", const std::string& extraHeaders = {})
{
    const auto socket = connectFrom(service, source);
    if (!socket)
        return {};
    // "Connection: close" is required, since readAnswer takes the closing as the end of the
    // answer. A GET without a body gets no content headers, while an empty POST still sends
    // "Content-Length: 0". Each line in extraHeaders must end with "\r\n", as the blank line
    // follows directly.
    const std::string head =
        method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
        (body.empty() && method == "GET"
             ? std::string()
             : "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n") +
        extraHeaders + "\r\n";
    socket->write(QByteArray::fromStdString(head + body));
    socket->flush();
    return readAnswer(*socket);
}

inline Reply postFrom(const ServiceProcess& service, const char* source, const std::string& path,
                      const Json& body, const std::string& extraHeaders = {})
{
    return requestFrom(service, source, "POST", path, body.dump(), "application/json", extraHeaders);
}

inline QStringList mails(const ServiceProcess& service, const QString& containing)
{
    QDir outbox(service.dataDir() + "/outbox");
    QStringList found;
    // QDir::Time alone puts the newest first; reversed, the oldest comes first. newestCode and
    // newestResetToken rely on the newest mail being last.
    for (const QString& name : outbox.entryList({"*.eml"}, QDir::Files, QDir::Time | QDir::Reversed)) {
        QFile file(outbox.filePath(name));
        file.open(QIODevice::ReadOnly);
        const QString mail = QString::fromUtf8(file.readAll());
        if (mail.contains(containing))
            found.append(mail);
    }
    return found;
}

// The six-digit code of the newest code mail to `address`.
inline std::string newestCode(const ServiceProcess& service, const QString& address)
{
    // Matches three header lines in a row, so other kinds of mail to the same address are left
    // out.
    const QStringList found = mails(
        service, "To: " + address + "\r\nFrom: Velmor <no-reply@velmor.local>\r\nSubject: Velmor e-posta");
    return found.isEmpty()
               ? std::string()
               : QRegularExpression("kodunuz: (\\d{6})").match(found.last()).captured(1).toStdString();
}

inline std::string newestResetToken(const ServiceProcess& service, const QString& address)
{
    const QStringList found = mails(service, "To: " + address + "\r\n");
    // Goes back from the newest mail and passes over those without a token, such as a later code
    // mail.
    for (qsizetype i = found.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch match = QRegularExpression("token=([0-9a-f]+)").match(found[i]);
        if (match.hasMatch())
            return match.captured(1).toStdString();
    }
    return {};
}

// Statements on the service's own database beside the running service (a test's way to move a
// date or count rows); the first column of the first row, or -1.
inline qint64 sql(const ServiceProcess& service, const std::string& statement)
{
    sqlite3* db = nullptr;
    qint64 value = -1;
    // Opened without the create flag, so a missing database gives -1 and not a new, empty file.
    if (sqlite3_open_v2((service.dataDir() + "/velmor.db").toUtf8().constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) == SQLITE_OK) {
        // The running service uses the same database, so a lock is waited for up to 5 seconds.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, statement.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            // A SELECT count(*) returns its number; an UPDATE gives no row, so the number of rows
            // changed is returned, such as 3.
            if (sqlite3_step(stmt) == SQLITE_ROW)
                value = sqlite3_column_int64(stmt, 0);
            else
                value = sqlite3_changes(db);
        }
        // Finalizing or closing a null pointer does nothing, so both calls also fit the failed
        // paths.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

// Signs up a new account from 127.0.0.1, verifies it and signs it in.
inline Client newUser(const ServiceProcess& service, const std::string& name)
{
    Client client(service, 60);
    const Reply registered =
        client.post(api + "/auth/register",
                    {{"username", name}, {"email", name + "@example.org"}, {"password", "parola-123"}});
    const std::int64_t id = registered.body["data"]["user_id"].get<std::int64_t>();
    // The outbox is read once without waiting, so the code mail must be there when the
    // registration is answered.
    client.post(
        api + "/auth/verify-email",
        {{"user_id", id}, {"code", newestCode(service, QString::fromStdString(name + "@example.org"))}});
    client.login(name, "parola-123");
    return client;
}

} // namespace servicetest

#ifndef CHECK_STATUS
// Evaluates the request once, however often the result is used. QVERIFY2 returns from the
// enclosing function on failure, so use this only in functions returning void.
#define CHECK_STATUS(request, expected)                                                                      \
    do {                                                                                                     \
        const Reply checked_ = (request);                                                                    \
        QVERIFY2(checked_.status == (expected),                                                              \
                 (std::to_string(checked_.status) + " " + checked_.raw).c_str());                            \
    } while (false)
#endif
