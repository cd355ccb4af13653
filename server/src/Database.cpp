#include "server/src/Database.h"

#include <sqlite3.h>

#include <chrono>
#include <unordered_map>

namespace svs {

namespace {

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw DbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "no connection"));
}

// Statements kept prepared per connection. The SQL texts are the program's
// own, so their number is bounded; past the cap a statement is finalized
// after use instead.
constexpr std::size_t kMaxCachedTexts = 1024;

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

} // namespace

struct Connection {
    sqlite3* db = nullptr;
    std::unordered_map<std::string, std::vector<sqlite3_stmt*>, TextHash, std::equal_to<>> cache;

    ~Connection() {
        for (auto& [sql, free] : cache)
            for (auto* stmt : free) sqlite3_finalize(stmt);
        if (db) sqlite3_close_v2(db);
    }

    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string message = err ? err : "unknown error";
            sqlite3_free(err);
            throw DbError("exec: " + message);
        }
    }
};

Statement::Statement(Connection& conn, std::string_view sql) : conn_(&conn), stmt_(nullptr), slot_(nullptr) {
    auto it = conn.cache.find(sql);
    if (it == conn.cache.end() && conn.cache.size() < kMaxCachedTexts)
        it = conn.cache.emplace(std::string(sql), std::vector<sqlite3_stmt*>{}).first;
    if (it != conn.cache.end()) {
        slot_ = &it->second;
        if (!slot_->empty()) {
            stmt_ = slot_->back();
            slot_->pop_back();
            return;
        }
    }
    if (sqlite3_prepare_v3(conn.db, sql.data(), static_cast<int>(sql.size()), slot_ ? SQLITE_PREPARE_PERSISTENT : 0,
                           &stmt_, nullptr) != SQLITE_OK)
        fail(conn.db, "prepare");
}

Statement::~Statement() {
    if (!stmt_) return;
    if (!slot_) {
        sqlite3_finalize(stmt_);
        return;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    slot_->push_back(stmt_);
}

Statement::Statement(Statement&& other) noexcept : conn_(other.conn_), stmt_(other.stmt_), slot_(other.slot_) {
    other.stmt_ = nullptr;
}

Statement& Statement::bind(int index, std::nullptr_t) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) fail(conn_->db, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) fail(conn_->db, "bind");
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) fail(conn_->db, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    if (sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        fail(conn_->db, "bind");
    return *this;
}

Statement& Statement::bind(int index, const std::vector<unsigned char>& blob) {
    if (sqlite3_bind_blob64(stmt_, index, blob.data(), blob.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        fail(conn_->db, "bind");
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(conn_->db, "step");
}

void Statement::run() {
    while (step()) {
    }
}

bool Statement::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
std::int64_t Statement::i64(int col) const { return sqlite3_column_int64(stmt_, col); }
double Statement::f64(int col) const { return sqlite3_column_double(stmt_, col); }

std::string Statement::text(int col) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!p) return {};
    return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)));
}

std::optional<std::int64_t> Statement::optI64(int col) const {
    if (isNull(col)) return std::nullopt;
    return i64(col);
}
std::optional<double> Statement::optF64(int col) const {
    if (isNull(col)) return std::nullopt;
    return f64(col);
}
std::optional<std::string> Statement::optText(int col) const {
    if (isNull(col)) return std::nullopt;
    return text(col);
}

std::vector<unsigned char> Statement::blob(int col) const {
    auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, col));
    int n = sqlite3_column_bytes(stmt_, col);
    if (!p || n <= 0) return {};
    return std::vector<unsigned char>(p, p + n);
}

int Statement::columns() const { return sqlite3_column_count(stmt_); }

void Statement::requireColumns(int count) const {
    int have = columns();
    if (have < count)
        throw DbError("a row of " + std::to_string(have) + " columns read as " + std::to_string(count));
}

std::int64_t Tx::lastInsertId() const { return sqlite3_last_insert_rowid(conn_->db); }
int Tx::changes() const { return sqlite3_changes(conn_->db); }

std::unique_ptr<Connection> Database::open(bool readOnly) const {
    auto conn = std::make_unique<Connection>();
    int rc = sqlite3_open_v2(path_.c_str(), &conn->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) fail(conn->db, "open " + path_);
    sqlite3_busy_timeout(conn->db, 5000);
    sqlite3_extended_result_codes(conn->db, 1);
    conn->exec("PRAGMA foreign_keys = ON;");
    if (!memory_) {
        // Checkpoints are the checkpoint thread's work, not a commit's.
        conn->exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0;");
        if (readOnly) conn->exec("PRAGMA query_only = 1;");
    }
    return conn;
}

