// Player boutiques: layouts floor by floor, floors, decor placement, the
// boutique models, launching, visits and earnings.

#include "server/src/Clock.h"
#include "server/src/Database.h"
#include "server/src/Identity.h"
#include "server/src/Records.h"
#include "server/src/Rules.h"
#include "server/src/ScriptTable.h"

#include <cmath>
#include <tuple>

namespace svs {

namespace {

// Serves the requests with which players view, furnish, extend, launch and visit boutiques, and
// collect their earnings. A handler reads its fields first, then opens one transaction in which it
// identifies the caller, finds the boutique, checks the floor or the ownership and writes. The
// state lives in the database: a boutique row counts as existing for most handlers once its
// `opened` mark is set, which happens when the owner loads the layout with `initial_load`. Decor
// belongs to an account and models belong to a boutique, so the two are looked up and guarded
// differently. Floors count from 1, and floor 0 on a piece of decor means it is not placed.
constexpr double kMaxCoordinate = 100000;
constexpr double kMaxScale = 20;

// One row of the boutiques table. The order inside fields() must match the column order of the
// SELECT in boutiqueOf, since the row is read into the tie by position.
struct Boutique {
    std::int64_t id = 0;
    bool active = false;
    // dailyVisits counts for the day numbered dailyDay and for no other, so a reader must compare
    // dailyDay with today before using it.
    std::int64_t floors = 1, entryFloor = 1, visits = 0, dailyVisits = 0, dailyDay = -1, earnings = 0;

    auto fields() { return std::tie(id, active, floors, entryFloor, visits, dailyVisits, dailyDay, earnings); }
};

// Where a piece of decor or a model stands; none where it was never placed.
struct Spot {
    // Follows the column order x_pos, y_pos, z_pos, scale, which both entry queries below select
    // as one unbroken run.
    std::optional<double> x, y, z, scale;

