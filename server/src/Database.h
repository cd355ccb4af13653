#pragma once
// A thin layer over SQLite: every piece of work inside a transaction,
// statements always with bound parameters and kept prepared per connection.
//
// Writes run one at a time on the writing connection, so two requests never
// race on a read-modify-write and a busy database never reaches a client.
// Reads run in parallel, each on a read-only connection of its own that
// sees the last committed state (a file database in WAL mode; an in-memory
// database has one connection, and its reads wait for it). WAL checkpoints
// run on a thread of their own, never inside a request.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace svs {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Thrown inside a read that finds it has to write after all (a guest's
// first secret): the read is done again as a write.
class NeedsWrite : public std::exception {
public:
    const char* what() const noexcept override { return "a read needs to write"; }
};

// A connection with its prepared statements (defined in Database.cpp).
struct Connection;

class Statement {
public:
    Statement(Connection& conn, std::string_view sql);
    // Resets the statement and hands it back to its connection's cache.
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
    // Columns in the current row.
    int columns() const;

    // Every row reader reads the same way: a column by the type it is read
    // as. std::int64_t, double and std::string read NULL as 0, 0.0 and "";
    // bool is a nonzero integer; std::optional of one of them reads NULL as
    // none.
    template <class T>
    T get(int col) const {
        if constexpr (IsOptional<T>::value) {
            if (isNull(col)) return std::nullopt;
            return get<typename T::value_type>(col);
        } else if constexpr (std::is_same_v<T, bool>) {
            return i64(col) != 0;
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return i64(col);
        } else if constexpr (std::is_same_v<T, double>) {
            return f64(col);
        } else {
            static_assert(std::is_same_v<T, std::string>, "a column reads as std::int64_t, double, std::string, "
                                                          "bool or an optional of one of them");
            return text(col);
        }
    }

    // The row's columns from `first` on, in order, one into each of `out`.
    // Throws DbError when the row has fewer columns than that.
    template <class... T>
    void into(int first, T&... out) const {
        requireColumns(first + static_cast<int>(sizeof...(T)));
        int col = first;
        ((out = get<T>(col++)), ...);
    }

    // The row's columns from `first` on as a record whose fields() ties its
    // members in the order of its columns.
    template <class R>
    R row(int first = 0) const {
        R r;
        std::apply([&](auto&... field) { into(first, field...); }, r.fields());
        return r;
    }

    // The row's columns from `first` on as a tuple, for structured bindings:
    // auto [id, name] = s.values<std::int64_t, std::string>();
    template <class... T>
    std::tuple<T...> values(int first = 0) const {
        std::tuple<T...> out;
        std::apply([&](auto&... field) { into(first, field...); }, out);
        return out;
    }

private:
    template <class T>
    struct IsOptional : std::false_type {};
    template <class T>
    struct IsOptional<std::optional<T>> : std::true_type {};

    void requireColumns(int count) const;

    Connection* conn_;
    sqlite3_stmt* stmt_;
    std::vector<sqlite3_stmt*>* slot_; // where it goes back to; null when not cached
};

// The handle a unit of work gets while its transaction is open.
class Tx {
public:
    explicit Tx(Connection& conn, bool readOnly = false) : conn_(&conn), readOnly_(readOnly) {}

    // A read may not write: it runs on a read-only connection.
    bool readOnly() const { return readOnly_; }

    Statement prepare(std::string_view sql) const { return Statement(*conn_, sql); }

    template <class... A>
    void exec(std::string_view sql, const A&... args) const {
        Statement s(*conn_, sql);
        s.bindAll(args...);
        s.run();
    }

    // First column of the first row, if any row.
    template <class... A>
    std::optional<std::int64_t> queryInt(std::string_view sql, const A&... args) const {
        Statement s(*conn_, sql);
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
        Statement s(*conn_, sql);
        s.bindAll(args...);
        if (!s.step() || s.isNull(0)) return std::nullopt;
        return s.text(0);
    }

    std::int64_t lastInsertId() const;
    int changes() const;

private:
    Connection* conn_;
    bool readOnly_;
};

class Database {
public:
    // Opens (creating when missing) the database at path; ":memory:" for a
    // private in-memory one. Up to `readers` reads run at once. Once the WAL
    // holds more than `walRestartPages`, the checkpoint thread copies its end
    // between two writes so that it starts over.
    explicit Database(const std::string& path, int readers = 16, int walRestartPages = 16384);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs work inside one IMMEDIATE transaction on the writing connection:
    // committed when it returns, rolled back when it throws (the exception
    // goes on).
    template <class F>
    auto transaction(F&& work) -> std::invoke_result_t<F, Tx&> {
        // Destroyed after the lock below, so it runs with writes released.
        struct CopyBack {
            Database& db;
            ~CopyBack() { db.copyBackIfLong(); }
        } copyBack{*this};
        std::lock_guard lock(writeMutex_);
        Tx tx(*writer_);
        begin(*writer_, true);
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F, Tx&>>) {
                work(tx);
                commit(*writer_);
            } else {
                auto result = work(tx);
                commit(*writer_);
                return result;
            }
        } catch (...) {
            rollback(*writer_);
            throw;
        }
    }

    // Runs work that only reads inside one read transaction, in parallel
    // with other reads and the writes. A write attempted inside fails; a
    // NeedsWrite thrown inside runs the work again as a transaction().
    template <class F>
    auto read(F&& work) -> std::invoke_result_t<F, Tx&> {
        try {
            Reader reader(*this);
            Tx tx(*reader.conn, true);
            begin(*reader.conn, false);
            try {
                if constexpr (std::is_void_v<std::invoke_result_t<F, Tx&>>) {
                    work(tx);
                    commit(*reader.conn);
                } else {
                    auto result = work(tx);
                    commit(*reader.conn);
                    return result;
                }
            } catch (...) {
                rollback(*reader.conn);
                throw;
            }
        } catch (const NeedsWrite&) {
            return transaction(std::forward<F>(work));
        }
    }

    // Runs SQL text holding several statements (schema only, no parameters).
    void execScript(std::string_view sql);

    // Copies the WAL into the database file now (the checkpoint thread does
    // it four times a second); false for an in-memory database.
    bool checkpoint();

private:
    // A read connection taken from the pool (or, in memory, the writing
    // connection under its lock, made read-only meanwhile).
    struct Reader {
        explicit Reader(Database& db);
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        Database& db;
        Connection* conn = nullptr;
        std::unique_lock<std::mutex> memoryLock;
    };

    static void begin(Connection& conn, bool immediate);
    static void commit(Connection& conn);
    void copyBackIfLong() noexcept;
    static void rollback(Connection& conn) noexcept;
    std::unique_ptr<Connection> open(bool readOnly) const;
    void checkpointLoop();

    std::string path_;
    bool memory_;
    std::unique_ptr<Connection> writer_;
    std::mutex writeMutex_;

    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<std::unique_ptr<Connection>> readers_;
    std::vector<Connection*> idle_;
    std::size_t maxReaders_;

    // The checkpoint thread's period, and what may be left to copy between
    // two writes (in pages).
    static constexpr int kCheckpointMs = 250;
    static constexpr int kSmallRest = 256;
    // Past this many times `walRestartPages` the writer copies the WAL back
    // itself after its commit, so a starved checkpoint thread cannot let the
    // WAL grow without end.
    static constexpr int kWriterCopiesPast = 4;
    std::atomic<int> walPages_{0};
    int walRestartPages_;
    std::unique_ptr<Connection> checkpointer_;
    std::mutex checkpointMutex_;
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    std::thread checkpointThread_;
};

} // namespace svs
