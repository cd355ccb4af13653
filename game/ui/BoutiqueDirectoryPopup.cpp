// The board of shops ("boutique_directory"): one tile per open shop of the
// global shop list that the art has a tile for, each opening its shop, and
// the locks of the shops the player's level or mini level has not reached.
// A lock is only shown: a locked shop still opens.
#include "game/ui/Pop_Up.h"

#include "game/cities/CityManager.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "game/main/Neighbours.h"
#include "game/ui/PopupControls.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

using C = PopupControls;

// The shops of the board, in the order of the global shop list.
std::vector<BoutiqueDataPtr> boardShops() {
    std::vector<BoutiqueDataPtr> out;
    auto cities = CityManager::existing();
    if (!cities) {
        Tracer::out("Pop_Up > boutique_directory : no city list yet");
        return out;
    }
    for (const auto& shop : cities->boutiques)
        if (shop && shop->isOpen && shop->short_name != "dressing_room") out.push_back(shop);
    return out;
}

} // namespace

void Pop_Up::setup_boutique_directory(const std::shared_ptr<rt::MovieClip>& p, const Args&) {
    boutiqueDirectory_ = p;
    std::weak_ptr<Pop_Up> weak = weak_from_this();
    for (const auto& shop : boardShops()) {
        auto tile = p->getChildByName(shop->short_name);
        if (!tile) continue;
        std::weak_ptr<rt::DisplayObject> weakTile = tile;
        C::onTap(tile, "boutique_directory:shop", [weak, weakTile] {
            auto s = weak.lock();
            auto t = weakTile.lock();
            if (!s || !t) return;
            Neighbours::call(Neighbours::get().setupBoutiqueByName, "the shop manager's setup_boutique_by_name",
                             t->name());
            // The shop's section change has usually closed the board already.
            if (C::onScreen(t->parent())) s->remove_pop_up(t);
        });
    }
    show_shop_locks(p);
}

void Pop_Up::show_shop_locks(const std::shared_ptr<rt::MovieClip>& board) {
    if (!board) return;
    auto user = UserData::getInstance();
    for (const auto& shop : boardShops()) {
        if (!board->getChildByName(shop->short_name)) continue;
        auto lock = board->getChildByName(shop->short_name + "_lock");
        if (!lock) continue;
        // The lock lies over its tile and only shows: the tap goes through to the shop.
        lock->setMouseEnabled(false);
        if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(lock)) c->setMouseChildren(false);
        // The mini level decides when the shop has both.
        if (shop->level > 0) lock->setVisible(user->level < shop->level);
        if (shop->mini_level > -1) lock->setVisible(user->mini_level < shop->mini_level);
    }
}

void Pop_Up::update_shop_locks() {
    auto board = boutiqueDirectory_.lock();
    if (C::onScreen(board.get())) show_shop_locks(board);
}

} // namespace game
