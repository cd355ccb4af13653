#pragma once
// Mends text that was stored before every text field met the UTF-8 rule, so
// that no reader fails on it: ill-formed sequences become U+FFFD and the
// players' names lose their bidirectional controls.

namespace svs {

class Database;

// Returns the number of values changed. Run at start, after migrate().
int mendStoredText(Database& db);

} // namespace svs
