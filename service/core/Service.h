#pragma once

#include "core/AnswerCache.h"
#include "core/Guards.h"
#include "core/IdempotencyKeys.h"
#include "store/Database.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace httplib {
struct Request;
struct Response;
class Server;
} // namespace httplib

namespace velmor::service {

class Router;

using Json = nlohmann::ordered_json;

// A refusal with a status and a message for the user; turned into the JSON envelope.
struct HttpError {
    int status;
    std::string message;
};

struct User {
    std::int64_t id = 0;
    std::string username;
    std::int64_t planId = 1;
};

// Everything the routes share: the store, the data folder and the public origin.
class Service {
public:
    Service(const std::filesystem::path& dataDir, std::string origin);

    Database& db() { return m_db; }
    const std::filesystem::path& dataDir() const { return m_dataDir; }
    std::filesystem::path uploadsDir() const { return m_dataDir / "uploads"; }
    const std::string& origin() const { return m_origin; }
    void setOrigin(std::string origin) { m_origin = std::move(origin); }

    // The user of a request's session: the PHPSESSID cookie, or a bare token as the whole Cookie
    // value. requireUser throws 401 when there is none.
    std::optional<User> sessionUser(const httplib::Request& request);
    User requireUser(const httplib::Request& request);
    User requireBearer(const httplib::Request& request);
    std::optional<User> userForToken(const std::string& token);
    // A new session token for a user (stored only as a digest). Sessions end after the idle and
    // the absolute lifetime of the settings.
    std::string createSession(std::int64_t userId);
    void endSessions(std::int64_t userId);
    // Deletes the sessions past their idle or absolute lifetime (at start, then as sessions begin,
    // at most hourly).
    void removeExpiredSessions();
    // Folds the searchable text (text::searchText) of every note that has none: notes of databases
    // made before it was kept, and notes whose texts a writer changed without it (a trigger clears
    // the folded text then).
    void refreshSearchText();

    const Settings& settings() const { return m_settings; }
    // Argon2id through the gate that bounds the hashes in flight. An empty hash (no such account)
    // is checked against a stand-in hash, so an unknown user costs as much as a wrong password.
    std::string hashPassword(const std::string& password);
    bool verifyPassword(const std::string& hash, const std::string& password);
    // Failed password checks of an account from one client, and of one client; the pause before
    // each check of an account, whoever tries it; wrong verification codes of an account from one client.
    FailureThrottle& accountFailures() { return m_accountFailures; }
    FailureThrottle& clientFailures() { return m_clientFailures; }
    AttemptDelay& accountDelays() { return m_accountDelays; }
    FailureThrottle& codeTries() { return m_codeTries; }
    // Mails per address (an e-mail address, an account) from one client, per address from all
    // clients, and per client, within the mail window.
    RateLimit& addressMails() { return m_addressMails; }
    RateLimit& allAddressMails() { return m_allAddressMails; }
    RateLimit& clientMails() { return m_clientMails; }
    StorageReservations& storageReservations() { return m_storageReservations; }

    // Writes a mail into the outbox folder and names the file on the console; false (said on the
    // console too) when the file could not be written whole.
    [[nodiscard]] bool sendMail(const std::string& to, const std::string& subject, const std::string& body);
    // Stored files that no attachment names (left by a crash between the file and its record).
    void removeOrphanFiles();
    void notify(std::int64_t userId, const std::string& title, const std::string& message, const std::string& type);

    // Answers of a user's list requests, valid while the database has not changed since they were
    // read (every write goes through the one connection, which counts its changes).
    std::optional<std::string> cachedAnswer(std::int64_t userId, const std::string& key);
    void cacheAnswer(std::int64_t userId, const std::string& key, std::int64_t readAtChange, std::string body);
    IdempotencyKeys& idempotencyKeys() { return m_idempotencyKeys; }
    // Keeps the JSON envelope {success: true, message, data} as the answer that a repeat of this
    // thread's keyed request gets (IdempotencyKeys::keep: inside the change's transaction).
    void keepAnswer(std::optional<std::int64_t> account, const Json& data, const std::string& message,
                    std::optional<std::int64_t> note = std::nullopt);

    // Client addresses that proved an account within the last 30 days (registered it, verified
    // it, signed in to it, reset its password), the newest ten: where a request carries no session
    // (a card payment, a mail), they tell the owner from a stranger who knows only an address.
    void proveClient(std::int64_t userId, const httplib::Request& request);
    bool clientProven(std::int64_t userId, const httplib::Request& request);
    static constexpr std::int64_t provenClientSeconds = 30 * 24 * 3600;

