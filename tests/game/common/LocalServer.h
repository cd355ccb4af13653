#pragma once
// The local game server as a child process on an ephemeral loopback port
// with a fresh in-memory database; stopped when this object goes.
#include <string>
#include <sys/types.h>
#include <vector>

namespace gametest {

class LocalServer {
public:
    // Starts `program` with --port 0 --db `db` and the extra arguments;
    // ok() is false (with error()) when it did not report its port.
    explicit LocalServer(const std::string& program, const std::vector<std::string>& extra = {},
                         const std::string& db = ":memory:");
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    bool ok() const { return port_ > 0; }
    const std::string& error() const { return error_; }
    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // A GET answered by the server: its body, or "" on any failure.
    std::string get(const std::string& pathAndQuery) const;
    // Sets a fault on demand (the server runs with --enable-faults); "clear" removes it.
    bool setFault(const std::string& script, const std::string& fault) const;

private:
    pid_t pid_ = 0;
    int port_ = 0;
    int out_ = -1;
    std::string error_;
};

} // namespace gametest
