#pragma once
// The one table that maps the art's font names onto the free fonts we ship
// with (Liberation, DejaVu). Names are matched without regard to case, and
// '_' and '-' count as spaces, so "Arial Narrow" and "arial_narrow" agree.
#include "rt/render/FontRegistry.h"

#include <string>

namespace rt {

enum class FontWeight { Light, Regular, Bold };

struct FontMapping {
    std::string family;        // a fontconfig family name
    FontWeight weight = FontWeight::Regular;
    bool italic = false;
    bool condensed = false;    // prefer a narrow face
    bool operator==(const FontMapping&) const = default;
};

// "Arial Narrow" -> "arial narrow".
std::string normaliseFontName(const std::string& name);

// The built-in table only (registered fonts are not consulted); unknown
// names give DejaVu Sans.
FontMapping mapFontName(const std::string& name);

} // namespace rt
