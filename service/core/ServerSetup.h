#pragma once

#include <openssl/ssl.h>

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

// TLS 1.2 and 1.3 with forward-secret AEAD suites only (AES-GCM, ChaCha20-Poly1305), in the
// server's order of preference, without renegotiation. False when the library refuses the list.
bool restrictTls(SSL_CTX* context);

} // namespace velmor::service
