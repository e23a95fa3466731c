// One raw HTTP exchange (a request, or a few sent back to back on one connection) through the
// service's own server setup and routes: the header limits, the JSON body readers and their checks,
// query values, path ids, multipart uploads and the refusal envelopes. Every input meets the same
// data: the demo account, signed in with a fixed session token, put back as it was after each input,
// so that every route is reached and a finding replays alike.
#include "core/ConnectionGuard.h"
#include "core/Security.h"
#include "core/ServerSetup.h"
#include "core/Service.h"

#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

using namespace velmor::service;

namespace {

// Seeds carry this token in their Cookie and Authorization headers.
constexpr const char* sessionToken = "f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0";
// The demo account's password, for the seeds of the routes that check one.
constexpr const char* demoPassword = "Velmor2026!";
// A connection that sends more than this many requests is cut off, as a slow input would be.
constexpr int maxRequests = 8;

// A connection whose peer has sent the input and then stopped; answers are dropped, except for
// the status line, which must always be one.
class InputStream : public httplib::Stream {
public:
    InputStream(std::string_view input, bool showStatus) : m_input(input), m_showStatus(showStatus) {}

    bool is_readable() const override { return m_offset < m_input.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, std::size_t size) override
    {
        const std::size_t n = std::min(size, m_input.size() - m_offset);
        std::memcpy(ptr, m_input.data() + m_offset, n);
        m_offset += n;
        return static_cast<ssize_t>(n);
    }
    ssize_t write(const char* ptr, std::size_t size) override
    {
        // Every answer starts with a status line; only that line is shown, as answers may hold a new
        // session's token.
        if (m_written == 0 && (size < 9 || std::memcmp(ptr, "HTTP/1.1 ", 9) != 0))
            std::abort();
        if (m_written == 0 && m_showStatus)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(std::string_view(ptr, size).find('\r')), ptr);
        // A refusal closes the connection (its unread body must never be taken for a request).
        if (m_written == 0 &&
            std::string_view(ptr, size).find("\r\nConnection: close\r\n") != std::string_view::npos)
            m_closing = true;
        m_written += size;
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 8443;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

