/*
 * Shows one piece of decor: loadAsset asks the art cache for the article's package, and
 * assetLoaded puts the art into a holder, centred for ordinary decor or stretched for walls and
 * floor coverings. An answer counts only while its request number is still current. Success,
 * failure and a piece with nothing to load all end in loaded, whose event DecorManager counts to
 * take its preloader down. setScale goes the other way, from the view back to the record and the
 * server.
 */
#include "game/user_boutique/DecorViewController.h"

#include "game/asset/AssetManager.h"
#include "rt/core/Event.h"
#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/user_boutique/DecorManager.h"
#include "game/util/Tracer.h"

namespace game {

std::shared_ptr<DecorViewController> DecorViewController::create(const std::shared_ptr<UserDecor>& piece) {
    return std::make_shared<DecorViewController>(piece);
}

DecorViewController::DecorViewController(const std::shared_ptr<UserDecor>& piece)
    : UserBoutiqueObjectViewController(piece), piece_(piece) {
    scale_min = MIN_SCALE;
    scale_max = MAX_SCALE;
    setName("decor_" + std::to_string(piece ? piece->id : 0));
}

std::string DecorViewController::category() const {
    auto article = piece_ ? piece_->decor() : nullptr;
    return article ? article->category : std::string();
}

void DecorViewController::loadAsset() {
    // Taken before the early return below, so each call, even one with nothing to load, gets a
    // request number of its own.
    const std::uint64_t request = nextRequest();
    auto article = piece_ ? piece_->decor() : nullptr;
    if (!article || article->swf.empty()) {
        Tracer::out("DecorViewController > loadAsset : piece " + std::to_string(piece_ ? piece_->id : 0) +
                    " has no art to load");
        // Reports at once, inside this call, so that a piece without art still counts as finished.
        loaded();
        return;
    }
    // Weak, so a pending request does not keep a removed view alive; the callbacks lock it and
    // then compare the request number.
    std::weak_ptr<DecorViewController> weak = std::static_pointer_cast<DecorViewController>(shared_from_this());
    AssetManager::getInstance().getAssetFor(
        article->swf, AssetRequester::make(
                          [weak, request](const std::shared_ptr<rt::DisplayObject>& art, const std::string& url) {
                              auto s = weak.lock();
                              if (s && s->current(request)) s->assetLoaded(art, url);
                          },
                          [weak, request](const std::string& url) {
                              auto s = weak.lock();
                              if (s && s->current(request)) s->loadFailed(url);
                          }));
}

void DecorViewController::assetLoaded(const std::shared_ptr<rt::DisplayObject>& art, const std::string&) {
    // An answer without art sets nothing up but still reports, as a failed load does.
    if (!art) return loaded();
    if (DecorManager::not_wall_floor(*this)) setup_decor(art);
    else setup_wall(art);
    loaded();
}

void DecorViewController::loadFailed(const std::string& url) {
    Tracer::out("DecorViewController > loadFailed : " + url + "; the piece shows nothing");
    loaded();
}

void DecorViewController::setScale() {
    // Without a holder there is no scale to read, so the record keeps the one it has.
    if (!asset || !piece_) return;
    piece_->scale = asset->scaleX();
    // A piece not owned yet (a default wall or floor, a piece still in the
    // browser) has no server record to save.
    if (piece_->id <= 0) return;
    if (auto server = DataManager::getInstance()) server->position_decor(piece_);
    else Tracer::out("DecorViewController > setScale : no server client; piece " + std::to_string(piece_->id));
}

void DecorViewController::setup_decor(const std::shared_ptr<rt::DisplayObject>& art) {
    // Measured in the art's own coordinates, so the size does not include any scale the art or its
    // parents carry.
    auto size = art->getBounds(art.get());
    artWidth = size.width;
    artHeight = size.height;
    // A height of 0 gives a ratio of 0 instead of a division by zero.
    ratio = artHeight > 0 ? artWidth / artHeight : 0;
    centre_in_holder(art);
    // A press on a transparent part of the art still reaches the view.
    auto hit = std::make_shared<rt::Sprite>();
    hit->setName("hit_area");
    hit->graphics().beginFill(0xFFFFFF, 0);
    // Drawn around the origin to lie over the centred art: for art 200 by 100 it runs from -100 to
    // 100 across and from -50 to 50 down.
    hit->graphics().drawRect(-artWidth / 2, -artHeight / 2, artWidth, artHeight);
    hit->graphics().endFill();
    // Relies on the holder being in place already, so it has to stay after centre_in_holder. As a
    // child of the holder the rectangle scales with the art.
    asset->addChild(hit);
}

void DecorViewController::setup_wall(const std::shared_ptr<rt::DisplayObject>& art) {
    auto holder = std::make_shared<rt::Sprite>();
    holder->setName("asset");
    holder->addChild(art);
    auto main = Main::getInstance();
    // When there is no Main the ordinary wall height is used.
    bool dressing = main && main->current_section == Constants::SECTION_DRESSING_ROOM;
    holder->setScaleX(WALL_STRETCH_X);
    holder->setScaleY(dressing ? DRESSING_ROOM_WALL_STRETCH_Y : WALL_STRETCH_Y);
    setHolder(holder);
}

void DecorViewController::loaded() {
    rt::Event e(DecorManager::EVENT_DECOR_LOADED);
    dispatchEvent(e);
}

} // namespace game
