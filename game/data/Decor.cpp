/*
 * Turns server objects, message gifts and two fixed defaults into articles, then tracks which of
 * the player's pieces stand on a floor. Art names from all these sources pass through setFile(),
 * so swf and png are either both set or both empty. A message gift starts without category or art
 * and gets them from addAcceptGiftParams(). Pieces enter the list through addInstance(), and the
 * counts are worked out from their floor at each call. Linking a piece needs an article already
 * held by a shared_ptr.
 */
#include "game/data/Decor.h"

#include "game/data/DecorCategories.h"
#include "game/data/LooseRead.h"
#include "game/data/UserDecor.h"
#include "game/main/Constants.h"
#include "game/util/Tracer.h"

#include <algorithm>

namespace game {

namespace {

// Takes its argument by value, so the caller's string keeps its blanks.
std::string blanksToUnderscores(std::string s) {
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

// The instance keys of a layout's decor entry, read by UserDecor.
bool isInstanceKey(const std::string& key) {
    return key == "userDecorId" || key == "floor" || key == "x_pos" || key == "y_pos" || key == "scale";
}

// Sets id, art and category only; name, price and level keep their defaults.
std::shared_ptr<Decor> withFile(std::int64_t id, const std::string& file, const std::string& category) {
    auto d = std::make_shared<Decor>();
    d->id = id;
    d->setFile(file);
    d->category = category;
    return d;
}

} // namespace

// The cast is needed because shared_from_this() comes from a base class. It throws
// std::bad_weak_ptr when no shared_ptr owns the article, so articles are made with make_shared,
// not on the stack.
std::shared_ptr<Decor> Decor::self() { return std::static_pointer_cast<Decor>(shared_from_this()); }

// The empty test is needed because all_of answers true for an empty range. Upper case is refused,
// so callers lower the name first, as setFile() does.
bool Decor::isSafeFileName(const std::string& file) {
    return !file.empty() && std::all_of(file.begin(), file.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

void Decor::setFile(const std::string& filename) {
    std::string file = loose::lower(filename);
    // The name becomes part of an address on the resource server: anything
    // but letters, digits, "_" and "-" (a slash, dots, a query) is refused.
    if (!isSafeFileName(file)) {
        if (!filename.empty()) Tracer::out("Decor > setFile : refused the art file name \"" + filename + "\"");
        // Clearing both drops art set by an earlier call. "Wall 01" ends here because of its
        // blank, while "Wall01" passes as "wall01".
        swf.clear();
        png.clear();
        return;
    }
    swf = Constants::SERVER_DECOR + file + Constants::ART_EXTENSION;
    png = Constants::SERVER_IMAGES + "decor/" + file + ".png";
}

std::shared_ptr<Decor> Decor::parseServerData(const rt::JsonValue& o) {
    auto d = std::make_shared<Decor>();
    for (const auto& [key, value] : o.members()) {
        if (key == "decorId") d->id = value.asInt();
        else if (key == "filename") d->setFile(loose::text(value));
        else if (key == "categoryName") d->category = loose::text(value);
        else if (key == "subcategoryName") {
            // "wall art" is stored as "wall_art", the form
            // DecorCategories::subcategory_name_for_id() also returns.
            std::string sub = loose::text(value);
            d->subcategory = sub.empty() ? std::nullopt : std::optional<std::string>(blanksToUnderscores(sub));
        } else if (key == "available") d->available = value.equalsOne();
        else if (key == "restrictions") d->restrictions = loose::codes(value);
        else if (isInstanceKey(key)) continue;
        else if (key == "name") d->name = loose::text(value);
        else if (key == "description") d->description = loose::text(value);
        else if (key == "cost_fcash") d->cost_fcash = value.asInt();
        else if (key == "level") d->level = value.asInt();
        else if (key == "decor_category_id") d->decor_category_id = value.asInt();
        else if (key == "decor_subcategory_id") d->decor_subcategory_id = value.asInt();
        else d->extras.set(key, value);
    }
    // Set after the loop because cost_fcash may come at any place among the members.
    d->price = d->cost_fcash;
    return d;
}

std::shared_ptr<Decor> Decor::parseMessageItem(const rt::JsonValue& o) {
    auto d = std::make_shared<Decor>();
    d->id = o["Item_ID"].asInt();
    d->name = loose::text(o["Item_Name"]);
    d->setPrice(o["cost"].asInt());
    d->description = loose::text(o["Item_Desc"]);
    return d;
}

std::shared_ptr<Decor> Decor::getDefaultWall() { return withFile(48, "wall01", DecorCategories::WALLS); }

std::shared_ptr<Decor> Decor::getDefaultFloor() { return withFile(33, "floor08", DecorCategories::FLOORS); }

// Replaces category and art together; id, name and price stay as parseMessageItem() read them.
void Decor::addAcceptGiftParams(const rt::JsonValue& o) {
    category = loose::text(o["categoryName"]);
    setFile(loose::text(o["filename"]));
}

// Id, category, art and owned pieces are left alone.
void Decor::addPurchaseData(const Decor& shop) {
    name = shop.name;
    cost_fcash = shop.cost_fcash;
    price = shop.cost_fcash;
    description = shop.description;
    level = shop.level;
}

void Decor::addInstance(const std::shared_ptr<UserDecor>& piece) {
    // Keeps null out of the list, since decorsPlaced() and getAvailableUserDecor() dereference
    // each entry unchecked.
    if (!piece) return;
    userDecors.push_back(piece);
    piece->setDecor(self(), false);
}

// The new piece counts in owned() and decorsPlaced() only once addInstance() has listed it.
std::shared_ptr<UserDecor> Decor::newInstance() {
    auto piece = std::make_shared<UserDecor>();
    piece->setDecor(self(), true);
    return piece;
}

// Pieces on floors 0, 2 and 1 give 2 placed, which leaves 1 for decorsAvailable().
std::size_t Decor::decorsPlaced() const {
    return static_cast<std::size_t>(
        std::count_if(userDecors.begin(), userDecors.end(), [](const auto& p) { return p->floor > 0; }));
}

std::shared_ptr<UserDecor> Decor::getAvailableUserDecor() const {
    for (const auto& p : userDecors)
        if (p->floor == 0) return p;
    return nullptr;
}

bool Decor::isWallFloor() const { return category == DecorCategories::WALLS || category == DecorCategories::FLOORS; }

std::string Decor::toString() const {
    return std::to_string(id) + ":" + name + ":" + swf + ":" + category + ":" + subcategory.value_or("") + ":" +
           std::to_string(price) + ":" + std::to_string(level) + ":" + (available ? "1" : "0") + ":" +
           std::to_string(userDecors.size());
}

} // namespace game
