/*
 * Fills in and wires the boutique popups: install registers one set-up function per popup name,
 * and each function receives the popup's clip and a list of loosely typed arguments. Buttons other
 * than close_mc go through one helper that closes the popup before running the action, so an
 * action can open the next popup. Buying a floor spans two popups: the first sends the request,
 * and its callback updates the user's boutique and opens the second, which reads the new count.
 */
#include "game/ui/BoutiquePopups.h"

#include "game/avatar/DressingRoom.h"
#include "game/avatar/ModelWrapper.h"
#include "game/data/DataManager.h"
#include "game/data/UserBoutiqueModel.h"
#include "game/data/UserData.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/External.h"
#include "game/main/Neighbours.h"
#include "game/ui/PopupControls.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"

#include <any>
#include <functional>

namespace game {

namespace {

using Action = std::function<void()>;
using Popup = std::shared_ptr<rt::MovieClip>;

void trace(const std::string& line) { Tracer::out("BoutiquePopups > " + line); }

// The stored type must match exactly, or the fallback is returned without an exception. An Action
// has to be stored as a std::function<void()>; a bare lambda put into the list would count as
// absent.
template <class T> T argAt(const Pop_Up::Args& args, std::size_t i, T fallback = T{}) {
    if (i >= args.size()) return fallback;
    if (const T* v = std::any_cast<T>(&args[i])) return *v;
    return fallback;
}

// any_cast does not convert between integer types, so each signed type is tried in turn. An int 3
// gives 3, while a double 3.0, an unsigned value or a missing argument gives 0.
long long integerAt(const Pop_Up::Args& args, std::size_t i) {
    if (i >= args.size()) return 0;
    const auto& a = args[i];
    if (auto* v = std::any_cast<long long>(&a)) return *v;
    if (auto* v = std::any_cast<long>(&a)) return *v;
    if (auto* v = std::any_cast<int>(&a)) return *v;
    if (auto* v = std::any_cast<std::int64_t>(&a)) return *v;
    return 0;
}

// A tap on the control closes its popup, then runs `then` (when there is one).
void closeThen(const std::shared_ptr<rt::DisplayObject>& control, Action then) {
    // A clip without this button is accepted; its other controls are still wired.
    if (!control) return;
    // Held weakly, because the handler belongs to the control itself and a shared pointer would
    // let the two keep each other alive.
    std::weak_ptr<rt::DisplayObject> weak = control;
    PopupControls::onTap(control, "boutique popup", [weak, then] {
        if (auto c = weak.lock()) Pop_Up::getInstance()->remove_pop_up(c);
        // An empty action tests false, which is how a button that merely closes is made.
        if (then) then();
    });
}

// Returns null both when the child is missing and when it is not a text field, so callers test the
// result before use.
std::shared_ptr<rt::TextField> textIn(const Popup& p, const char* name) {
    return std::dynamic_pointer_cast<rt::TextField>(p->getChildByName(name));
}

// --- another floor ---

void setup_add_floor(const Popup& p, const Pop_Up::Args& args) {
    // The number serves the trace line only; the purchase request carries no floor number.
    const long long next = integerAt(args, 0);
    closeThen(p->getChildByName("buy_btn"), [next] {
        auto dm = DataManager::getInstance();
        // The popup has already closed by this point, so without a data manager the tap ends here
        // and nothing is bought.
        if (!dm) return;
        Tracer::out("BoutiquePopups > add_floor : floor " + std::to_string(next) + " asked for");
        dm->buy_my_boutique_floor([] {
            // The server has added the floor: now the boutique gets it, and
            // the confirmation names the new count.
            UserData::getInstance()->do_boutique_floor_purchase();
            Pop_Up::getInstance()->display_popup(Pop_Up::ADD_FLOOR_CONFIRM);
        });
    });
}

long long ownFloorCount() {
    auto b = UserData::getInstance()->boutique;
    return b ? b->floorCount() : 0;
}

void setup_add_floor_confirm(const Popup& p, const Pop_Up::Args&) {
    // Read once at set-up, after the purchase callback has updated the boutique. The text and the
    // later share therefore name the same floor, even if the count changes in between.
    const long long floors = ownFloorCount();
    if (auto field = textIn(p, "floor_txt")) {
        // Starting from the field's own format keeps every setting that is not changed below.
        rt::TextFormat f = field->defaultTextFormat();
        f.font = "gill_sans_bold";
        f.bold = true;
        f.size = 22;
        f.leading = 2.6;
        field->setDefaultTextFormat(f);
        field->setText(BoutiquePopups::floor_text(floors));
    }
    closeThen(p->getChildByName("share_mc"), [floors] {
        Neighbours::call(Neighbours::get().shareFloor, "the share of a new floor", static_cast<std::int64_t>(floors));
    });
}

// --- welcomes and first-time prompts ---

void setup_welcome_back(const Popup& p, const Pop_Up::Args& args) {
    if (auto field = textIn(p, "earningsTxt")) {
        rt::TextFormat f = field->defaultTextFormat();
        f.font = "arial";
        f.bold = true;
        field->setDefaultTextFormat(f);
        field->setText(BoutiquePopups::earnings_text(integerAt(args, 0)));
    }
    closeThen(p->getChildByName("ok_btn"), {});
}

// Makes the set-up for a popup with a single button whose action is argument 0. The name is
// captured as a pointer, not copied, so it must outlive the registration, as a string literal
// does.
Pop_Up::SetUp closedThenAction(const char* control) {
    return [control](const Popup& p, const Pop_Up::Args& args) {
        closeThen(p->getChildByName(control), argAt<Action>(args, 0));
    };
}

void setup_reset_confirm(const Popup& p, const Pop_Up::Args& args) {
    // Only this button runs the caller's action; skip_mc closes the popup and does nothing more.
    closeThen(p->getChildByName("continue_mc"), argAt<Action>(args, 0));
    closeThen(p->getChildByName("skip_mc"), {});
}

// --- choosing a model ---

void dress(const Popup& p, const char* container, const std::vector<ItemPtr>& items, const StylesPtr& styles) {
    auto box = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(p->getChildByName(container));
    if (!box) return;
    // The scale is set on the container, so a model 200 units high shows at 130.
    box->setScaleX(0.65);
    box->setScaleY(0.65);
    // Missing styles become an empty Styles object, so the wrapper is never handed a null one.
    ModelWrapper::create(items, styles ? styles : std::make_shared<Styles>(), box);
}

void dressAs(const Popup& p, const char* container, const UserBoutiqueModelPtr& m) {
    // A null model leaves its container as the art has it.
    if (m) dress(p, container, m->items, m->style_obj);
}

// Arguments 0 and 1 are the floor's models, and arguments 2 to 4 are the actions of the three
// buttons in the order of the array below.
void setup_select_model(const Popup& p, const Pop_Up::Args& args) {
    auto first = argAt<UserBoutiqueModelPtr>(args, 0);
    auto second = argAt<UserBoutiqueModelPtr>(args, 1);
    const char* buttons[] = {"fashion_show_btn", "my_boutique_btn", "add_model_btn"};
    for (int n = 1; n <= 3; ++n) {
        auto highlight = p->getChildByName("highlight" + std::to_string(n));
        PopupControls::show(highlight, false);
        auto b = p->getChildByName(buttons[n - 1]);
        if (!b) continue;
        // Button 1 takes argument 2 and button 3 takes argument 4, because the two models come
        // first.
        closeThen(b, argAt<Action>(args, static_cast<std::size_t>(n + 1)));
        // The button's listeners hold the highlight weakly, so they do not keep it alive.
        std::weak_ptr<rt::DisplayObject> weakHighlight = highlight;
        b->addEventListener(rt::MouseEvent::ROLL_OVER, rt::ListenerId::keyed(b.get(), "highlight"),
                            [weakHighlight](rt::Event&) { PopupControls::show(weakHighlight.lock(), true); });
        b->addEventListener(rt::MouseEvent::ROLL_OUT, rt::ListenerId::keyed(b.get(), "highlight"),
                            [weakHighlight](rt::Event&) { PopupControls::show(weakHighlight.lock(), false); });
    }
    dress(p, "container1", DressingRoom::user_default_clothing(), DressingRoom::user_default_styles());
    if (second) {
        // An unplaced first model gives up container2 to the second one and moves to container3.
        // This also covers the case where neither is placed.
        if (first && !first->placed) {
            dressAs(p, "container2", second);
            dressAs(p, "container3", first);
            PopupControls::show(p->getChildByName("secondModelBtn"), false);
        } else {
            // Here the first model is placed or null, so the order stays as given. secondModelBtn
            // remains visible only when the second model is placed too.
            dressAs(p, "container2", first);
            dressAs(p, "container3", second);
            if (!second->placed) PopupControls::show(p->getChildByName("secondModelBtn"), false);
        }
    } else {
        // With no second model, container3 shows the default clothing and both model buttons are
        // hidden. If the first is null as well, container2 gets no model.
        if (!first) trace("select_model : the floor has no model");
        dressAs(p, "container2", first);
        dress(p, "container3", DressingRoom::get_default_clothing(), std::make_shared<Styles>());
        PopupControls::show(p->getChildByName("firstModelBtn"), false);
        PopupControls::show(p->getChildByName("secondModelBtn"), false);
    }
}

// --- the like offer ---

void setup_like_stylvane(const Popup& p, const Pop_Up::Args&) {
    closeThen(p->getChildByName("show_btn"), [] {
        // The container popup is opened before the data manager is asked for the button, and it
        // opens even when there is no data manager.
        Pop_Up::getInstance()->display_popup(Pop_Up::LIKE_CONTAINER);
        if (auto dm = DataManager::getInstance()) dm->show_like_button();
    });
}

void setup_like_container(const Popup& p, const Pop_Up::Args&) {
    External::showXFBMLLikeButton();
    // close_mc closes the popup as every popup's does; it hides the bridge's button too.
    if (auto close = p->getChildByName("close_mc"))
        close->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(close.get(), "like button"),
                                [](rt::Event&) { External::hideXFBMLLikeButton(); });
}

} // namespace

