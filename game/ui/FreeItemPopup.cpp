/*
 * Offers the free item in a popup that is built once and kept. open_popup reads the offer from the
 * request client, calls build when there is no popup yet, and hands the result to the main view.
 * build takes the clip from the game assets, writes the text, asks the art cache for the picture
 * and wires the accept button. The picture arrives later through item_image_loaded, and the button
 * leads to show_offer.
 */
#include "game/ui/FreeItemPopup.h"

#include "game/asset/AssetManager.h"
#include "game/asset/AssetRequester.h"
#include "game/data/DataManager.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/External.h"
#include "game/main/MainViewController.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

namespace game {

namespace {

// The single instance lives in a function static, made at first use. resetForTests empties the
// same slot, so the next getInstance makes a fresh object.
std::shared_ptr<FreeItemPopup>& slot() {
    static std::shared_ptr<FreeItemPopup> instance;
    return instance;
}

void trace(const std::string& text) { Tracer::out("FreeItemPopup > " + text); }

} // namespace

std::shared_ptr<FreeItemPopup> FreeItemPopup::getInstance() {
    auto& s = slot();
    // The object has to be owned by a shared_ptr, because build relies on weak_from_this for its
    // callbacks.
    if (!s) s = std::make_shared<FreeItemPopup>();
    return s;
}

void FreeItemPopup::resetForTests() { slot().reset(); }

void FreeItemPopup::open_popup() {
    trace("open_popup");
    auto dm = DataManager::getInstance();
    // A missing client counts as having no offer. The check below must stay ahead of build, which
    // reads free_item without testing it.
    free_item = dm ? dm->free_item() : nullptr;
    if (!free_item) {
        trace("open_popup : no free item today");
        return;
    }
    auto shell = MainViewController::getInstance();
    if (!shell) return;
    // A failed build leaves popup null, so the next opening tries again.
    if (!popup && !build()) return;
    shell->addPopup(popup);
}

bool FreeItemPopup::build() {
    auto shell = MainViewController::getInstance();
    // A missing main view, a missing asset and an asset that is not a MovieClip all end in the
    // same null and the same refusal.
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(shell ? shell->get_game_asset(SYMBOL) : nullptr);
    if (!clip) {
        trace("open_popup : the game assets hold no " + SYMBOL + " yet; nothing shown");
        return false;
    }
    popup = clip;
    popup->setName(SYMBOL);
    if (auto txt = std::dynamic_pointer_cast<rt::TextField>(popup->getChildByName("item_txt"))) {
        rt::TextFormat bold;
        bold.font = "gill_sans_bold";
        bold.bold = true;
        txt->setDefaultTextFormat(bold);
        txt->setEmbedFonts(true);
        txt->setText("FREE! " + free_item->name + ".");
    }
    // The button's handler hangs on the popup, which this object owns, so a strong reference here
    // would form a cycle. It would also let a waiting picture request prolong the object's life.
    std::weak_ptr<FreeItemPopup> weak = weak_from_this();
    // The request follows the assignment of popup, so even an answer given during this call finds
    // the clip it belongs in.
    AssetManager::getInstance().getAssetFor(
        Util::url_with_http(free_item->model_png_url),
        AssetRequester::make(
            [weak](const std::shared_ptr<rt::DisplayObject>& picture, const std::string& url) {
                if (auto s = weak.lock()) s->item_image_loaded(picture, url);
            },
            [weak](const std::string& url) {
                if (auto s = weak.lock()) s->item_image_load_failed(url);
            }));
    if (auto accept = popup->getChildByName("accept_btn")) {
        Util::simpleButton(accept, [weak] {
            if (auto s = weak.lock()) s->show_offer();
        });
    }
    return true;
}

void FreeItemPopup::item_image_loaded(const std::shared_ptr<rt::DisplayObject>& picture, const std::string&) {
    auto box = popup ? std::dynamic_pointer_cast<rt::DisplayObjectContainer>(popup->getChildByName("item_image")) : nullptr;
    if (!box || !picture) return;
    Util::scaleAndCenterDisplayObject(picture, IMAGE_BOX, IMAGE_BOX);
    box->addChild(picture);
}

void FreeItemPopup::item_image_load_failed(const std::string& url) {
    trace("item_image_load_failed : " + url + "; the popup shows without a picture");
}

void FreeItemPopup::show_offer() {
    // Only the layer is emptied; the popup member keeps the built clip for another opening.
    if (auto shell = MainViewController::getInstance()) shell->removePopups();
    External::openFreeItemOffer();
}

} // namespace game
