/*
 * Brings a database to the schema this server expects by running the SQL entries of kMigrations
 * that it hasn't had yet. The position in the array is the version: entry n takes a database from
 * version n to n + 1, and the number reached is kept in the database itself as SQLite's
 * user_version. migrate() first refuses a database from a newer server, then applies one entry per
 * transaction, storing the new number together with the changes. A new database runs through all
 * the entries in order, so it ends with the same tables as one that was upgraded step by step.
 */
#include "server/src/Schema.h"

#include "server/src/Database.h"

#include <array>
#include <string_view>

namespace svs {

namespace {

// Each entry moves the schema one version up; never edit a released entry,
// append a new one instead.
constexpr std::array<std::string_view, 3> kMigrations = {
    R"SQL(
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);

CREATE TABLE teams (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  image TEXT NOT NULL
);

CREATE TABLE accounts (
  id INTEGER PRIMARY KEY,
  user_key TEXT NOT NULL UNIQUE,
  kind TEXT NOT NULL CHECK (kind IN ('guest', 'social')),
  device_id TEXT,
  npc INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL DEFAULT 'Guest',
  first_name TEXT NOT NULL DEFAULT '',
  email TEXT,
  gender TEXT NOT NULL DEFAULT '',
  birthday TEXT NOT NULL DEFAULT '',
  language TEXT NOT NULL DEFAULT '',
  country TEXT NOT NULL DEFAULT '',
  profile_pic TEXT NOT NULL DEFAULT '',
  url TEXT NOT NULL DEFAULT '',
  currency TEXT NOT NULL DEFAULT '',
  third_party_id TEXT NOT NULL DEFAULT '',
  ip_address TEXT NOT NULL DEFAULT '',
  coins INTEGER NOT NULL CHECK (coins >= 0),
  points INTEGER NOT NULL DEFAULT 0 CHECK (points >= 0),
  level INTEGER NOT NULL DEFAULT 1,
  mini_level INTEGER NOT NULL DEFAULT 0,
  mini_level_reported INTEGER NOT NULL DEFAULT 0,
  visits INTEGER NOT NULL DEFAULT 0,
  last_seen_ms INTEGER NOT NULL DEFAULT 0,
  offline_since_ms INTEGER NOT NULL DEFAULT 0,
  visit_started_ms INTEGER NOT NULL DEFAULT 0,
  last_day INTEGER NOT NULL DEFAULT -1,
  streak_days INTEGER NOT NULL DEFAULT 0,
  streak_rewarded_day INTEGER NOT NULL DEFAULT -1,
  team_id INTEGER REFERENCES teams(id),
  team_week INTEGER,
  prev_team INTEGER NOT NULL DEFAULT 0,
  default_items TEXT NOT NULL DEFAULT '',
  default_style TEXT NOT NULL DEFAULT '1,1,25,1,1,1,1,1,1,1',
  default_pet TEXT NOT NULL DEFAULT '',
  created_ms INTEGER NOT NULL
);
CREATE INDEX accounts_device ON accounts(device_id);
CREATE INDEX accounts_email ON accounts(email);

-- Rewards paid once per account (like button, tutorial end, ...).
CREATE TABLE once_rewards (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  reward TEXT NOT NULL,
  paid_ms INTEGER NOT NULL,
  PRIMARY KEY (account_id, reward)
);

-- Per-day counters behind the daily limits and caps.
CREATE TABLE daily_counts (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  counter TEXT NOT NULL,
  day INTEGER NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY (account_id, counter, day)
);

CREATE TABLE tracks (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  event TEXT NOT NULL,
  target TEXT NOT NULL,
  total INTEGER NOT NULL,
  today INTEGER NOT NULL,
  day INTEGER NOT NULL,
  PRIMARY KEY (account_id, event, target)
);

-- Social-network friendships, one row per direction.
CREATE TABLE friends (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  friend_id INTEGER NOT NULL REFERENCES accounts(id),
  PRIMARY KEY (account_id, friend_id)
);

CREATE TABLE a_list (
  owner_id INTEGER NOT NULL REFERENCES accounts(id),
  member_id INTEGER NOT NULL REFERENCES accounts(id),
  added_ms INTEGER NOT NULL,
  PRIMARY KEY (owner_id, member_id)
);
CREATE INDEX a_list_member ON a_list(member_id);

CREATE TABLE albums (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  type TEXT NOT NULL,
  album_id TEXT NOT NULL,
  PRIMARY KEY (account_id, type)
);

CREATE TABLE alerts (
  id INTEGER PRIMARY KEY,
  account_id INTEGER REFERENCES accounts(id),
  message TEXT NOT NULL,
  content TEXT NOT NULL,
  created_ms INTEGER NOT NULL
);

CREATE TABLE cities (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  level INTEGER NOT NULL,
  points INTEGER NOT NULL,
  music TEXT NOT NULL
);

CREATE TABLE shops (
  id INTEGER PRIMARY KEY,
  city_id INTEGER NOT NULL REFERENCES cities(id),
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  short_name TEXT NOT NULL,
  ord REAL NOT NULL,
  level INTEGER NOT NULL,
  mini_level INTEGER,
  is_open INTEGER NOT NULL,
  category INTEGER NOT NULL,
  closet_categories TEXT,
  dress_type TEXT,
  music TEXT,
  background_swf INTEGER NOT NULL,
  models TEXT NOT NULL
);

CREATE TABLE items (
  id INTEGER PRIMARY KEY,
  title TEXT NOT NULL,
  category TEXT NOT NULL,
  closet_category_id INTEGER NOT NULL,
  swf TEXT NOT NULL,
  png TEXT NOT NULL,
  price INTEGER NOT NULL CHECK (price >= 0),
  level INTEGER NOT NULL,
  description TEXT NOT NULL,
  restrictions TEXT,
  free_offer INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX items_closet_category ON items(closet_category_id);

-- Catalog item lists: shops by id, and the style (100) and photo
-- background (101) lists.
CREATE TABLE shop_items (
  shop_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL REFERENCES items(id),
  position INTEGER NOT NULL,
  PRIMARY KEY (shop_id, item_id)
);

CREATE TABLE shop_looks (
  id INTEGER PRIMARY KEY,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  position INTEGER NOT NULL,
  png TEXT NOT NULL,
  dress_type INTEGER NOT NULL
);

CREATE TABLE shop_look_items (
  look_id INTEGER NOT NULL REFERENCES shop_looks(id),
  item_id INTEGER NOT NULL REFERENCES items(id),
  position INTEGER NOT NULL,
  PRIMARY KEY (look_id, item_id)
);

CREATE TABLE decor_categories (id INTEGER PRIMARY KEY, name TEXT NOT NULL);
CREATE TABLE decor_subcategories (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  category_id INTEGER NOT NULL REFERENCES decor_categories(id)
);

CREATE TABLE decor (
  id INTEGER PRIMARY KEY,
  filename TEXT NOT NULL,
  name TEXT NOT NULL,
  category_id INTEGER NOT NULL REFERENCES decor_categories(id),
  subcategory_id INTEGER REFERENCES decor_subcategories(id),
  available INTEGER NOT NULL,
  restrictions TEXT,
  cost INTEGER NOT NULL CHECK (cost >= 0),
  level INTEGER NOT NULL,
  description TEXT NOT NULL
);
CREATE INDEX decor_category ON decor(category_id);

CREATE TABLE shop_decor (
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  decor_id INTEGER NOT NULL REFERENCES decor(id),
  position INTEGER NOT NULL,
  PRIMARY KEY (shop_id, decor_id)
);

CREATE TABLE closet (
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  item_id INTEGER NOT NULL REFERENCES items(id),
  acquired_ms INTEGER NOT NULL,
  PRIMARY KEY (account_id, item_id)
);

CREATE TABLE user_decor (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  decor_id INTEGER NOT NULL REFERENCES decor(id),
  floor INTEGER NOT NULL DEFAULT 0,
  x_pos REAL,
  y_pos REAL,
  z_pos REAL,
  scale REAL
);
CREATE INDEX user_decor_account ON user_decor(account_id, floor);

CREATE TABLE boutiques (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id),
  -- 0 until the owner first opens it; a boutique counts only once opened.
  opened INTEGER NOT NULL DEFAULT 0,
  active INTEGER NOT NULL DEFAULT 0,
  floors INTEGER NOT NULL DEFAULT 1,
  entry_floor INTEGER NOT NULL DEFAULT 1,
  visits INTEGER NOT NULL DEFAULT 0,
  daily_visits INTEGER NOT NULL DEFAULT 0,
  daily_day INTEGER NOT NULL DEFAULT -1,
  earnings INTEGER NOT NULL DEFAULT 0,
  created_ms INTEGER NOT NULL
);

CREATE TABLE boutique_models (
  id INTEGER PRIMARY KEY,
  boutique_id INTEGER NOT NULL REFERENCES boutiques(id),
  floor INTEGER NOT NULL,
  placed INTEGER NOT NULL,
  timestamp INTEGER NOT NULL,
  items TEXT NOT NULL,
  styles TEXT,
  x_pos REAL,
  y_pos REAL,
  z_pos REAL,
  scale REAL
);
CREATE INDEX boutique_models_floor ON boutique_models(boutique_id, floor);

CREATE TABLE floor_visits (
  boutique_id INTEGER NOT NULL REFERENCES boutiques(id),
  floor INTEGER NOT NULL,
  visits INTEGER NOT NULL,
  PRIMARY KEY (boutique_id, floor)
);

CREATE TABLE boutique_visits (
  visitor_id INTEGER NOT NULL REFERENCES accounts(id),
  boutique_id INTEGER NOT NULL REFERENCES boutiques(id),
  first_ms INTEGER NOT NULL,
  rewarded INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (visitor_id, boutique_id)
);

CREATE TABLE contests (
  id INTEGER PRIMARY KEY,
  week INTEGER NOT NULL UNIQUE,
  starts_ms INTEGER NOT NULL,
  ends_ms INTEGER NOT NULL,
  text TEXT NOT NULL
);

CREATE TABLE looks (
  id INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  contest_id INTEGER NOT NULL REFERENCES contests(id),
  day INTEGER NOT NULL,
  items TEXT NOT NULL,
  pet_items TEXT NOT NULL,
  styles TEXT NOT NULL,
  colors TEXT NOT NULL,
  skintone INTEGER NOT NULL,
  eyeshade INTEGER NOT NULL,
  eyebrows INTEGER NOT NULL,
  blush INTEGER NOT NULL,
  png_name TEXT NOT NULL,
  bought INTEGER NOT NULL,
  created_ms INTEGER NOT NULL
);
CREATE INDEX looks_contest ON looks(contest_id, id);
CREATE INDEX looks_account ON looks(account_id, contest_id);

CREATE TABLE votes (
  voter_id INTEGER NOT NULL REFERENCES accounts(id),
  look_id INTEGER NOT NULL REFERENCES looks(id),
  day INTEGER NOT NULL,
  value INTEGER NOT NULL CHECK (value BETWEEN 1 AND 5),
  bought INTEGER NOT NULL,
  created_ms INTEGER NOT NULL,
  PRIMARY KEY (voter_id, look_id)
);
CREATE INDEX votes_look ON votes(look_id, day);

CREATE TABLE glamduels (
  id INTEGER PRIMARY KEY,
  judge_id INTEGER NOT NULL REFERENCES accounts(id),
  left_look INTEGER NOT NULL REFERENCES looks(id),
  right_look INTEGER NOT NULL REFERENCES looks(id),
  winner_look INTEGER,
  created_ms INTEGER NOT NULL,
  judged_ms INTEGER
);

CREATE TABLE messages (
  id INTEGER PRIMARY KEY,
  receiver_id INTEGER NOT NULL REFERENCES accounts(id),
  sender_id INTEGER REFERENCES accounts(id),
  type TEXT NOT NULL,
  text TEXT NOT NULL,
  timestamp INTEGER NOT NULL,
  viewed INTEGER NOT NULL DEFAULT 0,
  deleted INTEGER NOT NULL DEFAULT 0,
  item_id INTEGER REFERENCES items(id),
  decor_id INTEGER REFERENCES decor(id),
  done INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX messages_receiver ON messages(receiver_id, deleted);

-- Pictures the players send: look pictures and boutique thumbnails.
CREATE TABLE uploads (
  name TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id),
  kind TEXT NOT NULL CHECK (kind IN ('look', 'thumb')),
  data BLOB NOT NULL,
  created_ms INTEGER NOT NULL
);
)SQL",
    R"SQL(
-- A player on a team may change it once a week: the week of the last change.
ALTER TABLE accounts ADD COLUMN team_changed_week INTEGER;
)SQL",
    R"SQL(
