/*
 * Shows the introduction tips from a package of their own, which is fetched when the first tip is
 * asked for. A request goes through display_popup() to show(), which adds the clip, makes it
 * current and runs its set-up from a fixed table; most of the set-up work is wiring a button by
 * name. A tap closes the tip first and then runs what the set-up attached, which can lead to the
 * next tip. The layer is the one Pop_Up uses for its ordinary popups, so the blocker goes only
 * when that layer is empty.
 */
#include "game/ui/PopupIntro.h"

#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "game/asset/ArtFetch.h"
#include "game/avatar/DressingRoom.h"
#include "rt/core/Loop.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/sound/SoundEffectManager.h"
#include "game/ui/PelletFactory.h"
#include "game/ui/TopMenu_right.h"
#include "game/user_boutique/ReDerezira.h"
#include "game/util/Tracer.h"

#include <algorithm>

namespace game {

namespace {

std::shared_ptr<PopupIntro>& slot() {
    static std::shared_ptr<PopupIntro> instance;
    return instance;
}

// Words an argument for the trace by its exact type. A string literal passed as const char*
// therefore shows as "a value".
std::string argText(const std::any& a) {
    if (auto* b = std::any_cast<bool>(&a)) return *b ? "true" : "false";
    if (auto* s = std::any_cast<std::string>(&a)) return "\"" + *s + "\"";
    if (auto* f = std::any_cast<std::function<void()>>(&a)) return *f ? "a callback" : "no callback";
    if (!a.has_value()) return "nothing";
    return "a value";
}

// The credit's reply asks for the balances itself; `checkNow` asks at once as well.
void credit(const std::string& reason, bool checkNow) {
    auto dm = DataManager::getInstance();
    if (!dm) {
        Tracer::out("PopupIntro > credit : no request client for " + reason);
        return;
    }
    dm->credit_user(reason);
    if (checkNow) dm->check_user_balances();
}

} // namespace

std::shared_ptr<PopupIntro> PopupIntro::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_shared<PopupIntro>();
    return s;
}

void PopupIntro::resetForTests() {
    if (auto& s = slot()) {
        // A load that ends after this finds its fetch gone from the list, or expired, and does
        // nothing.
        s->fetches_.clear();
        s->removeAllListeners();
    }
    slot().reset();
}

// Maps keys to member functions, which show() calls on the manager. A tip whose key is missing
// here is still shown, but no button of it is wired.
const std::map<std::string, PopupIntro::SetUp>& PopupIntro::setUps() {
    static const std::map<std::string, SetUp> all = {
        {WELCOME1, &PopupIntro::setup_welcome1},
        {WELCOME5, &PopupIntro::setup_welcome5},
        {SHOPPING_TIP, &PopupIntro::setup_shopping_tip},
        {GLAMDUEL_SHOPPING_TIP, &PopupIntro::setup_glamduel_shopping_tip},
        {MY_BOUTIQUE_START, &PopupIntro::setup_my_boutique_start},
        {MY_BOUTIQUE_TIP, &PopupIntro::setup_my_boutique_tip},
        {BOUTIQUE_VISIT_TIP, &PopupIntro::setup_boutique_visit_tip},
        {TUTORIAL_END, &PopupIntro::setup_tutorial_end},
    };
    return all;
}

std::shared_ptr<rt::DisplayObjectContainer> PopupIntro::layer() {
    auto view = MainViewController::getInstance();
    return view ? view->pop_up_container : nullptr;
}

// --- the package ---

void PopupIntro::load_swf() {
    // Each request made before the package is there starts its own fetch, so several may be in
    // flight; the list keeps them alive.
    auto fetch = std::make_shared<ArtFetch>();
    fetches_.push_back(fetch);
    std::weak_ptr<PopupIntro> weak = weak_from_this();
    std::weak_ptr<ArtFetch> weakFetch = fetch;
    auto finish = [weak, weakFetch](const std::string* why) {
        auto s = weak.lock();
        auto f = weakFetch.lock();
        if (!s || !f) return;
        auto it = std::find(s->fetches_.begin(), s->fetches_.end(), f);
        // Being in the list means not yet settled, so each fetch is handled once at most.
        if (it == s->fetches_.end()) return;
        s->fetches_.erase(it);
        // The fetch lives until its own dispatch has ended.
        if (auto* loop = rt::Loop::currentOrNull()) loop->post([f] {});
        auto package = f->loader()->package();
        // A failure is only traced and not tried again by itself. The request stays pending, and
        // the next display_popup() replaces it and starts a new load.
        if (!why && package) s->popup_swf_loaded(package);
        else Tracer::out("PopupIntro > load_swf : " + (why ? *why : std::string("not a package")), false);
    };
    auto& info = fetch->loader()->contentLoaderInfo();
    info.addEventListener(rt::Event::COMPLETE, [finish](rt::Event&) { finish(nullptr); });
    info.addEventListener(rt::IOEvents::IO_ERROR, [finish](rt::Event& e) {
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        std::string why = err ? err->text : "the load failed";
        finish(&why);
    });
    fetch->start(Constants::SERVER_SWF + Constants::POPUPS_INTRO_FILENAME + Constants::ART_EXTENSION);
}

