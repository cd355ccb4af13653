#pragma once
// Small text helpers shared by the reply readers.
#include <string>

namespace game {

// Without leading and trailing blanks (spaces, tabs, line ends).
inline std::string trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

} // namespace game
