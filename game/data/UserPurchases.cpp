// What the player owns beyond the closet's and the inventory's filing: the
// screens that hear of a bought item, decor gifts, the player's boutique
// layout with its decor inventory, another boutique floor, and the address
// of the boutique's thumbnail.
#include "game/data/UserData.h"

#include "game/avatar/DressingRoom.h"
#include "game/data/DataManager.h"
#include "rt/data/FormFields.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/ScreenController.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

namespace game {

namespace {

std::string section() {
    auto main = Main::getInstance();
    return main ? main->current_section : std::string();
}

void trace(const std::string& text) { Tracer::out("UserData > " + text); }

// An id as one segment of an address: whatever it holds, it names no other address.
std::string segment(const std::string& id) {
    std::string escaped = rt::FormFields::escape(id), out;
    for (char c : escaped) out += c == '+' ? std::string("%20") : std::string(1, c);
    return out;
}

// Whether a screen that may not be part of this build is there.
bool present(const std::function<bool()>& probe, const char* what) {
    if (probe) return probe();
    trace(std::string(what) + " is not part of this build yet");
    return false;
}

} // namespace

void UserData::tell_item_purchased(const ItemPtr& item) {
    if (present(hooks.photoStudioOpen, "the photo studio")) {
        if (hooks.purchasedBg) hooks.purchasedBg(item);
        else trace("the photo studio is open but hears of no background");
        return;
    }
    if (section() == "boutique") {
        auto main = Main::getInstance();
        auto shop = main ? main->screen_controller : nullptr;
        if (shop && shop->hasShowDressingRoomTip()) shop->showDressingRoomTip();
        return;
    }
    if (!present(hooks.wardrobePanelExists, "the wardrobe panel")) return;
    if (DressingRoom::item_is_style(*item)) {
        if (hooks.styleItemPurchased) hooks.styleItemPurchased(item->id);
        else trace("the wardrobe panel hears of no style purchase");
    } else if (hooks.closetItemPurchased) {
        hooks.closetItemPurchased(item);
    } else {
        trace("the wardrobe panel hears of no closet purchase");
    }
}

void UserData::accept_decor_gift(const DecorPtr& decor, std::int64_t userDecorId) {
    if (!decor) return;
    auto piece = add_to_decor_inventory(decor, userDecorId);
    if (section() != "my_boutique") return;
    if (hooks.decorGift) hooks.decorGift(piece);
    else trace("accept_decor_gift : the boutique editor is not part of this build yet");
}

void UserData::set_user_boutique(const UserBoutiquePtr& b) {
    if (!b) {
        trace("set_user_boutique : no boutique; the one held and the inventory stay");
        return;
    }
    boutique = b;
    // The layout holds every owned instance, placed or not.
    if (b->decors) decor_inventory = *b->decors;
    else trace("set_user_boutique : the layout holds no decor inventory; the one held stays");
}

void UserData::do_boutique_floor_purchase() {
    if (section() == "my_boutique" && hooks.myBoutiqueAddFloor) {
        hooks.myBoutiqueAddFloor();
        return;
    }
    if (section() == "my_boutique") trace("do_boutique_floor_purchase : no boutique editor; the layout gets the floor");
    if (boutique) boutique->add_floor();
    else trace("do_boutique_floor_purchase : no boutique layout loaded");
}

std::string UserData::my_boutique_url() const {
    return Util::fresh_url(Constants::UGC_SERVER_IMAGES + "my_boutique_thumbs/" + segment(DataManager::user_id) + ".png");
}

} // namespace game
