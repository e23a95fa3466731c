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
//
// Only a change is kept, and only what its repeat must get back: a route that changed something
// for an account says so with keep(), inside the transaction of that change, giving its status and
// the smallest body that lets the client go on (never a secret, never a note's text). Refusals,
// failures and requests that changed nothing leave no row, so nobody fills the table by asking, and
// a retry of a refused request is judged again.
class IdempotencyKeys {
public:
    static constexpr std::int64_t lifetimeSeconds = 24 * 3600;
    // The newest rows kept for one account in one scope, and in all.
    static constexpr std::int64_t rowsPerAccount = 500;
    static constexpr std::int64_t rowsInAll = 100000;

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

    // The keyed request that this thread's route is answering, while the route runs: keep() files
    // its answer under these.
    struct Request {
        std::string scope;
        std::string keyDigest;
        std::string fingerprint;
    };
    class Current {
    public:
        explicit Current(const Request& request);
        ~Current();
        Current(const Current&) = delete;
        Current& operator=(const Current&) = delete;
    };

    explicit IdempotencyKeys(Database& db) : m_db(db) {}

    std::optional<Answer> find(const std::string& scope, const std::string& keyDigest);
    // Keeps the answer to the keyed request of this thread (none: nothing to do) for `account` (none:
    // an address without an account). Call it inside the transaction of the change: a store failure
    // then undoes the change, and a crash leaves both or neither. `note`: the note the answer
    // names; deleting the note for good removes the row.
    void keep(std::optional<std::int64_t> account, int status, const std::string& contentType,
              const std::string& body, std::optional<std::int64_t> note = std::nullopt);
    // Removes the rows past their lifetime and the oldest beyond rowsInAll: at start, and then at
    // most once an hour from keep().
    void removeExpired();

private:
    Database& m_db;
    std::mutex m_mutex;
    std::condition_variable m_released;
    std::unordered_set<std::string> m_held;
    std::atomic<std::int64_t> m_nextSweep{0};
    std::atomic<std::int64_t> m_keptSinceCount{0};
};

} // namespace velmor::service
