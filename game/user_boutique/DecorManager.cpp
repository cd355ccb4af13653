/*
 * Fills the boutique room's layers with the views of one floor at a time and keeps the shell's
 * preloader up while their art loads. init takes the room and drops the boutique held before, so
 * set_boutique has to follow it and show_boutique_floor comes last. Showing a floor builds a view
 * for each piece, adds a default wall or floor covering where the floor has none, and only then
 * asks for the art. Counted views report back by event to pieceLoaded, which hides the preloader
 * at the last one. A show number ties those reports to their floor.
 */
#include "game/user_boutique/DecorManager.h"

#include "rt/core/Event.h"
#include "game/data/Decor.h"
#include "game/data/DecorCategories.h"
#include "rt/display/MovieClip.h"
#include "game/main/MainViewController.h"
#include "game/user_boutique/DecorViewController.h"
#include "game/util/Tracer.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

std::shared_ptr<DecorManager>& slot() {
    static std::shared_ptr<DecorManager> instance;
    return instance;
}

// Null without a room, and then no trace line is written. A child that is there but is no
// container fails the cast and is reported as missing too.
std::shared_ptr<rt::DisplayObjectContainer> child(const std::shared_ptr<rt::MovieClip>& room, const char* name) {
    auto c = room ? std::dynamic_pointer_cast<rt::DisplayObjectContainer>(room->getChildByName(name)) : nullptr;
    if (room && !c) Tracer::out(std::string("DecorManager > init : the room has no ") + name);
    return c;
}

// The place a stacking order asks for among `count` children.
int indexFor(double z, int count) {
    // NaN, infinite and negative orders go to the back, since none of them can be used as a child
    // index.
    if (!std::isfinite(z) || z < 0) return 0;
    // The limit is applied while the value is still a double, so a huge order cannot overflow the
    // int. With 5 children, 2.7 gives 2, and 9 gives 5, which is the place on top of them all.
    return static_cast<int>(std::min<double>(std::floor(z), count));
}

void preloader(bool shown) {
    if (auto shell = MainViewController::getInstance()) {
        if (shown) shell->show_preloader();
        else shell->hide_preloader();
    }
}

} // namespace

std::shared_ptr<DecorManager> DecorManager::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_shared<DecorManager>();
    return s;
}

void DecorManager::resetForTests() { slot().reset(); }

bool DecorManager::not_wall_floor(const DecorViewController& v) {
    auto category = v.category();
    return category != DecorCategories::WALLS && category != DecorCategories::FLOORS;
}

void DecorManager::init(const std::shared_ptr<rt::MovieClip>& room) {
    // Clears the previous room's layers while they are still held. It also forgets the boutique,
    // so a layout set before init would be lost.
    reset();
    view = room;
    wallContainer = child(room, "wallContainer");
    mirrorContainer = child(room, "mirrorContainer");
    floorContainer = child(room, "floorContainer");
    rugContainer = child(room, "rugContainer");
    decorContainer = child(room, "decorContainer");
    lightsContainer = child(room, "lightsContainer");
    // The wardrobe panel opens over the room only to dress a model.
    if (auto panel = room ? room->getChildByName("model_ui") : nullptr) panel->setVisible(false);
}

void DecorManager::set_boutique(const UserBoutiquePtr& b) { boutique = b; }

// The fallback is the decor layer: unknown categories land there, and so does the empty category
// of a piece without an article.
std::shared_ptr<rt::DisplayObjectContainer> DecorManager::layerFor(const std::string& category) const {
    if (category == DecorCategories::WALLS) return wallContainer;
    if (category == DecorCategories::FLOORS) return floorContainer;
    if (category == "mirrors") return mirrorContainer;
    if (category == "rugs") return rugContainer;
    if (category == "lights") return lightsContainer;
    return decorContainer;
}

void DecorManager::clearFloor() {
    // From here on pieceLoaded ignores art still on its way for the earlier floor, so it cannot be
    // added to the new floor's count.
    ++show_;
    decors.clear();
    wall.reset();
    floor.reset();
    total_assets = loaded_assets = 0;
    for (const auto& layer : {decorContainer, rugContainer, mirrorContainer, lightsContainer, floorContainer,
                              wallContainer})
        if (layer) layer->removeChildren();
}