void PopupIntro::popup_swf_loaded(const std::shared_ptr<const rt::ArtPackage>& package) {
    if (!package) return;
    // With several loads in flight a later package replaces the earlier one, and then usually
    // finds no request waiting.
    package_ = package;
    if (!pending_popup) return;
    // The request is taken out before it is shown, so that a second package to arrive does not
    // show it again.
    auto request = std::move(*pending_popup);
    pending_popup.reset();
    show(request.type, request.args);
}

// --- showing ---

void PopupIntro::display_popup(const std::string& key, Args args) {
    std::string line = "PopupIntro > display_popup : " + key;
    for (const auto& a : args) line += ", " + argText(a);
    Tracer::out(line, false);
    if (!package_) {
        // Only one request can wait. A newer one takes its place, unlike in Pop_Up, where all of
        // them queue.
        if (pending_popup) Tracer::out("PopupIntro > display_popup : " + pending_popup->type + " is dropped", false);
        pending_popup = Request{key, std::move(args)};
        load_swf();
        return;
    }
    show(key, args);
}

// Needs package_ to be set; both callers see to that. The symbol, the clip and the layer are
// checked before the blocker goes up, so a tip that cannot be shown does not leave the screen
// blocked.
void PopupIntro::show(const std::string& key, const Args& args) {
    if (!package_->hasSymbol(key)) {
        Tracer::out("PopupIntro > display_popup : the tips hold no \"" + key + "\"", false);
        return;
    }
    auto clip = package_->instantiateAs<rt::MovieClip>(key);
    auto container = layer();
    if (!clip || !container) {
        Tracer::out("PopupIntro > display_popup : \"" + key + "\" cannot be shown", false);
        return;
    }
    if (auto view = MainViewController::getInstance()) view->show_popup_blocker();
    clip->setName(key);
    container->addChild(clip);
    // Has to come before the set-up, since wireButton() looks for its buttons in the current
    // popup.
    popup = clip;
    if (auto it = setUps().find(key); it != setUps().end()) (this->*(it->second))(args);
}

// --- closing ---

void PopupIntro::wireButton(const std::string& name, std::function<void()> after) {
    auto button = popup ? popup->getChildByName(name) : nullptr;
    if (!button) {
        Tracer::out("PopupIntro > " + (popup ? popup->name() : std::string("?")) + " has no " + name, false);
        return;
    }
    button->setButtonMode(true);
    button->setUseHandCursor(true);
    std::weak_ptr<PopupIntro> weak = weak_from_this();
    std::weak_ptr<rt::DisplayObject> weakButton = button;
    button->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, "tip:" + name),
                             [weak, weakButton, after](rt::Event&) {
                                 auto s = weak.lock();
                                 auto b = weakButton.lock();
                                 // Only a tip still in the layer acts: a second tap of the same frame does nothing.
                                 auto container = layer();
                                 if (!s || !b || !b->parent() || !container || b->parent()->parent() != container.get())
                                     return;
                                 // Closing comes first, so when this was the last popup
                                 // CLOSED_POPUP goes out before `after` runs. A tip opened by
                                 // `after` then raises the blocker again; opened earlier, it would
                                 // keep the layer filled and hold the event back.
                                 s->close(b);
                                 if (after) after();
                             });
}

void PopupIntro::close(const std::shared_ptr<rt::DisplayObject>& button) {
    auto container = layer();
    if (!container) return;
    auto* tip = button ? button->parent() : nullptr;
    if (tip && tip->parent() == container.get()) container->removeChild(tip);
    // Another popup still in the layer needs the blocker, so neither the blocker nor the event is
    // touched until the last one has left.
    if (container->numChildren() > 0) return;
    if (auto view = MainViewController::getInstance()) view->hide_popup_blocker();
    rt::Event closed(CLOSED_POPUP);
    dispatchEvent(closed);
}

// --- the tips ---

