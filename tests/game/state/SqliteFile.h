#pragma once
// Just enough of SQLite for a test to shape the local server's database
// file before the server opens it, and to read back what the server keeps.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace gametest {

class SqliteFile {
public:
    using Row = std::map<std::string, std::string>;

    explicit SqliteFile(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
            std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw std::runtime_error("cannot open " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
    }
    ~SqliteFile() { sqlite3_close(db_); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Runs the statements; throws with SQLite's message on failure.
    void exec(const std::string& sql) { run(sql, nullptr); }

    // Every row of a query, columns by name (NULL as "").
    std::vector<Row> rows(const std::string& sql) {
        std::vector<Row> out;
        run(sql, &out);
        return out;
    }
    // The first column of the first row ("" when there is none).
    std::string value(const std::string& sql) {
        auto r = rows(sql);
        return r.empty() || r[0].empty() ? std::string() : r[0].begin()->second;
    }
    std::int64_t number(const std::string& sql) { return std::stoll("0" + value(sql)); }

private:
    static int collect(void* p, int n, char** values, char** names) {
        auto* out = static_cast<std::vector<Row>*>(p);
        Row row;
        for (int i = 0; i < n; ++i) row[names[i]] = values[i] ? values[i] : "";
        out->push_back(std::move(row));
        return 0;
    }
    void run(const std::string& sql, std::vector<Row>* out) {
        char* error = nullptr;
        int rc = sqlite3_exec(db_, sql.c_str(), out ? &collect : nullptr, out, &error);
        if (rc != SQLITE_OK) {
            std::string message = error ? error : "error";
            sqlite3_free(error);
            throw std::runtime_error("SQL failed: " + message + " in: " + sql);
        }
    }

    sqlite3* db_ = nullptr;
};

} // namespace gametest
