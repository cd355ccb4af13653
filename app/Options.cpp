/*
 * Turns the command line into an Options value with CLI11. Most options are written straight into
 * the caller's struct, while --time goes through a local string and parseWallTime because its text
 * needs checking. An empty result means carry on; a value is the exit status to stop with.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <ctime>

namespace app {

std::optional<double> parseWallTime(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double ms = std::strtod(text.c_str(), &end);
    // Only a number that uses up the whole text counts as milliseconds. "2026-12-27" stops strtod
    // at the first dash and goes on to the date forms, but "2026" alone means 2026 ms.
    if (end && *end == '\0') return ms;
    std::tm tm{};
    int msPart = 0;
    const char* rest = strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &tm);
    if (!rest) {
        // A date alone means midnight. It gets a fresh tm, as the failed attempt may have filled
        // part of the first one.
        std::tm day{};
        rest = strptime(text.c_str(), "%Y-%m-%d", &day);
        if (!rest || *rest) return std::nullopt;
        tm = day;
    } else if (*rest == '.') {
        // A decimal fraction of the second: ".5" is 500 ms, ".123" is 123 ms.
        int scale = 100;
        for (const char* p = rest + 1; *p; ++p) {
            if (*p < '0' || *p > '9') return std::nullopt;
            msPart += (*p - '0') * scale;
            // The scale runs 100, 10, 1, 0, so digits after the third are checked but add nothing:
            // ".1239" is 123 ms.
            scale /= 10;
        }
    } else if (*rest) {
        return std::nullopt;
    }
    // -1 makes mktime work out for itself whether daylight saving applies on that local date.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<double>(t) * 1000.0 + msPart;
}

std::optional<int> parseOptions(int argc, char** argv, Options& out) {
    CLI::App cli{"Stylvane GlamDuel"};
    std::string time;
    cli.add_flag("--headless", out.headless, "Run without a window");
    cli.add_option("--settings", out.settingsFile, "Settings file");
    cli.add_option("--server", out.server, "Game server address for every host, e.g. http://127.0.0.1:8080");
    cli.add_option("--step", out.steps,
                   "Scenario step, run in order: 'click PATH', 'type PATH TEXT', 'wait EVENT-or-PATH SECONDS', "
                   "'frames N', 'ms N', 'shot FILE.png'")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cli.add_option("--time", time, "Wall time to start from: ms since the epoch or YYYY-MM-DDTHH:MM:SS");
    cli.add_option("--art", out.art, "Art package to show");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help arrives here too, since CLI11 throws for it; exit() prints the text and gives 0.
        return cli.exit(e);
    }
    if (!time.empty()) {
        out.wallTime = parseWallTime(time);
        if (!out.wallTime) {
            std::fprintf(stderr, "--time: cannot read '%s'\n", time.c_str());
            return 2;
        }
    }
    return std::nullopt;
}

} // namespace app
