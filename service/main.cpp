// velmor-service: the stand-in Velmor service on loopback.
#include "cli/CommandLine.h"
#include "core/ConnectionGuard.h"
#include "core/Security.h"
#include "core/Service.h"
#include "tls/CertificateFactory.h"

#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sys/stat.h>

using namespace velmor::service;

namespace {

httplib::Server* g_server = nullptr;

void writeFile(const std::filesystem::path& path, const std::string& content, bool secret)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    if (secret)
        ::chmod(path.c_str(), 0600);
}

// Makes the certificate on first start; later starts reuse it.
void ensureCertificate(const std::filesystem::path& dir)
{
    if (std::filesystem::exists(dir / "server.pem") && std::filesystem::exists(dir / "server.key") &&
        std::filesystem::exists(dir / "ca.pem"))
        return;
    const auto certs = velmor::tls::makeLoopbackCertificates("Velmor stand-in service", 825);
    writeFile(dir / "server.key", certs.serverKeyPem, true);
    writeFile(dir / "server.pem", certs.serverCertificatePem, false);
    writeFile(dir / "ca.pem", certs.caCertificatePem, false);
}

void handleError(const httplib::Request& request, httplib::Response& response, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError& refusal) {
        http::fail(response, refusal.status, refusal.message);
    } catch (const Json::exception&) {
        http::fail(response, 400, "Geçersiz istek.");
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Error in %s %s: %s\n", request.method.c_str(), request.path.c_str(), failure.what());
        http::fail(response, 500, "Sunucu hatası. Lütfen daha sonra tekrar deneyin.");
    }
}

// Request sizes: JSON bodies are small; only a multipart upload may be large.
constexpr std::uint64_t maxJsonBytes = 8 * 1024 * 1024;
constexpr std::uint64_t maxUploadBytes = 512 * 1024 * 1024;
constexpr std::size_t maxHeaderCount = 100;
constexpr std::size_t maxHeaderBytes = 32 * 1024;

bool isUpload(const httplib::Request& request)
{
    static const std::string suffix = "/attachments";
    return request.method == "POST" && request.is_multipart_form_data() && request.path.size() > suffix.size() &&
           request.path.compare(request.path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Checks a request once its headers are in, before its body is read: refusals close the connection,
// since the unread body would otherwise be taken for the next request.
httplib::Server::HandlerResponse checkHeaders(ConnectionGuard& guard, const httplib::Request& request,
                                              httplib::Response& response)
{
    std::size_t count = 0;
    std::uint64_t bytes = request.method.size() + request.target.size() + 12;
    for (const auto& [name, value] : request.headers) {
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue; // added by the HTTP layer, not sent
        ++count;
        bytes += name.size() + value.size() + 4;
    }
    const bool chunked = request.get_header_value("Transfer-Encoding").find("chunked") != std::string::npos;
    const std::uint64_t length = request.get_header_value<std::uint64_t>("Content-Length");
    guard.headersRead(request, bytes, chunked ? -1 : static_cast<std::int64_t>(length));
    auto refuse = [&](int status, const char* message) {
        http::fail(response, status, message);
        response.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    };
    if (count > maxHeaderCount || bytes > maxHeaderBytes)
        return refuse(431, "İstek başlıkları çok büyük.");
    const bool upload = isUpload(request);
    if (length > (upload ? maxUploadBytes : maxJsonBytes))
        return refuse(413, "İstek çok büyük.");
    if (chunked && !upload)
        return refuse(411, "İstek gövdesinin uzunluğu (Content-Length) belirtilmeli.");
    return httplib::Server::HandlerResponse::Unhandled;
}

int serve(Service& service, const std::filesystem::path& dataDir, int port)
{
    ensureCertificate(dataDir);
    httplib::SSLServer server((dataDir / "server.pem").c_str(), (dataDir / "server.key").c_str());
    if (!server.is_valid()) {
        std::fprintf(stderr, "The TLS certificate in %s could not be loaded.\n", dataDir.c_str());
        return 1;
    }
    service.removeOrphanFiles();
    ConnectionGuard guard(service.settings());
    guard.install(server.ssl_context());
    server.new_task_queue = [&guard] { return guard.newTaskQueue(); };
    server.set_keep_alive_max_count(10000);
    server.set_keep_alive_timeout(service.settings().idleSeconds);
    // Headers and body leave in separate writes: without this, Nagle holds the second one back.
    server.set_tcp_nodelay(true);
    server.set_payload_max_length(maxUploadBytes);
    server.set_pre_routing_handler(
        [&guard](const httplib::Request& request, httplib::Response& response) { return checkHeaders(guard, request, response); });
    server.set_exception_handler(handleError);
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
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
    const bool quiet = std::getenv("VELMOR_SERVICE_QUIET") != nullptr;
    server.set_logger([quiet, &guard](const httplib::Request& request, const httplib::Response& response) {
        guard.answered(request);
        if (quiet)
            return;
        // The path only: no query, no headers, no body.
        std::printf("%s %s %d\n", request.method.c_str(), request.path.c_str(), response.status);
        std::fflush(stdout);
    });
    registerAuthRoutes(server, service);
    registerNoteRoutes(server, service);
    registerAttachmentRoutes(server, service);
    registerAiRoutes(server, service);
    registerNotificationRoutes(server, service);
    registerBillingRoutes(server, service);

    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    widenListenQueue(bound);
    service.setOrigin("https://127.0.0.1:" + std::to_string(bound));
    std::printf("Listening on %s\nClients trust the certificate authority in %s\n", service.origin().c_str(),
                (dataDir / "ca.pem").c_str());
    std::fflush(stdout);
    g_server = &server;
    std::signal(SIGTERM, [](int) { if (g_server) g_server->stop(); });
    std::signal(SIGINT, [](int) { if (g_server) g_server->stop(); });
    server.listen_after_bind();
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const CommandLine options = parseCommandLine(std::vector<std::string>(argv, argv + argc));
    switch (options.action) {
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        std::puts(options.text.c_str());
        return 0;
    case CommandLine::Action::Fail:
        std::fprintf(stderr, "velmor-service: %s\n", options.text.c_str());
        return 2;
    case CommandLine::Action::Serve:
    case CommandLine::Action::DecidePayment:
        break;
    }
    if (!security::initialise()) {
        std::fputs("libsodium could not start\n", stderr);
        return 1;
    }
    try {
        std::filesystem::create_directories(options.dataDir);
        Service service(options.dataDir, "https://127.0.0.1:" + std::to_string(options.port));
        if (options.action == CommandLine::Action::DecidePayment) {
            if (!decidePayment(service, options.paymentId, options.approve, options.note)) {
                std::fprintf(stderr, "No pending payment %s\n", options.paymentId.c_str());
                return 1;
            }
            std::printf("Payment %s %s\n", options.paymentId.c_str(),
                        options.approve ? "approved" : "rejected");
            return 0;
        }
        if (options.seedDemo) {
            const char* password = std::getenv("VELMOR_DEMO_PASSWORD");
            seedDemo(service, password && *password ? password : defaultDemoPassword);
        }
        return serve(service, options.dataDir, options.port);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "velmor-service: %s\n", failure.what());
        return 1;
    }
}
