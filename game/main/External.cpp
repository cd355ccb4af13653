/*
 * Opens web pages after checking their address, and runs the exchange with the server for the
 * day's free item. The page functions all pass through open_page, so its check covers each of
 * them. The free-item exchange first withdraws the offer on the screen, then waits for the answer,
 * and changes the player's data only if the same offer is still current. The like-button and
 * placement hooks end in the trace log.
 */
#include "game/main/External.h"

#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "rt/device/BrowserOpener.h"
#include "game/main/Constants.h"
#include "game/main/MainViewController.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

namespace game {

namespace {

void trace(const std::string& text) { Tracer::out("External > " + text, false); }

// Where a hosting page would put the like button: beside the game, in the right band.
constexpr int kLikeX = 966, kLikeY = 12;

void hideFreeItemButton() {
    if (auto shell = MainViewController::getInstance()) shell->hide_free_item_btn();
}

} // namespace

// The address is just the number until createMainConstants has filled TOP_PAGE_URL; open_page then
// refuses it, for want of a scheme and host.
std::string External::top_page_url(int tab) { return Constants::TOP_PAGE_URL + std::to_string(tab); }

void External::open_top_page() { open_page(top_page_url(TAB_TOP)); }
void External::open_last_weeks_winners() { open_page(top_page_url(TAB_LAST_WEEK)); }
void External::open_user_looks() { open_page(top_page_url(TAB_USER_LOOKS)); }
void External::open_top_daily() { open_page(top_page_url(TAB_TOP_DAILY)); }

bool External::open_page(const std::string& url, const std::string& window) {
    std::string why;
    // Checked before anything is opened; the reason is filled in for the trace line.
    if (!rt::BrowserOpener::acceptable(url, &why)) {
        trace("open_page : refused (" + why + ")");
        return false;
    }
    trace("open_page : " + url + " (" + window + ")");
    Util::open_url(url, window);
    return true;
}

void External::openFreeItemOffer() {
    showSocialFlex();
    auto dm = DataManager::getInstance();
    auto item = dm ? dm->free_item() : nullptr;
    auto user = UserData::getInstance();
    // Taken or not, the offer is not to be taken twice while the server answers.
    user->daily_sponsored_item = false;
    hideFreeItemButton();
    // A missing DataManager also leaves the item null, so dm can be used without a check after
    // this return. The button stays hidden in that case.
    if (!item) {
        trace("openFreeItemOffer : no free item today");
        return;
    }
    // Weak references, so a request still under way keeps neither the manager nor the item alive.
    std::weak_ptr<DataManager> weak = dm;
    std::weak_ptr<Item> offer = item;
    // True only while the manager still holds the very item that was asked for. Items are compared
    // by pointer, so an answer that arrives after the offer was cleared or replaced changes
    // nothing, even if the new item has the same id.
    auto sameOffer = [weak, offer] {
        auto d = weak.lock();
        auto i = offer.lock();
        return d && i && d->free_item() == i;
    };
    dm->reward_free_offer_item(
        item->id,
        [weak, sameOffer] {
            if (!sameOffer()) return;
            UserData::getInstance()->reward_free_item();
            if (auto d = weak.lock()) d->clear_free_item();
        },
        [weak, sameOffer](bool taken) {
            // Here taken means the server gave a definite refusal, so a retry is pointless; false
            // means the outcome is unknown.
            if (!sameOffer()) return;
            if (taken) {
                trace("openFreeItemOffer : the server refused the offer; it is forgotten");
                if (auto d = weak.lock()) d->clear_free_item();
                return;
            }
            // Nothing is known to have happened: the player may try again.
            UserData::getInstance()->daily_sponsored_item = true;
            // The shell may be gone by the time the answer arrives; the flag above is set back
            // regardless.
            if (auto shell = MainViewController::getInstance()) shell->show_free_item_btn();
        });
}

void External::initLikeButton(const std::string& type, const std::optional<std::string>& url) {
    if (type != LIKE_BOUTIQUE_LEVEL) {
        trace("initLikeButton : no like button of type \"" + type + "\"");
        return;
    }
    trace("initLikeButton : " + type + " for " + url.value_or("(no address)") + " at " + std::to_string(kLikeX) + ", " +
          std::to_string(kLikeY));
}

void External::showLikeButton() { trace("showLikeButton"); }
void External::hideLikeButton() { trace("hideLikeButton"); }
void External::showXFBMLLikeButton() { trace("showXFBMLLikeButton"); }
void External::hideXFBMLLikeButton() { trace("hideXFBMLLikeButton"); }
void External::showSocialFlex() { trace("showSocialFlex"); }
void External::set_callbacks() {}
void External::init() {}

} // namespace game