    auto fields() { return std::tie(x, y, z, scale); }
};

// With `openedOnly` a row that exists but was never opened is reported as no boutique. ownBoutique
// passes false because it has to see the row it may just have made.
std::optional<Boutique> boutiqueOf(const Tx& tx, std::int64_t account, bool openedOnly = true) {
    auto s = tx.prepare(std::string("SELECT id, active, floors, entry_floor, visits, daily_visits, daily_day, earnings "
                                    "FROM boutiques WHERE account_id = ?") +
                        (openedOnly ? " AND opened = 1" : ""));
    s.bindAll(account);
    if (!s.step()) return std::nullopt;
    return s.row<Boutique>();
}

// Turns a missing or unopened boutique into kNoSuchBoutique, so callers can use the result without
// a check.
Boutique requireBoutique(const Tx& tx, std::int64_t account) {
    auto b = boutiqueOf(tx, account);
    if (!b) throw ScriptError(code::kNoSuchBoutique, "no such boutique");
    return *b;
}

// The caller's own boutique, made on first use; `open` marks it opened.
Boutique ownBoutique(const Tx& tx, std::int64_t account, std::int64_t now, bool open) {
    // Relies on a uniqueness rule on account_id: a second call inserts nothing and keeps the
    // existing row. The insert has to come before the final read, which dereferences its result
    // without a test.
    tx.exec("INSERT OR IGNORE INTO boutiques (account_id, created_ms) VALUES (?, ?)", account, now);
    if (open) tx.exec("UPDATE boutiques SET opened = 1 WHERE account_id = ?", account);
    return *boutiqueOf(tx, account, false);
}

json num(const std::optional<double>& v) { return v ? json(*v) : json(nullptr); }

// All four keys are written even for a spot that was never set; the missing numbers go out as
// null.
void putSpot(json& o, const Spot& spot) {
    o["x_pos"] = num(spot.x);
    o["y_pos"] = num(spot.y);
    o["z_pos"] = num(spot.z);
    o["scale"] = num(spot.scale);
}

// `where` is spliced into the SQL as text, so it has to be a literal from this code with exactly
// one placeholder, which receives `floor`. The FROM text must supply the alias d that the join
// uses.
json decorEntries(const Tx& tx, std::int64_t owner, std::string_view where, std::int64_t floor) {
    json out = json::array();
    auto s = tx.prepare(std::string("SELECT u.id, u.floor, u.x_pos, u.y_pos, u.z_pos, u.scale, ") + kDecorColumns +
                        " FROM " + kDecorFrom + " JOIN user_decor u ON u.decor_id = d.id WHERE u.account_id = ? AND " +
                        std::string(where) + " ORDER BY u.id");
    s.bindAll(owner, floor);
    while (s.step()) {
        auto [piece, pieceFloor] = s.values<std::int64_t, std::int64_t>();
        // Columns 0 and 1 are the piece and its floor, 2 to 5 the spot, and the decor columns
        // start at 6. A column added in front shifts both offsets.
        json o = decorObject(s.row<DecorRow>(6));
        o["userDecorId"] = piece;
        o["floor"] = pieceFloor;
        putSpot(o, s.row<Spot>(2));
        out.push_back(std::move(o));
    }
    return out;
}

// Lists the models of one floor by ascending z_pos, with the id settling ties so that the order is
// stable between requests.
json modelEntries(const Tx& tx, std::int64_t boutique, std::int64_t floor) {
    json out = json::array();
    auto s = tx.prepare("SELECT id, floor, placed, timestamp, items, styles, x_pos, y_pos, z_pos, scale "
                        "FROM boutique_models WHERE boutique_id = ? AND floor = ? ORDER BY z_pos, id");
    s.bindAll(boutique, floor);
    while (s.step()) {
        auto [id, modelFloor, placed, timestamp, itemText, styles] =
            s.values<std::int64_t, std::int64_t, bool, std::int64_t, std::string, std::optional<std::string>>();
        // A model that wears nothing is sent with items null, not with an empty array.
        json items = nullptr;
        auto ids = idsOf(itemText);
        if (!ids.empty()) {
            items = json::array();
            for (const auto& item : itemsByIds(tx, ids)) items.push_back(closetItem(item));
        }
        json o = {{"id", id},
                  {"floor", modelFloor},
                  {"placed", placed ? "1" : "0"},
                  {"timestamp", timestamp},
                  {"items", items},
                  {"styles", styles ? json(*styles) : json(nullptr)}};
        // The spot starts at column 6, after the six values read above.
        putSpot(o, s.row<Spot>(6));
        out.push_back(std::move(o));
    }
    return out;
}

std::optional<double> coordinate(const Fields& f, std::string_view name) {
    return f.number(name, -kMaxCoordinate, kMaxCoordinate);
}

// Negative scales down to -20 pass, zero is refused, and an absent scale stays empty.
std::optional<double> scaleOf(const Fields& f) {
    auto s = f.number("scale", -kMaxScale, kMaxScale);
    if (s && *s == 0) throw FieldError("scale", "zero");
    return s;
}

// Answers in two forms. The initial load returns the boutique's details with its entry floor and
// records a first visit; a later load returns just the decor and models of the floor named by
// `level`.
Reply layout(ScriptContext& c) {
    std::string ownerKey = readUserKey(c.fields, "owner_id");
    bool initial = c.fields.flag("initial_load", true);
    // Level 0 passes this range but is refused by the floor check inside the transaction.
    auto level = c.fields.optInteger("level", 0, rule::kMaxFloors);
    if (!initial && !level) throw FieldError("level", "missing");
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        std::int64_t owner = requireAccount(tx, ownerKey);
        // An owner's boutique is created on demand, but marked opened just on the initial load.
        // For anyone else's it must already be opened, so a visitor cannot bring a boutique into
        // being.
        Boutique b = owner == who.id ? ownBoutique(tx, owner, c.now, initial) : requireBoutique(tx, owner);
        if (!initial) {
            if (*level < 1 || *level > b.floors) throw ScriptError(code::kInvalidBoutiqueFloor, "no such floor");
            json boutique = {{"decor", decorEntries(tx, owner, "u.floor = ?", *level)},
                             {"models", modelEntries(tx, b.id, *level)}};
            return envelope({{"boutique", boutique}});
        }
        bool visited = true, firstAny = false;
        if (owner != who.id) {
            // This count must be taken before the insert below, which would otherwise make a first
            // visit look like a second one.
            firstAny = tx.count("SELECT COUNT(*) FROM boutique_visits WHERE visitor_id = ?", who.id) == 0;
            tx.exec("INSERT OR IGNORE INTO boutique_visits (visitor_id, boutique_id, first_ms) VALUES (?, ?, ?)", who.id,
                    b.id, c.now);
            // The insert is ignored when the visitor already has a row for this boutique, so zero
            // changed rows means an earlier visit. Owners skip this block and are reported as
            // having visited.
            visited = tx.changes() == 0;
        }
        // Keeps the entry floor within the floors that exist: a stored 5 in a boutique of 3 floors
        // is sent as 3, and a stored 0 as 1.
        std::int64_t entry = std::clamp<std::int64_t>(b.entryFloor, 1, b.floors);
        // daily_visits is sent as 0 when the stored count belongs to another day: 7 visits stored
        // for day 200 read as 0 on day 201. The decor here includes the unplaced pieces on floor 0
        // besides those of the entry floor; later loads leave them out.
        json boutique = {{"id", b.id},
                         {"user_id", ownerKey},
                         {"active", b.active ? "1" : "0"},
                         {"visits", b.visits},
                         {"daily_visits", b.dailyDay == dayIndex(c.now) ? b.dailyVisits : 0},
                         {"entry_floor", entry},
                         {"floors", b.floors},
                         {"decor", decorEntries(tx, owner, "(u.floor = 0 OR u.floor = ?)", entry)},
                         {"models", modelEntries(tx, b.id, entry)}};
        return envelope({{"visited", visited}, {"firstVisitAnyBoutique", firstAny}, {"boutique", boutique}});
    });
}

