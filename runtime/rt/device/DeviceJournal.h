#pragma once
// What the device stand-ins were asked, one line per request, for tests and
// scenario checks. Secrets are never written here in clear: callers pass
// them through redacted(). The journal keeps the newest MAX_LINES lines.
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace rt {

class DeviceJournal {
public:
    static constexpr std::size_t MAX_LINES = 2000;

    void add(std::string line);
    std::vector<std::string> lines() const { return {lines_.begin(), lines_.end()}; }
    std::size_t size() const { return lines_.size(); }
    bool contains(const std::string& part) const;
    // Lines that start with `prefix` ("social ", "browser ", ...).
    std::vector<std::string> linesStartingWith(const std::string& prefix) const;
    void clear() { lines_.clear(); }

    // What a secret is journalled as.
    static std::string redacted(const std::string& secret);

private:
    std::deque<std::string> lines_;
};

} // namespace rt
