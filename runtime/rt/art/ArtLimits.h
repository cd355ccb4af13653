#pragma once
// Bounds on what an art package may hold. A package past any of them is
// refused before it can cost much memory or time.
#include <cstddef>

namespace rt {

struct ArtLimits {
    static constexpr int FORMAT_VERSION = 1;
    static constexpr std::size_t MAX_FILE_BYTES = 64u << 20;    // the whole package file
    static constexpr int MAX_JSON_DEPTH = 64;                   // nesting of arrays and objects
    static constexpr int MAX_SYMBOLS = 10000;
    static constexpr int MAX_FRAMES = 10000;                    // per symbol
    static constexpr long MAX_TOTAL_FRAMES = 200000;            // over all symbols
    static constexpr int MAX_CHILDREN_PER_FRAME = 1000;
    static constexpr std::size_t MAX_PLACEMENTS = 200000;       // over all frames of all symbols
    static constexpr int MAX_ACTIONS_PER_FRAME = 64;
    static constexpr int MAX_GRAPHICS_COMMANDS = 100000;        // per symbol
    static constexpr int MAX_SYMBOL_DEPTH = 32;                 // nesting of symbols in symbols
    static constexpr double MAX_OBJECTS_PER_INSTANCE = 100000;  // objects alive in one instance
    static constexpr double MAX_COMMANDS_PER_INSTANCE = 1000000; // drawing commands held by one instance
    static constexpr long MAX_TOTAL_GRAPHICS_COMMANDS = 1000000; // over all symbols
    static constexpr int MAX_BITMAP_SIDE = 4096;
    static constexpr long long MAX_PACKAGE_PIXELS = 1ll << 24;  // decoded pixels of all bitmaps of a package (64 MiB)
    static constexpr int MAX_ASSETS = 4096;                     // bitmaps, sounds, fonts each
    static constexpr std::size_t MAX_NAME_LENGTH = 256;
    static constexpr std::size_t MAX_TEXT_LENGTH = 1u << 20;
    static constexpr double MAX_COORDINATE = 1e6;               // box sizes, font sizes and the like
};

} // namespace rt
