#pragma once
// A thin layer over SQLite: one connection, every piece of work inside a
// transaction, statements always with bound parameters.
//
// All work is serialised on the connection's mutex, so two requests never
// race on a read-modify-write and a busy database never reaches a client.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace svs {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    Statement& bind(int index, std::nullptr_t);
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const std::vector<unsigned char>& blob);
    template <class T>
    Statement& bind(int index, const std::optional<T>& value) {
        if (value) return bind(index, *value);
        return bind(index, nullptr);
    }

    template <class... A>
    Statement& bindAll(const A&... args) {
        int i = 1;
        (bind(i++, args), ...);
        return *this;
    }

    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs to the end, ignoring rows.
    void run();

    bool isNull(int col) const;
    std::int64_t i64(int col) const;
    double f64(int col) const;
    std::string text(int col) const;
    std::optional<std::int64_t> optI64(int col) const;
    std::optional<double> optF64(int col) const;
    std::optional<std::string> optText(int col) const;
    std::vector<unsigned char> blob(int col) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

// The handle a unit of work gets while its transaction is open.
class Tx {
public:
    explicit Tx(sqlite3* db, bool readOnly = false) : db_(db), readOnly_(readOnly) {}

    // A read runs on a connection of its own and may not write.
    bool readOnly() const { return readOnly_; }

    Statement prepare(std::string_view sql) const { return Statement(db_, sql); }

    template <class... A>
    void exec(std::string_view sql, const A&... args) const {
        Statement s(db_, sql);
        s.bindAll(args...);
        s.run();
    }

    // First column of the first row, if any row.
    template <class... A>
    std::optional<std::int64_t> queryInt(std::string_view sql, const A&... args) const {
        Statement s(db_, sql);
        s.bindAll(args...);
        if (!s.step() || s.isNull(0)) return std::nullopt;
        return s.i64(0);
    }
    template <class... A>
    std::int64_t count(std::string_view sql, const A&... args) const {
        return queryInt(sql, args...).value_or(0);
    }
    template <class... A>
    std::optional<std::string> queryText(std::string_view sql, const A&... args) const {
        Statement s(db_, sql);
        s.bindAll(args...);
        if (!s.step() || s.isNull(0)) return std::nullopt;
        return s.text(0);
    }

    std::int64_t lastInsertId() const;
    int changes() const;

private:
    sqlite3* db_;
    bool readOnly_;
};

class Database {
public:
    // Opens (creating when missing) the database at path; ":memory:" for a
    // private in-memory one.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs work inside one IMMEDIATE transaction: committed when it returns,
    // rolled back when it throws (the exception goes on).
    template <class F>
    auto transaction(F&& work) -> std::invoke_result_t<F, Tx&> {
        std::lock_guard lock(mutex_);
        Tx tx(db_.get());
        begin();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F, Tx&>>) {
                work(tx);
                commit();
            } else {
                auto result = work(tx);
                commit();
                return result;
            }
        } catch (...) {
            rollback();
            throw;
        }
    }

    // Runs SQL text holding several statements (schema only, no parameters).
    void execScript(std::string_view sql);

private:
    void begin();
    void commit();
    void rollback() noexcept;

    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> db_;
    std::mutex mutex_;
};

} // namespace svs
