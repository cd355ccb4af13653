/*
 * Runs the right bar: the player's figures, the contest clock and the help, winners and sound
 * buttons. Once the art has arrived, init places and wires it a single time and asks DataManager
 * for the contest XML. The answer goes to set_contest_xml, which sets the GameTimer's expiries,
 * keeps the contest's id and text and fills in the challenge tip. display_time writes the clock,
 * from which the tip's own countdown is then copied. Fields are reached by path, and one that is
 * missing is skipped.
 */
#include "game/ui/TopMenu_right.h"

#include "game/asset/AssetManager.h"
#include "game/data/DataManager.h"
#include "rt/data/XmlDocument.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/External.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Services.h"
#include "game/sound/BackGroundMusic.h"
#include "game/ui/Pop_Up.h"
#include "game/util/GameTimer.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

#include <climits>

namespace game {

namespace {

std::shared_ptr<TopMenu_right>& slot() {
    static std::shared_ptr<TopMenu_right> instance;
    return instance;
}

// A 32-bit signed whole number from an element's text; 0 when it is not one.
long long int32Of(const std::string& text) {
    // Text without a leading number, or too large even for long long, makes stoll throw and ends
    // as 0. "3000000000" parses but exceeds INT_MAX (2147483647), so it gives 0 as well.
    try {
        std::size_t used = 0;
        long long v = std::stoll(text, &used);
        if (v < INT_MIN || v > INT_MAX) return 0;
        return v;
    } catch (...) {
        return 0;
    }
}

} // namespace

std::shared_ptr<TopMenu_right> TopMenu_right::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_shared<TopMenu_right>();
    return s;
}

void TopMenu_right::resetForTests() {
    if (auto& s = slot()) s->removeAllListeners();
    slot().reset();
    // The contest's text and id are cleared separately, since letting go of the instance does not
    // empty them.
    contest_text.reset();
    contest_id.reset();
}

// Dots in the path step down through children: "points_mc.level_text" is level_text inside
// points_mc. The result is null without a menu, without such a child or when the child is not a
// text field, so callers test it.
std::shared_ptr<rt::TextField> TopMenu_right::text(const std::string& path) const {
    return menu ? std::dynamic_pointer_cast<rt::TextField>(menu->getChildByPath(path)) : nullptr;
}

// --- art ---

void TopMenu_right::load_swf() {
    AssetManager::getInstance().getAssetFor(Constants::SERVER_SWF + Constants::TOP_MENU_SWF_RIGHT, shared_from_this());
}

void TopMenu_right::assetLoaded(const std::shared_ptr<rt::DisplayObject>& asset, const std::string&) {
    menu = std::dynamic_pointer_cast<rt::MovieClip>(asset);
    if (!menu) return;
    menu->setName("topMenu_right");
    if (auto view = MainViewController::getInstance()) view->check_first_screen_swfs();
}

void TopMenu_right::loadFailed(const std::string& url) {
    std::weak_ptr<TopMenu_right> weak = weak_from_this();
    MainViewController::retry_or_report("the right top bar (" + url + ")", attempts_, [weak] {
        if (auto s = weak.lock()) s->load_swf();
    });
}

// --- set-up ---

