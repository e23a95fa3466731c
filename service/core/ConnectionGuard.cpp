/*
 * Watches TLS connections and shuts down those whose peer is too slow or sends too much before its
 * request is read. OpenSSL callbacks register each connection at its handshake, count the record
 * bytes it sends and forget it when its SSL object is freed. headersRead() and answered() find the
 * same connection by the peer's address and port and move it between phases, while a watchdog
 * thread compares each phase with its limits. The connection records and both maps are shared by
 * these threads under one mutex.
 */
#include "ConnectionGuard.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

namespace velmor::service {

namespace {

// OpenSSL's callbacks are plain functions without an object, so they reach the guard through this
// pointer; it holds one guard at a time.
ConnectionGuard* g_guard = nullptr;

// Header bytes beyond this close the connection at once; the HTTP layer answers 431 long before.
constexpr std::uint64_t maxHeaderBytesOnTheWire = 1024 * 1024;

// A peer's address and port as the HTTP layer names a request's client ("127.0.0.1:5000"): two
// connections from different addresses may share a port number.
std::string peerName(const std::string& address, int port)
{
    return address + ':' + std::to_string(port);
}

std::string peerOf(int fd)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return {};
    int port = -1;
    if (address.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    else if (address.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    else
        return {};
    char host[NI_MAXHOST] = {};
    // The numeric form avoids a name lookup and is what the lookups by a request's remote address
    // compare with.
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&address), size, host, sizeof host, nullptr, 0,
                      NI_NUMERICHOST) != 0)
        return {};
    return peerName(host, port);
}

// One thread per connection, at most `limit` at a time; beyond that, new connections wait.
class ConnectionThreads : public httplib::TaskQueue {
public:
    ConnectionThreads(std::int64_t limit, ConnectionGuard& guard) : m_limit(limit), m_guard(guard) {}

    // Blocks its caller while the limit is reached. The slot is taken before the thread starts, so
    // a thread that has yet to run already counts.
    void enqueue(std::function<void()> task) override
    {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_active < m_limit; });
            ++m_active;
        }
        std::thread([this, task = std::move(task)] {
            task();
            // Notifying under the lock keeps shutdown() from returning, and this object from going
            // away, while the detached thread still needs its members.
            std::lock_guard lock(m_mutex);
            --m_active;
            m_changed.notify_all();
        }).detach();
    }

    void shutdown() override
    {
        // Connections are shut down first so that threads waiting on a peer come back; otherwise
        // the wait below could last as long as a peer stays connected.
        m_guard.closeAll();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_active == 0; });
    }

private:
    std::int64_t m_limit;
    ConnectionGuard& m_guard;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::int64_t m_active = 0;
};

} // namespace

ConnectionGuard::ConnectionGuard(const Settings& settings) : m_settings(settings)
{
    g_guard = this;
    m_watchdog = std::thread([this] { watch(); });
}

ConnectionGuard::~ConnectionGuard()
{
    {
        // The lock must be released before join(), because the watchdog needs it to leave its wait
        // and see the flag.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_watchdog.join();
    g_guard = nullptr;
}

void ConnectionGuard::install(SSL_CTX* context)
{
    // The index ties a Connection to its SSL object and registers onFree to delete it; the
    // callbacks use it, so it is made first.
    m_index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, &ConnectionGuard::onFree);
    SSL_CTX_set_info_callback(context, &ConnectionGuard::onInfo);
    SSL_CTX_set_msg_callback(context, &ConnectionGuard::onMessage);
}

httplib::TaskQueue* ConnectionGuard::newTaskQueue()
{
    // The HTTP server owns the returned queue and deletes it.
    return new ConnectionThreads(m_settings.maxConnections, *this);
}

// Resets the phase's clock and byte count together. For a connection already in the maps the
// caller must hold m_mutex.
void ConnectionGuard::enter(Connection& connection, Phase phase)
{
    connection.phase = phase;
    connection.phaseStart = Clock::now();
    connection.phaseReceived = 0;
}

void ConnectionGuard::onInfo(const SSL* ssl, int where, int)
{
    ConnectionGuard* guard = g_guard;
    // A handshake start can be reported again on one connection; data already at the index means
    // it is registered.
    if (!guard || !(where & SSL_CB_HANDSHAKE_START) || SSL_get_ex_data(ssl, guard->m_index))
        return;
    auto* connection = new Connection;
    connection->fd = SSL_get_fd(ssl);
    connection->peer = peerOf(connection->fd);
    // The first phase begins with the handshake, so the header deadline covers that too.
    guard->enter(*connection, Phase::Headers);
    std::lock_guard lock(guard->m_mutex);
    SSL_set_ex_data(const_cast<SSL*>(ssl), guard->m_index, connection);
    guard->m_open.emplace(connection, true);
    if (!connection->peer.empty())
        guard->m_byPeer[connection->peer] = connection;
}

