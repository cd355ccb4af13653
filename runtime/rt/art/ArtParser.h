#pragma once
// Reads the JSON text of a package into ArtContents, checking types, ranges
// and sizes. References between the parts are checked by ArtValidator.
#include "rt/art/ArtDefs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rt {

class ArtParser {
public:
    // Throws ArtError with the path of the offending value.
    static ArtContents parse(const std::uint8_t* data, std::size_t size);

    // The deepest nesting of arrays and objects in a JSON text (strings skipped).
    // Stops counting once `limit` is passed and returns limit + 1.
    static int jsonDepth(const std::uint8_t* data, std::size_t size, int limit);
};

} // namespace rt