void TopMenu_right::init() {
    // A second run would attach the handlers again and take the mask's width anew. The flag is set
    // only after the menu test, so a call made before the art has arrived does not use up the one
    // run.
    if (!menu || initialised_) return;
    initialised_ = true;
    auto view = MainViewController::getInstance();
    menu->setX(X);
    menu->setY(0);
    if (view && view->header_container_right) view->header_container_right->addChild(menu);
    std::weak_ptr<TopMenu_right> weak = weak_from_this();
    auto self = shared_from_this();
    auto clip = [this](const std::string& path) { return std::dynamic_pointer_cast<rt::MovieClip>(menu->getChildByPath(path)); };
    auto linkButton = [&](const std::string& name, const std::string& tip, std::function<void()> action) {
        auto b = clip(name);
        if (!b) return;
        Util::setupButton(b);
        Util::simpleButton(b, [weak, action] {
            // The bar is looked up again after the action, which may itself have let go of it; the
            // event is sent only if the bar is still there.
            if (!weak.lock()) return;
            action();
            if (auto s = weak.lock()) {
                rt::Event e(CLICKED_TOP_MENU);
                s->dispatchEvent(e);
            }
        });
        Util::create_tooltip(tip, b, "right", "top");
    };
    linkButton("how_to_play", "HOW TO PLAY", [] { Pop_Up::getInstance()->display_popup(Pop_Up::HOW_TO_PLAY); });
    linkButton("winner_last_week", "SEE LAST WEEK'S WINNERS!", [] { External::open_last_weeks_winners(); });
    if (auto speaker = clip("speaker_mc_nav")) {
        // With its children off, the speaker clip itself receives the tap, not the speakerX or
        // speakerFX icon on top of it.
        speaker->setMouseChildren(false);
        Util::simpleButton(speaker, [weak] {
            if (auto s = weak.lock()) s->toggle_sound();
        });
        Util::create_tooltip("SOUND ON/OFF", speaker, "right", "top");
        showSpeaker();
    }
    auto tip = clip("challenge_tip");
    if (auto challenge = clip("challenge_mc")) {
        std::weak_ptr<rt::MovieClip> weakTip = tip;
        Util::simpleButton(challenge, [weakTip] {
            if (auto t = weakTip.lock()) t->setVisible(true);
        });
        // Taken before display_time first resizes the mask. That method scales from this full
        // width each time, so its changes do not build up.
        if (auto mask = challenge->getChildByName("pink_mask")) pink_mask_start_width = mask->width();
    }
    if (tip) {
        tip->setVisible(false);
        if (auto close = tip->getChildByName("Close_btn")) {
            // The close button sits inside the tip, so a strong pointer in its handler would make
            // the tip keep itself alive.
            std::weak_ptr<rt::MovieClip> weakTip = tip;
            Util::simpleButton(close, [weakTip] {
                if (auto t = weakTip.lock()) t->setVisible(false);
            });
        }
    }
    // The bold default has to be in place before the fields are filled, as it applies to text set
    // afterwards. That is why the contest request, whose answer fills challenge_txt, comes last.
    for (const char* path : {"challenge_tip.challenge_txt", "timer_txt", "points_mc.points_text", "points_mc.level_text",
                             "cash_mc.cash_txt"})
        if (auto f = text(path)) {
            rt::TextFormat format = f->defaultTextFormat();
            format.bold = true;
            f->setDefaultTextFormat(format);
        }
    requestClock();
}

void TopMenu_right::requestClock() {
    auto dm = DataManager::getInstance();
    if (!dm) return;
    // The answer may come after the bar has gone, in which case it is dropped.
    std::weak_ptr<TopMenu_right> weak = weak_from_this();
    dm->get_contest_xml([weak](const rt::XmlDocument& xml) {
        if (auto s = weak.lock()) s->set_contest_xml(xml);
    });
}

// --- the contest clock ---

void TopMenu_right::set_contest_xml(const rt::XmlDocument& xml) {
    Tracer::out("TopMenu_right > set_contest_xml : " + xml.toString(), false);
    auto data = xml.root().child("DATA");
    // The three times pass through int32Of, so a value that cannot be read reaches the timer as 0.
    GameTimer::getInstance().setExpiry(int32Of(data.childText("WEEK_EXPIRY")), int32Of(data.childText("DAY_EXPIRY")),
                                       int32Of(data.childText("SERVER_TIME")));
    contest_id = data.childText("CONTESTID");
    contest_text = data.childText("TEXT");
    if (auto f = text("challenge_tip.challenge_txt")) {
        double h = f->height() - 100;
        f->setText(*contest_text);
        f->setY(f->y() + (h - f->textHeight()) / 2);
    }
    if (show_challenge_popup) {
        // Cleared before the popup opens, so one reload_challenge shows it once and later answers
        // leave it closed. The popup waits for the answer because it shows the text that has just
        // come in.
        show_challenge_popup = false;
        Pop_Up::getInstance()->display_popup(Pop_Up::WEEKLY_CHALLENGE, {*contest_text});
    }
}

