#pragma once

#include <httplib.h>

#include <string>

namespace velmor::service {

class Service;

// Registers the service's routes on the HTTP server. Every POST, PUT and DELETE route honours an
// Idempotency-Key header: a request sent again with its key (after a dropped connection, a resend)
// gets the answer that its route kept with the change (IdempotencyKeys::keep) and changes nothing.
// Routes are registered here rather than on the server directly so that a new route that changes
// something cannot miss it.
class Router {
public:
    // Whether the answers of a route may be kept for a repeated request. An answer that holds a
    // secret (a session token, a share link) never is; such a route ignores the key.
    enum class Answers { Kept, HoldSecrets };

    Router(httplib::Server& server, Service& service) : m_server(server), m_service(service) {}

    // Named as the server's own registration calls, so that route code reads the same.
    void Get(const std::string& pattern, httplib::Server::Handler handler);
    void Post(const std::string& pattern, httplib::Server::Handler handler, Answers answers = Answers::Kept);
    void Put(const std::string& pattern, httplib::Server::Handler handler, Answers answers = Answers::Kept);
    void Delete(const std::string& pattern, httplib::Server::Handler handler,
                Answers answers = Answers::Kept);

private:
    httplib::Server::Handler answeredOnce(httplib::Server::Handler handler, Answers answers);

    httplib::Server& m_server;
    Service& m_service;
};

} // namespace velmor::service
