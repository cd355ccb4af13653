// The buy popup and "already_own" of the popup manager.
#include "ui/Pop_Up.h"

#include "data/DataManager.h"
#include "data/Decor.h"
#include "data/Item.h"
#include "data/UserData.h"
#include "display/DisplayObjectContainer.h"
#include "display/InputEvents.h"
#include "display/MovieClip.h"
#include "display/TextField.h"
#include "events/Tracker.h"
#include "util/Tracer.h"

namespace game {

namespace {

std::shared_ptr<rt::TextField> field(const std::shared_ptr<rt::DisplayObjectContainer>& p, const char* name) {
    return p ? std::dynamic_pointer_cast<rt::TextField>(p->getChildByName(name)) : nullptr;
}

void show(const std::shared_ptr<rt::DisplayObject>& o, bool shown) {
    if (o) o->setVisible(shown);
}

// A control that runs `fn` when tapped while its popup is still on screen.
void onTap(const std::shared_ptr<rt::DisplayObject>& control, const char* key, std::function<void()> fn) {
    if (!control) return;
    control->setButtonMode(true);
    control->setUseHandCursor(true);
    if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(control)) c->setMouseChildren(false);
    std::weak_ptr<rt::DisplayObject> weak = control;
    control->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(control.get(), key), [weak, fn](rt::Event&) {
        auto c = weak.lock();
        if (c && c->parent() && c->parent()->parent()) fn();
    });
}

} // namespace

void Pop_Up::setup_buy_item(const std::shared_ptr<rt::MovieClip>& p, const Args& args) {
    ItemPtr item;
    DecorPtr decor;
    if (!args.empty()) {
        if (auto* i = std::any_cast<ItemPtr>(&args[0])) item = *i;
        else if (auto* d = std::any_cast<DecorPtr>(&args[0])) decor = *d;
    }
    std::shared_ptr<PurchasableObject> po = item ? std::static_pointer_cast<PurchasableObject>(item) : decor;
    if (!po) {
        Tracer::out("Pop_Up > setup_buy_item : nothing to buy");
        return;
    }
    auto buy = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(p->getChildByName("buy_fcash_btn"));
    auto added = p->getChildByName("mc_Added");
    show(buy, true);
    show(added, false);
    if (auto h = field(p, "header_text")) h->setText(po->name);
    if (auto c = field(p, "content_text")) c->setHtmlText(po->description);
    if (auto price = field(buy, "price_txt")) price->setText(std::to_string(po->price));
    onTap(buy, "buy_item:buy", [item, decor] {
        auto dm = DataManager::getInstance();
        if (!dm) return;
        if (item) dm->buy_item(item);
        else dm->buy_decor(decor);
    });
    std::weak_ptr<Pop_Up> weak = weak_from_this();
    std::weak_ptr<rt::DisplayObject> weakAdded = added;
    onTap(added, "buy_item:added", [weak, weakAdded] {
        auto s = weak.lock();
        auto a = weakAdded.lock();
        if (s && a) s->remove_pop_up(a);
    });
    show(p->getChildByName("buy_fcash_tip"), false);
    auto user = UserData::getInstance();
    if (item && user->owns(item)) {
        show(buy, false);
        return;
    }
    show(p->getChildByName("own_txt"), false);
    show(p->getChildByName("buy_fcash_tip"), item && user->first_time_visit() && !Tracker::first_time_buy_item);
}

void Pop_Up::setup_already_own(const std::shared_ptr<rt::MovieClip>& p, const Args&) {
    wireClose(p->getChildByName("skip_mc"));
}

} // namespace game
