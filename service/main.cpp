// velmor-service: the stand-in Velmor service on loopback.
#include "cli/CommandLine.h"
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

// Lets the signal handlers reach the server: a lambda used as a plain function pointer cannot
// capture it. Null until serve has a bound server.
httplib::Server* g_server = nullptr;

// Replaces the whole file. `secret` narrows it to reading and writing by its owner, whatever mode
// an existing file had.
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
    // All three files or none: they come from one call and belong together, so if one is missing
    // the whole set is made again.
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
    if (!restrictTls(server.ssl_context())) {
        std::fprintf(stderr, "The TLS library refused the service's cipher suites.\n");
        return 1;
    }
    service.removeOrphanFiles();
    ConnectionGuard guard(service.settings());
    guard.install(server.ssl_context());
    // The guard is captured by reference; it lives in this function, which does not return before
    // listening has ended.
    server.new_task_queue = [&guard] { return guard.newTaskQueue(); };
    server.set_keep_alive_max_count(10000);
    server.set_keep_alive_timeout(service.settings().idleSeconds);
    // Headers and body leave in separate writes: without this, Nagle holds the second one back.
    server.set_tcp_nodelay(true);
    setUpServer(server, service, guard, service.settings().quiet);

    // Port 0 lets the system choose a free port. Both ways end in one number: the port in use, or
    // a value of 0 or less on failure.
    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    widenListenQueue(bound);
    // main could only name the requested port, which is 0 when the system chooses; now the real
    // one is known.
    service.setOrigin("https://127.0.0.1:" + std::to_string(bound));
    std::printf("Listening on %s\nClients trust the certificate authority in %s\n", service.origin().c_str(),
                (dataDir / "ca.pem").c_str());
    // Output to a pipe is buffered in full, and the call below blocks, so a program waiting for
    // this line would not see it without the flush.
    std::fflush(stdout);
    // Set before the handlers are installed, so that a signal finds the server.
    g_server = &server;
    std::signal(SIGTERM, [](int) { if (g_server) g_server->stop(); });
    std::signal(SIGINT, [](int) { if (g_server) g_server->stop(); });
    // Blocks until a handler calls stop().
    server.listen_after_bind();
    return 0;
}

} // namespace

// Returns 0 on success, 1 when starting or the requested action fails, and 2 for a bad command
// line. Help, version and usage errors are answered before the data folder is touched.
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
    case CommandLine::Action::SeedNotes:
        break;
    }
    // Done before Service is created, so that a failing libsodium ends the program before data is
    // opened.
    if (!security::initialise()) {
        std::fputs("libsodium could not start\n", stderr);
        return 1;
    }
    // Whatever the service writes (its data folder, database, mails, files, keys) is its user's alone.
    ::umask(077);
    try {
        // Runs under the umask set above, so new folders get mode 0777 & ~077 = 0700.
        std::filesystem::create_directories(options.dataDir);
        Service service(options.dataDir, "https://127.0.0.1:" + std::to_string(options.port));
        const std::string& demoPassword = service.settings().demoPassword;
        // The password from the settings wins; the built-in default is used only when that one is
        // empty.
        const std::string password = demoPassword.empty() ? defaultDemoPassword : demoPassword;
        // Seeding notes and deciding a payment work on the same data folder but return without
        // opening a port.
        if (options.action == CommandLine::Action::SeedNotes) {
            seedNotes(service, options.username, password, options.noteCount);
            std::printf("Added %lld notes to %s\n", static_cast<long long>(options.noteCount),
                        options.username.c_str());
            return 0;
        }
        if (options.action == CommandLine::Action::DecidePayment) {
            // An empty text means the decision went through; otherwise it holds the reason for the
            // refusal.
            if (const std::string refusal =
                    decidePayment(service, options.paymentId, options.approve, options.note);
                !refusal.empty()) {
                std::fprintf(stderr, "%s\n", refusal.c_str());
                return 1;
            }
            std::printf("Payment %s %s\n", options.paymentId.c_str(),
                        options.approve ? "approved" : "rejected");
            return 0;
        }
        if (options.seedDemo)
            seedDemo(service, password);
        return serve(service, options.dataDir, options.port);
    } catch (const std::exception& failure) {
        // Exceptions from opening the data, from the actions or from serve end up here as one line
        // on stderr.
        std::fprintf(stderr, "velmor-service: %s\n", failure.what());
        return 1;
    }
}
