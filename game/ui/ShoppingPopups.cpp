// The buy popup with its picture and bought badge, and "already_own".
#include "game/ui/Pop_Up.h"

#include "game/asset/AssetDataObject.h"
#include "game/asset/AssetManager.h"
#include "game/asset/AssetRequester.h"
#include "rt/art/Loader.h"
#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/TextField.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/External.h"
#include "game/ui/PopupControls.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

#include <algorithm>

namespace game {

namespace {

using C = PopupControls;

// Fits a picture that has arrived into a new holder: the picture's visible
// part is moved to the holder's corner, the holder scaled to fit the box of
// 162 by 182 and centred in it, 5 in from the corner of swfContainer. A
// popup that has closed meanwhile takes nothing.
void fitPicture(const std::weak_ptr<rt::MovieClip>& weakPopup, const std::shared_ptr<rt::DisplayObject>& picture) {
    // The load holds the popup weakly, so this lock can come back empty. Whether the popup is
    // still up has to be asked here, at arrival, since any time may have passed since the request.
    auto p = weakPopup.lock();
    if (!picture) return;
    if (!C::onScreen(p.get())) {
        Tracer::out("Pop_Up > picture : the popup has closed; the picture is dropped", false);
        return;
    }
    auto box = C::container(p, "swfContainer");
    if (!box) return;
    constexpr double kW = 162, kH = 182, kMargin = 5;
    auto holder = std::make_shared<rt::Sprite>();
    holder->setName("picture_holder");
    holder->addChild(picture);
    // The visible area is tried first. When it comes back empty, the picture's bounds in its own
    // coordinates stand in.
    rt::Rectangle r = Util::getVisibleBoundingRectForAsset(picture);
    if (r.isEmpty()) r = picture->getBounds(picture.get());
    if (r.width > 0 && r.height > 0) {
        // Shifting the picture by the rectangle's corner brings that corner to the holder's
        // origin, so the placing below needs no further offset. A corner at (-20, 10) moves the
        // picture 20 right and 10 up.
        picture->setX(picture->x() - r.x);
        picture->setY(picture->y() - r.y);
        // The smaller ratio keeps the proportions and fits both sides. A picture of 324 by 182
        // gives min(0.5, 1) = 0.5, is drawn 162 by 91 and lands at x 5, y 5 + 91 / 2 = 50.5. There
        // is no cap at 1, so a small picture is enlarged.
        double s = std::min(kW / r.width, kH / r.height);
        holder->setScaleX(s);
        holder->setScaleY(s);
        holder->setX(kMargin + (kW - r.width * s) / 2);
        holder->setY(kMargin + (kH - r.height * s) / 2);
    } else {
        // Without a measurable size the ratios above would divide by zero, so the holder keeps its
        // scale and sits at the margin.
        holder->setX(kMargin);
        holder->setY(kMargin);
    }
    box->addChild(holder);
}

} // namespace

namespace {

// The article a set-up was opened with: an Item or a Decor.
void articleOf(const Pop_Up::Args& args, ItemPtr& item, DecorPtr& decor) {
    // With no arguments both pointers stay as they were passed in. The pointer form of any_cast
    // matches the stored type exactly and gives null otherwise, which is why an article stored as
    // its base pointer needs a branch of its own.
    if (args.empty()) return;
    if (auto* i = std::any_cast<ItemPtr>(&args[0])) item = *i;
    else if (auto* d = std::any_cast<DecorPtr>(&args[0])) decor = *d;
    else if (auto* po = std::any_cast<std::shared_ptr<PurchasableObject>>(&args[0])) {
        item = std::dynamic_pointer_cast<Item>(*po);
        decor = std::dynamic_pointer_cast<Decor>(*po);
    }
}

} // namespace

void Pop_Up::setup_buy_item(const std::shared_ptr<rt::MovieClip>& p, const Args& args) {
    ItemPtr item;
    DecorPtr decor;
    articleOf(args, item, decor);
    // The item wins when there is one. A null pointer inside the arguments ends here too, as
    // nothing to buy.
    std::shared_ptr<PurchasableObject> po = item ? std::static_pointer_cast<PurchasableObject>(item) : decor;
    if (!po) {
        Tracer::out("Pop_Up > setup_buy_item : nothing to buy");
        return;
    }
    // The article shown, for the bought state of its purchase's answer.
    p->props().set("article", po);
    std::weak_ptr<Pop_Up> weak = weak_from_this();
    // Closing this popup also hides the page's like button.
    auto closeHidingLike = [weak](const std::weak_ptr<rt::DisplayObject>& weakControl) {
        // The control is held weakly because the handler is hung on that same control; a strong
        // pointer would keep the two alive through each other.
        return [weak, weakControl] {
            auto s = weak.lock();
            auto c = weakControl.lock();
            if (!s || !c) return;
            // LIKE_BTN_HIDDEN goes out from here before the popup is removed, so its listeners run
            // first.
            s->remove_like_button(c);
            s->remove_pop_up(c);
        };
    };
    if (auto close = p->getChildByName("close_mc")) {
        // Listeners registered under the manager come off first, so that a tap is not also
        // answered by them.
        close->removeListenersOf(this);
        C::onTap(close, "buy_item:close", closeHidingLike(close));
    }
    auto buy = C::container(p, "buy_fcash_btn");
    auto added = p->getChildByName("mc_Added");
    C::show(buy, true);
    C::show(added, false);
    if (auto h = C::field(p, "header_text")) h->setText(po->name);
    if (auto c = C::field(p, "content_text")) c->setHtmlText(po->description);
    if (auto price = C::field(buy, "price_txt")) price->setText(std::to_string(po->price));
    // The handler keeps the article itself, as the arguments may be gone by the time of the tap.
    // The early return on a null article means that decor is set whenever item is not, so the else
    // branch needs no check.
    C::onTap(buy, "buy_item:buy", [item, decor] {
        auto dm = DataManager::getInstance();
        if (!dm) return;
        if (item) dm->buy_item(item);
        else dm->buy_decor(decor);
    });
    C::onTap(added, "buy_item:added", closeHidingLike(added));
    start_picture(p, args, false);
    // Hidden before the ownership test, so that the early return for an owned item leaves it
    // hidden as well.
    C::show(p->getChildByName("buy_fcash_tip"), false);
    auto user = UserData::getInstance();
    // An owned item loses its buy button, while own_txt is left as the art has it. Decor is not
    // tested for ownership and goes on to the lines below.
    if (item && user->owns(item)) {
        C::show(buy, false);
        return;
    }
    C::show(p->getChildByName("own_txt"), false);
    C::show(p->getChildByName("buy_fcash_tip"), item && user->first_time_visit() && !Tracker::first_time_buy_item);
}

// Decor art is asked of the AssetManager, an item's picture is loaded through pictureLoads(), and
// both end in fitPicture. The popup is held weakly, so a load under way does not keep a closed
// popup alive.
void Pop_Up::start_picture(const std::shared_ptr<rt::MovieClip>& p, const Args& args, bool anyAddress) {
    ItemPtr item;
    DecorPtr decor;
    articleOf(args, item, decor);
    std::weak_ptr<rt::MovieClip> weakPopup = p;
    if (decor) {
        AssetDataObject request;
        request.parseURL(decor->swf);
        AssetManager::getInstance().getAssetFor(
            request, AssetRequester::make([weakPopup](const std::shared_ptr<rt::DisplayObject>& art, const std::string&) {
                fitPicture(weakPopup, art);
            }));
        return;
    }
    if (!item) return;
    const std::string& url = item->swf;
    // The search accepts the ending anywhere in the address and minds its case: "a.png?v=2"
    // passes, while "a.PNG" does not pass as a .png.
    if (!anyAddress && url.find(".png") == std::string::npos && url.find(Constants::ART_EXTENSION) == std::string::npos)
        return;
    C::loadPicture(pictureLoads(), url, [weakPopup](std::shared_ptr<rt::Loader> picture) {
        if (picture) fitPicture(weakPopup, picture);
    });
}

void Pop_Up::remove_like_button(const std::shared_ptr<rt::DisplayObject>&) {
    External::hideLikeButton();
    rt::Event hidden(LIKE_BTN_HIDDEN);
    dispatchEvent(hidden);
}

void Pop_Up::setup_already_own(const std::shared_ptr<rt::MovieClip>& p, const Args& args) {
    wireClose(p->getChildByName("skip_mc"));
    auto gift = p->getChildByName("buy_for_friend");
    std::weak_ptr<Pop_Up> weak = weak_from_this();
    std::weak_ptr<rt::DisplayObject> weakGift = gift;
    // Only the article is copied for the handler; an empty list is handed on to FRIEND_BUY as an
    // empty list.
    Args article = args.empty() ? Args{} : Args{args[0]};
    C::onTap(gift, "already_own:gift", [weak, weakGift, article] {
        auto s = weak.lock();
        auto g = weakGift.lock();
        if (!s || !g) return;
        s->remove_pop_up(g);
        s->display_popup(FRIEND_BUY, article);
    });
}

} // namespace game
