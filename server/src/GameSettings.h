#pragma once
// What the server reads from the game's own settings file.

#include <string>

namespace svs {

// The device setting "social.tokenSecret" (written flat or nested), the
// secret from which the game's social-network stand-in derives each
// player's token. Empty when the file cannot be read or has none.
std::string secretFromGameSettings(const std::string& path);

} // namespace svs