void ConnectionGuard::onMessage(int writing, int, int type, const void* data, std::size_t size, SSL* ssl,
                                void*)
{
    ConnectionGuard* guard = g_guard;
    if (!guard || writing || type != SSL3_RT_HEADER || size < 5)
        return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // A TLS record header is five bytes, the last two being the payload length, high byte first:
    // 0x01 0x2C gives 300.
    const std::uint64_t length = (static_cast<std::uint64_t>(bytes[3]) << 8) | bytes[4];
    std::lock_guard lock(guard->m_mutex);
    auto* connection = static_cast<Connection*>(SSL_get_ex_data(ssl, guard->m_index));
    if (!connection)
        return;
    connection->received += length;
    // The first record after an answer starts the next request's header deadline. enter() zeroes
    // the phase count, so this record is added afterwards.
    if (connection->phase == Phase::Idle)
        guard->enter(*connection, Phase::Headers);
    connection->phaseReceived += length;
    // A negative bodyBytes never completes here, so such a body stays under the rate check until
    // the request is answered.
    if (connection->phase == Phase::Body && connection->bodyBytes >= 0 &&
        connection->phaseReceived >= static_cast<std::uint64_t>(connection->bodyBytes))
        guard->enter(*connection, Phase::Handling);
}

void ConnectionGuard::onFree(void*, void* pointer, CRYPTO_EX_DATA*, int, long, void*)
{
    auto* connection = static_cast<Connection*>(pointer);
    if (!connection)
        return;
    if (ConnectionGuard* guard = g_guard) {
        std::lock_guard lock(guard->m_mutex);
        guard->m_open.erase(connection);
        // A later connection may have taken over the same peer name; its entry must stay.
        const auto it = guard->m_byPeer.find(connection->peer);
        if (it != guard->m_byPeer.end() && it->second == connection)
            guard->m_byPeer.erase(it);
    }
    delete connection;
}

void ConnectionGuard::headersRead(const httplib::Request& request, std::uint64_t headerBytes,
                                  std::int64_t bodyBytes)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byPeer.find(peerName(request.remote_addr, request.remote_port));
    if (it == m_byPeer.end())
        return;
    Connection& connection = *it->second;
    // Body bytes that came in the same records as the headers were counted with them (the slack
    // covers the records' own overhead).
    constexpr std::uint64_t slack = 512;
    // With 1400 bytes received and 400 of headers, 1000 count as body; a body of 1500 is then
    // complete, since 1000 + 512 reaches it.
    const std::uint64_t early =
        connection.phaseReceived > headerBytes ? connection.phaseReceived - headerBytes : 0;
    const bool complete = bodyBytes >= 0 && early + slack >= static_cast<std::uint64_t>(bodyBytes);
    enter(connection, complete ? Phase::Handling : Phase::Body);
    // Set after enter(), which has just cleared the count.
    connection.phaseReceived = early;
    connection.bodyBytes = bodyBytes;
}

void ConnectionGuard::answered(const httplib::Request& request)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_byPeer.find(peerName(request.remote_addr, request.remote_port));
    if (it != m_byPeer.end())
        enter(*it->second, Phase::Idle);
}

bool ConnectionGuard::overdue(const Connection& connection, Clock::time_point now) const
{
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - connection.phaseStart).count();
    const std::int64_t headerMs = m_settings.headerSeconds * 1000;
    switch (connection.phase) {
    case Phase::Headers:
        return elapsed > headerMs || connection.phaseReceived > maxHeaderBytesOnTheWire;
    case Phase::Body: {
        // After a grace period as long as the header deadline, the body must keep the minimum rate.
        if (elapsed <= headerMs)
            return false;
        // At 1000 bytes per second and a 10 second grace, 15 seconds in the phase demand 5000
        // bytes. The early return above keeps the difference positive.
        const auto expected = static_cast<std::uint64_t>(m_settings.minBodyBytesPerSecond) *
                              static_cast<std::uint64_t>(elapsed - headerMs) / 1000;
        return connection.phaseReceived < expected;
    }
    // The time here is the service's own, so the peer is not held to it.
    case Phase::Handling:
        return false;
    case Phase::Idle:
        return elapsed > (m_settings.idleSeconds + m_settings.headerSeconds) * 1000;
    }
    return false;
}

void ConnectionGuard::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        // Waiting releases the mutex for the callbacks. The wake-up at least every 250 ms bounds
        // how late an overdue connection is noticed.
        m_wake.wait_for(lock, std::chrono::milliseconds(250));
        const auto now = Clock::now();
        for (auto& [connection, open] : m_open) {
            // Ends the connection's reads and writes; its thread then closes it. The connection is
            // forgotten (under this lock) before its socket is closed, so the number is still its own.
            if (open && overdue(*connection, now)) {
                ::shutdown(connection->fd, SHUT_RDWR);
                // Marks the socket as shut down so it happens once; the entry itself stays until
                // onFree removes it.
                open = false;
            }
        }
    }
}

void ConnectionGuard::closeAll()
{
    std::lock_guard lock(m_mutex);
    for (auto& [connection, open] : m_open) {
        if (open)
            ::shutdown(connection->fd, SHUT_RDWR);
        open = false;
    }
}

void widenListenQueue(int port)
{
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // Finds the listening IPv4 socket by its port among the low descriptors, so the server must
    // already be listening. Calling listen() again on it changes its backlog, which the kernel may
    // cap.
    for (int fd = 0; fd < 64; ++fd) {
        int listening = 0;
        socklen_t size = sizeof listening;
        sockaddr_storage address{};
        socklen_t addressSize = sizeof address;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0 ||
            address.ss_family != AF_INET)
            continue;
        if (ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port) == port)
            ::listen(fd, 4096);
    }
}

} // namespace velmor::service
