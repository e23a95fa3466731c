#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace velmor::service {

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// One result row: values by column, in the statement's order.
class Row {
public:
    std::vector<SqlValue> values;
    std::int64_t integer(std::size_t column) const;
    std::optional<std::int64_t> optionalInteger(std::size_t column) const;
    double real(std::size_t column) const;
    std::string text(std::size_t column) const;
    std::optional<std::string> optionalText(std::size_t column) const;
    bool isNull(std::size_t column) const { return std::holds_alternative<std::nullptr_t>(values.at(column)); }
};

// The service's SQLite store (WAL mode). Every statement is prepared with bound parameters; text
// from a request never becomes part of SQL. One connection, used by one request at a time.
class Database {
public:
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    std::vector<Row> query(const std::string& sql, const std::vector<SqlValue>& params = {});
    std::optional<Row> queryOne(const std::string& sql, const std::vector<SqlValue>& params = {});
    // Runs a statement; returns the number of changed rows.
    std::int64_t execute(const std::string& sql, const std::vector<SqlValue>& params = {});
    // Runs an INSERT and returns the id of the row it made, read under the same hold of the
    // connection: another request's insert can never slip in between.
    std::int64_t insert(const std::string& sql, const std::vector<SqlValue>& params = {});
    // Grows with every row this connection changes; equal values mean unchanged data.
    std::int64_t changeCount();
    void executeScript(const std::string& sql);

    // Holds the connection for a group of statements (and a transaction when asked).
    class Lock {
    public:
        Lock(Database& db, bool transaction);
        ~Lock();
        void commit();

    private:
        Database& m_db;
        std::unique_lock<std::recursive_mutex> m_lock;
        bool m_transaction;
        bool m_done = false;
    };

private:
    sqlite3_stmt* prepared(const std::string& sql);

    sqlite3* m_db = nullptr;
    // Statements are prepared once and reused (the connection is used by one request at a time).
    std::unordered_map<std::string, sqlite3_stmt*> m_statements;
    std::recursive_mutex m_mutex;
};

} // namespace velmor::service
