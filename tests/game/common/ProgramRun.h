#pragma once
// Runs a program to its end (no shell), with extra environment variables,
// and gives back its exit code and what it printed.
#include <map>
#include <string>
#include <vector>

namespace gametest {

struct ProgramRun {
    int exitCode = -1;
    std::string output; // standard output and standard error together

    // Ends the program when it runs longer than timeoutMs.
    static ProgramRun run(const std::string& program, const std::vector<std::string>& args,
                          const std::map<std::string, std::string>& env = {}, int timeoutMs = 120'000);
};

} // namespace gametest
