/*
 * Keeps a table of faults to inject, keyed by script name or route prefix. A text spec enters
 * through add(), which splits off the key, has parse() check the rest and stores the result with
 * set(). Consumers then call take() for an exact key or takeForPath() for the longest matching
 * prefix, and both use up one count of a limited fault. One mutex guards the table and the known
 * names.
 */
#include "server/src/Faults.h"

#include "server/src/Fields.h"

#include <stdexcept>

namespace svs {

const char* faultModeName(FaultMode mode) {
    switch (mode) {
    case FaultMode::Close: return "close";
    case FaultMode::Http: return "http";
    case FaultMode::Status: return "status";
    case FaultMode::Garbage: return "garbage";
    case FaultMode::Delay: return "delay";
    case FaultMode::Drop: return "drop";
    }
    return "?";
}

Fault Faults::parse(std::string_view desc) {
    Fault f;
    auto at = desc.find('@');
    // The count is cut off first, so that the value is just what follows the colon: "delay:500@3"
    // gives remaining 3, then mode "delay" and value 500.
    if (at != std::string_view::npos) {
        auto n = parseInteger(desc.substr(at + 1));
        if (!n || *n < 1 || *n > 1'000'000) throw std::invalid_argument("bad fault count");
        f.remaining = static_cast<int>(*n);
        desc = desc.substr(0, at);
    }
    auto colon = desc.find(':');
    // With no colon the position is npos, and substr takes the whole text as the mode.
    std::string_view mode = desc.substr(0, colon);
    std::optional<std::int64_t> value;
    if (colon != std::string_view::npos) {
        value = parseInteger(desc.substr(colon + 1));
        if (!value) throw std::invalid_argument("bad fault value");
    }
    if (mode == "close") f.mode = FaultMode::Close;
    else if (mode == "garbage") f.mode = FaultMode::Garbage;
    else if (mode == "drop") f.mode = FaultMode::Drop;
    else if (mode == "http") {
        f.mode = FaultMode::Http;
        if (!value || *value < 100 || *value > 599) throw std::invalid_argument("http fault needs a status 100-599");
    } else if (mode == "status") {
        f.mode = FaultMode::Status;
        if (!value || *value < -100000 || *value > 100000) throw std::invalid_argument("status fault needs a code");
    } else if (mode == "delay") {
        f.mode = FaultMode::Delay;
        if (!value || *value < 0 || *value > 120000) throw std::invalid_argument("delay fault needs 0-120000 ms");
    } else {
        throw std::invalid_argument("unknown fault mode");
    }
    if (value) f.value = static_cast<int>(*value);
    return f;
}

void Faults::add(std::string_view scriptAndSpec) {
    auto eq = scriptAndSpec.find('=');
    if (eq == std::string_view::npos || eq == 0) throw std::invalid_argument("fault must read SCRIPT=MODE[:VALUE]");
    set(std::string(scriptAndSpec.substr(0, eq)), parse(scriptAndSpec.substr(eq + 1)));
}

namespace {
bool isRoutePrefix(std::string_view name) {
    return name.rfind("/stylvane/", 0) == 0 || name.rfind("/testing/images/", 0) == 0;
}
} // namespace

// Applies to later set() calls only; faults already stored are not checked again. An empty set
// turns the name check off.
void Faults::knowScripts(std::set<std::string> names) {
    std::lock_guard lock(mutex_);
    known_ = std::move(names);
}

void Faults::set(const std::string& script, Fault fault) {
    std::lock_guard lock(mutex_);
    // A slash marks the key as a route prefix, which is checked against the allowed roots instead
    // of the known scripts.
    if (script.find('/') != std::string::npos) {
        if (!isRoutePrefix(script)) throw std::invalid_argument("a route fault starts /stylvane/ or /testing/images/");
        if (fault.mode == FaultMode::Status) throw std::invalid_argument("a file has no status: use http:N");
    } else if (!known_.empty() && !known_.count(script)) {
        throw std::invalid_argument("no such script: " + script);
    }
    faults_[script] = fault;
}

void Faults::clear(const std::string& script) {
    std::lock_guard lock(mutex_);
    faults_.erase(script);
}

void Faults::clearAll() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<Fault> Faults::take(const std::string& script) {
    std::lock_guard lock(mutex_);
    auto it = faults_.find(script);
    if (it == faults_.end()) return std::nullopt;
    Fault f = it->second;
    // The copy above still holds the count from before this use. A count of 1 removes the entry
    // here; one of zero or less never runs down and stays until cleared.
    if (it->second.remaining > 0 && --it->second.remaining == 0) faults_.erase(it);
    return f;
}

std::optional<Fault> Faults::takeForPath(std::string_view path) {
    std::lock_guard lock(mutex_);
    auto best = faults_.end();
    // Script keys have no slash and are skipped. For "/stylvane/a/b", the key "/stylvane/a/" wins
    // over "/stylvane/", whatever the map order.
    for (auto it = faults_.begin(); it != faults_.end(); ++it)
        if (it->first.find('/') != std::string::npos && path.rfind(it->first, 0) == 0 &&
            (best == faults_.end() || it->first.size() > best->first.size()))
            best = it;
    if (best == faults_.end()) return std::nullopt;
    Fault f = best->second;
    if (best->second.remaining > 0 && --best->second.remaining == 0) faults_.erase(best);
    return f;
}

std::map<std::string, Fault> Faults::list() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

} // namespace svs
