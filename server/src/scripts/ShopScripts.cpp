// Cities, shops and catalogs, the contest clock, and the player's own
// purchases of items and decor.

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

// Writes whole values without a decimal point: 3.0 becomes "3", while 2.5 goes through jsonText.
// The 1e15 bound keeps the cast within the range of long long and within the whole numbers a
// double holds exactly. NaN and infinity fail the test and never reach the cast.
std::string numberText(double v) {
    if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return jsonText(json(v));
}

// In these scripts boutique_id names a row of the shops table, not a player's boutique in the
// boutiques table that buyItem reads.
std::int64_t shopId(const ScriptContext& c, std::string_view field = "boutique_id") {
    return c.fields.integer(field, 0, 1'000'000'000);
}

struct ShopEntry {
    std::int64_t id = 0;
    std::string name;
    // Not always a whole number, which is why cityList prints it through numberText.
    double order = 0;
    std::int64_t level = 0;
    // Empty when the shop has none; cityList then still writes the MINILEVEL element, with no text
    // in it.
    std::optional<std::int64_t> miniLevel;
    std::string shortName;
    bool open = false;

    // Must follow the column order of the shops query in cityList. A swap between members of the
    // same type would compile and show up only as wrong data.
    auto fields() { return std::tie(id, name, order, level, miniLevel, shortName, open); }
};

// Builds the whole tree in one read, with one shop query per city nested in the loop over cities.
// A city without shops still gets an empty BOUTIQUES element.
Reply cityList(ScriptContext& c) {
    return c.db.read([&](Tx& tx) {
        Xml x;
        x.open("cities");
        auto cities = tx.prepare("SELECT id, name, level, points, music FROM cities ORDER BY id");
        while (cities.step()) {
            // The values are taken by position, so the type list has to follow the SELECT above.
            // level and points are both integers and would swap unnoticed.
            auto [city, name, level, points, music] =
                cities.values<std::int64_t, std::string, std::int64_t, std::int64_t, std::string>();
            x.open("CITY")
                .attr("ID", city)
                .leaf("NAME", name)
                .leaf("LEVEL", level)
                .leaf("POINTS", points)
                .leaf("MUSIC", music)
                .open("BOUTIQUES");
            auto shops = tx.prepare("SELECT id, name, ord, level, mini_level, short_name, is_open FROM shops "
                                    "WHERE city_id = ? ORDER BY position, id");
            shops.bindAll(city);
            while (shops.step()) {
                auto shop = shops.row<ShopEntry>();
                x.open("BOUTIQUE")
                    .attr("ID", shop.id)
                    .leaf("NAME", shop.name)
                    .leaf("ORDER", numberText(shop.order))
                    .leaf("LEVEL", shop.level)
                    .leaf("MINILEVEL", shop.miniLevel ? std::to_string(*shop.miniLevel) : std::string())
                    .leaf("SHORT_NAME", shop.shortName)
                    .leaf("IS_OPEN", shop.open ? "1" : "0")
                    .close();
            }
            // Closes BOUTIQUES and then CITY, the reverse of the order in which they were opened.
            // Each leaf closes itself.
            x.close().close();
        }
        x.close();
        return xmlReply(x.str());
    });
}

// A shop's description as boutique_data.php tells it; the optional parts
// are left out of the reply where the shop has none.
struct ShopDescription {
    std::int64_t category = 0;
    // Kept optional so that shopDescription can tell a NULL column, whose key it leaves out, from
    // an empty text, which it sends.
    std::optional<std::string> closetCategories, dressType, music;
    std::int64_t background = 0;
    // JSON text holding a list of models, each of which may carry an "items" list of item ids.
    std::string models;

    // Same order as the SELECT in shopDescription, since the columns are matched by position.
    auto fields() { return std::tie(category, closetCategories, dressType, music, background, models); }
};

Reply shopDescription(ScriptContext& c) {
    std::int64_t id = shopId(c);
    return c.db.read([&](Tx& tx) {
        auto s = tx.prepare("SELECT category, closet_categories, dress_type, music, background_swf, models FROM shops "
                            "WHERE id = ?");
        s.bindAll(id);
        if (!s.step()) throw ScriptError(code::kGeneral, "no such shop", 404);
        auto shop = s.row<ShopDescription>();
        json d = {{"Boutique_category_ID", shop.category}, {"background_swf", shop.background}};
        if (shop.closetCategories) d["closet_categories"] = *shop.closetCategories;
        if (shop.dressType) d["dress_type"] = *shop.dressType;
        if (shop.music) d["music"] = *shop.music;
        json models = json::array();
        // Each model is taken by value because it is changed before being added to the reply. Text
        // that is not valid JSON makes parse throw, which fails the whole request.
        for (auto model : json::parse(shop.models)) {
            json itemData = json::array();
            // Swaps the ids for full item objects: a model with "items" [4, 9] leaves with an
            // "itemData" list describing those items and no "items" key. A model without "items"
            // gets an empty "itemData" list.
            for (const auto& item : itemsByIds(tx, model.value("items", std::vector<std::int64_t>{})))
                itemData.push_back(itemObject(item));
            // Must come after the loop above, which still reads the ids from the model.
            model.erase("items");
            model["itemData"] = std::move(itemData);
            models.push_back(std::move(model));
        }
        d["models"] = std::move(models);
        return textReply(jsonText(d));
    });
}

// The <ITEMS> of a catalog: the items that "SELECT <item columns>" and
// `from` (a query on "items i" with one parameter) find for `id`.
Reply catalogXml(ScriptContext& c, std::string_view from, std::int64_t id) {
    return c.db.read([&](Tx& tx) {
        Xml x;
        x.open("ITEMS");
        // `from` becomes part of the SQL, so it has to be a literal from the code, with only the
        // id bound. The std::string conversion is needed because a string_view cannot be appended
        // with + here.
        auto s = tx.prepare(std::string("SELECT ") + kItemColumns + std::string(from));
        s.bindAll(id);
        while (s.step()) catalogItemXml(x, s.row<ItemRow>());
        x.close();
        return xmlReply(x.str());
    });
}

// Items that share a position are ordered by id, so the catalog keeps the same order between
// calls. An unknown shop gives an empty ITEMS element, not an error.
Reply catalogItems(ScriptContext& c) {
    return catalogXml(c,
                      " FROM shop_items si JOIN items i ON i.id = si.item_id WHERE si.shop_id = ? "
                      "ORDER BY si.position, i.id",
                      shopId(c));
}

// Here the number is the id of a shop look, taken from the field "id", and not a shop id.
Reply lookItemsOfShopLook(ScriptContext& c) {
    return catalogXml(c,
                      " FROM shop_look_items li JOIN items i ON i.id = li.item_id WHERE li.look_id = ? "
                      "ORDER BY li.position",
                      c.fields.integer("id", 0, 1'000'000'000));
}

Reply lookCatalog(ScriptContext& c) {
    std::int64_t id = shopId(c);
    return c.db.read([&](Tx& tx) {
        Xml x;
        x.open("LOOKS");
        // The loop below reads these columns by zero-based index, 0 for id, 1 for png and 2 for
        // dress_type, and writes them in another order. Changing this list means changing the
        // indexes.
        auto s = tx.prepare("SELECT id, png, dress_type FROM shop_looks WHERE shop_id = ? ORDER BY position, id");
        s.bindAll(id);
        while (s.step())
            x.open("DATA").leaf("PNG", s.text(1)).leaf("ID", s.i64(0)).leaf("DRESS_TYPE", s.i64(2)).close();
        x.close();
        return xmlReply(x.str());
    });
}

Reply decorCatalog(ScriptContext& c) {
    std::int64_t id = shopId(c);
    return c.db.read([&](Tx& tx) {
        json list = json::array();
        // The extra JOIN is appended to kDecorFrom and relies on its alias d for the decor table.
        auto s = tx.prepare(std::string("SELECT ") + kDecorColumns + " FROM " + kDecorFrom +
                            " JOIN shop_decor sd ON sd.decor_id = d.id WHERE sd.shop_id = ? ORDER BY sd.position");
        s.bindAll(id);
        while (s.step()) list.push_back(decorObject(s.row<DecorRow>()));
        return bareJson(list);
    });
}

Reply contestClock(ScriptContext& c) {
    return c.db.read([&](Tx& tx) {
        Contest contest = currentContest(tx, c.now);
        // The first moment of the next day: on day 100 this is 101 * kMsPerDay. It stays in
        // milliseconds until the reply is written.
        std::int64_t dayEnd = (dayIndex(c.now) + 1) * kMsPerDay;
        // Times are kept in milliseconds and sent in whole seconds, rounded down: 1999 becomes 1.
        // All three times are divided alike, so the client can subtract them from each other.
        Xml x;
        x.open("root")
            .open("DATA")
            .leaf("WEEK_EXPIRY", contest.endsMs / 1000)
            .leaf("DAY_EXPIRY", dayEnd / 1000)
            .leaf("SERVER_TIME", c.now / 1000)
            .leaf("CONTESTID", contest.id)
            .leaf("TEXT", contest.text)
            .close()
            .close();
        return xmlReply(x.str());
    });
}

Reply buyItem(ScriptContext& c) {
    std::int64_t itemId = c.fields.integer("itemid", 0, 1'000'000'000);
    // Optional: a purchase straight from a shop names no reseller.
    auto reseller = readOptUserKey(c.fields, "reseller_id");
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        auto item = itemById(tx, itemId);
        if (!item || hasRestriction(*item, "1")) throw ScriptError(code::kGeneral, "not for sale");
        // Ownership is tested before the level, so a player who fails both gets -6 and not -5. It
        // also keeps the plain INSERT below from meeting an existing row.
        if (tx.count("SELECT COUNT(*) FROM closet WHERE account_id = ? AND item_id = ?", who.id, itemId) > 0)
            throw ScriptError(-6, "already owned");
        // tx.count serves here to fetch a single integer, the caller's level, and not a number of
        // rows.
        std::int64_t level = tx.count("SELECT level FROM accounts WHERE id = ?", who.id);
        if (level < item->level) throw ScriptError(-5, "level too low");
        // Coins are taken only after every refusal above. Payment and closet entry share the
        // transaction.
        spendCoins(tx, who.id, item->price);
        tx.exec("INSERT INTO closet (account_id, item_id, acquired_ms) VALUES (?, ?, ?)", who.id, itemId, c.now);
        // A sale in another player's open boutique earns its owner a share,
        // but only for an item one of its placed models wears: the client
        // names the reseller, so the claim is checked, not trusted.
        if (reseller && *reseller != who.key && item->price > 0) {
            // An unknown reseller key is passed over silently; the buyer's purchase stands either
            // way.
            if (auto owner = findAccount(tx, *reseller)) {
                // The model's items are comma-separated ids. Commas are put around both the list
                // and the id so that only whole ids match: in "12,345", item 12 is found but item
                // 34 is not. Only placed models in an active boutique count.
                bool worn = tx.count("SELECT COUNT(*) FROM boutique_models m JOIN boutiques b ON b.id = m.boutique_id "
                                     "WHERE b.account_id = ? AND b.active = 1 AND m.placed = 1 AND "
                                     "(',' || m.items || ',') LIKE ('%,' || ? || ',%')",
                                     *owner, itemId) > 0;
                // Whole-number division with a floor of 1: at 10 percent, a price of 250 gives 25,
                // while a price of 5 gives 50 / 100 = 0, raised to 1. The buyer pays nothing
                // extra, and the share goes into the boutique's earnings, not straight to the
                // owner's coins.
                std::int64_t share = std::max<std::int64_t>(1, item->price * rule::kResellerPercent / 100);
                if (worn)
                    tx.exec("UPDATE boutiques SET earnings = earnings + ? WHERE account_id = ? AND active = 1", share,
                            *owner);
            }
        }
        return formReply("shopping=true");
    });
}

// Unlike buyItem, owning the decor already is no obstacle: each purchase adds another user_decor
// row.
Reply buyDecor(ScriptContext& c) {
    std::int64_t decorId = c.fields.integer("decor_id", 0, 1'000'000'000);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        auto decor = decorById(tx, decorId);
        // A decor that exists but is not available gets the same answer as an unknown one.
        if (!decor || !decor->available) throw ScriptError(code::kNoSuchDecor, "no such decor");
        std::int64_t level = tx.count("SELECT level FROM accounts WHERE id = ?", who.id);
        if (level < decor->level) throw ScriptError(-5, "level too low");
        spendCoins(tx, who.id, decor->cost);
        tx.exec("INSERT INTO user_decor (account_id, decor_id, floor) VALUES (?, ?, 0)", who.id, decorId);
        // The new row's id lets the client tell this copy from others of the same decor. It is
        // wrapped in a list because the reply key holds several ids.
        return envelope({{"userDecorIds", json::array({tx.lastInsertId()})}});
    });
}

} // namespace

