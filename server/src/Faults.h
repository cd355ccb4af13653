#pragma once
// Faults on demand: a script can be told to answer with a closed
// connection, an HTTP status, a status in its own reply form, an
// undecodable body or a delay, or to run and then lose its reply. The resource and upload routes take the
// same faults (but a status) by path prefix: "/stylvane/" for every
// resource file, "/stylvane/swf/decor/" for the decor art, one file's path,
// "/testing/images/" for the players' pictures.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace svs {

enum class FaultMode { Close, Http, Status, Garbage, Delay, Drop };

struct Fault {
    FaultMode mode = FaultMode::Status;
    int value = 0;      // HTTP status, reply status or delay in milliseconds
    int remaining = -1; // answers left; -1 until cleared
};

class Faults {
public:
    // "MODE[:VALUE][@COUNT]": close, http:503, status:-1032, garbage,
    // delay:1500, drop. Throws std::invalid_argument on a bad desc.
    static Fault parse(std::string_view desc);
    // "SCRIPT=SPEC", as given on the command line.
    void add(std::string_view scriptAndSpec);

    // The script names a fault may be set for. Until it is given, any name
    // is taken.
    void knowScripts(std::set<std::string> names);

    // Throws std::invalid_argument for a script that does not exist, or a
    // route prefix outside the resource and upload routes, or a status
    // fault for a route.
    void set(const std::string& script, Fault fault);
    void clear(const std::string& script);
    void clearAll();
    // The fault to apply to this answer of the script, if any.
    std::optional<Fault> take(const std::string& script);
    // The fault of the longest route prefix that the path starts with.
    std::optional<Fault> takeForPath(std::string_view path);
    std::map<std::string, Fault> list() const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, Fault> faults_;
    std::set<std::string> known_;
};

const char* faultModeName(FaultMode mode);

} // namespace svs
