/*
 * Runs the screen of the player's own boutique. load requests the room, loaded_boutique parks it
 * and swaps it onto the stage, and init takes it as the view, sets up its buttons and asks for the
 * layout, whose arrival in got_user_boutique picks the entry floor. Floor changes then go through
 * current_floor and show_current_floor, which loads a missing floor first and leaves the drawing
 * to DecorManager. Replies for the layout, floors and visit counts are tied to an entry number
 * that init and destroy raise. destroy lets go of the room and the layout, but the instance stays
 * for the next entry.
 */
#include "game/user_boutique/ReDerezira.h"

#include "game/avatar/DressingRoom.h"
#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "rt/display/BitmapData.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/External.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/sound/BackGroundMusic.h"
#include "rt/tween/Tweener.h"
#include "game/ui/Pop_Up.h"
#include "game/user_boutique/DecorManager.h"
#include "game/util/Tracer.h"

#include <any>
#include <functional>

namespace game {

namespace {

// The popup actions below read this slot directly instead of calling getInstance, so a late click
// finds nothing rather than creating a new instance.
std::shared_ptr<ReDerezira>& slot() {
    static std::shared_ptr<ReDerezira> instance;
    return instance;
}

void trace(const std::string& line, bool verbose = true) { Tracer::out("ReDerezira > " + line, verbose); }

std::shared_ptr<rt::MovieClip> clipOf(const std::shared_ptr<rt::DisplayObject>& o) {
    return std::dynamic_pointer_cast<rt::MovieClip>(o);
}

// Null for a null parent, for a parent that is no container and for a missing child, so calls can
// be chained and checked once at the end.
std::shared_ptr<rt::DisplayObject> childOf(const std::shared_ptr<rt::DisplayObject>& o, const std::string& name) {
    auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(o);
    return c ? c->getChildByName(name) : nullptr;
}

void button(const std::shared_ptr<rt::DisplayObject>& o) {
    if (!o) return;
    o->setButtonMode(true);
    o->setUseHandCursor(true);
    // With its children closed to the mouse, the button itself is the target of a press, not some
    // clip inside it.
    if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(o)) c->setMouseChildren(false);
}

} // namespace

std::shared_ptr<ReDerezira> ReDerezira::getInstance() {
    auto& s = slot();
    if (!s) {
        s = std::make_shared<ReDerezira>();
        // The methods below use decor_manager without a null check, so it has to be set before the
        // instance is handed out.
        s->decor_manager = DecorManager::getInstance();
    }
    return s;
}

void ReDerezira::resetForTests() {
    slot().reset();
    // These are static and outlive the instance, so dropping the slot alone would carry them into
    // the next test.
    last_visited_floor = 1;
    visits = 0;
}

std::shared_ptr<ReDerezira> ReDerezira::self() { return std::static_pointer_cast<ReDerezira>(shared_from_this()); }

// Wraps a reply so that it runs only if the instance still exists, the entry number is unchanged
// and a room is held. A reply asked for in entry 3 is dropped once destroy has raised the number
// to 4. The number is copied when the wrapper is made, so init has to raise it before asking for
// anything. The return type is deduced, so uses have to come after this definition.
template <class F> auto ReDerezira::forThisEntry(F fn) {
    return [weak = std::weak_ptr<ReDerezira>(self()), entry = entry_, fn](auto&&... args) {
        auto s = weak.lock();
        if (!s || s->entry_ != entry || !s->view) {
            Tracer::out("ReDerezira > a reply for an entry no longer on screen is dropped", false);
            return;
        }
        fn(*s, std::forward<decltype(args)>(args)...);
    };
}

// --- entering and leaving ---

