#pragma once
// The seed catalogue: cities, shops, items, decor, teams and a few house
// players with looks, boutiques, A-Lists and messages.

#include <cstdint>

namespace svs {

class Database;

// Seeds the database when it holds no catalogue yet; a database that was
// seeded (or filled otherwise) before is left as it is. Returns true when
// it seeded.
bool seedIfEmpty(Database& db, std::int64_t now);

} // namespace svs
