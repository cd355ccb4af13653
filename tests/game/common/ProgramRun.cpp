/*
 * Spawns one program with a merged environment, collects its two output streams through one pipe,
 * and reaps it for its exit code. The pipe is read while the program runs, so a long output cannot
 * fill it and block the writer. When the pipe or the spawn fails, exitCode stays -1.
 */
#include "tests/game/common/ProgramRun.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace gametest {

ProgramRun ProgramRun::run(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env, int timeoutMs) {
    ProgramRun result;
    int pipeFd[2];
    if (pipe2(pipeFd, O_CLOEXEC) != 0) return result;
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        // Inherited variables that the caller sets are left out here, so each of those names
        // appears once, with the caller's value.
        if (!env.count(name)) envText.push_back(entry);
    }
    for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
    std::vector<char*> envp;
    // These pointers lead into envText, so it has to be complete before they are taken.
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFd[1], 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy must be closed, or the read below would never see the end of the output.
    close(pipeFd[1]);
    if (rc != 0) {
        close(pipeFd[0]);
        result.output = std::string("cannot start ") + program + ": " + std::strerror(rc);
        return result;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            kill(pid, SIGKILL);
            result.output += "\n[killed after the time-out]";
            break;
        }
        pollfd p{pipeFd[0], POLLIN, 0};
        // Waits at most a second at a time and never past the deadline, then works out the time
        // left again.
        if (poll(&p, 1, int(std::min<long long>(left.count(), 1000))) <= 0) continue;
        ssize_t n = read(pipeFd[0], buf, sizeof buf);
        if (n <= 0) break;
        result.output.append(buf, std::size_t(n));
    }
    close(pipeFd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal gets 128 plus its number, so the SIGKILL of the time-out (9)
    // gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace gametest