std::string BoutiquePopups::floor_text(long long floorCount) {
    return "You've added BoutiqueLevel " + std::to_string(floorCount) + "!";
}

// The number is written without separators, so 12500 gives "12500 ZuzadivIder" and zero gives "0
// ZuzadivIder".
std::string BoutiquePopups::earnings_text(long long earnings) { return std::to_string(earnings) + " ZuzadivIder"; }

void BoutiquePopups::install(Pop_Up& popups) {
    popups.registerSetUp(Pop_Up::ADD_FLOOR, setup_add_floor);
    popups.registerSetUp(Pop_Up::ADD_FLOOR_CONFIRM, setup_add_floor_confirm);
    popups.registerSetUp(Pop_Up::MY_BOUTIQUE_WELCOME_BACK, setup_welcome_back);
    // This popup and the next differ only in the name of their button, so both use the same
    // factory.
    popups.registerSetUp(Pop_Up::MY_BOUTIQUE_DECORATE, closedThenAction("decorate_btn"));
    popups.registerSetUp(Pop_Up::MY_BOUTIQUE_DRESS_UP, closedThenAction("dress_btn"));
    popups.registerSetUp(Pop_Up::RESET_MY_BOUTIQUE_CONFIRM, setup_reset_confirm);
    popups.registerSetUp(Pop_Up::SELECT_MODEL, setup_select_model);
    popups.registerSetUp(Pop_Up::LIKE_STYLVANE, setup_like_stylvane);
    popups.registerSetUp(Pop_Up::LIKE_CONTAINER, setup_like_container);
}

} // namespace game