    static std::string now();
    static std::string dateAfterDays(int days);

private:
    void createSchema();
    // Rebuilds the note counts of every user and shelf from the notes themselves.
    void recountNotes();
    void addColumn(const std::string& table, const std::string& column, const std::string& declaration);
    void seedReferenceData();

    std::filesystem::path m_dataDir;
    Database m_db;
    std::string m_origin;
    Settings m_settings;
    HashGate m_hashes;
    std::string m_standInHash;
    FailureThrottle m_accountFailures;
    FailureThrottle m_clientFailures;
    AttemptDelay m_accountDelays;
    FailureThrottle m_codeTries;
    RateLimit m_addressMails;
    RateLimit m_allAddressMails;
    RateLimit m_clientMails;
    StorageReservations m_storageReservations;
    AnswerCache m_answers;
    IdempotencyKeys m_idempotencyKeys;

    // Sessions found in the store, by token digest: a request of a session seen within the last
    // second, with the store unchanged since, is not looked up again. Any change to the store
    // (a sign-out, a deactivation, a plan) ends every entry; so does a second's age, for writers
    // outside this process.
    struct KnownSession {
        User user;
        std::int64_t startedAt = 0;
        std::int64_t seenAt = 0;
        std::chrono::steady_clock::time_point checkedAt;
    };
    std::optional<KnownSession> knownSession(const std::string& digest, std::int64_t currentChange);
    void rememberSession(const std::string& digest, std::int64_t readAtChange, KnownSession session);
    std::atomic<std::int64_t> m_nextSessionSweep{0};
    std::mutex m_sessionsMutex;
    std::int64_t m_sessionsChange = -1;
    std::unordered_map<std::string, KnownSession> m_sessions;
};

// Reading requests and writing answers.
namespace http {
Json body(const httplib::Request& request);
std::string text(const Json& body, const char* key, bool required = true);
std::optional<std::int64_t> integer(const Json& body, const char* key);
std::int64_t requireInteger(const Json& body, const char* key);
std::int64_t pathId(const httplib::Request& request, std::size_t index = 1);
// Whether a text is one or more ASCII digits (bytes of any value may come in).
bool isDigits(const std::string& text);
void send(httplib::Response& response, int status, const Json& body);
void ok(httplib::Response& response, const Json& data, const std::string& message = {});
// The same answer with `data` given as JSON text (written by the caller, not parsed again).
void okText(httplib::Response& response, std::string_view data, const std::string& message = {});
// The text of that answer's body.
std::string okBody(std::string_view data, const std::string& message = {});
constexpr const char* jsonType = "application/json; charset=utf-8";
void fail(httplib::Response& response, int status, const std::string& message);
// The answer to an exception out of a route: a refusal's status and message, 400 for unreadable
// JSON, 500 for anything else (named on the console by method and path only).
void answerError(const httplib::Request& request, httplib::Response& response, std::exception_ptr error);
} // namespace http

// Route groups.
void registerAuthRoutes(Router& routes, Service& service);
void registerResetRoutes(Router& routes, Service& service);
// Adds the reset page's protective headers to an answer of the page (the server's last step for
// every answer).
void protectResetPage(const httplib::Request& request, httplib::Response& response);
void registerNoteRoutes(Router& routes, Service& service);
void registerAttachmentRoutes(Router& routes, Service& service);
void registerAiRoutes(Router& routes, Service& service);
void registerNotificationRoutes(Router& routes, Service& service);
void registerBillingRoutes(Router& routes, Service& service);

// Demo account and data; the administrator's payment decisions. The demo password is a setting
// (VELMOR_DEMO_PASSWORD) with this default, which the README names.
constexpr const char* defaultDemoPassword = "Velmor2026!";
void seedDemo(Service& service, const std::string& password);
// Adds `count` generated notes (tags, categories, a fifth archived, a tenth in the trash, a few
// pinned) to the account `username`, made on the largest plan with `password` when missing; for
// trying the service with large accounts. Returns the account's id.
std::int64_t seedNotes(Service& service, const std::string& username, const std::string& password,
                       std::int64_t count);
// Decides a pending payment; an approval starts its plan under the plan rule. Empty when done,
// otherwise why not.
std::string decidePayment(Service& service, const std::string& paymentId, bool approve,
                          const std::string& note);

constexpr const char* apiPrefix = "/api/mobile/api.php";

} // namespace velmor::service
