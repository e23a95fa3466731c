#pragma once

#include "store/Database.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

namespace velmor::service {

// The answers kept for requests that carried an Idempotency-Key, for a day, in the store's
// idempotency_keys table (so they outlive a restart). A row is found by its scope (an account, or
// a route for requests without a session) and a digest of the key, and holds a fingerprint of the
// request it answered. The fingerprint is salted with the key, which is kept only as a digest: a
// body with a password in it (a registration) cannot be guessed back from the table.
class IdempotencyKeys {
public:
    static constexpr std::int64_t lifetimeSeconds = 24 * 3600;

    struct Answer {
        std::string fingerprint;
        int status = 0;
        std::string contentType;
        std::string body;
    };

    // Holds a scope and key while a request with them is looked up, run and kept. A second request
    // with the same ones waits here until the first is done, then finds its answer: the route never
    // runs twice, and the resent copy of a request gets the answer that the first one's dropped
    // connection could not deliver.
    class Hold {
    public:
        Hold(IdempotencyKeys& keys, const std::string& scope, const std::string& keyDigest);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        IdempotencyKeys& m_keys;
        std::string m_slot;
    };

    explicit IdempotencyKeys(Database& db) : m_db(db) {}

    std::optional<Answer> find(const std::string& scope, const std::string& keyDigest);
    // Keeps an answer; a store failure is named on the console and leaves the answer unkept (the
    // route's own answer still goes out).
    void keep(const std::string& scope, const std::string& keyDigest, const Answer& answer);
    // Removes the rows past their lifetime: at start, and then at most once an hour from keep().
    void removeExpired();

private:
    Database& m_db;
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::unordered_set<std::string> m_held;
    std::atomic<std::int64_t> m_nextSweep{0};
};

} // namespace velmor::service