// The limit is tested before any coins are spent. `b` was read before the update, so the reply
// adds the new floor itself: 2 floors become 3 in the table and 3 in the reply.
Reply buyFloor(ScriptContext& c) {
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        Boutique b = requireBoutique(tx, who.id);
        if (b.floors >= rule::kMaxFloors) throw ScriptError(code::kInvalidBoutiqueFloor, "no more floors");
        spendCoins(tx, who.id, rule::kFloorCost);
        tx.exec("UPDATE boutiques SET floors = floors + 1 WHERE id = ?", b.id);
        return envelope({{"floors", b.floors + 1}});
    });
}

// The caller's piece of decor, or -1083.
void requirePiece(const Tx& tx, std::int64_t piece, std::int64_t owner) {
    // A piece that does not exist and one that belongs to another account give the same error.
    if (tx.count("SELECT COUNT(*) FROM user_decor WHERE id = ? AND account_id = ?", piece, owner) == 0)
        throw ScriptError(code::kInvalidUserDecor, "no such piece of decor");
}

// Moves one piece and overwrites its whole spot, so a value that comes out empty here replaces the
// stored one.
Reply positionDecor(ScriptContext& c) {
    std::int64_t piece = c.fields.integer("user_decor_id", 0, 1'000'000'000'000);
    std::int64_t floor = c.fields.integer("floor", 0, rule::kMaxFloors);
    auto scale = scaleOf(c.fields);
    auto x = coordinate(c.fields, "x_pos"), y = coordinate(c.fields, "y_pos"), z = coordinate(c.fields, "z_pos");
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        requirePiece(tx, piece, who.id);
        // Floor 0 needs no boutique. Any higher floor needs an opened one that has at least that
        // many floors.
        if (floor > 0) {
            Boutique b = requireBoutique(tx, who.id);
            if (floor > b.floors) throw ScriptError(code::kInvalidBoutiqueFloor, "floor not owned");
        }
        // Matches on the id alone because requirePiece has already tied the piece to the caller;
        // keep that check ahead of it.
        tx.exec("UPDATE user_decor SET floor = ?, scale = ?, x_pos = ?, y_pos = ?, z_pos = ? WHERE id = ?", floor, scale,
                x, y, z, piece);
        return envelope(json::object());
    });
}

Reply removeDecor(ScriptContext& c) {
    std::int64_t piece = c.fields.integer("user_decor_id", 0, 1'000'000'000'000);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        requirePiece(tx, piece, who.id);
        // The piece stays in the player's possession. Its old coordinates and scale are left in
        // the row, and the next initial layout lists it among the unplaced pieces.
        tx.exec("UPDATE user_decor SET floor = 0 WHERE id = ?", piece);
        return envelope(json::object());
    });
}