void DecorManager::addView(const std::shared_ptr<DecorViewController>& v, bool counted) {
    auto category = v->category();
    auto layer = layerFor(category);
    if (!layer) return;
    if (category == DecorCategories::WALLS || category == DecorCategories::FLOORS) {
        layer->addChild(v);
    } else {
        if (layer == decorContainer) {
            layer->setX(0);
            layer->setY(0);
        }
        // The index is limited by the children present at this moment, so the order in which
        // pieces are added matters: a piece of order 4 added to an empty layer gets index 0.
        layer->addChildAt(v, indexFor(v->data()->z_pos, layer->numChildren()));
    }
    if (!counted) return;
    // The manager holds these views in decors, so a shared pointer captured in their listeners
    // would make a cycle that keeps both alive.
    std::weak_ptr<DecorManager> weak = weak_from_this();
    const std::uint64_t show = show_;
    v->addEventListener(EVENT_DECOR_LOADED, rt::ListenerId::keyed(this, "loaded"), [weak, show](rt::Event&) {
        if (auto s = weak.lock()) s->pieceLoaded(show);
    });
}

void DecorManager::show_boutique_floor(std::int64_t f) {
    // Runs before the check below, so asking for a floor that is not loaded leaves an empty room
    // with currentFloor already set to it.
    clearFloor();
    currentFloor = f;
    if (!boutique || !boutique->floor_loaded(f)) {
        Tracer::out("DecorManager > show_boutique_floor : floor " + std::to_string(f) + " is not loaded");
        return;
    }
    auto pieces = boutique->get_decor_for_floor(f);
    total_assets = static_cast<int>(pieces.size());
    // Only for a floor with pieces: the preloader is hidden by a piece's report, and an empty
    // floor gets none.
    if (total_assets > 0) preloader(true);
    std::vector<std::shared_ptr<DecorViewController>> views;
    for (const auto& piece : pieces) {
        auto v = DecorViewController::create(piece);
        addView(v, true);
        auto category = v->category();
        if (category == DecorCategories::WALLS) wall = piece;
        else if (category == DecorCategories::FLOORS) floor = piece;
        else decors.push_back(v);
        // Walls and floor coverings are kept out of decors, so this list is what reaches them when
        // the art is requested.
        views.push_back(v);
    }
    // Without a wall or floor covering of its own the floor shows the default one.
    auto defaults = [&](const std::shared_ptr<UserDecor>& own, const DecorPtr& article) {
        // Null means that nothing was replaced, and the callers below then keep the floor's own
        // piece.
        if (own) return std::shared_ptr<UserDecor>();
        auto piece = article->newInstance();
        // An id of 0 marks a piece without a server record; DecorViewController::setScale does not
        // save such a piece.
        piece->id = 0;
        piece->floor = f;
        piece->x_pos = piece->y_pos = piece->z_pos = 0;
        auto layer = layerFor(article->category);
        if (layer) layer->removeChildren();
        auto v = DecorViewController::create(piece);
        // Not counted, because total_assets holds the floor's own pieces only; a report from a
        // default piece would hide the preloader too early.
        addView(v, false);
        views.push_back(v);
        return piece;
    };
    if (auto w = defaults(wall, Decor::getDefaultWall())) wall = w;
    if (auto fl = defaults(floor, Decor::getDefaultFloor())) floor = fl;
    // The art is asked for last: a cached package answers at once.
    for (const auto& v : views) v->loadAsset();
    Tracer::out("DecorManager > show_boutique_floor : floor " + std::to_string(f) + ", " +
                std::to_string(total_assets) + " pieces; its models come with the editor's model views");
}

void DecorManager::pieceLoaded(std::uint64_t show) {
    if (show != show_) return;
    // With 3 pieces the first two reports only count, and the third hides the preloader. Failed
    // art reports as well, so it does not hold up the count.
    if (++loaded_assets == total_assets) preloader(false);
}

void DecorManager::decor_purchased(const std::shared_ptr<UserDecor>& userDecor) {
    Tracer::out("DecorManager > decor_purchased : piece " + std::to_string(userDecor ? userDecor->id : 0) +
                " bought; placing a bought piece comes with the editor's placing");
}

void DecorManager::place_first_model() { Tracer::out("DecorManager > place_first_model : not part of this build"); }
void DecorManager::place_second_model() { Tracer::out("DecorManager > place_second_model : not part of this build"); }
void DecorManager::dress_first_model() { Tracer::out("DecorManager > dress_first_model : not part of this build"); }
void DecorManager::dress_second_model() { Tracer::out("DecorManager > dress_second_model : not part of this build"); }

std::shared_ptr<rt::DisplayObject> DecorManager::hide_transform_box() { return nullptr; }

void DecorManager::reshow_transform_box(const std::shared_ptr<rt::DisplayObject>&) {}

void DecorManager::reset() {
    // Has to come before clearFloor, which zeroes both counts and makes the outstanding reports
    // stale, so none of them would hide the preloader any more.
    if (total_assets > loaded_assets) preloader(false);
    clearFloor();
    currentFloor = 0;
    view.reset();
    boutique.reset();
    wallContainer = mirrorContainer = floorContainer = rugContainer = decorContainer = lightsContainer = nullptr;
}

} // namespace game
