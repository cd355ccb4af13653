#pragma once
// Where the resource files live when --data is not given.

#include <string>

namespace svs {

// The first folder holding resource files among: "data" beside the
// executable, "../share/stylvane-server/data" from it, the build tree's
// generated data, and server/data of the source tree. Empty when none.
std::string findDataDir(const std::string& executablePath);

} // namespace svs