// Creates or changes a model: `model_id` 0 inserts a new one and answers with its id, any other
// value updates that model and answers with an empty object.
Reply updateModel(ScriptContext& c) {
    std::int64_t model = c.fields.integer("model_id", 0, 1'000'000'000'000);
    // The wide range lets a floor that is too high reach the check against the owned floors, which
    // answers with the boutique floor error instead of a field error.
    std::int64_t floor = c.fields.integer("floor", 0, 1'000'000);
    std::int64_t placed = c.fields.integer("placed", 0, 1);
    auto scale = scaleOf(c.fields);
    auto x = coordinate(c.fields, "x_pos"), y = coordinate(c.fields, "y_pos"), z = coordinate(c.fields, "z_pos");
    auto items = c.fields.idList("items", 64, false);
    std::optional<std::string> styles;
    // An absent field, an empty text and the word null all mean no styles. Anything else must hold
    // exactly ten numbers, and is stored as rejoined from the parsed values.
    if (auto given = c.fields.optText("styles", 64); given && !given->empty() && *given != "null") {
        auto values = parseIdList(*given, 10);
        if (!values || values->size() != 10) throw FieldError("styles", "not a style string");
        styles = joinIds(*values);
    }
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        // The row is made if needed but not marked opened, so saving a model does not by itself
        // make the boutique visible to others.
        Boutique b = ownBoutique(tx, who.id, c.now, false);
        if (floor < 1 || floor > b.floors) throw ScriptError(code::kInvalidBoutiqueFloor, "floor not owned");
        for (auto id : items)
            if (!itemById(tx, id)) throw ScriptError(code::kGeneral, "no such item");
        std::string itemText = joinIds(items);
        if (model == 0) {
            // The timestamp is in seconds while c.now is in milliseconds: 1500 is stored as 1.
            tx.exec("INSERT INTO boutique_models (boutique_id, floor, placed, timestamp, items, styles, x_pos, y_pos, "
                    "z_pos, scale) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    b.id, floor, placed, c.now / 1000, itemText, styles, x, y, z, scale);
            return envelope({{"newModelId", tx.lastInsertId()}});
        }
        // The boutique_id condition keeps a player from changing another boutique's model. Such an
        // id matches no row, and the change count below turns that into an error.
        tx.exec("UPDATE boutique_models SET floor = ?, placed = ?, timestamp = ?, items = ?, styles = ?, x_pos = ?, "
                "y_pos = ?, z_pos = ?, scale = ? WHERE id = ? AND boutique_id = ?",
                floor, placed, c.now / 1000, itemText, styles, x, y, z, scale, model, b.id);
        if (tx.changes() != 1) throw ScriptError(code::kAvatarNotInBoutique, "not a model of this boutique");
        return envelope(json::object());
    });
}

// The 33 bytes are the smallest start of a PNG: 8 of signature, then the IHDR chunk with 4 of
// length, 4 of type, 13 of data and 4 of checksum. The type therefore sits at offset 12. The
// signature array has no terminating zero, so its length is given explicitly.
bool plausibleThumbnail(const std::string& body) {
    static const char kSig[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    return body.size() >= 33 && body.compare(0, 8, std::string(kSig, 8)) == 0 && body.compare(12, 4, "IHDR") == 0;
}

// Stores the request body as the boutique's thumbnail, sets the entry floor and makes the boutique
// active. A boutique that is active already is refused before the picture is looked at.
Reply launch(ScriptContext& c) {
    std::int64_t entry = c.fields.integer("entry_floor", 0, 1'000'000);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        Boutique b = requireBoutique(tx, who.id);
        if (b.active) throw ScriptError(code::kLaunchBoutique, "launched already");
        if (entry < 1 || entry > b.floors) throw ScriptError(code::kInvalidBoutiqueFloor, "floor not owned");
        if (!plausibleThumbnail(c.body())) throw ScriptError(code::kGeneral, "the body is not a PNG picture", 400);
        // Draws on the same daily byte allowance as the look pictures uploaded through the runway
        // scripts.
        spendDailyBytes(tx, who.id, counter::kPictureBytes, dayIndex(c.now), static_cast<std::int64_t>(c.body().size()),
                        rule::kPictureBytesPerDay);
        std::vector<unsigned char> data(c.body().begin(), c.body().end());
        // The name holds the account id, as in thumb_7 for account 7, so an account has one
        // thumbnail, and a new one replaces the data and time of the old.
        tx.exec("INSERT INTO uploads (name, account_id, kind, data, created_ms) VALUES (?, ?, 'thumb', ?, ?) "
                "ON CONFLICT (name) DO UPDATE SET data = excluded.data, created_ms = excluded.created_ms",
                "thumb_" + std::to_string(who.id), who.id, data, c.now);
        tx.exec("UPDATE boutiques SET active = 1, entry_floor = ? WHERE id = ?", entry, b.id);
        return envelope(json::object());
    });
}

