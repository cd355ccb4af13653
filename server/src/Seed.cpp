#include "Seed.h"
namespace svs { bool seedIfEmpty(Database&, std::int64_t) { return false; } }
