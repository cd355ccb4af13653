/*
 * Fills an empty database with the built-in catalogue and the house players, once. seedIfEmpty()
 * checks for earlier content, then runs seedCatalogue() before seedPlayers() in one transaction,
 * because the players' closets, decor and teams refer to catalogue ids. seedPlayers() creates the
 * accounts through seedOwner() and then links them by the account ids it gets back. The caller's
 * `now` is used throughout, so the seeded rows agree on time, week and day.
 */
#include "server/src/Seed.h"

#include "server/src/Catalog.h"
#include "server/src/Clock.h"
#include "server/src/Database.h"
#include "server/src/Png.h"
#include "server/src/Records.h"
#include "server/src/Rules.h"

namespace svs {

namespace {

// Rows that others refer to go in first: cities before shops, items before the shop lists and
// looks, decor before the decor of each shop.
void seedCatalogue(const Tx& tx, const catalog::Catalog& c) {
    for (const auto& t : c.teams) tx.exec("INSERT INTO teams (id, name, image) VALUES (?, ?, ?)", t.id, t.name, t.image);
    for (const auto& city : c.cities)
        tx.exec("INSERT INTO cities (id, name, level, points, music) VALUES (?, ?, ?, ?, ?)", city.id, city.name,
                city.level, city.points, city.music);
    // Counts across the whole catalogue rather than per city, so a city's shops keep their
    // catalogue order but their positions need not start at 0.
    std::int64_t position = 0;
    for (const auto& s : c.shops)
        tx.exec("INSERT INTO shops (id, city_id, position, name, short_name, ord, level, mini_level, is_open, category, "
                "closet_categories, dress_type, music, background_swf, models) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                s.id, s.cityId, position++, s.name, s.shortName, s.order, s.level, s.miniLevel, s.open, s.category,
                s.closetCategories, s.dressType, s.music, s.backgroundSwf, s.models);
    for (const auto& i : c.items)
        tx.exec("INSERT INTO items (id, title, category, closet_category_id, swf, png, price, level, description, "
                "restrictions, free_offer) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                i.id, i.title, i.category, i.closetCategory, i.swf, i.png, i.price, i.level, i.description,
                i.restrictions, i.freeOffer);
    for (const auto& list : c.lists) {
        // Restarts for each list. An ignored duplicate still uses up its number: if the second 5
        // in items 5, 5, 9 is ignored, the stored positions are 0 and 2.
        std::int64_t n = 0;
        for (auto item : list.items)
            tx.exec("INSERT OR IGNORE INTO shop_items (shop_id, item_id, position) VALUES (?, ?, ?)", list.shopId, item,
                    n++);
    }
    // The look's id doubles as its position, so sorting by position is sorting by id.
    for (const auto& look : c.looks) {
        tx.exec("INSERT INTO shop_looks (id, shop_id, position, png, dress_type) VALUES (?, ?, ?, ?, ?)", look.id,
                look.shopId, look.id, look.png, look.dressType);
        std::int64_t n = 0;
        for (auto item : look.items)
            tx.exec("INSERT OR IGNORE INTO shop_look_items (look_id, item_id, position) VALUES (?, ?, ?)", look.id, item,
                    n++);
    }
    for (const auto& cat : c.decorCategories)
        tx.exec("INSERT INTO decor_categories (id, name) VALUES (?, ?)", cat.id, cat.name);
    for (const auto& sub : c.decorSubcategories)
        tx.exec("INSERT INTO decor_subcategories (id, name, category_id) VALUES (?, ?, ?)", sub.id, sub.name,
                sub.categoryId);
    for (const auto& d : c.decor)
        tx.exec("INSERT INTO decor (id, filename, name, category_id, subcategory_id, available, restrictions, cost, "
                "level, description) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                d.id, d.filename, d.name, d.categoryId, d.subcategoryId, d.available, d.restrictions, d.cost, d.level,
                d.description);
    for (const auto& [shop, decor] : c.shopDecor) {
        std::int64_t n = 0;
        for (auto id : decor)
            tx.exec("INSERT INTO shop_decor (shop_id, decor_id, position) VALUES (?, ?, ?)", shop, id, n++);
    }
}

// A house account with its closet and launched boutique (decor, models and
// the thumbnail of its launch). `npc` is 1 for the house players, 2 for the
// directory's host.
std::int64_t seedOwner(const Tx& tx, const catalog::Player& p, int npc, std::uint32_t colour, std::int64_t now) {
    std::int64_t week = weekIndex(now);
    // Both stay unset for a player whose team is 0 or less; otherwise the team is tied to the
    // current week.
    std::optional<std::int64_t> team, teamWeek;
    if (p.team > 0) {
        team = p.team;
        teamWeek = week;
    }
    // The level columns are computed from the points, so the two cannot disagree. A name without a
    // space becomes the first name whole, since find() then returns npos. Both mini level columns
    // start out equal.
    tx.exec("INSERT INTO accounts (user_key, kind, npc, name, first_name, profile_pic, coins, points, level, "
            "mini_level, mini_level_reported, visits, team_id, team_week, created_ms) "
            "VALUES (?, 'social', ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?)",
            p.key, npc, p.name, p.name.substr(0, p.name.find(' ')), p.picture, p.coins, p.points,
            levelForPoints(p.points), miniLevelForPoints(p.points), miniLevelForPoints(p.points), team, teamWeek, now);
    // Read before the next insert, which would replace the last row id. The closet, boutique,
    // decor and thumbnail rows below need this account id.
    std::int64_t id = tx.lastInsertId();
    for (auto item : p.closet)
        tx.exec("INSERT OR IGNORE INTO closet (account_id, item_id, acquired_ms) VALUES (?, ?, ?)", id, item, now);
    tx.exec("INSERT INTO boutiques (account_id, opened, active, floors, entry_floor, created_ms) "
            "VALUES (?, 1, 1, ?, 1, ?)",
            id, p.floors, now);
    // Saved for the same reason: the models hang on the boutique's id, while the decor hangs on
    // the account's.
    std::int64_t boutique = tx.lastInsertId();
    for (const auto& d : p.decor)
        tx.exec("INSERT INTO user_decor (account_id, decor_id, floor, x_pos, y_pos, z_pos, scale) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                id, d.decorId, d.floor, d.x, d.y, d.z, d.scale);
    // This timestamp is in seconds, unlike the created_ms columns: a `now` of 1700000000123 is
    // stored as 1700000000.
    for (const auto& m : p.models)
        tx.exec("INSERT INTO boutique_models (boutique_id, floor, placed, timestamp, items, styles, x_pos, y_pos, "
                "z_pos, scale) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?)",
                boutique, m.floor, now / 1000, joinIds(m.items), m.styles, m.x, m.y, m.z, m.scale);
    tx.exec("INSERT INTO uploads (name, account_id, kind, data, created_ms) VALUES (?, ?, 'thumb', ?, ?)",
            "thumb_" + std::to_string(id), id, bandedPng(120, 77, colour, 0xF4E9DC), now);
    return id;
}

void seedPlayers(const Tx& tx, const catalog::Catalog& c, std::int64_t now) {
    static const std::uint32_t kColours[] = {0xC2185B, 0x7B1FA2, 0x1976D2, 0x00897B,
                                             0xF57C00, 0x5D4037, 0x455A64, 0xAFB42B};
    // ids[i] is the account id of c.players[i]; the loops below rely on the two staying in step.
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < c.players.size(); ++i)
        ids.push_back(seedOwner(tx, c.players[i], 1, kColours[i % 8], now));
    // The host's id is not kept, so the host gets no A-List, friends or looks here.
    seedOwner(tx, c.host, 2, 0x8E6C88, now);
    for (std::size_t i = 0; i < c.players.size(); ++i) {
        // A-List entries are zero-based indexes into the players, not account ids, and must stay
        // below their number. Index 3 is dated three seconds before `now`, so members get distinct
        // times.
        for (auto j : c.players[i].aList)
            tx.exec("INSERT OR IGNORE INTO a_list (owner_id, member_id, added_ms) VALUES (?, ?, ?)", ids[i], ids[j],
                    now - static_cast<std::int64_t>(j) * 1000);
        // Friendship is stored in both directions: three players give six rows, and nobody
        // befriends themselves.
        for (std::size_t j = 0; j < ids.size(); ++j)
            if (i != j) tx.exec("INSERT INTO friends (account_id, friend_id) VALUES (?, ?)", ids[i], ids[j]);
    }
    // The contest is fetched first because each look row carries its id; the house votes follow
    // once the looks are stored.
    Contest contest = currentContest(tx, now);
    for (std::size_t i = 0; i < c.players.size(); ++i)
        for (const auto& look : c.players[i].looks)
            tx.exec("INSERT INTO looks (account_id, contest_id, day, items, pet_items, styles, colors, skintone, "
                    "eyeshade, eyebrows, blush, png_name, bought, created_ms) "
                    "VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, '', 0, ?)",
                    ids[i], contest.id, dayIndex(now), joinIds(look.items), look.styles, look.colors, look.skintone,
                    look.eyeshade, look.eyebrows, look.blush, now);
    houseVotes(tx, contest.id, now);
}

} // namespace

bool seedIfEmpty(Database& db, std::int64_t now) {
    return db.transaction([&](Tx& tx) {
        // Any one sign of earlier content is enough to stop: the marker, an item or an account. A
        // database filled by other means therefore stays untouched.
        bool seeded = tx.queryText("SELECT value FROM meta WHERE key = 'seeded'").has_value();
        if (seeded || tx.count("SELECT COUNT(*) FROM items") > 0 || tx.count("SELECT COUNT(*) FROM accounts") > 0)
            return false;
        catalog::Catalog c = catalog::build();
        seedCatalogue(tx, c);
        seedPlayers(tx, c, now);
        // The marker prevents a second seeding even if the items and accounts are emptied later.
        tx.exec("INSERT INTO meta (key, value) VALUES ('seeded', '1'), ('welcome_messages', '1')");
        return true;
    });
}

} // namespace svs