// Counts a visit to one floor and answers with that floor's total, not the boutique's.
Reply visitLevel(ScriptContext& c) {
    std::string ownerKey = readUserKey(c.fields, "owner_id");
    std::int64_t level = c.fields.integer("level", 0, 1'000'000);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        auto owner = findAccount(tx, ownerKey);
        // An unknown player gets the same error as a player without a boutique.
        if (!owner) throw ScriptError(code::kNoSuchBoutique, "no such boutique");
        Boutique b = requireBoutique(tx, *owner);
        if (level < 1 || level > b.floors) throw ScriptError(code::kInvalidBoutiqueFloor, "no such floor");
        // Owners walking through their own boutique raise no counter, but still get the floor's
        // count.
        if (*owner != who.id) {
            std::int64_t day = dayIndex(c.now);
            tx.exec("INSERT INTO floor_visits (boutique_id, floor, visits) VALUES (?, ?, 1) "
                    "ON CONFLICT (boutique_id, floor) DO UPDATE SET visits = visits + 1",
                    b.id, level);
            // The CASE sees daily_day as it was before this statement, although the same statement
            // sets it. With 7 visits stored for day 200, a visit on day 200 gives 8 and one on day
            // 201 starts again at 1.
            tx.exec("UPDATE boutiques SET visits = visits + 1, daily_visits = CASE WHEN daily_day = ? THEN "
                    "daily_visits + 1 ELSE 1 END, daily_day = ? WHERE id = ?",
                    day, day, b.id);
        }
        return envelope(
            {{"visits", tx.count("SELECT visits FROM floor_visits WHERE boutique_id = ? AND floor = ?", b.id, level)}});
    });
}

} // namespace

// Binds each handler to the folder and script name under which clients request it; the names are
// part of the protocol.
void addBoutiqueScripts(ScriptTable& t) {
    t.add(folder::kServices, "get_user_boutique.php", ReplyForm::Envelope, kPost, layout);
    t.add(folder::kServices, "buy_my_boutique_floor.php", ReplyForm::Envelope, kPost, buyFloor);
    t.add(folder::kServices, "position_decor.php", ReplyForm::Envelope, kPost, positionDecor);
    t.add(folder::kServices, "remove_decor.php", ReplyForm::Envelope, kPost, removeDecor);
    t.add(folder::kServices, "update_my_boutique_model.php", ReplyForm::Envelope, kPost, updateModel);
    t.add(folder::kServices, "launch_my_boutique.php", ReplyForm::Envelope, kPost, launch);
    // Sets the active mark alone: the entry floor and thumbnail stay as they are, and repeating
    // the call changes nothing further.
    t.add(folder::kServices, "set_boutique_active.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        return c.db.transaction([&](Tx& tx) {
            Caller who = requireCaller(tx, c);
            Boutique b = requireBoutique(tx, who.id);
            tx.exec("UPDATE boutiques SET active = 1 WHERE id = ?", b.id);
            return envelope(json::object());
        });
    });
    t.add(folder::kServices, "visit_my_boutique_level.php", ReplyForm::Envelope, kPost, visitLevel);
    t.add(folder::kServices, "get_boutique_earnings.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        return c.db.transaction([&](Tx& tx) {
            Caller who = requireCaller(tx, c);
            Boutique b = requireBoutique(tx, who.id);
            // The column is cleared while `b` still holds the amount read before, and that amount
            // is paid out and reported. A second call finds 0, so earnings are not paid twice.
            tx.exec("UPDATE boutiques SET earnings = 0 WHERE id = ?", b.id);
            addCoins(tx, who.id, b.earnings);
            return envelope({{"boutiqueEarnings", b.earnings}});
        });
    });
}

} // namespace svs
