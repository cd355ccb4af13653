/*
 * Generates the whole catalog in memory from short tables and counting loops, with nothing random,
 * so each build gives the same ids, prices and names. A single Builder fills one Catalog step by
 * step. Wearables come first, because shops, looks and players find their clothes through the
 * byCategory index that addItem() fills. Decor is tied to players by fixed id ranges instead, and
 * the file lists are gathered last from the shops, teams and players already made. Inserting a
 * wearable category or item shifts the generated ids after it.
 */
#include "server/src/Catalog.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace svs::catalog {

namespace {

// One row gives eight items. The name is the key used by item() and itemsOf(), while the prefix
// just forms art names and may differ from it: "skirts" has the prefix "skirt", so its first
// picture is skirt_01.png.
struct Category {
    const char* name;     // item category
    std::int64_t closet;  // closet category id
    const char* noun;     // used in titles
    const char* prefix;   // art file prefix
};

// Every wearable closet category, with its closet tab id.
const Category kWearables[] = {
    {"pants", 1, "Trousers", "pants"},        {"skirts", 2, "Skirt", "skirt"},
    {"purse", 3, "Purse", "purse"},           {"hat", 4, "Hat", "hat"},
    {"blouses", 5, "Blouse", "blouse"},       {"dress_long", 6, "Gown", "dress_long"},
    {"dress_short", 7, "Mini Dress", "dress_short"}, {"shoes", 8, "Heels", "shoes"},
    {"jacket", 9, "Jacket", "jacket"},        {"tights", 10, "Tights", "tights"},
    {"scarf", 11, "Scarf", "scarf"},          {"belts", 12, "Belt", "belt"},
    {"gloves", 14, "Gloves", "gloves"},       {"tiaras", 15, "Tiara", "tiara"},
    {"bracelet", 16, "Bracelet", "bracelet"}, {"ring", 17, "Ring", "ring"},
    {"necklaces", 18, "Necklace", "necklace"}, {"earrings", 19, "Earrings", "earrings"},
    {"glasses", 20, "Sunglasses", "glasses"}, {"mask", 21, "Mask", "mask"},
    {"coats", 22, "Coat", "coat"},            {"shorts", 25, "Shorts", "shorts"},
    {"bathing_suits", 26, "Swimsuit", "swimsuit"}, {"wing_coats", 27, "Wings", "wings"},
    {"wigs", 28, "Wig", "wig"},               {"dogs", 32, "Puppy", "dog"},
    {"leashes", 33, "Leash", "leash"},        {"cats", 35, "Kitten", "cat"},
    {"exotics", 36, "Parrot", "exotic"},
};

// Loops elsewhere count to 8 by hand to match this table. A shade taken out would make them read
// past its end, and a shade added would not be used until those counts change.
const char* const kShades[] = {"Ruby", "Sapphire", "Ivory", "Onyx", "Coral", "Emerald", "Lilac", "Golden"};

// The categories whose second item is offered free, one a day in turn.
bool isFreeOfferCategory(std::string_view c) {
    return c == "dress_short" || c == "hat" || c == "shoes" || c == "purse" || c == "necklaces" || c == "scarf";
}

// Pads to two digits for file names: 3 gives "03" and 12 gives "12".
std::string two(std::int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string lower(std::string s) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string art(const std::string& stem) { return stem + kArtExtension; }

// Holds the catalog being built, an index from category name to item ids in the order they were
// added, and the next free item id. The steps share this state, so build() has to call them in an
// order that has the index filled before it is read.
struct Builder {
    Catalog c;
    std::map<std::string, std::vector<std::int64_t>> byCategory;
    std::int64_t nextItem = 1000;

    // The id is indexed before the item is moved into the list, as the move may empty its category
    // string. The returned reference points into a vector, so the next addItem() call can
    // invalidate it; callers here copy the id out at once.
    Item& addItem(Item item) {
        byCategory[item.category].push_back(item.id);
        c.items.push_back(std::move(item));
        return c.items.back();
    }

    // Adds the fixed shoes 411 and then eight items for each of the 29 categories, with ids 1000
    // to 1231. As 411 goes in first, it is index 0 of "shoes" and the generated pairs start at
    // index 1, one place later than in other categories.
    void wearables() {
        // The placeholder outfit's shoes are a real item with a fixed id.
        addItem({411, "Classic Pumps", "shoes", 8, art("Sh31"), "Sh31.png", 0, 0, "Simple black pumps.", {}, false});
        int ci = 0;
        for (const auto& cat : kWearables) {
            for (std::int64_t i = 0; i < 8; ++i) {
                std::string stem = std::string(cat.prefix) + "_" + two(i + 1);
                // Price and level grow with i, and ci shifts the price a little between
                // categories. The sixth skirt has ci 1 and i 5: id 1013, "Emerald Skirt", art
                // skirt_06, price 40 + 75 + 7 = 122 and level 2.
                Item item{nextItem++,
                          std::string(kShades[i]) + " " + cat.noun,
                          cat.name,
                          cat.closet,
                          art(stem),
                          stem + ".png",
                          40 + 15 * i + (ci * 7) % 30,
                          i < 5 ? 0 : i - 3,
                          std::string(kShades[i]) + " " + lower(cat.noun) + " for every occasion.",
                          {},
                          false};
                // Restrictions fall just on the last two items of some categories: the seventh
                // where ci is a multiple of 5 (pants, dress_long, scarf and so on), the eighth
                // where it is a multiple of 7 (pants, shoes, bracelet and so on). Indexes 0 to 4
                // stay unrestricted and at level 0, which the looks and player outfits below
                // depend on.
                if (i == 6 && ci % 5 == 0) item.restrictions = "2";
                if (i == 7 && ci % 7 == 0) item.restrictions = "1";
                if (i == 1 && isFreeOfferCategory(cat.name)) item.freeOffer = true;
                addItem(item);
            }
            ++ci;
        }
    }

    // Premium styles of the style catalog (100): closet categories 6 hair,
    // 7 eyes, 8 lips and 10 colours, matched by art file name.
    void styles() {
        // Collects the ids of the styles as they are made. The lambda below captures it by
        // reference, and it is copied into list 100 once the five loops have run.
        std::vector<std::int64_t> list;
        // The closet numbers given here overlap those in kWearables, where 6 is gowns and 8 is
        // shoes, so a closet number alone doesn't tell a style from a garment; the category name
        // does.
        auto style = [&](const char* category, std::int64_t closet, const std::string& stem, const std::string& title,
                         std::int64_t price, std::int64_t level) {
            list.push_back(addItem({nextItem++, title, category, closet, art(stem), stem + ".png", price, level,
                                    "A premium style.", {}, false})
                               .id);
        };
        // The price cycles through 20, 25, 30, 35 and 40 by n % 5: style 34 costs 40 and style 35
        // costs 20. Styles from 50 up need level 3.
        for (int n = 34; n <= 58; ++n) style("hair_styles", 6, "hair" + std::to_string(n), "Hair Style " + std::to_string(n), 20 + n % 5 * 5, n >= 50 ? 3 : 0);
        for (int n = 17; n <= 21; ++n) style("eyes", 7, "eyes" + std::to_string(n), "Eyes " + std::to_string(n), 15, 0);
        for (int n = 27; n <= 29; ++n) style("lips", 8, "lips" + std::to_string(n), "Lips " + std::to_string(n), 15, 0);
        // Hair colours and eye shadows share the category "colors" and closet 10; the stem,
        // hairColor or eyeshadow_, tells them apart.
        for (int n = 7; n <= 9; ++n) style("colors", 10, "hairColor" + std::to_string(n), "Hair Colour " + std::to_string(n), 10, 0);
        for (int n = 37; n <= 47; ++n) style("colors", 10, "eyeshadow_" + std::to_string(n), "Eye Shadow " + std::to_string(n), 10, n >= 45 ? 2 : 0);
        // List ids share one number range with shop ids, because shops() files a shop's stock
        // under the shop's own id. A new shop must therefore avoid 100 and 101.
        c.lists.push_back({100, list});
        // Photo backgrounds (101).
        std::vector<std::int64_t> backgrounds;
        for (int n = 1; n <= 8; ++n) {
            std::string stem = "photo_bg_" + two(n);
            backgrounds.push_back(addItem({nextItem++, std::string(kShades[n - 1]) + " Backdrop", "backgrounds", 45,
                                           art(stem), stem + ".png", 25, 0, "A backdrop for photos.", {}, false})
                                      .id);
        }
        c.lists.push_back({101, backgrounds});
    }

    // Joins the ids of several categories in the order given. A misspelt category adds nothing and
    // raises no error, because operator[] creates an empty entry for it.
    std::vector<std::int64_t> itemsOf(std::initializer_list<const char*> categories) {
        std::vector<std::int64_t> out;
        for (const char* cat : categories) {
            const auto& ids = byCategory[cat];
            out.insert(out.end(), ids.begin(), ids.end());
        }
        return out;
    }

    // Unlike itemsOf(), this throws std::out_of_range for an unknown category or too large an
    // index, so a wrong name in the tables below stops the build.
    std::int64_t item(const char* category, std::size_t index) { return byCategory[category].at(index); }

    // Writes one shop model as JSON text by hand. The look number varies the appearance, with the
    // remainders keeping most parts in a fixed range: look 13 gives styles "15,14,25", colors
    // "2,6,7" and skintone 5. The scale is cut to four characters, so 1.0 is written as 1.00.
    // Nothing is escaped, which works because the values are numbers.
    std::string model(int x, int y, double scale, std::vector<std::int64_t> items, int look) {
        std::string ids;
        for (auto id : items) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        return "{\"position\":\"" + std::to_string(x) + "," + std::to_string(y) + "\",\"scale\":" +
               std::to_string(scale).substr(0, 4) + ",\"items\":[" + ids + "],\"styles\":\"" +
               std::to_string(2 + look) + "," + std::to_string(1 + look) + ",25\",\"colors\":\"" +
               std::to_string(1 + look % 6) + "," + std::to_string(2 + look % 9) + "," + std::to_string(3 + look % 9) +
               "\",\"skintone\":" + std::to_string(1 + look % 9) + ",\"eyeshade\":" + std::to_string(2 + look) +
               ",\"eyebrows\":" + std::to_string(1 + look % 24) + ",\"blush\":" + std::to_string(1 + look % 6) + "}";
    }

    // Needs wearables() to have run, since both the stock lists and the models' clothes are looked
    // up by category.
    void shops() {
        c.cities = {{0, "Everywhere", 0, 0, "city_newyork.mp3"},
                    {1, "New York", 0, 0, "city_newyork.mp3"},
                    {2, "Dudazaz Oduzu", 2, 2000, "city_paris.mp3"}};
        // Files a shop's stock as a list under the shop's id, then stores the shop. With no items
        // no list is made, so a missing list is normal for some shops. The shop is moved last
        // because its id is read first.
        auto shop = [&](Shop s, std::vector<std::int64_t> items) {
            if (!items.empty()) c.lists.push_back({s.id, std::move(items)});
            c.shops.push_back(std::move(s));
        };
        auto one = [&](std::initializer_list<std::int64_t> ids) { return std::vector<std::int64_t>(ids); };
        // Clothes used by many of the models: the first mini dress, the first gown and the fixed
        // shoes 411.
        std::int64_t dress = item("dress_short", 0), gown = item("dress_long", 0), heels = 411;
        // Type codes: 1 item, 2 look, 3 dressing room, 4 gift, 5 dresses (2 with
        // dress types), 6 separates, 7 emporio, 8 jewelry, 9 accessories,
        // 10 pets, 11 resort.
        shop({20, 0, "The Gift Store", "gift_store", 90, 0, 0, true, 4, {}, {}, {}, 0, "[]"}, {});
        shop({21, 0, "Perfumerie", "perfumerie", 9, 0, 0, true, 4, {}, {}, "shop_perfumerie.mp3", 0,
              "[" + model(420, 140, 1.0, one({dress, heels}), 1) + "]"},
             {});
        // Has no item list either: shopLooks() makes complete outfits for this shop and for shop
        // 11, by those ids.
        shop({1, 1, "Dresses", "dresses", 1, 0, 0, true, 2, {}, "1,2", "shop_dresses.mp3", 0,
              "[" + model(300, 120, 1.0, one({gown, heels}), 2) + "," + model(520, 130, 1.0, one({dress, heels}), 3) +
                  "]"},
             {});
        shop({2, 1, "Separates", "separates", 2, 0, 0, true, 1, "2,3", {}, {}, 0,
              "[" + model(300, 120, 1.0, one({item("blouses", 0), item("pants", 0), heels}), 4) + "]"},
             itemsOf({"blouses", "coats", "jacket", "bathing_suits", "pants", "skirts", "tights", "shorts"}));
        // Stocks 22 of the 29 wearable categories, leaving out gowns, mini dresses, wigs, pets and
        // leashes. Most of these items are also in the smaller shops' lists under the same ids.
        shop({3, 1, "Emporio", "emporio", 3, 1, 5, true, 1, "2,5,7,9,11", {}, {}, 0,
              "[" + model(300, 120, 1.0, one({item("coats", 0), item("skirts", 1), heels}), 5) + "]"},
             itemsOf({"blouses", "coats", "wing_coats", "jacket", "bathing_suits", "pants", "skirts", "tights",
                      "shorts", "shoes", "purse", "hat", "scarf", "belts", "gloves", "glasses", "mask", "bracelet",
                      "ring", "necklaces", "earrings", "tiaras"}));
        shop({4, 1, "Jewelry", "jewelry", 4, 0, {}, true, 1, "11", {}, "shop_jewelry.mp3", 0,
              "[" + model(300, 120, 1.0, one({dress, item("necklaces", 0), item("earrings", 0), heels}), 6) + "]"},
             itemsOf({"earrings", "bracelet", "ring", "necklaces", "tiaras"}));
        shop({5, 1, "Accessories", "accessories", 5, 0, 0, true, 1, "5", {}, "", 0,
              "[" + model(300, 120, 1.0, one({dress, item("hat", 0), item("purse", 0), heels}), 7) + "]"},
             itemsOf({"purse", "hat", "scarf", "belts", "gloves", "glasses", "mask"}));
        shop({6, 1, "Pets", "pets", 6, 0, 0, true, 1, "13", {}, {}, 0,
              "[" + model(300, 120, 1.0, one({dress, heels}), 8) + "]"},
             itemsOf({"dogs", "cats", "exotics", "leashes"}));
        // Index 2 is the second generated pair, id 1057, because index 0 is the fixed 411.
        shop({7, 1, "Shoes", "shoes", 7, 0, 0, true, 1, "4", {}, {}, 0,
              "[" + model(300, 120, 1.0, one({dress, item("shoes", 2)}), 9) + "]"},
             itemsOf({"shoes"}));
        shop({8, 1, "Dressing Room", "dressing_room", -1, 0, 0, true, 3, {}, {}, {}, 0, "[]"}, {});
        shop({9, 1, "My Boutique", "my_boutique", -1, 0, 0, true, 3, {}, {}, {}, 0, "[]"}, {});
        shop({10, 1, "Coming Soon", "coming_soon", 10, 0, 0, false, 1, "4", {}, {}, 0, "[]"}, {});
        shop({11, 2, "Giorgio's", "giorgios", 11, 2, 0, true, 2, {}, {}, "shop_giorgios.mp3", 0,
              "[" + model(300, 120, 1.0, one({gown, heels}), 10) + "," + model(520, 130, 1.0, one({dress, heels}), 11) +
                  "]"},
             {});
        shop({12, 2, "Resort", "resort", 12, 2, 25, true, 1, "c,2,3,5,11", {}, {}, 0,
              "[" + model(300, 120, 1.0, one({item("bathing_suits", 0), item("glasses", 0), heels}), 12) + "]"},
             itemsOf({"bathing_suits", "glasses", "scarf", "shoes", "bracelet", "earrings", "necklaces", "wing_coats",
                      "hat", "ring"}));
        shop({13, 2, "Haute Couture", "couture", 13, 3, 0, true, 1, "6", {}, {}, 0,
              "[" + model(300, 120, 1.0, one({gown, item("wigs", 0), heels}), 13) + "]"},
             itemsOf({"dress_long", "dress_short", "wigs"}));
    }

    // Gives shops 1 and 11 eight outfits each, with look ids 1 to 8 and 9 to 16. Both get the same
    // clothes, and just the id and picture differ. Gowns and mini dresses alternate, marked 1 and
    // 2.
    void shopLooks() {
        std::int64_t id = 1;
        for (std::int64_t shopId : {std::int64_t{1}, std::int64_t{11}}) {
            for (std::size_t i = 0; i < 8; ++i) {
                bool longDress = i % 2 == 0;
                // The % 5 keeps to the first five items of a category, which have level 0 and no
                // restriction. For i = 3 the look is mini dress 3, shoes 3 and earrings 4, plus
                // necklace 3 because 3 is a multiple of 3.
                std::vector<std::int64_t> items = {longDress ? item("dress_long", i % 5) : item("dress_short", i % 5),
                                                   item("shoes", i % 5), item("earrings", (i + 1) % 5)};
                if (i % 3 == 0) items.push_back(item("necklaces", i % 5));
                c.looks.push_back({id, shopId, "look_" + two(id) + ".png", longDress ? 1 : 2, items});
                ++id;
            }
        }
    }

    void decor() {
        c.decorCategories = {{1, "floors"}, {2, "rugs"},   {3, "mirrors"}, {4, "lights"}, {5, "seating"},
                             {6, "tables"}, {7, "plants"}, {8, "walls"},   {9, "accents"}};
        struct Sub {
            std::int64_t category;
            const char* name;
        };
        const Sub subs[] = {{1, "wood floors"},  {1, "tiles"},          {2, "round rugs"},    {2, "long rugs"},
                            {3, "standing mirrors"}, {3, "wall mirrors"}, {4, "wall lamps"}, {4, "chandeliers"},
                            {4, "floor lamps"},  {5, "chairs"},         {5, "sofas"},         {6, "side tables"},
                            {6, "display tables"}, {7, "potted plants"}, {7, "flowers"},      {8, "paint"},
                            {8, "wall paper"},   {9, "perfumes"},       {9, "art pieces"}};
        std::int64_t subId = 1;
        // Ids run from 1 in table order, so "perfumes" becomes 18. Inserting a row moves the ids
        // after it.
        for (const auto& s : subs) c.decorSubcategories.push_back({subId++, s.name, s.category});
        // Picks a subcategory of the category in turn: for lights, k = 0, 1, 2, 3 gives 7, 8, 9,
        // 7. The category must have at least one subcategory, or the remainder divides by zero.
        auto subOf = [&](std::int64_t category, std::size_t k) {
            std::vector<std::int64_t> ids;
            for (const auto& s : c.decorSubcategories)
                if (s.categoryId == category) ids.push_back(s.id);
            return ids[k % ids.size()];
        };
        // Adds one article whose price, level and limits follow from its position n. For n = 4 the
        // price is 60 and the level 2; n = 5 is unavailable and n = 6 is restricted. The first
        // four of a kind have level 0 and no limits, and players() furnishes boutiques from those.
        auto piece = [&](std::int64_t id, std::string filename, std::string name, std::int64_t category, std::size_t n) {
            Decor d{id, std::move(filename), std::move(name), category, subOf(category, n), true, {},
                    20 + 10 * static_cast<std::int64_t>(n % 6), n < 4 ? 0 : static_cast<std::int64_t>(n % 3 + 1),
                    "Decor for a stylish boutique.", };
            if (n == 5) d.available = false;
            if (n == 6) d.restrictions = "2";
            c.decor.push_back(std::move(d));
        };
        // The default floor (33, floor08) and wall (48, wall01) are real
        // articles with fixed ids.
        for (std::size_t n = 0; n < 15; ++n) {
            // Floors take ids 26 to 40 and walls 48 to 62. More than 22 of them would run the
            // floor ids into the walls.
            piece(26 + static_cast<std::int64_t>(n), "floor" + two(static_cast<std::int64_t>(n) + 1),
                  std::string(kShades[n % 8]) + " Floor", 1, n);
            piece(48 + static_cast<std::int64_t>(n), "wall" + two(static_cast<std::int64_t>(n) + 1),
                  std::string(kShades[n % 8]) + " Wall", 8, n);
        }
        // Undoes what piece() derived from position: floor 33 is n = 7 and would otherwise need
        // level 2.
        for (auto& d : c.decor)
            if (d.id == 33 || d.id == 48) {
                d.level = 0;
                d.available = true;
                d.restrictions.reset();
            }
        struct Kind {
            std::int64_t category;
            const char* stem;
            const char* noun;
        };
        // "Rug" keeps a capital: the client lower-cases file names.
        const Kind kinds[] = {{2, "Rug", "Rug"},     {3, "mirror", "Mirror"}, {4, "light", "Lamp"},
                              {5, "seat", "Chair"},  {6, "table", "Table"},   {7, "plant", "Plant"},
                              {9, "accent", "Sculpture"}};
        // Eight ids go to each kind in table order: rugs from 100, mirrors 108, lights 116, seats
        // 124, tables 132, plants 140 and accents 148. players() has these starting ids written
        // in, so reordering the kinds or changing the count would give boutiques the wrong
        // furniture.
        std::int64_t id = 100;
        for (const auto& k : kinds)
            for (std::size_t n = 0; n < 8; ++n)
                piece(id++, std::string(k.stem) + two(static_cast<std::int64_t>(n) + 1),
                      std::string(kShades[n]) + " " + k.noun, k.category, n);
        // Perfumes: the gift shop's articles and the thank-you gifts.
        std::int64_t perfumes = 0;
        // Looked up by name, so the perfumes keep their subcategory if the table above is
        // reordered.
        for (const auto& s : c.decorSubcategories)
            if (std::string(s.name) == "perfumes") perfumes = s.id;
        std::vector<std::int64_t> perfumeIds;
        for (std::size_t n = 0; n < 4; ++n) {
            // Added directly and not through piece(), so the four bottles share one price, level
            // and subcategory. Their ids follow the accents, 156 to 159.
            c.decor.push_back({id, "perfume" + two(static_cast<std::int64_t>(n) + 1),
                               std::string(kShades[n]) + " Perfume", 9, perfumes, true, {}, 30, 0,
                               "A bottle of perfume to give away."});
            perfumeIds.push_back(id++);
        }
        c.shopDecor = {{21, perfumeIds}, {20, perfumeIds}};
    }

    void teams() {
        c.teams = {{1, "Team Ruby", "red.png"}, {2, "Team Sapphire", "blue.png"}, {3, "Team Emerald", "green.png"},
                   {4, "Team Topaz", "yellow.png"}};
    }

    // Makes eight players whose clothes, looks and rooms all derive from their index p, then a
    // host based on the first. Needs the wearables index, and the decor ids it writes are those
    // handed out in decor().
    void players() {
        const char* names[] = {"Ann Vale", "Bea Moss", "Cleo Hart", "Dana Reyes",
                               "Eve Lund", "Faye Quill", "Gia Stone", "Hope Marin"};
        const std::int64_t points[] = {500, 1500, 2500, 3200, 4100, 5200, 800, 2000};
        const char* tops[] = {"dress_short", "dress_long", "blouses", "dress_short",
                              "dress_long", "blouses", "dress_short", "dress_long"};
        for (std::size_t p = 0; p < 8; ++p) {
            Player pl;
            pl.key = "10000000000" + std::to_string(1001 + p);
            pl.name = names[p];
            pl.picture = "players/player_" + two(static_cast<std::int64_t>(p) + 1) + ".png";
            pl.points = points[p];
            pl.coins = 3000;
            pl.team = static_cast<std::int64_t>(p % 4) + 1;
            // Rotates through the first five items of a category, so neighbouring players dress
            // differently: for p = 4, k = 0 gives index 4 and k = 1 wraps to 0.
            auto pick = [&](const char* category, std::size_t k) { return item(category, (p + k) % 5); };
            std::vector<std::int64_t> lookA = {pick(tops[p], 0), pick("shoes", 0), pick("earrings", 1)};
            // A blouse covers just the top half, so these players get a skirt as well.
            if (std::string(tops[p]) == "blouses") lookA.push_back(pick("skirts", 0));
            std::vector<std::int64_t> lookB = {pick("dress_short", 2), pick("shoes", 1), pick("necklaces", 0),
                                               pick("purse", 1)};
            std::vector<std::int64_t> pet = {pick("dogs", 0)};
            // The closet holds both looks, the pet and one spare hat, so what a player wears is
            // also owned. The two looks share no item, because their shoes and any mini dresses
            // are picked at different offsets.
            pl.closet = lookA;
            pl.closet.insert(pl.closet.end(), lookB.begin(), lookB.end());
            pl.closet.push_back(pet[0]);
            pl.closet.push_back(pick("hat", 2));
            std::string h = std::to_string(2 + p * 3 % 30), e = std::to_string(1 + p % 15);
            pl.looks.push_back({lookA, h + "," + e + ",25", std::to_string(1 + p % 6) + ",3,4",
                                static_cast<std::int64_t>(1 + p % 9), static_cast<std::int64_t>(3 + p),
                                static_cast<std::int64_t>(2 + p), static_cast<std::int64_t>(1 + p % 6)});
            pl.looks.push_back({lookB, e + "," + h + ",24", "2," + std::to_string(4 + p % 9) + ",6",
                                static_cast<std::int64_t>(2 + p % 8), static_cast<std::int64_t>(5 + p),
                                static_cast<std::int64_t>(3 + p), static_cast<std::int64_t>(2 + p % 5)});
            // Players 0, 3 and 6 have three floors and the rest two.
            pl.floors = p % 3 == 0 ? 3 : 2;
            // Stays within the first four articles of a kind. On floor 1, player 0 gets wall 49,
            // floor 27, rug 100, light 117, seat 126 and plant 143.
            auto decorId = [&](std::int64_t base, std::size_t k) { return base + static_cast<std::int64_t>((p + k) % 4); };
            for (std::int64_t floor = 1; floor <= pl.floors; ++floor) {
                pl.decor.push_back({decorId(48, static_cast<std::size_t>(floor)), floor, 0, 0, 0, 1});
                pl.decor.push_back({decorId(26, static_cast<std::size_t>(floor)), floor, 0, 0, 0, 1});
                pl.decor.push_back({decorId(100, 0), floor, 380, 420, 0, 1});
                pl.decor.push_back({decorId(116, 1), floor, 120, 120, 0, 1.2});
                pl.decor.push_back({decorId(124, 2), floor, 640, 300, 1, -1});
                pl.decor.push_back({decorId(140, 3), floor, 700, 380, 2, 0.9});
                // Odd floors show the first look and even floors the second.
                pl.models.push_back({floor, floor % 2 ? lookA : lookB,
                                     h + "," + e + ",25," + std::to_string(1 + p % 9) + ",2,3,1,4,2,1", 175, 250, 0, 1.25});
            }
            pl.decor.push_back({decorId(108, 0), 0, 0, 0, 0, 1}); // one piece kept in the inventory
            // Holds player indexes, not keys, wrapping at eight: player 7 lists 0, 1 and 4. The
            // offsets 1, 2 and 5 never lead back to the player itself.
            pl.aList = {(p + 1) % 8, (p + 2) % 8, (p + 5) % 8};
            c.players.push_back(std::move(pl));
        }
        // Starts as a copy of the first player, so closet, decor, floors, models and coins carry
        // over. Looks and the A list are cleared, and team 0 matches none of the teams made above,
        // whose ids are 1 to 4.
        Player host = c.players[0];
        host.key = "100000000000002";
        host.name = "Tavi Vennholt";
        host.picture = "players/host.png";
        host.points = 6000;
        host.team = 0;
        host.looks.clear();
        host.aList.clear();
        c.host = std::move(host);
    }

    // Gathers the names of music and pictures that the rest of the catalog refers to, so it has to
    // run after shops(), teams() and players(). City tracks are written out by hand: a city with a
    // new track needs it added here too.
    void files() {
        c.music = {"SGCity_aud.mp3", "SGRunwayLoop.mp3", "camera.mp3", "city_newyork.mp3", "city_paris.mp3"};
        // The sound effects: pellets, coins.
        for (const char* effect : {"Chime.mp3", "Coin.mp3", "CoinDrop.mp3"}) c.music.push_back(effect);
        // Music is optional for a shop, so its presence is checked before the value is read.
        for (const auto& s : c.shops)
            if (s.music && !s.music->empty()) c.music.push_back(*s.music);
        c.otherPictures = {"no_photo.png", "tavi_with_models.png", "add_floor.png"};
        // The pictures message rows show by their kind.
        for (const char* p : {"jewelheart.png", "a_list.png", "tavi.png", "join_team.png"}) c.otherPictures.push_back(p);
        for (const auto& s : c.shops) {
            c.otherPictures.push_back("boutiques/" + s.shortName + ".png");
            c.otherPictures.push_back("boutiques/thumbs/" + s.shortName + "_sm.png");
        }
        for (const auto& t : c.teams) {
            c.otherPictures.push_back("teams/icons/" + t.image);
            c.otherPictures.push_back("teams/large/" + t.image);
        }
        for (const auto& p : c.players) c.otherPictures.push_back(p.picture);
        // The host isn't in c.players, so the loop above doesn't reach this picture.
        c.otherPictures.push_back(c.host.picture);
        // std::unique drops just adjacent repeats, so the sort must come first. A track shared by
        // several shops is then listed once.
        std::sort(c.music.begin(), c.music.end());
        c.music.erase(std::unique(c.music.begin(), c.music.end()), c.music.end());
    }
};

} // namespace

Catalog build() {
    Builder b;
    b.wearables();
    b.styles();
    b.shops();
    b.shopLooks();
    b.decor();
    b.teams();
    b.players();
    b.files();
    // A member of a local object isn't moved on return by itself; without std::move the whole
    // catalog would be copied.
    return std::move(b.c);
}

} // namespace svs::catalog