-- A guest's secret, as its SHA-256 in hex; NULL for a guest made before
-- secrets were kept, until its first request with one.
ALTER TABLE accounts ADD COLUMN client_key_hash TEXT;
)SQL",
};

} // namespace

// The number of entries is also the version a fully migrated database carries, now 3. Adding an
// entry means raising the array size with it, and this value then follows by itself. Columns added
// later are nullable, so rows that existed before hold NULL in them, and readers have to expect
// that: canChangeTeam, for one, takes a NULL team_changed_week as no change so far.
int schemaVersion() { return static_cast<int>(kMigrations.size()); }

// Can be called at every start: a database that is up to date is only read. It should run before
// other code uses the tables, since queries such as those on team_changed_week fail on an older
// schema. Errors are not caught here, so a failing statement or a version that is too new reaches
// the caller.
void migrate(Database& db) {
    // This check has a transaction of its own and writes nothing, so a database that is refused
    // stays as it was.
    db.transaction([&](Tx& tx) {
        // SQLite keeps user_version as a number in the database file and reports 0 for a new one,
        // so an empty database starts at entry 0 without special handling.
        int version = static_cast<int>(tx.queryInt("PRAGMA user_version").value_or(0));
        // With three entries a stored version of 4 is refused, while 3 passes. Without this test
        // the loop below would take the 4 as finished, and the server would run on tables it
        // doesn't know.
        if (version > schemaVersion())
            throw DbError("database schema version " + std::to_string(version) + " is newer than this server");
        return version;
    });
    // One turn applies at most one entry. If a later entry fails, the earlier ones stay committed
    // and the next start goes on from there. A database at version 1 takes three turns: 1 to 2, 2
    // to 3, and one that finds nothing left to do.
    for (;;) {
        bool done = db.transaction([&](Tx& tx) {
            // The version is read again in each transaction rather than counted along in a
            // variable, so the entry chosen always matches what the database says at that moment.
            int version = static_cast<int>(tx.queryInt("PRAGMA user_version").value_or(0));
            // This also guards the array access below: past this line the version is less than the
            // number of entries, so it is a valid index for the entry that leads to the next
            // version.
            if (version >= schemaVersion()) return true;
            // Schema statements carry no parameters: run them as one script
            // inside the open transaction.
            for (std::string_view rest = kMigrations[static_cast<std::size_t>(version)]; !rest.empty();) {
                // A statement ends at a semicolon directly followed by a line break. Semicolons
                // inside a line don't split, which the SQL comments rely on, such as the one on
                // the opened column. For new entries this means that no comment line or string may
                // have a semicolon at its line end, and that a trigger body with statements on
                // separate lines would be cut apart.
                auto end = rest.find(";\n");
                // The piece keeps its semicolon but not the line break. For "A;\nB;\n" the first
                // find gives 1, so the piece is "A;" and the rest starts at index 3 with B. A last
                // statement without a line break after it is still taken whole.
                std::string_view one = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
                // Skips both characters of the separator. When none was found the rest becomes
                // empty, which ends the loop.
                rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
                // Extra blank lines or a stray semicolon would leave a piece without any SQL,
                // which is skipped. SQL comments don't count as blank: they are passed on together
                // with the statement that follows, so a comment needs a statement after it.
                bool blank = one.find_first_not_of(" \n\t;") == std::string_view::npos;
                if (!blank) tx.exec(one);
            }
            tx.exec("PRAGMA user_version = " + std::to_string(version + 1));
            // Asks for another turn even after the last entry; that turn sees the full version and
            // returns true.
            return false;
        });
        // Leaves only after a turn has read the final version back from the database, not merely
        // after the last entry has run.
        if (done) break;
    }
}

} // namespace svs