void TopMenu_right::reload_challenge() {
    // Set before the request, so that it already counts if the answer comes back at once.
    show_challenge_popup = true;
    requestClock();
}

void TopMenu_right::display_time(const std::string& clockText, long long secondsLeft) {
    if (!menu) return;
    // Written first, because show_time_challange reads this field back to make the tip's
    // countdown.
    if (auto f = text("timer_txt")) f->setText(clockText);
    show_time_Weekly_challange();
    show_time_challange();
    if (auto mask = menu->getChildByPath("challenge_mc.pink_mask")) {
        // The seconds are held between 0 and the total, so the mask stays between nothing and its
        // full width. It grows as time runs out: with a full width of 200 and a quarter of the
        // time left it is 150 wide, and at 0 seconds it is 200.
        double left = double(std::max(0LL, std::min(secondsLeft, CHALLENGE_TOTAL_SECS)));
        mask->setWidth(pink_mask_start_width * (CHALLENGE_TOTAL_SECS - left) / CHALLENGE_TOTAL_SECS);
    }
}

void TopMenu_right::show_time_Weekly_challange() {
    if (auto f = text("challenge_tip.timer_week.timer_txt")) f->setText(GameTimer::getInstance().weekTime);
}

void TopMenu_right::show_time_challange() {
    if (auto f = text("challenge_tip.timer.timer_txt")) f->setText(getRunwayCountdownText());
}

// Drops everything up to the first colon: "2:05:10" gives "05:10". Without a colon, or without the
// field, the result is empty.
std::string TopMenu_right::getRunwayCountdownText() const {
    auto f = text("timer_txt");
    std::string t = f ? f->text() : std::string();
    auto colon = t.find(':');
    return colon == std::string::npos ? std::string() : t.substr(colon + 1);
}

// --- figures ---

void TopMenu_right::display_points_level(long long points, long long level) {
    // The figures are written straight into the fields and not kept, so a call made before the art
    // has arrived has no effect.
    if (auto f = text("points_mc.points_text")) f->setText(std::to_string(points));
    if (auto f = text("points_mc.level_text")) f->setText(std::to_string(level));
}

void TopMenu_right::display_coins(long long fcash) {
    if (auto f = text("cash_mc.cash_txt")) f->setText(std::to_string(fcash));
}

// --- visibility, activity, sound ---

void TopMenu_right::RightMenu() {
    if (!menu) return;
    auto main = Main::getInstance();
    // This also shows the bar again on leaving the runway, whereas ShowMenu shows it whatever the
    // section.
    menu->setVisible(main->current_section != Constants::SECTION_RUNWAY);
}

void TopMenu_right::ShowMenu() {
    if (menu) menu->setVisible(true);
}

void TopMenu_right::set_inactive() {
    if (menu) menu->setMouseChildren(false);
}

void TopMenu_right::set_active() {
    if (menu) menu->setMouseChildren(true);
}

void TopMenu_right::showSpeaker() {
    if (!menu) return;
    // The two icons are opposites, speakerX for muted and speakerFX for sound, so one flag sets
    // both.
    bool muted = BackGroundMusic::isMuted;
    if (auto x = menu->getChildByPath("speaker_mc_nav.speakerX")) x->setVisible(muted);
    if (auto fx = menu->getChildByPath("speaker_mc_nav.speakerFX")) fx->setVisible(!muted);
}

void TopMenu_right::toggle_sound() {
    auto& music = BackGroundMusic::getInstance();
    // The flag changes before the music call, so code run by that call already sees the new state.
    // The icons are redrawn last, from the same flag.
    if (BackGroundMusic::isMuted) {
        BackGroundMusic::isMuted = false;
        music.startMusic();
    } else {
        BackGroundMusic::isMuted = true;
        music.stopMusic();
    }
    showSpeaker();
}

} // namespace game
