#include "IdempotencyKeys.h"

#include <ctime>

namespace velmor::service {

namespace {

std::int64_t secondsNow()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// Set by the router for as long as a keyed request's route runs on this thread.
thread_local const IdempotencyKeys::Request* currentRequest = nullptr;

// Counting all rows takes a walk over an index: it is done only every so many keeps.
constexpr std::int64_t keepsBetweenCounts = 256;

SqlValue nullable(std::optional<std::int64_t> value)
{
    return value ? SqlValue(*value) : SqlValue(nullptr);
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

IdempotencyKeys::Current::Current(const Request& request)
{
    currentRequest = &request;
}

IdempotencyKeys::Current::~Current()
{
    currentRequest = nullptr;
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

void IdempotencyKeys::keep(std::optional<std::int64_t> account, int status, const std::string& contentType,
                           const std::string& body, std::optional<std::int64_t> note)
{
    const Request* request = currentRequest;
    if (!request)
        return;
    Database::Lock lock(m_db, false);
    // A row past its lifetime that was not swept yet gives way to the new one.
    m_db.execute("INSERT OR REPLACE INTO idempotency_keys (scope, key_digest, fingerprint, status, "
                 "content_type, body, created_at, account_id, note_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {request->scope, request->keyDigest, request->fingerprint, std::int64_t{status}, contentType,
                  body, secondsNow(), nullable(account), nullable(note)});
    // Whoever sends changes for an account without a session (a free plan, a transfer) fills only
    // that account's rows of that route, never the rows of the owner's own session.
    const std::int64_t rows =
        m_db.queryOne("SELECT COUNT(*) FROM idempotency_keys WHERE account_id IS ? AND scope = ?",
                      {nullable(account), request->scope})
            ->integer(0);
    if (rows > rowsPerAccount)
        m_db.execute("DELETE FROM idempotency_keys WHERE rowid IN (SELECT rowid FROM idempotency_keys "
                     "WHERE account_id IS ? AND scope = ? ORDER BY created_at, rowid LIMIT ?)",
                     {nullable(account), request->scope, rows - rowsPerAccount});
    if (secondsNow() >= m_nextSweep || ++m_keptSinceCount >= keepsBetweenCounts)
        removeExpired();
}

void IdempotencyKeys::removeExpired()
{
    const std::int64_t now = secondsNow();
    m_nextSweep = now + 3600;
    m_keptSinceCount = 0;
    Database::Lock lock(m_db, false);
    m_db.execute("DELETE FROM idempotency_keys WHERE created_at <= ?", {now - lifetimeSeconds});
    const std::int64_t rows = m_db.queryOne("SELECT COUNT(*) FROM idempotency_keys")->integer(0);
    if (rows > rowsInAll)
        m_db.execute("DELETE FROM idempotency_keys WHERE rowid IN (SELECT rowid FROM idempotency_keys "
                     "ORDER BY created_at, rowid LIMIT ?)",
                     {rows - rowsInAll});
}

} // namespace velmor::service
