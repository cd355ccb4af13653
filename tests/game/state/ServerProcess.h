#pragma once
// The local game server on a database file of the test's (or :memory:),
// with a client for the test's own posts and reads. Stopped and reaped
// when the object goes (or on stop()).
#include "tests/game/common/LocalServer.h"

#include <httplib.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace gametest {

class ServerProcess {
public:
    explicit ServerProcess(const std::string& db, bool seed = true) {
#ifndef SV_SERVER_BIN
        (void)db;
        (void)seed;
        throw std::runtime_error("this test binary was built without the local server");
#else
        std::vector<std::string> extra{"--threads", "4"};
        if (seed) extra.push_back("--seed");
        server_ = std::make_unique<LocalServer>(SV_SERVER_BIN, extra, db);
        if (!server_->ok()) throw std::runtime_error(server_->error());
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
        client_->set_read_timeout(10, 0);
#endif
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return server_ ? server_->port() : -1; }
    std::string url() const { return server_ ? server_->url() : std::string(); }

    // A form post; the body, or "" when the request failed.
    std::string post(const std::string& path, const httplib::Params& fields) {
        if (!client_) return {};
        auto r = client_->Post(path.c_str(), fields);
        return r ? r->body : std::string();
    }
    std::string get(const std::string& path) {
        if (!client_) return {};
        auto r = client_->Get(path.c_str());
        return r ? r->body : std::string();
    }

    void stop() {
        client_.reset();
        server_.reset();
    }

private:
    std::unique_ptr<LocalServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace gametest
