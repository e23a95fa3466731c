/*
 * Reads the service's limits from the environment and keeps the counters that enforce them:
 * failures, recent events and reserved bytes per key. Attempts are counted before their outcome is
 * known and taken back afterwards, so check and count happen in one step under the object's mutex.
 * Nothing runs on a timer: old entries are reset when their key is next used, or swept once a map
 * grows large. The counters live in memory, so a restart clears them.
 */
#include "Guards.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace velmor::service {

namespace {

// A whole number of at least `minimum`; anything else leaves the default.
void read(const char* name, std::int64_t& value, std::int64_t minimum)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    // The whole text must be a number: with a minimum of 1, "12" is taken, while "12s" and "0"
    // keep the default.
    if (end && *end == '\0' && parsed >= minimum)
        value = parsed;
}

constexpr std::size_t pruneAbove = 100000;
// Serves both to forgive failures and to sweep entries, so a swept key is treated just as if it
// had stayed.
constexpr auto quietPeriod = std::chrono::minutes(15);

// `first` doubled `doublings` times, at most `most` (and never less than `first`).
std::int64_t doubled(std::int64_t first, std::int64_t doublings, std::int64_t most)
{
    // doubled(30, 2, 900) gives 120; doubled(30, 5, 900) reaches 960 and is cut to 900. Stopping
    // at `most` also keeps a large failure count from overflowing the value.
    std::int64_t value = first;
    for (std::int64_t i = 0; i < doublings && value < most; ++i)
        value *= 2;
    return std::max(first, std::min(value, most));
}

} // namespace

Settings Settings::fromEnvironment()
{
    Settings s;
    read("VELMOR_SESSION_IDLE_SECONDS", s.sessionIdleSeconds, 1);
    read("VELMOR_SESSION_MAX_SECONDS", s.sessionMaxSeconds, 1);
    read("VELMOR_CODE_LIFETIME_SECONDS", s.codeLifetimeSeconds, 1);
    read("VELMOR_CODE_MAX_TRIES", s.codeMaxTries, 1);
    read("VELMOR_CODE_LOCK_SECONDS", s.codeLockSeconds, 1);
    read("VELMOR_CODE_TRIES_PER_CODE", s.codeTriesPerCode, 1);
    read("VELMOR_MAILS_PER_ADDRESS", s.mailsPerAddress, 1);
    read("VELMOR_MAILS_PER_ADDRESS_ALL", s.mailsPerAddressAll, 1);
    read("VELMOR_MAILS_PER_CLIENT", s.mailsPerClient, 1);
    read("VELMOR_MAIL_WINDOW_SECONDS", s.mailWindowSeconds, 1);
    read("VELMOR_LOGIN_FREE_FAILURES", s.loginFreeFailures, 1);
    read("VELMOR_CLIENT_FREE_FAILURES", s.clientFreeFailures, 1);
    read("VELMOR_LOGIN_LOCK_SECONDS", s.loginLockSeconds, 1);
    // Zero is allowed here because it switches the pause off in AttemptDelay::claim().
    read("VELMOR_LOGIN_DELAY_MS", s.loginDelayMs, 0);
    read("VELMOR_LOGIN_DELAY_MAX_MS", s.loginDelayMaxMs, 0);
    read("VELMOR_HASH_WORKERS", s.hashWorkers, 1);
    read("VELMOR_HEADER_SECONDS", s.headerSeconds, 1);
    read("VELMOR_IDLE_SECONDS", s.idleSeconds, 1);
    read("VELMOR_MIN_BODY_RATE", s.minBodyBytesPerSecond, 1);
    read("VELMOR_MAX_CONNECTIONS", s.maxConnections, 16);
    read("VELMOR_ANSWER_CACHE_KB", s.answerCacheKilobytes, 0);
    read("VELMOR_PAYMENTS_PER_CLIENT", s.paymentsPerClient, 1);
    read("VELMOR_PAYMENT_WINDOW_SECONDS", s.paymentWindowSeconds, 1);
    read("VELMOR_CARD_PAYMENTS_PER_ACCOUNT", s.cardPaymentsPerAccount, 1);
    read("VELMOR_CARD_PAYMENTS_PER_CLIENT", s.cardPaymentsPerClient, 1);
    const char* gateway = std::getenv("VELMOR_CARD_GATEWAY");
    s.cardGatewayOff = gateway && std::string(gateway) == "off";
    s.quiet = std::getenv("VELMOR_SERVICE_QUIET") != nullptr;
    if (const char* password = std::getenv("VELMOR_DEMO_PASSWORD"))
        s.demoPassword = password;
    return s;
}

// At least one slot is needed, or run() would wait forever.
HashGate::HashGate(std::int64_t workers)
    : m_slots(static_cast<std::ptrdiff_t>(std::clamp<std::int64_t>(workers, 1, 64)))
{
}