void ReDerezira::load() {
    auto shell = MainViewController::getInstance();
    // True only for the first load of this instance, and only when the run began in this section.
    // entered_ is therefore read here before the next line sets it.
    startup_visit = !entered_ && shell && shell->first_section == Constants::SECTION_MY_BOUTIQUE;
    entered_ = true;
    auto main = Main::getInstance();
    // Set before the room is requested, because loaded_boutique drops a room that arrives while
    // another section is current.
    main->set_section(Constants::SECTION_MY_BOUTIQUE);
    if (!main->view) return;
    // The request can outlast the instance; a weak pointer lets it go and turns the answer into
    // nothing.
    std::weak_ptr<ReDerezira> weak = self();
    main->view->load_asset(Constants::USER_BOUTIQUE_FILENAME,
                           [weak](const std::shared_ptr<rt::MovieClip>& clip, const std::string& url) {
                               if (auto s = weak.lock()) s->loaded_boutique(clip, url);
                           });
    if (!startup_visit) trace("load : the decor browser is not part of this build; the room comes alone");
}

void ReDerezira::loaded_boutique(const std::shared_ptr<rt::MovieClip>& clip, const std::string&) {
    // A room arriving after the player went elsewhere is not shown.
    if (Main::getInstance()->current_section != Constants::SECTION_MY_BOUTIQUE) {
        trace("loaded_boutique : the player has left; the room is dropped");
        return;
    }
    trace("loaded_boutique : the room is shown");
    clip->setName("user_boutique");
    // Parked before the swap so that init finds it whenever it is called. destroy clears view but
    // not this, so leaving an old room does not lose the new one.
    arriving_ = clip;
    if (auto shell = MainViewController::getInstance()) shell->swap_swf(clip);
}

void ReDerezira::init() {
    ++visits;
    // Replies still pending from an earlier entry are dropped from here on. The requests made
    // further down already carry the new number.
    ++entry_;
    // The move leaves arriving_ empty, so a later init without a new room keeps the view it has,
    // if there is one.
    if (arriving_) view = std::move(arriving_);
    if (!view) {
        trace("init : no room on screen");
        return;
    }
    BackGroundMusic::getInstance().set_music(Constants::CITY_MUSIC);
    auto shell = MainViewController::getInstance();
    // Unlike startup_visit this stays true at later entries too, so a run that began here does not
    // get the welcome popup from init at all.
    const bool beganHere = shell && shell->first_section == Constants::SECTION_MY_BOUTIQUE;
    if (Tracker::first_time_my_boutique_welcome && !beganHere)
        trace("init : the first-time tips of My Boutique come with their own screen");
    else if (!beganHere)
        check_show_welcome_back();

    // Must come before the layout is requested: it resets the manager and its boutique, and would
    // wipe a layout that the reply had already handed over.
    decor_manager->init(view);
    if (auto dm = DataManager::getInstance())
        dm->get_user_boutique(
            true, forThisEntry([](ReDerezira& s, const UserBoutiquePtr& b) { s.got_user_boutique(b); }),
            [] { trace("init : the boutique layout did not load"); });

    UserBoutiqueController::init();
    // Hides the parts this screen does not use; a room without one of them is accepted.
    for (const char* name : {"photo_btn", "befriend_btn", "a_list_btn"})
        if (auto o = part(name)) o->setVisible(false);
    if (auto toggle = clipOf(part("a_list_btn"))) toggle->stop();
    setUpStarAndDecorate();
    setUpFloorButtons();
    for (const char* name : {"heart_btn", "tip_heart"})
        if (auto o = part(name)) o->setVisible(false);
    if (auto glow = childOf(part("heart_btn"), "glow")) glow->setVisible(false);
}

void ReDerezira::destroy() {
    // Makes the pending replies of this entry stale, even if a new room is on screen by the time
    // they arrive.
    ++entry_;
    view.reset();
    boutique.reset();
    // Clears the layers and, if pieces were still loading, takes the preloader down.
    decor_manager->reset();
    if (auto shell = MainViewController::getInstance()) shell->hide_decor_browser();
    External::hideLikeButton();
}

bool ReDerezira::check_show_welcome_back() {
    auto user = UserData::getInstance();
    // The shown flag is set only past this line. An entry with no earnings does not use up the
    // popup, so a later one with, say, 50 to collect can still show it.
    if (!user->has_boutique || user->boutique_earnings <= 0 || Tracker::shown_my_boutique_welcome_back) return false;
    Tracker::shown_my_boutique_welcome_back = true;
    External::hideLikeButton();
    Pop_Up::getInstance()->display_popup(Pop_Up::MY_BOUTIQUE_WELCOME_BACK, {user->boutique_earnings});
    return true;
}

