#pragma once
// The database schema and its migrations, keyed by PRAGMA user_version.

namespace svs {

class Database;

// Brings the database up to the newest schema version. Idempotent.
void migrate(Database& db);

// The schema version migrate() leaves behind.
int schemaVersion();

} // namespace svs
