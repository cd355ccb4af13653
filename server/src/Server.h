#pragma once
// The local game and resource server: the game scripts, the resource files
// and the pictures players upload, over HTTP, with its state in SQLite.

#include "server/src/ServerConfig.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace svs {

class Clock;
class Database;
class Faults;

class Server {
public:
    // Opens and migrates the database and, when asked, seeds an empty one.
    explicit Server(ServerConfig config);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds (port 0 picks a free one) and starts answering on a thread of
    // its own. Returns the port. Throws std::runtime_error when it cannot
    // bind, or when faults are enabled on a host other than loopback.
    int start(const std::string& host, int port);
    // Blocks until stop() is called (or the listener fails).
    void wait();
    void stop();

    int port() const { return port_; }
    Database& database();
    Faults& faults();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::thread listener_;
    int port_ = 0;
};

bool isLoopbackHost(const std::string& host);

} // namespace svs