void ReDerezira::setUpStarAndDecorate() {
    if (auto star = part("star_btn")) {
        button(star);
        // The handler captures nothing of this instance, so it needs no weak pointer.
        star->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, "star"), [](rt::Event&) {
            Pop_Up::getInstance()->display_popup(Pop_Up::MAKE_ME_A_STAR);
        });
    }
    auto decorate = part("decorate_btn");
    if (!decorate) return;
    // The decorate button stays only on the start-up visit; on other visits it is hidden before
    // any listener is attached.
    if (!startup_visit) {
        decorate->setVisible(false);
        return;
    }
    button(decorate);
    if (auto tip = part("decorate_btn_tip")) {
        decorate->addEventListener(rt::MouseEvent::ROLL_OVER, rt::ListenerId::keyed(this, "decorate tip"),
                                   [tip](rt::Event&) { tip->setVisible(true); });
        decorate->addEventListener(rt::MouseEvent::ROLL_OUT, rt::ListenerId::keyed(this, "decorate tip"),
                                   [tip](rt::Event&) { tip->setVisible(false); });
    }
    decorate->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, "decorate"), [](rt::Event&) {
        trace("decorate_btn : the decor browser is not part of this build");
    });
}

// --- the layout and its floors ---

void ReDerezira::got_user_boutique(const UserBoutiquePtr& b) {
    if (!b) return;
    // Set before show_current_floor, which does nothing without a layout.
    boutique = b;
    trace("got_user_boutique : the A-List directory panel is not part of this build", false);
    decor_manager->set_boutique(b);
    // The decor browser is not part of this build: the floor is set up at
    // once rather than once both the layout and the browser are there.
    current_floor = b->entry_floor;
    // Run before the buttons are updated, but both read the current_floor set above, so the down
    // button fits the entry floor even while that floor is still loading.
    show_current_floor();
    updateFloorButtons();
    auto user = UserData::getInstance();
    user->has_boutique = true;
    // Only during the first entry since the count began; later entries leave the like button as it
    // is.
    if (visits == 1) External::hideLikeButton();
    fadeOutPreloader();
}

void ReDerezira::fadeOutPreloader() {
    auto loading = part("preloader");
    if (!loading) return;
    // The tween's end handler keeps only a weak pointer, so a room left within the 0.3 seconds is
    // not held by it.
    std::weak_ptr<rt::DisplayObject> weak = loading;
    rt::Tweener::instance().addTween(loading, {{{rt::TweenProperty::Alpha, 0}}, 0.3, 0, "linear", [weak] {
                                                   if (auto l = weak.lock()) l->setVisible(false);
                                               }});
}

// Shows current_floor, in two rounds if its content is not there yet: the first asks for the floor
// and returns, and the reply calls this again. The visit is reported only in the round that draws
// the floor, so waiting does not count as one.
void ReDerezira::show_current_floor() {
    if (!view || !boutique) return;
    // Noted even when the floor still has to load, and static, so it outlives the screen.
    last_visited_floor = current_floor;
    if (!boutique->floor_loaded(current_floor)) {
        auto dm = DataManager::getInstance();
        if (!dm) return;
        // Copied for the trace line, since the player may have moved on by the time the load
        // fails. A successful reply shows whatever floor is current by then, not necessarily this
        // one.
        const std::int64_t asked = current_floor;
        dm->load_user_boutique_floor(
            DataManager::user_id, asked, boutique, forThisEntry([](ReDerezira& s) { s.show_current_floor(); }),
            [asked] { trace("show_current_floor : floor " + std::to_string(asked) + " did not load"); });
        return;
    }
    setText("floor_ui.floor_txt", std::to_string(current_floor));
    decor_manager->show_boutique_floor(current_floor);
    trace("show_current_floor : the like button belongs to a hosting web page", false);
    if (auto dm = DataManager::getInstance()) {
        // A layout without an owner's id is taken as the player's own.
        std::string owner = boutique->user_id.empty() ? DataManager::user_id : boutique->user_id;
        dm->visit_my_boutique_level(owner, current_floor, forThisEntry([](ReDerezira& s, std::int64_t n) {
                                        s.visit_level_return(n);
                                    }));
    }
}

