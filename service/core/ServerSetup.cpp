/*
 * Equips an HTTP server with the service's limits, error answers, log and routes. A request first
 * passes checkHeaders, which reports it to the ConnectionGuard and may refuse it; otherwise its
 * route runs behind the Router. Exceptions become JSON through http::answerError, error statuses
 * without a body get one from the error handler, and the logger finally tells the guard that the
 * request was answered.
 */
#include "ServerSetup.h"

#include "ConnectionGuard.h"
#include "Router.h"
#include "Service.h"

#include <httplib.h>

#include <cstdio>

namespace velmor::service {

namespace {

// Request sizes: JSON bodies are small; only a multipart upload may be large.
constexpr std::uint64_t maxJsonBytes = 8 * 1024 * 1024;
constexpr std::uint64_t maxUploadBytes = 512 * 1024 * 1024;
constexpr std::size_t maxHeaderCount = 100;
constexpr std::size_t maxHeaderBytes = 32 * 1024;

bool isUpload(const httplib::Request& request)
{
    static const std::string suffix = "/attachments";
    // The path must be longer than the suffix, so "/attachments" with nothing before it is no
    // upload and gets the small limit.
    return request.method == "POST" && request.is_multipart_form_data() &&
           request.path.size() > suffix.size() &&
           request.path.compare(request.path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Checks a request once its headers are in, before its body is read: refusals close the connection,
// since the unread body would otherwise be taken for the next request.
httplib::Server::HandlerResponse checkHeaders(ConnectionGuard& guard, const httplib::Request& request,
                                              httplib::Response& response)
{
    std::size_t count = 0;
    // The 12 covers two spaces, "HTTP/1.1" and the line end: "GET /api HTTP/1.1" counts 3 + 4 + 12
    // = 19. The 4 per header below is its colon, space and line end.
    std::uint64_t bytes = request.method.size() + request.target.size() + 12;
    for (const auto& [name, value] : request.headers) {
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue; // added by the HTTP layer, not sent
        ++count;
        bytes += name.size() + value.size() + 4;
    }
    const bool chunked = request.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
    const std::uint64_t length = request.get_header_value<std::uint64_t>("Content-Length");
    // The guard hears of the request before any refusal below; -1 tells it that a chunked body
    // announces no length.
    guard.headersRead(request, bytes, chunked ? -1 : static_cast<std::int64_t>(length));
    auto refuse = [&](int status, const char* message) {
        http::fail(response, status, message);
        response.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    };
    if (count > maxHeaderCount || bytes > maxHeaderBytes)
        return refuse(431, "İstek başlıkları çok büyük.");
    const bool upload = isUpload(request);
    // A body of exactly the limit still passes.
    if (length > (upload ? maxUploadBytes : maxJsonBytes))
        return refuse(413, "İstek çok büyük.");
    // Without a length the small limit could not be checked before the body is read, so only
    // uploads may come in chunks.
    if (chunked && !upload)
        return refuse(411, "İstek gövdesinin uzunluğu (Content-Length) belirtilmeli.");
    return httplib::Server::HandlerResponse::Unhandled;
}

} // namespace

bool restrictTls(SSL_CTX* context)
{
    SSL_CTX_set_options(context, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION);
    // OpenSSL keeps the TLS 1.2 ciphers and the TLS 1.3 suites in separate lists, so both are set.
    // The chain stops at the first failure, which leaves the context only partly restricted: after
    // false it must not be used.
    return SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1 &&
           SSL_CTX_set_cipher_list(context, "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:"
                                            "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES256-GCM-SHA384:"
                                            "ECDHE-RSA-CHACHA20-POLY1305:ECDHE-RSA-AES128-GCM-SHA256") == 1 &&
           SSL_CTX_set_ciphersuites(context, "TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256:"
                                             "TLS_AES_128_GCM_SHA256") == 1;
}

// The handlers hold references to `guard` and `service`, so both must outlive the server's use of
// them.
void setUpServer(httplib::Server& server, Service& service, ConnectionGuard& guard, bool quiet)
{
    // The server knows one ceiling for all requests, so it takes the larger one; checkHeaders
    // applies the smaller JSON limit.
    server.set_payload_max_length(maxUploadBytes);
    server.set_pre_routing_handler([&guard](const httplib::Request& request, httplib::Response& response) {
        return checkHeaders(guard, request, response);
    });
    server.set_exception_handler(http::answerError);
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // A body already written by a refusal or a route stays; only bare statuses, such as the
        // 404 for an unknown path, are filled in.
        if (response.body.empty()) {
            if (response.status == 404)
                http::fail(response, 404, "Bulunamadı.");
            else if (response.status == 413)
                http::fail(response, 413, "İstek çok büyük.");
            else if (response.status == 431)
                http::fail(response, 431, "İstek başlıkları çok büyük.");
            else if (response.status >= 400)
                http::fail(response, response.status, "Geçersiz istek.");
        }
    });
    server.set_post_routing_handler(protectResetPage);
    server.set_logger([quiet, &guard](const httplib::Request& request, const httplib::Response& response) {
        // Comes before the quiet check, since the guard must be told whether or not requests are
        // logged.
        guard.answered(request);
        if (quiet)
            return;
        // The path only: no query, no headers, no body.
        std::printf("%s %s %d\n", request.method.c_str(), request.path.c_str(), response.status);
        std::fflush(stdout);
    });
    // The router may end with this function: the handlers it registers capture the service, not
    // the router.
    Router routes(server, service);
    registerAuthRoutes(routes, service);
    registerResetRoutes(routes, service);
    registerNoteRoutes(routes, service);
    registerAttachmentRoutes(routes, service);
    registerAiRoutes(routes, service);
    registerNotificationRoutes(routes, service);
    registerBillingRoutes(routes, service);
}

} // namespace velmor::service
