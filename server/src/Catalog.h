#pragma once
// The seed catalogue as plain data, made by rules rather than by hand: the
// seeder writes it into the database and the art generator makes the
// resource files it names.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace svs::catalog {

// File extension of an art package.
inline constexpr const char* kArtExtension = ".svart";

struct City {
    std::int64_t id;
    std::string name;
    std::int64_t level, points;
    std::string music;
};

struct Item {
    std::int64_t id;
    std::string title, category;
    std::int64_t closetCategory;
    std::string swf; // art package file name under swf/boutique_items/
    std::string png; // picture file name under images/product_png/
    std::int64_t price, level;
    std::string description;
    std::optional<std::string> restrictions;
    bool freeOffer = false;
};

struct Shop {
    std::int64_t id, cityId;
    std::string name, shortName;
    double order;
    std::int64_t level;
    std::optional<std::int64_t> miniLevel; // unset: an empty MINILEVEL
    bool open;
    std::int64_t category;
    std::optional<std::string> closetCategories, dressType, music;
    std::int64_t backgroundSwf;
    std::string models; // JSON: [{position, scale, items: [ids], styles, colors, ...}]
};

struct CatalogList {
    std::int64_t shopId; // a shop, or 100 (styles) / 101 (photo backgrounds)
    std::vector<std::int64_t> items;
};

struct ShopLook {
    std::int64_t id, shopId;
    std::string png; // under images/Looks/
    std::int64_t dressType;
    std::vector<std::int64_t> items;
};

struct DecorCategory {
    std::int64_t id;
    std::string name;
};
struct DecorSubcategory {
    std::int64_t id;
    std::string name;
    std::int64_t categoryId;
};

struct Decor {
    std::int64_t id;
    std::string filename; // lower-cased for the art and picture files
    std::string name;
    std::int64_t categoryId;
    std::optional<std::int64_t> subcategoryId;
    bool available;
    std::optional<std::string> restrictions;
    std::int64_t cost, level;
    std::string description;
};

struct Team {
    std::int64_t id;
    std::string name, image;
};

struct PlacedDecor {
    std::int64_t decorId, floor;
    double x, y, z, scale;
};

struct Model {
    std::int64_t floor;
    std::vector<std::int64_t> items;
    std::string styles;
    double x, y, z, scale;
};

struct PlayerLook {
    std::vector<std::int64_t> items;
    std::string styles, colors;
    std::int64_t skintone, eyeshade, eyebrows, blush;
};

// A house player: keeps the runway, the contestant bar and visits lively.
struct Player {
    std::string key, name, picture; // picture under images/
    std::int64_t points, coins, team;
    std::vector<std::int64_t> closet;
    std::vector<PlayerLook> looks;
    std::int64_t floors;
    std::vector<PlacedDecor> decor;
    std::vector<Model> models;
    std::vector<std::size_t> aList; // indexes of other house players
};

struct Catalog {
    std::vector<City> cities;
    std::vector<Shop> shops;
    std::vector<Item> items;
    std::vector<CatalogList> lists;
    std::vector<ShopLook> looks;
    std::vector<DecorCategory> decorCategories;
    std::vector<DecorSubcategory> decorSubcategories;
    std::vector<Decor> decor;
    std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> shopDecor;
    std::vector<Team> teams;
    std::vector<Player> players;
    // The host of the boutique directory, the game's guide: a launched
    // boutique to visit, but no looks, team or A-List.
    Player host;
    std::vector<std::string> music;          // files under music/
    std::vector<std::string> otherPictures;  // files under images/ (with sub-folders)
};

Catalog build();

} // namespace svs::catalog