    bool exhausted() const { return m_offset >= m_input.size(); }
    bool closing() const { return m_closing; }
    void nextAnswer() { m_written = 0; }

private:
    std::string_view m_input;
    bool m_showStatus;
    std::size_t m_offset = 0;
    std::size_t m_written = 0;
    bool m_closing = false;
};

// The service's server without a socket: requests come from a stream.
class StreamServer : public httplib::Server {
public:
    // Answers the requests of one connection, as the server's connection loop does.
    void serve(InputStream& stream)
    {
        for (int i = 0; i < maxRequests && !stream.exhausted(); ++i) {
            bool closed = false;
            stream.nextAnswer();
            if (!process_request(stream, false, closed, [](httplib::Request&) {}) || closed ||
                stream.closing())
                break;
        }
    }
};

// Made once: the service, its server and routes (compiling the routes' patterns and opening the
// database cost far more than a request). Between inputs the data is put back as it was.
struct Fixture {
    std::filesystem::path root;
    std::filesystem::path original;
    std::filesystem::path work;
    std::unique_ptr<ConnectionGuard> guard;
    std::unique_ptr<Service> service;
    StreamServer server;
    std::int64_t restoredAt = -1; // the database's change count right after the last restore
};

Fixture* g_fixture = nullptr;

std::filesystem::path scratchRoot()
{
    // Memory-backed when the machine has it.
    const std::filesystem::path shm = "/dev/shm";
    std::error_code error;
    const auto base =
        std::filesystem::is_directory(shm, error) ? shm : std::filesystem::temp_directory_path();
    std::string pattern = (base / "velmor-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

void removeScratch()
{
    if (g_fixture) {
        g_fixture->service.reset();
        std::error_code ignored;
        std::filesystem::remove_all(g_fixture->root, ignored);
    }
}

// The data folder every input starts from: the demo account and its notes, files, notifications
// and payment, plus a session with the fixed token.
void makeOriginal(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir);
    Service service(dir, "https://127.0.0.1:8443");
    seedDemo(service, demoPassword);
    const auto demo = service.db().queryOne("SELECT id FROM users WHERE username = 'demo'");
    const auto seconds = static_cast<std::int64_t>(std::time(nullptr));
    service.db().execute(
        "INSERT INTO sessions (token_hash, user_id, created_at, started_at, seen_at) VALUES (?, ?, ?, ?, ?)",
        {security::digest(sessionToken), demo->integer(0), Service::now(), seconds, seconds});
}

// Tables in the order their references need; emptied the other way round.
constexpr const char* tables[] = {"plans",    "users",          "sessions",      "categories",
                                  "notes",    "attachments",    "notifications", "payments",
                                  "settings", "sqlite_sequence"};

// Puts the working data folder back as the original holds it: the rows, the stored files (a new
// upload removed, a deleted one put back) and an empty outbox.
void restore(Fixture& fixture)
{
    Database& db = fixture.service->db();
    if (db.changeCount() == fixture.restoredAt)
        return; // nothing written: most inputs are refused before any change
    std::string script = "BEGIN;";
    for (auto it = std::rbegin(tables); it != std::rend(tables); ++it)
        script += std::string("DELETE FROM main.") + *it + ";";
    for (const char* table : tables)
        script += std::string("INSERT INTO main.") + table + " SELECT * FROM original." + table + ";";
    script += "COMMIT;";
    db.executeScript(script);
    fixture.restoredAt = db.changeCount();
    fixture.service->removeOrphanFiles();
    for (const auto& entry : std::filesystem::directory_iterator(fixture.original / "uploads")) {
        const auto target = fixture.work / "uploads" / entry.path().filename();
        if (!std::filesystem::exists(target))
            std::filesystem::copy_file(entry.path(), target);
    }
    std::filesystem::remove_all(fixture.work / "outbox");
    std::filesystem::create_directory(fixture.work / "outbox");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!security::initialise())
        std::exit(1);
    security::useLowestHashCost();
    // The service lives across inputs: its failure and mail limits are set out of reach, so that an
    // input's answer never depends on the inputs before it.
    for (const char* limit : {"VELMOR_LOGIN_FREE_FAILURES", "VELMOR_CLIENT_FREE_FAILURES", "VELMOR_CODE_MAX_TRIES",
                              "VELMOR_MAILS_PER_ADDRESS", "VELMOR_MAILS_PER_ADDRESS_ALL", "VELMOR_MAILS_PER_CLIENT"})
        ::setenv(limit, "1000000000", 1);
    // The mails the routes write name themselves on the console; the fuzzer's own report goes to stderr.
    if (!std::freopen("/dev/null", "w", stdout))
        std::exit(1);
    g_fixture = new Fixture;
    Fixture& fixture = *g_fixture;
    fixture.root = scratchRoot();
    fixture.original = fixture.root / "original";
    fixture.work = fixture.root / "work";
    std::atexit(removeScratch);
    makeOriginal(fixture.original);
    std::filesystem::copy(fixture.original, fixture.work, std::filesystem::copy_options::recursive);
    fixture.guard = std::make_unique<ConnectionGuard>(Settings::fromEnvironment());
    fixture.service = std::make_unique<Service>(fixture.work, "https://127.0.0.1:8443");
    fixture.service->db().executeScript("ATTACH DATABASE '" + (fixture.original / "velmor.db").string() +
                                        "' AS original;");
    setUpServer(fixture.server, *fixture.service, *fixture.guard, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // VELMOR_FUZZ_SHOW_STATUS=1 names each answer's status on stderr, to check what an input reaches.
    static const bool showStatus = std::getenv("VELMOR_FUZZ_SHOW_STATUS") != nullptr;
    InputStream stream(std::string_view(reinterpret_cast<const char*>(data), size), showStatus);
    g_fixture->server.serve(stream);
    restore(*g_fixture);
    return 0;
}
