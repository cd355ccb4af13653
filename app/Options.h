#pragma once
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::string settingsFile;
    std::string server;              // one base address for every host setting
    std::vector<std::string> steps;  // scenario steps, run in order
    std::optional<double> wallTime;  // ms since the epoch
    std::string art;                 // the package shown until the game starts
};

// Parses the command line; returns an exit code to stop with, or nothing to go on.
std::optional<int> parseOptions(int argc, char** argv, Options& out);
// "1700000000000" or "2026-12-27T10:00:00" (local time) to ms since the epoch.
std::optional<double> parseWallTime(const std::string& text);

} // namespace app