void PopupIntro::setup_welcome1(const Args&) {
    std::weak_ptr<PopupIntro> weak = weak_from_this();
    wireButton("next_btn", [weak] {
        auto s = weak.lock();
        if (!s) return;
        // The step is tracked before it changes: step 1 is reported as Tracker::OKAY, step 3 would
        // be "next2".
        Tracker::track_first_time(s->step == 1 ? Tracker::OKAY : "next" + std::to_string(s->step - 1));
        // Jumps straight to step 5, so the key built below is "welcome5".
        s->step = 5;
        DressingRoom::getNewInstance()->load();
        s->display_popup("welcome" + std::to_string(s->step));
    });
}

void PopupIntro::setup_welcome5(const Args&) {
    wireButton("ok_btn", [] { Tracker::track_first_time(Tracker::GET_DRESSED); });
}

// Shared by both shopping tips. The cash pellets drop as soon as the tip opens; the button only
// decides where the player goes next.
void PopupIntro::shoppingPayout() {
    auto user = UserData::getInstance();
    user->shopping_welcome = false;
    wireButton("ok_btn", [] {
        const std::string& section = Main::getInstance()->current_section;
        // A player already in one of the boutique sections stays there; from elsewhere the tap
        // opens the tip's shop and the right-hand menu.
        if (section == Constants::SECTION_BOUTIQUE || section == Constants::SECTION_MY_BOUTIQUE) return;
        Neighbours::call(Neighbours::get().setupBoutiqueByName, "the shop manager's setup_boutique_by_name",
                         SHOPPING_TIP_SHOP);
        TopMenu_right::getInstance()->ShowMenu();
    });
    // Four pellets carry a quarter of the starting cash each.
    for (int i = 0; i < 4; ++i) PelletFactory::make_cash_pellet(Constants::STARTING_CASH / 4, 1.5);
    SoundEffectManager::getInstance().play_pellet_drop();
    // The flag is raised before tracking, so later shopping tips pay out without reporting a first
    // time again.
    if (!Tracker::first_time_shopping_welcome) {
        Tracker::first_time_shopping_welcome = true;
        Tracker::track(Tracker::SHOPPING_WELCOME, Tracker::FIRST_TIME);
    }
}

void PopupIntro::setup_shopping_tip(const Args&) { shoppingPayout(); }

void PopupIntro::setup_glamduel_shopping_tip(const Args& args) {
    bool won = false;
    if (!args.empty())
        if (auto* b = std::any_cast<bool>(&args[0])) won = *b;
    // Wires the button and pays out whatever the result; `won` only chooses the message.
    shoppingPayout();
    // In spite of its name message_txt is expected to be a clip: frame 1 is for a win, frame 2 for
    // a loss or for a missing or non-bool argument.
    if (auto message = std::dynamic_pointer_cast<rt::MovieClip>(popup->getChildByName("message_txt")))
        message->gotoAndStop(won ? 1 : 2);
}

void PopupIntro::setup_my_boutique_start(const Args&) {
    // Credited when the tip opens, not when its button is tapped. The balances are asked for at
    // once as well as by the credit's reply.
    credit(Constants::REASON_START_MY_BOUTIQUE, true);
    std::weak_ptr<PopupIntro> weak = weak_from_this();
    wireButton("next_btn", [weak] {
        // The follow-up tip is shown only to a player already in the section; from anywhere else
        // the tap loads ReDerezira instead.
        if (Main::getInstance()->current_section != Constants::SECTION_MY_BOUTIQUE) ReDerezira::getInstance()->load();
        else if (auto s = weak.lock()) s->display_popup(MY_BOUTIQUE_TIP);
    });
}

void PopupIntro::setup_my_boutique_tip(const Args&) { wireButton("enter_btn"); }

void PopupIntro::setup_boutique_visit_tip(const Args& args) {
    // Only an argument holding exactly std::function<void()> is taken; with anything else the
    // button just closes the tip.
    std::function<void()> callback;
    if (!args.empty())
        if (auto* f = std::any_cast<std::function<void()>>(&args[0])) callback = *f;
    wireButton("enter_btn", [callback] {
        if (callback) callback();
    });
}

void PopupIntro::setup_tutorial_end(const Args&) {
    Tracker::first_time_tutorial_end = true;
    Tracker::track_first_time(Tracker::TUTORIAL_END);
    // Passing false leaves the balance check to the credit's reply.
    credit(Constants::REASON_COMPLETE_TUTORIAL, false);
    wireButton("ok_btn");
}

} // namespace game