void ReDerezira::visit_level_return(std::int64_t floorVisits) {
    setText("visits_ui.all_visits_txt", std::to_string(floorVisits));
}

void ReDerezira::setUpFloorButtons() {
    auto panel = part("floor_ui");
    std::weak_ptr<ReDerezira> weak = self();
    for (const char* name : {"up_btn", "down_btn"}) {
        auto b = childOf(panel, name);
        if (!b) continue;
        // Compared as a string, because name is a plain character pointer and == on it would
        // compare addresses.
        const bool down = std::string(name) == "down_btn";
        if (auto clip = clipOf(b)) clip->gotoAndStop(1);
        button(b);
        b->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(this, "floor"), [weak, down](rt::Event&) {
            auto s = weak.lock();
            if (!s) return;
            if (down) s->go_down();
            else s->go_up();
        });
        // The listener is stored on this very button, so a shared pointer to it would keep the
        // button alive through itself.
        std::weak_ptr<rt::DisplayObject> weakButton = b;
        b->addEventListener(rt::MouseEvent::ROLL_OVER, rt::ListenerId::keyed(this, "floor tip"),
                            [weak, weakButton, down](rt::Event&) {
                                auto s = weak.lock();
                                if (auto clip = clipOf(weakButton.lock())) clip->gotoAndStop("on");
                                if (s) s->showFloorTip(down);
                            });
        b->addEventListener(rt::MouseEvent::ROLL_OUT, rt::ListenerId::keyed(this, "floor tip"),
                            [weak, weakButton](rt::Event&) {
                                if (auto clip = clipOf(weakButton.lock())) clip->gotoAndStop(1);
                                if (auto s = weak.lock()) s->hide_floor_tip();
                            });
    }
    // A first setting before the layout has arrived; got_user_boutique repeats it once the entry
    // floor is known.
    updateFloorButtons();
}

void ReDerezira::updateFloorButtons() {
    // Floor 1 is the lowest: the button is hidden there and shown from floor 2 up.
    if (auto down = childOf(part("floor_ui"), "down_btn")) down->setVisible(current_floor > 1);
}

void ReDerezira::showFloorTip(bool overDown) {
    auto tip = part("floor_tip");
    if (!tip) return;
    // With 3 floors the up button reads "Buy a New Level!" on floor 3 and "Go Up a Level" on
    // floors 1 and 2. Without a layout it falls through to "Go Up a Level".
    std::string text = overDown ? "Go Down a Level"
                       : boutique && current_floor == boutique->floorCount() ? "Buy a New Level!"
                                                                             : "Go Up a Level";
    if (auto field = std::dynamic_pointer_cast<rt::TextField>(childOf(tip, "tip_txt"))) field->setText(text);
    tip->setVisible(true);
}

void ReDerezira::go_up() {
    if (!boutique) return;
    // On the top floor the button offers a purchase instead of moving: with 3 floors the popup is
    // given 4, and current_floor stays 3 until add_floor runs.
    if (current_floor >= boutique->floorCount()) {
        Pop_Up::getInstance()->display_popup(Pop_Up::ADD_FLOOR, {boutique->floorCount() + 1});
        hide_floor_tip();
        return;
    }
    ++current_floor;
    updateFloorButtons();
    // The pointer may still rest on the up button, so an open tip is rewritten: going from floor 2
    // to 3 of 3 changes it to the purchase text.
    if (auto tip = part("floor_tip"); tip && tip->visible()) showFloorTip(false);
    show_current_floor();
}

void ReDerezira::go_down() {
    // Checked here as well as by hiding the button, so current_floor cannot drop below 1 through
    // this method.
    if (!boutique || current_floor <= 1) return;
    --current_floor;
    updateFloorButtons();
    show_current_floor();
}

