#pragma once
// A boutique article for sale (wall, floor covering, rug, mirror, light and
// the other decor) with the player's owned pieces of it. Read from the decor
// object every decor script sends; keys without a field of their own are
// kept as extra properties under their own names.
#include "rt/data/JsonValue.h"
#include "game/data/PurchasableObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class UserDecor;

class Decor : public PurchasableObject {
public:
    // SERVER_IMAGES + "decor/" + lower-cased file name + ".png".
    std::string png;
    std::string category;
    // Blanks replaced by "_"; nothing when empty or absent.
    std::optional<std::string> subcategory;
    std::int64_t decor_category_id = 0;
    std::int64_t decor_subcategory_id = 0;
    bool available = false;
    // The owned pieces, in the order they were added.
    std::vector<std::shared_ptr<UserDecor>> userDecors;
    // Keys of the decor object that have no field (z_pos included), as sent.
    rt::JsonValue extras = rt::JsonValue::object();

    static std::shared_ptr<Decor> parseServerData(const rt::JsonValue& o);
    // A message's decor gift: Item_ID, Item_Name, cost, Item_Desc.
    static std::shared_ptr<Decor> parseMessageItem(const rt::JsonValue& o);
    // The default wall (48, "wall01") and floor (33, "floor08").
    static std::shared_ptr<Decor> getDefaultWall();
    static std::shared_ptr<Decor> getDefaultFloor();

    // Completes a gift from the gift acceptance reply: categoryName, filename.
    void addAcceptGiftParams(const rt::JsonValue& o);
    // Copies name, cost_fcash, price (= cost_fcash), description and level
    // from the shop's record of the same article.
    void addPurchaseData(const Decor& shopRecord);
    // Lists the piece and points it back at this article.
    void addInstance(const std::shared_ptr<UserDecor>& piece);
    // A piece of this article that is not listed (it holds the article).
    std::shared_ptr<UserDecor> newInstance();

    bool owned() const { return !userDecors.empty(); }
    std::size_t decorsPlaced() const;
    std::size_t decorsAvailable() const { return userDecors.size() - decorsPlaced(); }
    // The first piece on no floor, or nullptr.
    std::shared_ptr<UserDecor> getAvailableUserDecor() const;
    bool isWallFloor() const;

    // Sets swf and png from an art file name (lower-cased first); a name
    // that, lower-cased, is not made of a-z, 0-9, "_" and "-" only leaves
    // both empty (the piece then has no art).
    void setFile(const std::string& filename);
    static bool isSafeFileName(const std::string& lowerCased);
    std::string toString() const;

private:
    std::shared_ptr<Decor> self();
};

using DecorPtr = std::shared_ptr<Decor>;

} // namespace game
