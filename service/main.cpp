// velmor-service: the stand-in Velmor service on loopback.
#include "core/ConnectionGuard.h"
#include "core/Security.h"
#include "core/ServerSetup.h"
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

void usage()
{
    std::puts(
        "Usage:\n"
        "  velmor-service --data DIR [--port N] [--seed-demo]   serve on https://127.0.0.1:N (0: any free "
        "port)\n"
        "  velmor-service --data DIR approve-payment PAYMENT_ID\n"
        "  velmor-service --data DIR reject-payment PAYMENT_ID [--note TEXT]\n"
        "  velmor-service --data DIR seed-notes USERNAME COUNT   add COUNT generated notes to an account\n"
        "                 (made with the demo password when missing), to try large accounts\n"
        "The data folder holds the database, the uploaded files, the outbox of mails and the TLS "
        "certificate;\n"
        "clients trust DIR/ca.pem.");
}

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
    setUpServer(server, service, guard, std::getenv("VELMOR_SERVICE_QUIET") != nullptr);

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
    std::filesystem::path dataDir;
    int port = 8443;
    bool seed = false;
    std::string command, paymentId, note, username;
    std::int64_t noteCount = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--data") dataDir = value();
        else if (arg == "--port") port = std::atoi(value().c_str());
        else if (arg == "--seed-demo") seed = true;
        else if (arg == "--note") note = value();
        else if (arg == "approve-payment" || arg == "reject-payment") { command = arg; paymentId = value();
        } else if (arg == "seed-notes") {
            command = arg;
            username = value();
            noteCount = std::atoll(value().c_str());
        } else if (arg == "--help" || arg == "-h") {
            usage();
            return 0;
        } else {
            usage();
            return 2;
        }
    }
    if (dataDir.empty() || port < 0 || port > 65535 ||
        (command == "seed-notes" && (username.empty() || noteCount <= 0))) {
        usage();
        return 2;
    }
    if (!security::initialise()) {
        std::fputs("libsodium could not start\n", stderr);
        return 1;
    }
    try {
        std::filesystem::create_directories(dataDir);
        Service service(dataDir, "https://127.0.0.1:" + std::to_string(port));
        const char* demoPassword = std::getenv("VELMOR_DEMO_PASSWORD");
        const std::string password = demoPassword && *demoPassword ? demoPassword : defaultDemoPassword;
        if (command == "seed-notes") {
            seedNotes(service, username, password, noteCount);
            std::printf("Added %lld notes to %s\n", static_cast<long long>(noteCount), username.c_str());
            return 0;
        }
        if (!command.empty()) {
            if (!decidePayment(service, paymentId, command == "approve-payment", note)) {
                std::fprintf(stderr, "No pending payment %s\n", paymentId.c_str());
                return 1;
            }
            std::printf("Payment %s %s\n", paymentId.c_str(), command == "approve-payment" ? "approved" : "rejected");
            return 0;
        }
        if (seed)
            seedDemo(service, password);
        return serve(service, dataDir, port);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "velmor-service: %s\n", failure.what());
        return 1;
    }
}
