/*
 * Ties the buttons in the contest popups' art to their actions. install gives the popup manager
 * one set-up function for each popup key, and a set-up receives the popup's clip and its
 * arguments. Nearly all of them go through button, which finds a control by its instance name and
 * closes the popup, where asked to, before the action runs. The client, runway and section objects
 * are looked up at the tap and not at registration, so install can run before they exist.
 */
#include "game/ui/ContestPopups.h"

#include "game/avatar/DressingRoom.h"
#include "game/data/DataManager.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/runway/GlamduelController.h"
#include "game/runway/Runway.h"
#include "game/ui/Pop_Up.h"
#include "game/ui/PopupControls.h"
#include "game/util/Util.h"

#include <functional>
#include <string>

namespace game {

namespace {

using Clip = std::shared_ptr<rt::MovieClip>;

// The control of `popup` runs `act` when tapped while the popup is on
// screen; with `close` the popup goes first.
void button(const Clip& popup, const char* name, std::function<void()> act, bool close = true) {
    auto control = popup->getChildByName(name);
    // The tap handler belongs to this control, so it holds the control weakly; a strong reference
    // would let the two keep each other alive.
    std::weak_ptr<rt::DisplayObject> weak = control;
    PopupControls::onTap(control, "contest", [weak, act, close] {
        // The manager is given the tapped control, not the popup. When close is false or the
        // control has gone, only the removal is skipped: the action still runs.
        if (auto c = weak.lock(); c && close) Pop_Up::getInstance()->remove_pop_up(c);
        if (act) act();
    });
}

// The empty function fails the test in button, so the tap does nothing beyond closing.
void closes(const Clip& popup, const char* name) { button(popup, name, {}); }

void toCity() {
    if (auto main = Main::getInstance()) main->set_section(Constants::SECTION_CITY);
}

void toDressingRoom() { DressingRoom::getNewInstance()->load(); }

void inviteFriends() { Neighbours::call(Neighbours::get().inviteFriends, "the invitation of friends"); }

// Takes a member function pointer so that one helper serves both purchases; without a client the
// tap buys nothing.
void withClient(void (DataManager::*step)()) {
    if (auto dm = DataManager::getInstance()) ((*dm).*step)();
}

void setup_weekly_challenge(const Clip& popup, const Pop_Up::Args& args) {
    auto field = popup->child<rt::TextField>("txt");
    if (!field) return;
    std::string text;
    // The pointer form of any_cast gives null on another type instead of throwing, so a missing or
    // mistyped argument leaves the text empty. A plain string literal in the arguments would not
    // match std::string.
    if (!args.empty())
        if (auto* t = std::any_cast<std::string>(&args[0])) text = *t;
    field->setEmbedFonts(true);
    rt::TextFormat format;
    format.font = "arial_narrow_bold";
    format.bold = true;
    // A default format applies to text set after it, so it comes before setText; the centring
    // comes last because it depends on the finished text.
    field->setDefaultTextFormat(format);
    field->setText(text);
    Util::verticallyCenterText(field);
}

} // namespace

void ContestPopups::install(Pop_Up& popups) {
    using Args = Pop_Up::Args;
    popups.registerSetUp(Pop_Up::LOOKS_LIMIT, [](const Clip& p, const Args&) {
        button(p, "continue_mc", [] { withClient(&DataManager::buy_entry); });
        button(p, "runway_mc", [] { Runway::getInstance()->load(Runway::SHOW_WELCOME); }, false);
        button(p, "city_mc", toCity, false);
    });
    popups.registerSetUp(Pop_Up::DUPLICATE_LOOK, [](const Clip& p, const Args&) { closes(p, "continue_btn"); });
    popups.registerSetUp(Pop_Up::VOTE_LIMIT, [](const Clip& p, const Args&) {
        button(p, "continue_voting", [] { withClient(&DataManager::buy_vote); });
        // Unlike the city button of the looks limit, this one closes its popup before the section
        // changes.
        button(p, "return_mc", toCity);
    });
    popups.registerSetUp(Pop_Up::ALREADY_VOTED, [](const Clip& p, const Args&) { closes(p, "return_mc"); });
    // The set-up captures nothing, so the same one can be registered under both keys.
    for (const auto* key : {&Pop_Up::NO_LOOKS, &Pop_Up::NO_MY_LOOKS})
        popups.registerSetUp(*key, [](const Clip& p, const Args&) {
            button(p, "continue_mc", toDressingRoom);
            closes(p, "skip_mc");
        });
    for (const auto* key : {&Pop_Up::NO_A_LIST_LOOKS, &Pop_Up::NO_A_LISTER_LOOKS, &Pop_Up::NO_TEAM_LOOKS})
        popups.registerSetUp(*key, [](const Clip& p, const Args&) {
            button(p, "continue_mc", inviteFriends);
            closes(p, "skip_mc");
        });
    popups.registerSetUp(Pop_Up::GLAMDUEL_INTRO, [](const Clip& p, const Args&) { closes(p, "ok_btn"); });
    popups.registerSetUp(Pop_Up::FIRST_GLAMDUEL_WIN, [](const Clip& p, const Args&) {
        button(p, "ok_btn", [] { GlamduelController::getInstance().get_glamduel(); });
    });
    popups.registerSetUp(Pop_Up::BEST_DRESSED_LIST,
                         [](const Clip& p, const Args&) { button(p, "look_btn", toDressingRoom); });
    popups.registerSetUp(Pop_Up::WEEKLY_CHALLENGE, setup_weekly_challenge);
}

} // namespace game
