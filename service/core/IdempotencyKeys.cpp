#include "IdempotencyKeys.h"

#include <cstdio>
#include <ctime>

namespace velmor::service {

namespace {

std::int64_t secondsNow()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace

IdempotencyKeys::Hold::Hold(IdempotencyKeys& keys, const std::string& scope, const std::string& keyDigest)
    : m_keys(keys), m_slot(scope + '\n' + keyDigest)
{
    std::unique_lock lock(m_keys.m_mutex);
    m_keys.m_released.wait(lock, [this] { return !m_keys.m_held.contains(m_slot); });
    m_keys.m_held.insert(m_slot);
}

IdempotencyKeys::Hold::~Hold()
{
    {
        std::lock_guard lock(m_keys.m_mutex);
        m_keys.m_held.erase(m_slot);
    }
    m_keys.m_released.notify_all();
}

std::optional<IdempotencyKeys::Answer> IdempotencyKeys::find(const std::string& scope,
                                                             const std::string& keyDigest)
{
    const auto row = m_db.queryOne("SELECT fingerprint, status, content_type, body FROM idempotency_keys "
                                   "WHERE scope = ? AND key_digest = ? AND created_at > ?",
                                   {scope, keyDigest, secondsNow() - lifetimeSeconds});
    if (!row)
        return std::nullopt;
    return Answer{row->text(0), static_cast<int>(row->integer(1)), row->text(2), row->text(3)};
}

void IdempotencyKeys::keep(const std::string& scope, const std::string& keyDigest, const Answer& answer)
{
    try {
        // A row past its lifetime that was not swept yet gives way to the new one.
        m_db.execute("INSERT OR REPLACE INTO idempotency_keys "
                     "(scope, key_digest, fingerprint, status, content_type, body, created_at) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {scope, keyDigest, answer.fingerprint, std::int64_t{answer.status}, answer.contentType,
                      answer.body, secondsNow()});
        if (secondsNow() >= m_nextSweep)
            removeExpired();
    } catch (const DatabaseError& failure) {
        std::fprintf(stderr, "An answer could not be kept for its Idempotency-Key: %s\n", failure.what());
    }
}

void IdempotencyKeys::removeExpired()
{
    const std::int64_t now = secondsNow();
    m_nextSweep = now + 3600;
    m_db.execute("DELETE FROM idempotency_keys WHERE created_at <= ?", {now - lifetimeSeconds});
}

} // namespace velmor::service
