#pragma once
// Just enough of SQLite for a test to shape the local server's database
// file before the server opens it, and to read back what the server keeps.
// The test binaries do not link SQLite, so its shared library (which the
// server itself needs) is opened at run time.
#include <dlfcn.h>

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
        lib_ = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib_) throw std::runtime_error(std::string("cannot open SQLite: ") + dlerror());
        open_ = reinterpret_cast<OpenFn>(dlsym(lib_, "sqlite3_open"));
        exec_ = reinterpret_cast<ExecFn>(dlsym(lib_, "sqlite3_exec"));
        close_ = reinterpret_cast<CloseFn>(dlsym(lib_, "sqlite3_close"));
        free_ = reinterpret_cast<FreeFn>(dlsym(lib_, "sqlite3_free"));
        timeout_ = reinterpret_cast<TimeoutFn>(dlsym(lib_, "sqlite3_busy_timeout"));
        if (!open_ || !exec_ || !close_ || !free_ || !timeout_) throw std::runtime_error("SQLite lacks a function");
        if (open_(path.c_str(), &db_) != 0) throw std::runtime_error("cannot open " + path);
        timeout_(db_, 5000);
    }
    ~SqliteFile() {
        if (db_) close_(db_);
        if (lib_) dlclose(lib_);
    }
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
    using OpenFn = int (*)(const char*, void**);
    using Callback = int (*)(void*, int, char**, char**);
    using ExecFn = int (*)(void*, const char*, Callback, void*, char**);
    using CloseFn = int (*)(void*);
    using FreeFn = void (*)(void*);
    using TimeoutFn = int (*)(void*, int);

    static int collect(void* p, int n, char** values, char** names) {
        auto* out = static_cast<std::vector<Row>*>(p);
        Row row;
        for (int i = 0; i < n; ++i) row[names[i]] = values[i] ? values[i] : "";
        out->push_back(std::move(row));
        return 0;
    }
    void run(const std::string& sql, std::vector<Row>* out) {
        char* error = nullptr;
        int rc = exec_(db_, sql.c_str(), out ? &collect : nullptr, out, &error);
        if (rc != 0) {
            std::string message = error ? error : "error";
            if (error) free_(error);
            throw std::runtime_error("SQL failed: " + message + " in: " + sql);
        }
    }

    void* lib_ = nullptr;
    void* db_ = nullptr;
    OpenFn open_ = nullptr;
    ExecFn exec_ = nullptr;
    CloseFn close_ = nullptr;
    FreeFn free_ = nullptr;
    TimeoutFn timeout_ = nullptr;
};

} // namespace gametest
