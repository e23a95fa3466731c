#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace velmor::service {

// Answers of list requests by user and request, valid while the database has not changed since
// they were read (the store counts its changes). Every entry belongs to one change count: an answer
// read at a newer count drops the older ones, which no request can use anymore. A byte budget bounds
// the whole cache however many users and pages are asked for; an answer larger than an eighth of it
// is not kept. A budget of 0 keeps nothing.
class AnswerCache {
public:
    explicit AnswerCache(std::size_t budgetBytes) : m_budget(budgetBytes) {}

    std::optional<std::string> find(std::int64_t userId, const std::string& key, std::int64_t currentChange);
    void store(std::int64_t userId, const std::string& key, std::int64_t readAtChange, std::string body);

    std::size_t entries();
    std::size_t bytes();

private:
    static std::string slot(std::int64_t userId, const std::string& key);

    const std::size_t m_budget;
    std::mutex m_mutex;
    std::int64_t m_change = -1;
    std::size_t m_bytes = 0;
    std::unordered_map<std::string, std::string> m_answers;
};

} // namespace velmor::service
