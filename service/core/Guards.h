#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <semaphore>
#include <string>
#include <unordered_map>

namespace velmor::service {

// The service's limits and switches. Each one is an environment variable read once at start, here
// and nowhere else (the README lists them with their defaults); tests shorten the lifetimes and
// delays through them.
struct Settings {
    std::int64_t sessionIdleSeconds = 7 * 24 * 3600; // VELMOR_SESSION_IDLE_SECONDS
    std::int64_t sessionMaxSeconds = 30 * 24 * 3600; // VELMOR_SESSION_MAX_SECONDS
    std::int64_t codeLifetimeSeconds = 15 * 60;      // VELMOR_CODE_LIFETIME_SECONDS
    std::int64_t codeMaxTries = 5;                   // VELMOR_CODE_MAX_TRIES (per account and client)
    std::int64_t codeLockSeconds = 3600;             // VELMOR_CODE_LOCK_SECONDS
    std::int64_t codeTriesPerCode = 20;              // VELMOR_CODE_TRIES_PER_CODE (all clients together)
    std::int64_t mailsPerAddress = 3;                // VELMOR_MAILS_PER_ADDRESS (per address and client)
    std::int64_t mailsPerAddressAll = 10;            // VELMOR_MAILS_PER_ADDRESS_ALL (all clients together)
    std::int64_t mailsPerClient = 30;                // VELMOR_MAILS_PER_CLIENT (per mail window)
    std::int64_t mailWindowSeconds = 3600;           // VELMOR_MAIL_WINDOW_SECONDS
    std::int64_t loginFreeFailures = 5;              // VELMOR_LOGIN_FREE_FAILURES (per account and client)
    std::int64_t clientFreeFailures = 20;            // VELMOR_CLIENT_FREE_FAILURES (per address)
    std::int64_t loginLockSeconds = 30;              // VELMOR_LOGIN_LOCK_SECONDS (doubles, at most 15 min)
    std::int64_t loginDelayMs = 250;                 // VELMOR_LOGIN_DELAY_MS (per account, all clients)
    std::int64_t loginDelayMaxMs = 2000;             // VELMOR_LOGIN_DELAY_MAX_MS
    std::int64_t hashWorkers = 2;                    // VELMOR_HASH_WORKERS
    std::int64_t headerSeconds = 10;                 // VELMOR_HEADER_SECONDS
    std::int64_t idleSeconds = 5;                    // VELMOR_IDLE_SECONDS (keep-alive)
    std::int64_t minBodyBytesPerSecond = 8 * 1024;   // VELMOR_MIN_BODY_RATE
    std::int64_t maxConnections = 4096;              // VELMOR_MAX_CONNECTIONS
    std::int64_t answerCacheKilobytes = 16 * 1024;   // VELMOR_ANSWER_CACHE_KB (0: no list answers kept)
    std::int64_t paymentsPerClient = 30;             // VELMOR_PAYMENTS_PER_CLIENT (per payment window)
    std::int64_t paymentWindowSeconds = 600;         // VELMOR_PAYMENT_WINDOW_SECONDS
    std::int64_t cardPaymentsPerAccount = 5;         // VELMOR_CARD_PAYMENTS_PER_ACCOUNT (an hour)
    std::int64_t cardPaymentsPerClient = 20;         // VELMOR_CARD_PAYMENTS_PER_CLIENT (an hour)
    bool cardGatewayOff = false;                     // VELMOR_CARD_GATEWAY=off: cards get 503
    bool quiet = false;                              // VELMOR_SERVICE_QUIET set: no request log
    std::string demoPassword;                        // VELMOR_DEMO_PASSWORD (empty: built in)

