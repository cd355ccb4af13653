#pragma once
// What the server reads from the game's own settings file.

#include <string>

namespace svs {

// The device setting "social.accessToken" (written flat or nested), the token
// the game's social-network stand-in issues. Empty when the file cannot be
// read or has none.
std::string tokenFromGameSettings(const std::string& path);

} // namespace svs
