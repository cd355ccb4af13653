/*
 * Keeps a bounded list of text lines, dropping the oldest as new ones arrive, and searches it by
 * plain, case-sensitive comparison.
 */
#include "rt/device/DeviceJournal.h"

namespace rt {

void DeviceJournal::add(std::string line) {
    lines_.push_back(std::move(line));
    while (lines_.size() > MAX_LINES) lines_.pop_front();
}

bool DeviceJournal::contains(const std::string& part) const {
    for (const auto& l : lines_)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::vector<std::string> DeviceJournal::linesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

std::string DeviceJournal::redacted(const std::string& secret) { return secret.empty() ? "(none)" : "(redacted)"; }

} // namespace rt
