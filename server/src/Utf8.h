#pragma once
// The one UTF-8 rule of the server: well-formed UTF-8 as the JSON writer
// takes it (no overlong forms, no surrogates, nothing above U+10FFFF), and
// the mending of text stored before the rule held.

#include <string>
#include <string_view>

namespace svs {

bool validUtf8(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD.
std::string mendUtf8(std::string_view text);

// Well-formed text without the bidirectional controls (U+061C, U+200E,
// U+200F, U+202A-U+202E, U+2066-U+2069), which would turn the text around
// it in other players' lists.
std::string withoutBidiControls(std::string_view text);

} // namespace svs
