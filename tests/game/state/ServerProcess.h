#pragma once
// The local game server as its own process on a free loopback port, for
// tests that need its real replies or a database file of their own shaping:
// started from SV_SERVER_BIN with a database file (or :memory:), stopped
// with SIGTERM and reaped when the
// object goes. Only the process this object started is ever signalled.
#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace gametest {

class ServerProcess {
public:
    explicit ServerProcess(const std::string& db, bool seed = true) {
#ifndef SV_SERVER_BIN
        throw std::runtime_error("this test binary was built without the local server");
#else
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe failed");
        std::vector<std::string> args = {SV_SERVER_BIN, "--port", "0", "--db", db, "--threads", "4"};
        if (seed) args.push_back("--seed");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            pid_ = -1;
            throw std::runtime_error(std::string("could not start the server: ") + std::strerror(rc));
        }
        port_ = readPort(out[0]);
        close(out[0]);
        if (port_ <= 0) {
            stop();
            throw std::runtime_error("the server did not say its port");
        }
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_read_timeout(10, 0);
#endif
    }
    ~ServerProcess() { stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // A form post; the body, or "" when the request failed.
    std::string post(const std::string& path, const httplib::Params& fields) {
        auto r = client_->Post(path.c_str(), fields);
        return r ? r->body : std::string();
    }
    std::string get(const std::string& path) {
        auto r = client_->Get(path.c_str());
        return r ? r->body : std::string();
    }

    void stop() {
        client_.reset();
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    // Reads "… listening on http://HOST:PORT" from the server's first line.
    static int readPort(int fd) {
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0) continue;
            char buf[256];
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        auto colon = text.rfind(':');
        if (colon == std::string::npos) return -1;
        return std::atoi(text.c_str() + colon + 1);
    }

    pid_t pid_ = -1;
    int port_ = -1;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace gametest