std::int64_t FailureThrottle::waitFor(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return 0;
    const auto now = Clock::now();
    if (it->second.lockedUntil <= now)
        return 0;
    // Rounded up, so 200 ms left reads as 1 second; 0 would mean the key may try now.
    return std::chrono::ceil<std::chrono::seconds>(it->second.lockedUntil - now).count();
}

std::int64_t FailureThrottle::claim(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    // Sweeping must come before the reference below is taken, as it could erase the entry referred
    // to.
    if (m_entries.size() > pruneAbove)
        prune(now);
    Entry& entry = m_entries[key];
    if (entry.lockedUntil > now)
        return std::max<std::int64_t>(
            1, std::chrono::ceil<std::chrono::seconds>(entry.lockedUntil - now).count());
    // A quiet quarter of an hour forgives earlier failures.
    if (entry.failures > 0 && now - entry.last > quietPeriod)
        entry.failures = 0;
    // Refused attempts returned above, so retrying during a lock neither counts nor extends it.
    entry.last = now;
    ++entry.failures;
    // With m_free 5 and m_lock 30, the fifth claim still goes ahead but locks the key for 30
    // seconds; the sixth, once allowed, locks it for 60.
    if (entry.failures >= m_free) {
        entry.lockedUntil = now + std::chrono::seconds(doubled(m_lock, entry.failures - m_free, m_maxLock));
    }
    return 0;
}

void FailureThrottle::refund(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end() || it->second.failures == 0)
        return;
    // The lock that this attempt's own claim set goes with it.
    if (--it->second.failures < m_free)
        it->second.lockedUntil = {};
}

// Forgets every earlier failure and any lock, where refund() takes back a single attempt.
void FailureThrottle::succeeded(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_entries.erase(key);
}

void FailureThrottle::prune(Clock::time_point now)
{
    std::erase_if(m_entries, [&](const auto& item) {
        return item.second.lockedUntil <= now && now - item.second.last > quietPeriod;
    });
}

std::chrono::milliseconds AttemptDelay::claim(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    if (m_entries.size() > pruneAbove)
        std::erase_if(m_entries, [&](const auto& item) { return now - item.second.last > quietPeriod; });
    Entry& entry = m_entries[key];
    if (entry.failures > 0 && now - entry.last > quietPeriod)
        entry.failures = 0;
    entry.last = now;
    // The count before this attempt: with 5 free, 250 ms first and 2000 at most, attempts one to
    // five get 0, the sixth 250, the seventh 500, the ninth and later 2000. The caller does the
    // waiting, outside the lock.
    const std::int64_t before = entry.failures++;
    if (before < m_free || m_first <= 0)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(doubled(m_first, before - m_free, m_max));
}

void AttemptDelay::succeeded(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_entries.erase(key);
}

std::deque<Clock::time_point>& RateLimit::recent(const std::string& key, Clock::time_point now)
{
    if (m_events.size() > pruneAbove) {
        std::erase_if(m_events, [&](const auto& item) {
            return item.second.empty() || now - item.second.back() > std::chrono::seconds(m_window);
        });
    }
    auto& events = m_events[key];
    // Events are added in time order, so the oldest is in front and the loop can stop at the first
    // one still inside the window. The caller must hold m_mutex.
    while (!events.empty() && now - events.front() > std::chrono::seconds(m_window))
        events.pop_front();
    return events;
}

bool RateLimit::take(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    auto& events = recent(key, now);
    if (static_cast<std::int64_t>(events.size()) >= m_count)
        return false;
    events.push_back(now);
    return true;
}

void RateLimit::giveBack(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_events.find(key);
    if (it != m_events.end() && !it->second.empty())
        it->second.pop_back();
}

// Records nothing, so another caller may use the last place before a later take(), whose answer is
// the one that counts.
bool RateLimit::wouldAllow(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::int64_t>(recent(key, Clock::now()).size()) < m_count;
}

bool StorageReservations::reserve(std::int64_t account, std::int64_t bytes, std::int64_t limit,
                                  const std::function<std::int64_t()>& stored)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_reserved.find(account);
    const std::int64_t promised = it == m_reserved.end() ? 0 : it->second;
    // Exactly reaching the limit is allowed: with limit 100, 60 stored and 30 promised, 10 more
    // fit and 11 do not. `stored` must not call back into this object, whose mutex is already
    // held.
    if (stored() + promised + bytes > limit)
        return false;
    m_reserved[account] = promised + bytes;
    return true;
}

void StorageReservations::release(std::int64_t account, std::int64_t bytes)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_reserved.find(account);
    if (it == m_reserved.end())
        return;
    // Pass the same byte count as was reserved; the account's entry goes once nothing is left
    // promised.
    it->second -= bytes;
    if (it->second <= 0)
        m_reserved.erase(it);
}

} // namespace velmor::service