    static Settings fromEnvironment();
};

using Clock = std::chrono::steady_clock;

// At most `workers` password hashes at a time; the others wait their turn, so parallel logins
// cannot take the memory of one Argon2 run each.
class HashGate {
public:
    explicit HashGate(std::int64_t workers);
    template <typename F> auto run(F&& work)
    {
        m_slots.acquire();
        struct Release {
            std::counting_semaphore<>& slots;
            ~Release() { slots.release(); }
        } release{m_slots};
        return work();
    }

private:
    std::counting_semaphore<> m_slots;
};

// Failed attempts per key (an account from one client, a client address): after `free` failures
// the key is refused for a while, twice as long after each further failure (at most `maxLock`
// seconds). An attempt is claimed, and counted as a failure, before its outcome is known, so
// parallel attempts of one key cannot pass the limit together; a success takes its claim back.
class FailureThrottle {
public:
    FailureThrottle(std::int64_t freeFailures, std::int64_t lockSeconds,
                    std::int64_t maxLockSeconds = 15 * 60)
        : m_free(freeFailures), m_lock(lockSeconds), m_maxLock(maxLockSeconds)
    {
    }
    // Seconds until the key may try again; 0 when it may now.
    std::int64_t waitFor(const std::string& key);
    // Counts an attempt of the key, unless it must wait: then nothing is counted and the wait in
    // seconds is returned; 0 when the attempt was counted.
    std::int64_t claim(const std::string& key);
    // Takes back a claimed attempt that did not fail.
    void refund(const std::string& key);
    void succeeded(const std::string& key);

private:
    struct Entry {
        std::int64_t failures = 0;
        Clock::time_point lockedUntil{};
        Clock::time_point last{};
    };
    void prune(Clock::time_point now);
    std::int64_t m_free;
    std::int64_t m_lock;
    std::int64_t m_maxLock;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
};

// A growing pause before each attempt of a key (an account, whoever tries it): none for the first
// `free` failures, then `firstMs`, twice as long after each further failure, at most `maxMs`. It
// never refuses, so failures caused by others only slow the owner down a little. A quiet quarter of
// an hour, or a success, forgives the failures.
class AttemptDelay {
public:
    AttemptDelay(std::int64_t freeFailures, std::int64_t firstMs, std::int64_t maxMs)
        : m_free(freeFailures), m_first(firstMs), m_max(maxMs)
    {
    }
    // Counts an attempt (as a failure until it succeeds) and returns the pause it must take first.
    std::chrono::milliseconds claim(const std::string& key);
    void succeeded(const std::string& key);

private:
    struct Entry {
        std::int64_t failures = 0;
        Clock::time_point last{};
    };
    std::int64_t m_free;
    std::int64_t m_first;
    std::int64_t m_max;
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;
};

// At most `count` events per key within a sliding window.
class RateLimit {
public:
    RateLimit(std::int64_t count, std::int64_t windowSeconds) : m_count(count), m_window(windowSeconds) {}
    // True (and counted) when the key is still under its limit.
    bool take(const std::string& key);
    bool wouldAllow(const std::string& key);
    // Takes back the newest event of the key (counted by a take whose action did not happen).
    void giveBack(const std::string& key);

private:
    std::deque<Clock::time_point>& recent(const std::string& key, Clock::time_point now);
    std::int64_t m_count;
    std::int64_t m_window;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::deque<Clock::time_point>> m_events;
};

// Bytes promised to uploads whose files are still being written, per account. An upload checks the
// quota against what is stored plus what is promised and reserves its own bytes in one step, and
// gives them back once its records are stored: parallel uploads cannot pass the quota together.
class StorageReservations {
public:
    // False (nothing reserved) when `stored()` plus the reservations plus `bytes` exceed `limit`.
    // `stored` reads the account's stored bytes; it runs under the reservations' lock, so no upload
    // can store its records and give back its reservation while it reads.
    bool reserve(std::int64_t account, std::int64_t bytes, std::int64_t limit,
                 const std::function<std::int64_t()>& stored);
    void release(std::int64_t account, std::int64_t bytes);

private:
    std::mutex m_mutex;
    std::unordered_map<std::int64_t, std::int64_t> m_reserved;
};

} // namespace velmor::service