// Adds a floor to the layout and, if the screen is up, moves there. destroy clears boutique, so
// after leaving the floor goes to the player's own record instead, and nothing is drawn.
void ReDerezira::add_floor() {
    auto record = boutique ? boutique : UserData::getInstance()->boutique;
    if (!record) {
        trace("add_floor : no boutique layout loaded");
        return;
    }
    record->add_floor();
    // The record has been changed by now; only the move to the new floor needs the room.
    if (!boutique || !view) return;
    // Up to the new top floor, as the up button goes.
    current_floor = boutique->floorCount();
    updateFloorButtons();
    if (auto tip = part("floor_tip"); tip && tip->visible()) showFloorTip(false);
    show_current_floor();
}

// --- what the requests and the player's state tell ---

void ReDerezira::handle_decor_purchase(const std::shared_ptr<UserDecor>& userDecor) {
    auto article = userDecor ? userDecor->decor() : nullptr;
    trace("handle_decor_purchase : the decor browser is not part of this build", false);
    decor_manager->decor_purchased(userDecor);
    // A piece without an article counts as ordinary decor, not as a wall or floor covering.
    const bool wallFloor = article && article->isWallFloor();
    auto decorate = [] {
        // Declared as std::function so that the popup receives a type it can name; a bare lambda
        // has a unique type of its own.
        std::function<void()> action = [] {
            if (auto s = slot()) s->click_decorate();
        };
        Pop_Up::getInstance()->display_popup(Pop_Up::MY_BOUTIQUE_DECORATE, {action});
    };
    // Ordinary decor and wall or floor coverings have separate first-time flags, so each kind can
    // bring up the decorate popup once. The flag is cleared first, and later purchases of that
    // kind pass through without tracking or popup.
    if (!wallFloor && Tracker::first_time_my_boutique_buy_decor) {
        Tracker::first_time_my_boutique_buy_decor = false;
        Tracker::track(Tracker::PURCHASE_DECOR, Tracker::FIRST_TIME_MY_BOUTIQUE);
        if (Tracker::first_time_my_boutique_place_decor)
            trace("handle_decor_purchase : the browser's drag tip comes with the decor browser", false);
        decorate();
    } else if (wallFloor && Tracker::first_time_my_boutique_buy_wall_floor) {
        Tracker::first_time_my_boutique_buy_wall_floor = false;
        Tracker::track(Tracker::PURCHASE_WALL_FLOOR, Tracker::FIRST_TIME_MY_BOUTIQUE);
        decorate();
    }
}

void ReDerezira::handle_decor_gift(const std::shared_ptr<UserDecor>&) {
    trace("handle_decor_gift : the decor browser is not part of this build; the gift waits in the inventory", false);
}

void ReDerezira::decor_positioned(const std::shared_ptr<UserDecor>&) {
    trace("decor_positioned : the decor browser is not part of this build", false);
}

// With a loaded record the layout itself takes the piece off its floor; without one the piece's
// floor is set to 0 directly.
void ReDerezira::decor_removed(const std::shared_ptr<UserDecor>& userDecor) {
    if (!userDecor) return;
    // The player's own record, also after the screen has been left.
    if (auto record = UserData::getInstance()->boutique) record->remove_decor_from_floor(userDecor);
    else userDecor->floor = 0;
    trace("decor_removed : the decor browser is not part of this build", false);
}

void ReDerezira::model_updated() {}

void ReDerezira::click_decorate() { Tracker::track(Tracker::CLICK_DECORATE, Tracker::FIRST_TIME_MY_BOUTIQUE); }

// --- models ---

std::int64_t ReDerezira::current_floor_model_count() const {
    // A missing layout or floor counts as no models.
    auto f = boutique ? boutique->floor(current_floor) : nullptr;
    return f ? static_cast<std::int64_t>(f->models.size()) : 0;
}

