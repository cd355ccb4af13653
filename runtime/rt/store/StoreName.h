#pragma once
// Turns a store name that may come from outside data into a file name that
// is safe inside the storage folder: only [A-Za-z0-9._-], no leading dot and
// no "..", at most MAX_BASE characters. A name that had to change gets "~"
// and a hash of the original appended; "~" never appears in a name that was
// kept as it is, so distinct names never give the same file.
#include <string>

namespace rt {

class StoreName {
public:
    static constexpr std::size_t MAX_BASE = 64;
    static constexpr std::size_t HASH_HEX = 32;
    static std::string safeFileName(const std::string& name);
};

} // namespace rt
