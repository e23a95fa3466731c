/*
 * Keeps answer bodies in one map under a mutex, all read at the same database change count. A
 * lookup succeeds only for exactly that count, and storing an answer from a newer count empties
 * the map first. The byte total covers names and bodies and must follow each insertion and
 * removal, since eviction relies on it.
 */
#include "AnswerCache.h"

namespace velmor::service {

std::string AnswerCache::slot(std::int64_t userId, const std::string& key)
{
    // The line break keeps pairs apart: user 1 with "2x" and user 12 with "x" would otherwise
    // share a name.
    return std::to_string(userId) + '\n' + key;
}

std::optional<std::string> AnswerCache::find(std::int64_t userId, const std::string& key,
                                             std::int64_t currentChange)
{
    std::lock_guard lock(m_mutex);
    if (currentChange != m_change)
        return std::nullopt;
    const auto it = m_answers.find(slot(userId, key));
    if (it == m_answers.end())
        return std::nullopt;
    return it->second;
}

void AnswerCache::store(std::int64_t userId, const std::string& key, std::int64_t readAtChange,
                        std::string body)
{
    std::string name = slot(userId, key);
    const std::size_t size = name.size() + body.size();
    std::lock_guard lock(m_mutex);
    // An answer read before the current count is already stale. The size limit also ensures that
    // the eviction below can make room.
    if (readAtChange < m_change || size > m_budget / 8)
        return;
    if (readAtChange > m_change) {
        m_answers.clear();
        m_bytes = 0;
        m_change = readAtChange;
    }
    if (const auto it = m_answers.find(name); it != m_answers.end()) {
        m_bytes -= it->first.size() + it->second.size();
        m_answers.erase(it);
    }
    // Any entry may go: all are equally fresh, and each is one query away.
    while (m_bytes + size > m_budget && !m_answers.empty()) {
        const auto victim = m_answers.begin();
        m_bytes -= victim->first.size() + victim->second.size();
        m_answers.erase(victim);
    }
    m_bytes += size;
    m_answers.emplace(std::move(name), std::move(body));
}

std::size_t AnswerCache::entries()
{
    std::lock_guard lock(m_mutex);
    return m_answers.size();
}

std::size_t AnswerCache::bytes()
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

} // namespace velmor::service