// Offers the floor's models in a popup with a fashion show and two further actions, which depend
// on whether a second model exists and which of them is placed.
void ReDerezira::select_model() {
    if (!boutique || !boutique->floor_loaded(current_floor)) {
        trace("select_model : no floor on show");
        return;
    }
    auto room = DressingRoom::getNewInstance();
    auto models = boutique->get_models_for_floor(current_floor);
    // Both are typed pointers even when null, so the popup gets the same argument types however
    // many models the floor has.
    UserBoutiqueModelPtr first = models.empty() ? nullptr : models[0];
    UserBoutiqueModelPtr second = models.size() > 1 ? models[1] : nullptr;
    auto editor = decor_manager;
    // Captures the new dressing room by shared pointer, which keeps it alive for as long as the
    // popup holds this action.
    std::function<void()> fashionShow = [room] { room->load(); };
    std::function<void()> dressFirst = [editor] { editor->dress_first_model(); };
    std::function<void()> dressSecond = [editor] { editor->dress_second_model(); };
    std::function<void()> placeFirst = [editor] { editor->place_first_model(); };
    std::function<void()> placeSecond = [editor] { editor->place_second_model(); };
    std::function<void()> addSecond = [] {
        if (auto s = slot()) s->add_second_model();
    };
    std::function<void()> two, three;
    // With one model or none the choices are dressing the first and adding a second. Past this
    // branch second is set, which means models has at least two entries, so first can be read from
    // the list's first place.
    if (!second) {
        two = dressFirst;
        three = addSecond;
    } else if (!first->placed) {
        // The first model is not placed yet, so placing it takes the slot where dressing it would
        // otherwise stand.
        two = dressSecond;
        three = placeFirst;
    } else if (!second->placed) {
        two = dressFirst;
        // The first model is placed and the second is not: the first can be dressed and the second
        // placed.
        three = placeSecond;
    } else {
        // Both models are placed, so both can be dressed.
        two = dressFirst;
        three = dressSecond;
    }
    Pop_Up::getInstance()->display_popup(Pop_Up::SELECT_MODEL, {first, second, fashionShow, two, three});
}

void ReDerezira::add_second_model() {
    auto m = boutique ? boutique->add_model(current_floor) : nullptr;
    // add_model may give nothing, and then no model is set up, placed or dressed.
    if (!m) return;
    m->initAsSecondModel();
    decor_manager->place_second_model();
    decor_manager->dress_second_model();
}

// --- launching ---

std::vector<std::uint8_t> ReDerezira::boutique_thumbnail() {
    // Scales the game screen down to 120 by 77, with a factor for each direction. The literals are
    // doubles so that the division keeps its fraction.
    auto bitmap = generate_bitmap_data_small(120.0 / Constants::SCREEN_WIDTH, 77.0 / Constants::GAME_SCREEN_HEIGHT,
                                             120, 77, MainViewController::SECTION_X);
    // An empty result stands for no picture; launch_boutique checks for it and sends nothing.
    return bitmap ? bitmap->encodePNG() : std::vector<std::uint8_t>();
}

void ReDerezira::launch_boutique() {
    auto dm = DataManager::getInstance();
    if (!boutique || !dm) {
        trace("launch_boutique : no boutique layout on show");
        return;
    }
    // active turns true only in the reply below, so relaunching a boutique that is already active
    // is not tracked as a first launch.
    if (!boutique->active) Tracker::track(Tracker::LAUNCH, Tracker::FIRST_TIME_MY_BOUTIQUE);
    auto png = boutique_thumbnail();
    if (png.empty()) {
        trace("launch_boutique : no thumbnail could be drawn; nothing is sent");
        return;
    }
    // The reply marks the record that was launched, even if the player has left or another layout
    // has been loaded meanwhile. That is why it does not use forThisEntry, which would drop it.
    auto record = boutique;
    std::weak_ptr<ReDerezira> weak = self();
    dm->launch_boutique(png, current_floor, [weak, record] {
        record->active = true;
        UserData::getInstance()->has_active_boutique = true;
        auto s = weak.lock();
        // The record and the player's data are up to date by now; the rest concerns the screen and
        // runs only while the launched layout is still the one held.
        if (!s || s->boutique != record) return;
        s->update_a_list();
        trace("launch_boutique : the decor browser's launch button comes with the decor browser", false);
    });
}

// Passes on what the editor gives, which is null in this build, so a caller has to accept having
// no selection.
std::shared_ptr<rt::DisplayObject> ReDerezira::take_selection() { return decor_manager->hide_transform_box(); }

void ReDerezira::give_selection(const std::shared_ptr<rt::DisplayObject>& selected) {
    decor_manager->reshow_transform_box(selected);
}

} // namespace game