Database::Database(const std::string& path, int readers, int walRestartPages)
    : path_(path), memory_(path == ":memory:" || path.empty()),
      maxReaders_(static_cast<std::size_t>(readers < 1 ? 1 : readers)), walRestartPages_(walRestartPages) {
    writer_ = open(false);
    if (!memory_) {
        // The WAL's length after each commit of the writer, for commit().
        sqlite3_wal_hook(
            writer_->db,
            [](void* self, sqlite3*, const char*, int pages) {
                static_cast<Database*>(self)->walPages_.store(pages, std::memory_order_relaxed);
                return SQLITE_OK;
            },
            this);
        checkpointer_ = open(false);
        checkpointThread_ = std::thread([this] { checkpointLoop(); });
    }
}

Database::~Database() {
    if (checkpointThread_.joinable()) {
        {
            std::lock_guard lock(stopMutex_);
            stopping_ = true;
        }
        stopSignal_.notify_all();
        checkpointThread_.join();
    }
    readers_.clear();
    checkpointer_.reset();
    // The last connection out leaves the WAL copied into the file.
    if (!memory_ && writer_) sqlite3_wal_checkpoint_v2(writer_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void Database::checkpointLoop() {
    std::unique_lock lock(stopMutex_);
    while (!stopSignal_.wait_for(lock, std::chrono::milliseconds(kCheckpointMs), [this] { return stopping_; })) {
        lock.unlock();
        checkpoint();
        lock.lock();
    }
}

bool Database::checkpoint() {
    if (memory_) return false;
    std::lock_guard lock(checkpointMutex_);
    // PASSIVE waits for nobody: it copies what no reader still needs.
    int frames = 0, copied = 0;
    int rc = sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
    if (rc != SQLITE_OK) return false;
    // Under a steady stream of writes the copy never catches up with the
    // end of the WAL, and SQLite starts the WAL over only once it has: it
    // would grow without end. Once it is long, more passes copy what came
    // meanwhile until little is left, and that little is copied between two
    // writes (a short wait for them: little to copy and to sync).
    if (frames > walRestartPages_) {
        for (int pass = 0; pass < 8; ++pass) {
            int before = frames;
            rc = sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
            if (rc != SQLITE_OK) return false;
            if (frames - before < kSmallRest) break;
        }
        std::lock_guard writes(writeMutex_);
        rc = sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    return rc == SQLITE_OK;
}

Database::Reader::Reader(Database& d) : db(d) {
    if (db.memory_) {
        memoryLock = std::unique_lock(db.writeMutex_);
        conn = db.writer_.get();
        Statement(*conn, "PRAGMA query_only = 1").run();
        return;
    }
    std::unique_lock lock(db.poolMutex_);
    if (db.idle_.empty() && db.readers_.size() < db.maxReaders_) {
        // Opened under the lock: only the first reads of a run wait for it.
        db.readers_.push_back(db.open(true));
        conn = db.readers_.back().get();
        return;
    }
    db.poolFree_.wait(lock, [&] { return !db.idle_.empty(); });
    conn = db.idle_.back();
    db.idle_.pop_back();
}

Database::Reader::~Reader() {
    if (db.memory_) {
        try {
            Statement(*conn, "PRAGMA query_only = 0").run();
        } catch (...) {
        }
        return;
    }
    {
        std::lock_guard lock(db.poolMutex_);
        db.idle_.push_back(conn);
    }
    db.poolFree_.notify_one();
}

void Database::execScript(std::string_view sql) {
    std::lock_guard lock(writeMutex_);
    writer_->exec(std::string(sql).c_str());
}

void Database::begin(Connection& conn, bool immediate) {
    Statement(conn, immediate ? "BEGIN IMMEDIATE" : "BEGIN").run();
}

void Database::commit(Connection& conn) { Statement(conn, "COMMIT").run(); }

void Database::copyBackIfLong() noexcept {
    // Called with the write lock released. A checkpoint thread starved of
    // time would let the WAL grow without end under steady writes: past the
    // limit the writer waits for the thread's pass, then copies the rest
    // itself with writes held, so the next write starts the WAL over.
    if (memory_ || walRestartPages_ <= 0) return;
    if (walPages_.load(std::memory_order_relaxed) <= walRestartPages_ * kWriterCopiesPast) return;
    std::lock_guard copying(checkpointMutex_);
    std::lock_guard writes(writeMutex_);
    if (walPages_.load(std::memory_order_relaxed) <= walRestartPages_ * kWriterCopiesPast) return;
    if (sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK)
        walPages_.store(0, std::memory_order_relaxed);
}

void Database::rollback(Connection& conn) noexcept {
    if (!sqlite3_get_autocommit(conn.db)) sqlite3_exec(conn.db, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace svs
