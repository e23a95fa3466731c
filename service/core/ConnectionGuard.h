#pragma once

#include "core/Guards.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include <openssl/ssl.h>

namespace httplib {
struct Request;
class TaskQueue;
} // namespace httplib

namespace velmor::service {

// Keeps slow and idle connections from holding the service. Every connection gets a thread of its
// own (up to a cap), so a held connection never keeps a waiting one from being served, and a
// watchdog closes a connection that overruns its phase: the TLS handshake and the whole header
// within a deadline, a body no slower than a minimum rate, an idle keep-alive connection after a
// while. Connections are followed through the TLS library's callbacks; the HTTP layer reports when
// a request's headers were read and when its answer was written.
class ConnectionGuard {
public:
    explicit ConnectionGuard(const Settings& settings);
    ~ConnectionGuard();
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;

    void install(SSL_CTX* context);
    httplib::TaskQueue* newTaskQueue();
    // The headers of a request (about `headerBytes` long) are in; `bodyBytes` follow (-1: unknown).
    void headersRead(const httplib::Request& request, std::uint64_t headerBytes, std::int64_t bodyBytes);
    // The answer is written; the connection may wait for the next request.
    void answered(const httplib::Request& request);
    // Closes every connection still open (the service is stopping).
    void closeAll();

private:
    enum class Phase { Headers, Body, Handling, Idle };
    struct Connection {
        int fd = -1;
        std::string peer; // address and port
        Phase phase = Phase::Headers;
        Clock::time_point phaseStart;
        std::uint64_t received = 0;
        std::uint64_t phaseReceived = 0;
        std::int64_t bodyBytes = -1;
    };

    static void onInfo(const SSL* ssl, int where, int ret);
    static void onMessage(int writing, int version, int type, const void* data, std::size_t size, SSL* ssl,
                          void* arg);
    static void onFree(void* parent, void* pointer, CRYPTO_EX_DATA* data, int index, long argl, void* argp);
    void enter(Connection& connection, Phase phase);
    bool overdue(const Connection& connection, Clock::time_point now) const;
    void watch();

    Settings m_settings;
    int m_index = -1;
    std::mutex m_mutex;
    std::unordered_map<std::string, Connection*> m_byPeer;
    std::unordered_map<Connection*, bool> m_open;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_watchdog;
};

// Lets the listening socket on `port` keep a long queue of connections not yet accepted (the HTTP
// library asks for a short one), and lets the process hold as many sockets as its hard limit allows.
void widenListenQueue(int port);

} // namespace velmor::service
