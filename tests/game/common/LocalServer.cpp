/*
 * Spawns the server with its standard output on a pipe and reads from it until the address with
 * the chosen port appears. The object then keeps the process and the pipe until its destructor
 * stops and reaps the child. Requests go to that port, so they need ok() first.
 */
#include "tests/game/common/LocalServer.h"

#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace gametest {

LocalServer::LocalServer(const std::string& program, const std::vector<std::string>& extra, const std::string& db) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the started program; the copy that adddup2 makes
    // as descriptor 1 does not carry the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = "no pipe";
        return;
    }
    std::vector<std::string> args{program, "--host", "127.0.0.1", "--port", "0", "--db", db};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not change from here until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, read() reports the end once the child has closed its
    // output.
    close(fds[1]);
    out_ = fds[0];
    if (rc != 0) {
        // A pid of 0 tells the destructor that there is no process to signal.
        pid_ = 0;
        error_ = std::string("cannot start ") + program + ": " + std::strerror(rc);
        return;
    }
    std::string text;
    std::regex port(R"(http://127\.0\.0\.1:([0-9]+))");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buf[512];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{out_, POLLIN, 0};
        // Waking every 200 ms lets the 20-second deadline be checked while the server is silent.
        if (poll(&p, 1, 200) <= 0) continue;
        ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, std::size_t(n));
        std::smatch m;
        if (std::regex_search(text, m, port)) {
            port_ = std::stoi(m[1].str());
            return;
        }
    }
    error_ = "the server did not report its port: " + text;
}

LocalServer::~LocalServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Up to 50 waits of 100 ms give the server about five seconds to end by itself before it
        // is killed.
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                break;
            }
            usleep(100'000);
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (out_ >= 0) close(out_);
}

std::string LocalServer::get(const std::string& pathAndQuery) const {
    httplib::Client client("127.0.0.1", port_);
    auto res = client.Get(pathAndQuery.c_str());
    // An empty body with status 200 looks the same as a failure.
    return res && res->status == 200 ? res->body : "";
}

bool LocalServer::setFault(const std::string& script, const std::string& fault) const {
    httplib::Client client("127.0.0.1", port_);
    httplib::Params form{{"script", script}, {"fault", fault}};
    auto res = client.Post("/__faults", form);
    return res && res->status == 200;
}

} // namespace gametest