// The catalog scripts registered with kGetOrPost need no signed-in caller and only read. The two
// purchases accept POST alone and identify the caller first.
void addShopScripts(ScriptTable& t) {
    t.add(folder::kXml, "city_data.php", ReplyForm::Xml, kGetOrPost, cityList);
    t.add(folder::kJson, "boutique_data.php", ReplyForm::Text, kGetOrPost, shopDescription);
    t.add(folder::kXml, "boutique_items.php", ReplyForm::Xml, kGetOrPost, catalogItems);
    t.add(folder::kXml, "boutique_look_items.php", ReplyForm::Xml, kGetOrPost, lookItemsOfShopLook);
    t.add(folder::kXml, "boutique_looks.php", ReplyForm::Xml, kGetOrPost, lookCatalog);
    t.add(folder::kJson, "boutique_decor.php", ReplyForm::Bare, kGetOrPost, decorCatalog);
    t.add(folder::kXml, "ClockXML.php", ReplyForm::Xml, kGetOrPost, contestClock);

    t.add(folder::kJson, "load_decor_category_data.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        return c.db.read([&](Tx& tx) {
            json categories = json::array(), subcategories = json::array();
            auto s = tx.prepare("SELECT id, name FROM decor_categories ORDER BY id");
            while (s.step()) categories.push_back({{"id", s.i64(0)}, {"name", s.text(1)}});
            // Sent as a flat list beside the categories; decor_category_id tells the client which
            // category each entry belongs to.
            auto u = tx.prepare("SELECT id, name, category_id FROM decor_subcategories ORDER BY id");
            while (u.step())
                subcategories.push_back({{"id", u.i64(0)}, {"name", u.text(1)}, {"decor_category_id", u.i64(2)}});
            return envelope({{"categories", categories}, {"subcategories", subcategories}});
        });
    });

    t.add(folder::kJson, "load_decor_category.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        std::int64_t category = c.fields.integer("category_id", 1, 1'000'000);
        return c.db.read([&](Tx& tx) {
            // Separates an unknown category, which is an error, from a known one without decor,
            // which gives an empty list.
            if (tx.count("SELECT COUNT(*) FROM decor_categories WHERE id = ?", category) == 0)
                throw ScriptError(code::kNoSuchDecor, "no such decor category");
            json decors = json::array();
            auto s = tx.prepare(std::string("SELECT ") + kDecorColumns + " FROM " + kDecorFrom +
                                " WHERE d.category_id = ? ORDER BY d.id");
            s.bindAll(category);
            while (s.step()) decors.push_back(decorObject(s.row<DecorRow>()));
            return envelope({{"decors", decors}});
        });
    });

    t.add(folder::kJson, "load_item_category.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        std::int64_t category = c.fields.integer("category_id", 1, 1'000'000);
        return c.db.read([&](Tx& tx) {
            json items = json::array();
            // This list has five names where isWorn in the message scripts has six: 'backgrounds'
            // is absent, so photo backgrounds do appear here. The number is a closet category and
            // is not checked for existence, so an unknown one gives an empty list.
            auto s = tx.prepare(std::string("SELECT ") + kItemColumns +
                                " FROM items i WHERE i.closet_category_id = ? AND i.category NOT IN "
                                "('hair_styles', 'eyes', 'lips', 'eyebrows', 'colors') ORDER BY i.id");
            s.bindAll(category);
            while (s.step()) items.push_back(itemObject(s.row<ItemRow>()));
            return envelope({{"items", items}});
        });
    });

    // Registered as Form because buyItem answers with formReply, while buyDecor answers with an
    // envelope.
    t.add(folder::kServices, "buy_item.php", ReplyForm::Form, kPost, buyItem);
    t.add(folder::kServices, "buy_decor.php", ReplyForm::Envelope, kPost, buyDecor);
}

} // namespace svs
