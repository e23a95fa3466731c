#include "Guards.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace velmor::service {

namespace {

void read(const char* name, std::int64_t& value, std::int64_t minimum)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (end && *end == '\0' && parsed >= minimum)
        value = parsed;
}

constexpr std::size_t pruneAbove = 100000;

} // namespace

Settings Settings::fromEnvironment()
{
    Settings s;
    read("VELMOR_SESSION_IDLE_SECONDS", s.sessionIdleSeconds, 1);
    read("VELMOR_SESSION_MAX_SECONDS", s.sessionMaxSeconds, 1);
    read("VELMOR_CODE_LIFETIME_SECONDS", s.codeLifetimeSeconds, 1);
    read("VELMOR_CODE_MAX_TRIES", s.codeMaxTries, 1);
    read("VELMOR_CODE_LOCK_SECONDS", s.codeLockSeconds, 1);
    read("VELMOR_MAILS_PER_ADDRESS", s.mailsPerAddress, 1);
    read("VELMOR_MAILS_PER_CLIENT", s.mailsPerClient, 1);
    read("VELMOR_MAIL_WINDOW_SECONDS", s.mailWindowSeconds, 1);
    read("VELMOR_LOGIN_FREE_FAILURES", s.loginFreeFailures, 1);
    read("VELMOR_CLIENT_FREE_FAILURES", s.clientFreeFailures, 1);
    read("VELMOR_LOGIN_LOCK_SECONDS", s.loginLockSeconds, 1);
    read("VELMOR_HASH_WORKERS", s.hashWorkers, 1);
    read("VELMOR_HEADER_SECONDS", s.headerSeconds, 1);
    read("VELMOR_IDLE_SECONDS", s.idleSeconds, 1);
    read("VELMOR_MIN_BODY_RATE", s.minBodyBytesPerSecond, 1);
    read("VELMOR_MAX_CONNECTIONS", s.maxConnections, 16);
    read("VELMOR_ANSWER_CACHE_KB", s.answerCacheKilobytes, 0);
    return s;
}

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
    return std::chrono::ceil<std::chrono::seconds>(it->second.lockedUntil - now).count();
}

void FailureThrottle::failed(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    if (m_entries.size() > pruneAbove)
        prune(now);
    Entry& entry = m_entries[key];
    // A quiet quarter of an hour forgives earlier failures.
    if (entry.failures > 0 && now - entry.last > std::chrono::minutes(15) && entry.lockedUntil <= now)
        entry.failures = 0;
    entry.last = now;
    ++entry.failures;
    if (entry.failures >= m_free) {
        const std::int64_t doublings = std::min<std::int64_t>(entry.failures - m_free, 10);
        const std::int64_t seconds = std::min<std::int64_t>(m_lock << doublings, 15 * 60);
        entry.lockedUntil = now + std::chrono::seconds(seconds);
    }
}

void FailureThrottle::succeeded(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    m_entries.erase(key);
}

void FailureThrottle::prune(Clock::time_point now)
{
    std::erase_if(m_entries, [&](const auto& item) {
        return item.second.lockedUntil <= now && now - item.second.last > std::chrono::minutes(15);
    });
}

std::deque<Clock::time_point>& RateLimit::recent(const std::string& key, Clock::time_point now)
{
    if (m_events.size() > pruneAbove) {
        std::erase_if(m_events, [&](const auto& item) {
            return item.second.empty() || now - item.second.back() > std::chrono::seconds(m_window);
        });
    }
    auto& events = m_events[key];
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

bool RateLimit::wouldAllow(const std::string& key)
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::int64_t>(recent(key, Clock::now()).size()) < m_count;
}

} // namespace velmor::service
