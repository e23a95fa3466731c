#pragma once

namespace httplib {
class Server;
} // namespace httplib

namespace velmor::service {

class ConnectionGuard;
class Service;

// Makes `server` answer as the service does: the request limits checked once the headers are in,
// the JSON refusals for errors and exceptions, the request log (none when `quiet`) and every route.
// The listening socket, TLS and the connection threads stay with the caller.
void setUpServer(httplib::Server& server, Service& service, ConnectionGuard& guard, bool quiet);

} // namespace velmor::service
