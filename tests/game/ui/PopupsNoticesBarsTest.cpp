// The popup manager, the notice queue and the right top bar on a manual
// clock, with the shell's layers and small packages written by the test.
#include "tests/game/ui/ShellViewFixture.h"

#include "rt/art/ArtPackage.h"
#include "game/data/DataManager.h"
#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Services.h"
#include "game/sound/BackGroundMusic.h"
#include "game/ui/Notification.h"
#include "game/ui/Pop_Up.h"
#include "game/ui/TopMenu_right.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using game::MainViewController;
using game::Notification;
using game::Pop_Up;
using nlohmann::json;

// A package with one clip per name; each holds a text `content_text` or
// `message_txt`/`name_txt` and, when asked, a `close_mc`.
std::shared_ptr<const rt::ArtPackage> clips(const std::vector<std::string>& names, bool withClose = true) {
    // `btn` wraps the dot in a clip, so a button has a 10 by 10 area to tap and can be found by
    // name like a real one.
    json symbols = {{"dot", {{"type", "shape"}, {"graphics", json::array({{{"op", "rect"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}})}}},
                    {"btn", {{"type", "clip"}, {"frames", json::array({{{"children", json::array({{{"symbol", "dot"}}})}}})}}},
                    {"txt", {{"type", "text"}, {"text", ""}, {"width", 200}, {"height", 40}}}};
    for (const auto& n : names) {
        // Every clip gets the same children whatever popup or notice it stands for, so one helper
        // serves both managers.
        json kids = json::array({{{"symbol", "txt"}, {"name", "content_text"}},
                                 {{"symbol", "txt"}, {"name", "message_txt"}},
                                 {{"symbol", "txt"}, {"name", "name_txt"}},
                                 {{"symbol", "btn"}, {"name", "ok_mc"}}});
        if (withClose) kids.push_back({{"symbol", "btn"}, {"name", "close_mc"}});
        symbols[n] = {{"type", "clip"}, {"frames", json::array({{{"children", kids}}})}};
    }
    return gametest::packageOf(symbols);
}

class UiTest : public gametest::ShellViewFixture {
protected:
    // The count starts at 0 for each test, as the listener is added to the fixture's view during
    // set-up. Tests compare it with totals, not with differences.
    void SetUp() override {
        ShellViewFixture::SetUp();
        view->addEventListener(MainViewController::CLOSED_POPUP, [this](rt::Event&) { ++closedPopups; });
    }
    // Advances in one step and drains once at the end. Work queued during the advance is therefore
    // handled after the full time has passed, which matters when picking a length that should end
    // just before or after a fade.
    void run(double ms) {
        loop->advance(ms);
        drain();
    }
    // Children come bottom to top and carry their popup's key as name, so one comparison checks
    // both what is shown and the stacking order.
    std::vector<std::string> namesIn(const std::shared_ptr<rt::Sprite>& layer) const {
        std::vector<std::string> n;
        for (auto& c : layer->children()) n.push_back(c->name());
        return n;
    }
    int closedPopups = 0;
};

// --- popups ---

TEST_F(UiTest, PopupsAskedForBeforeTheirArtWaitAndThenShowInRequestOrder) {
    auto popups = Pop_Up::getInstance();
    popups->display_popup(Pop_Up::BUY_ITEM);
    EXPECT_TRUE(view->preloaderShown());
    // Hidden by hand, so that the next check can tell whether the three-day request brings the
    // preloader back.
    view->hide_preloader();
    // The three-day reward waits without the preloader.
    popups->display_popup(Pop_Up::THREE_DAY_REWARD);
    EXPECT_FALSE(view->preloaderShown());
    popups->alert("<b>Hello</b>");
    EXPECT_TRUE(view->preloaderShown());
    EXPECT_EQ(popups->pending_popups.size(), 3u);
    EXPECT_EQ(view->pop_up_container->numChildren(), 0);

    // One arrival empties the whole queue. The order of the names matters, since a later popup
    // lies over an earlier one.
    popups->popup_swf_loaded(clips({"buy_item", "three_day_reward", "alert"}));
    EXPECT_EQ(namesIn(view->pop_up_container), (std::vector<std::string>{"buy_item", "three_day_reward", "alert"}));
    EXPECT_FALSE(view->preloaderShown());
    EXPECT_TRUE(view->pop_up_blocker->visible());
    EXPECT_TRUE(popups->pending_popups.empty());
    auto alert = view->pop_up_container->getChildAt(2);
    // The alert is moved to 402, 345 on showing, while paris_intro_1 below stays at 0. Placement
    // thus depends on the popup's key.
    EXPECT_EQ(alert->x(), 402);
    EXPECT_EQ(alert->y(), 345);
    // A popup enters the layer fully transparent and fades in, so being a child of the layer does
    // not yet mean that it can be seen. 400 ms is enough for the fade to finish.
    EXPECT_EQ(alert->alpha(), 0);
    run(400);
    EXPECT_DOUBLE_EQ(alert->alpha(), 1);
    auto text = std::dynamic_pointer_cast<rt::TextField>(std::static_pointer_cast<rt::MovieClip>(alert)->getChildByName("content_text"));
    // The message is taken as markup: the tags are consumed and the plain text is left.
    EXPECT_EQ(text->text(), "Hello");

    // A second arrival shows nothing again; later requests show at once.
    popups->popup_swf_loaded(clips({"buy_item", "three_day_reward", "alert", "paris_intro_1"}));
    // The queue was emptied by the first arrival, so a second package has nothing to replay. It
    // does replace the art, as paris_intro_1 can be shown from it next.
    EXPECT_EQ(view->pop_up_container->numChildren(), 3);
    popups->display_popup(Pop_Up::PARIS_INTRO_1);
    EXPECT_EQ(view->pop_up_container->numChildren(), 4);
    EXPECT_EQ(view->pop_up_container->getChildAt(3)->x(), 0); // left at its own origin
    // A key the package lacks shows nothing and hides the preloader.
    view->show_preloader();
    popups->display_popup(Pop_Up::VOTE_LIMIT);
    EXPECT_EQ(view->pop_up_container->numChildren(), 4);
    EXPECT_FALSE(view->preloaderShown());
}

// The level-up popup lives in a layer of its own, and the blocker and the closed report follow the
// ordinary layer. With one level-up, one buy popup and one alert open, the first report is due
// when the ordinary layer becomes empty, although the level-up is still there.
TEST_F(UiTest, ClosedPopupFollowsTheLastOrdinaryCloseAlsoWithALevelUpOpen) {
    auto popups = Pop_Up::getInstance();
    popups->popup_swf_loaded(clips({"alert", "buy_item", "level_up"}));
    popups->display_popup(Pop_Up::LEVEL_UP);
    popups->display_popup(Pop_Up::BUY_ITEM);
    bool ran = false;
    // The alert takes its text and a callback as arguments. Tapping ok_mc runs the callback and
    // also closes the alert.
    popups->display_popup(Pop_Up::ALERT, {std::string("x"), std::function<void()>([&] { ran = true; })});
    EXPECT_EQ(namesIn(view->level_up_container), (std::vector<std::string>{"level_up"}));
    EXPECT_EQ(view->pop_up_container->numChildren(), 2);
    auto alert = std::static_pointer_cast<rt::MovieClip>(view->pop_up_container->getChildAt(1));
    auto buy = std::static_pointer_cast<rt::MovieClip>(view->pop_up_container->getChildAt(0));
    tap(alert->getChildByName("ok_mc"));
    EXPECT_TRUE(ran);
    // The buy popup is still open below the alert, so closing the alert is not the last close.
    EXPECT_EQ(closedPopups, 0);
    // Two handlers of one close: removed once, reported once.
    auto close = buy->getChildByName("close_mc");
    close->addEventListener(rt::MouseEvent::CLICK, [&](rt::Event&) { popups->remove_pop_up(close); });
    // The popup's own handler and the one added above both answer this tap. The second removal
    // finds the popup already gone and must not report again, or the count would be 2.
    tap(close);
    EXPECT_EQ(closedPopups, 1);
    // The blocker goes with the ordinary layer, even though the level-up popup remains.
    EXPECT_FALSE(view->pop_up_blocker->visible());
    EXPECT_EQ(view->level_up_container->numChildren(), 1);
    // A section change leaves the level-up popup.
    main->set_section("city", false);
    EXPECT_EQ(view->level_up_container->numChildren(), 1);
    // Closing it reports again, the popup layer being empty.
    tap(std::static_pointer_cast<rt::MovieClip>(view->level_up_container->getChildAt(0))->getChildByName("close_mc"));
    EXPECT_EQ(closedPopups, 2);
}

// Follows one request through failure and recovery: the preloader stays up during the retries,
// then gives way to an error message and the waiting request is dropped. After the message is
// dismissed, a new request starts loading afresh.
TEST_F(UiTest, APopupsPackageThatNeverLoadsIsTriedAgainAndThenExplained) {
    auto popups = Pop_Up::getInstance();
    popups->load_popups(); // no popups_4_18 in the art folder
    popups->display_popup(Pop_Up::BUY_ITEM);
    EXPECT_TRUE(view->preloaderShown());
    // Each pass goes 10 ms past one retry delay and then drains, so the outcome of a try can be
    // handled before the next delay is counted. A single long run would drain just once.
    for (int i = 0; i < Pop_Up::LOAD_ATTEMPTS; ++i) run(Pop_Up::RETRY_MS + 10);
    EXPECT_FALSE(view->preloaderShown());
    EXPECT_TRUE(view->loadErrorShown());
    // The requests are dropped on giving up, so buy_item does not linger to pop up on a later
    // arrival.
    EXPECT_TRUE(popups->pending_popups.empty());
    // The player taps the message away; the next request tries again and then shows.
    tap(view->tip_container->getChildByName("load_error"));
    EXPECT_FALSE(view->loadErrorShown());
    // Written after the last failed try, so only a new load can find the package.
    art.write("popups_4_18.svart", gametest::packageText("popups_4_18", "#00FF00", {"close_mc"}));
    // "asset" stands for a key here.
    popups->display_popup("asset");
    // The load now reads a real file and does not depend on the manual clock alone, so the test
    // polls and drains until the popup shows.
    EXPECT_TRUE(waitFor([&] {
        drain();
        return view->pop_up_container->numChildren() == 1;
    }));
}

// --- notices ---

TEST_F(UiTest, NoticesShowOneAtATimeWithTheirPlacesAndFadesAndASectionChangeClearsThem) {
    auto notices = Notification::getInstance();
    auto layer = view->notification_container;
    // Built without a close_mc: a notice leaves on its timer, on a tap on the notice itself, or on
    // a section change.
    notices->notifications_loaded(clips({"my_boutique_visit_welcome", "notice", "small_notice", "my_boutique_resize"}, false));
    // The first notice shows at once and the later ones queue behind it. The name is turned into a
    // possessive before it goes into name_txt, so "Ada" is shown as "Ada's".
    notices->add_notification(Notification::MY_BOUTIQUE_VISIT_WELCOME, {rt::JsonValue("Ada")});
    notices->add_notification("no_such_type");
    notices->notice("Saved", 0);
    notices->small_notice("Photo saved");
    notices->add_notification(Notification::MY_BOUTIQUE_RESIZE);
    ASSERT_EQ(layer->numChildren(), 1);
    auto first = std::static_pointer_cast<rt::MovieClip>(layer->getChildAt(0));
    EXPECT_EQ(first->name(), "my_boutique_visit_welcome");
    EXPECT_EQ(first->x(), 402);
    EXPECT_EQ(first->y(), 345);
    EXPECT_EQ(std::static_pointer_cast<rt::TextField>(first->getChildByName("name_txt"))->text(), "Ada's");
    // This notice is opaque as soon as it is shown, unlike an alert, which fades in.
    EXPECT_EQ(first->alpha(), 1);

    // `shownMs` is the full time on screen including the fade-out, so half of it must find the
    // notice still up.
    struct Next {
        std::string name;
        double x, y, shownMs;
    };
    // The unknown type is dropped; the normal fade ends after 3.5 + 0.5 s.
    const std::vector<Next> next = {{"notice", 280, 238, 4000}, {"small_notice", 11, 601, 4000}, {"my_boutique_resize", 557, 334, 8000}};
    // Stops 10 ms short of the 4000 ms at which the first notice ends; the following 20 ms carry
    // the clock past that point to 4010, where the next one must be up.
    run(3990);
    EXPECT_EQ(layer->getChildAt(0), first);
    run(20);
    for (const auto& n : next) {
        ASSERT_EQ(layer->numChildren(), 1) << n.name;
        auto shown = layer->getChildAt(0);
        EXPECT_EQ(shown->name(), n.name);
        EXPECT_EQ(shown->x(), n.x) << n.name;
        EXPECT_EQ(shown->y(), n.y) << n.name;
        // Checks halfway, at 2000 ms for the two ordinary notices and 4000 ms for the resize
        // notice. An ordinary notice would be gone by the latter, so this also tells the longer
        // time apart.
        run(n.shownMs / 2);
        EXPECT_EQ(layer->getChildAt(0), shown) << n.name;
        EXPECT_LT(shown->alpha(), 1.0 + 1e-9);
        // The extra 50 ms takes the clock past the end of the fade, so the following notice is up
        // when the loop comes round. The small delays add up to far less than half a showing, so
        // the halfway checks still hold.
        run(n.shownMs / 2 + 50);
        EXPECT_NE(layer->getChildAt(0), shown) << n.name;
    }
    // The queue has run out. The unknown type took no turn of its own, or one of the rounds above
    // would have found the wrong name.
    EXPECT_EQ(layer->numChildren(), 0);

    // A tap takes a notice away at once; a section change drops it and the queue.
    notices->small_notice("a");
    // Three are needed: the first is tapped away, the second is on screen at the section change,
    // and the third is still waiting in the queue at that moment.
    notices->small_notice("b");
    notices->small_notice("c");
    tap(layer->getChildAt(0));
    // The tap brings on the next notice without any clock time passing, so no timer is involved in
    // the hand-over.
    EXPECT_EQ(std::static_pointer_cast<rt::TextField>(notices->notification->getChildByName("message_txt"))->text(), "b");
    main->set_section("city", false);
    EXPECT_EQ(layer->numChildren(), 0);
    EXPECT_TRUE(notices->pending_notifications.empty());
    // Longer than the longest showing of 8000 ms, so a timer left over from the cleared notice
    // would have fired and brought something back.
    run(9000);
    EXPECT_EQ(layer->numChildren(), 0);
}

// --- the right top bar ---

TEST_F(UiTest, TheRightBarShowsThePlayersFiguresTheWeeklyClockAndTheSoundChoice) {
    // The nested names must match the paths read below, such as cash_mc.cash_txt and
    // challenge_mc.pink_mask. The rectangle `r` is 100 wide, and as the sole child of the mask it
    // gives the full width from which the mask widths in the table are worked out.
    nlohmann::json bar = {{"format", "svart"}, {"version", 1}, {"root", "asset"},
                {"symbols",
                 {{"t", {{"type", "text"}, {"text", "-"}, {"width", 200}, {"height", 150}}},
                  {"r", {{"type", "shape"}, {"graphics", nlohmann::json::array({{{"op", "beginFill"}, {"color", "#FF0000"}}, {{"op", "rect"}, {"x", 0}, {"y", 0}, {"width", 100}, {"height", 8}}})}}},
                  {"holder_cash", {{"type", "clip"}, {"frames", nlohmann::json::array({{{"children", nlohmann::json::array({{{"symbol", "t"}, {"name", "cash_txt"}}})}}})}}},
                  {"holder_points", {{"type", "clip"}, {"frames", nlohmann::json::array({{{"children", nlohmann::json::array({{{"symbol", "t"}, {"name", "points_text"}}, {{"symbol", "t"}, {"name", "level_text"}}})}}})}}},
                  {"mask", {{"type", "clip"}, {"frames", nlohmann::json::array({{{"children", nlohmann::json::array({{{"symbol", "r"}}})}}})}}},
                  {"challenge", {{"type", "clip"}, {"frames", nlohmann::json::array({{{"children", nlohmann::json::array({{{"symbol", "mask"}, {"name", "pink_mask"}}})}}})}}},
                  {"speaker", {{"type", "clip"}, {"frames", nlohmann::json::array({{{"children", nlohmann::json::array({{{"symbol", "r"}, {"name", "speakerX"}}, {{"symbol", "r"}, {"name", "speakerFX"}}})}}})}}},
                  {"asset", {{"type", "clip"}, {"frames", nlohmann::json::array({{{"children", nlohmann::json::array({
                        {{"symbol", "holder_cash"}, {"name", "cash_mc"}}, {{"symbol", "holder_points"}, {"name", "points_mc"}},
                        {{"symbol", "t"}, {"name", "timer_txt"}}, {{"symbol", "challenge"}, {"name", "challenge_mc"}},
                        {{"symbol", "speaker"}, {"name", "speaker_mc_nav"}}})}}})}}}}}};
    art.write("topMenu_right.svart", bar.dump());
    auto right = game::TopMenu_right::getInstance();
    right->load_swf();
    // The bar's file is loaded outside the manual clock, so the test waits for it before calling
    // init, which needs the finished menu.
    ASSERT_TRUE(waitFor([&] {
        drain();
        return right->isReady();
    }));
    // Set before init, which reads the flag to pick the speaker picture. It is a static that
    // outlives the test, and so it is put back to false once the sound checks are done.
    game::BackGroundMusic::isMuted = true;
    right->init();
    EXPECT_EQ(right->menu->parent(), view->header_container_right.get());
    EXPECT_EQ(right->menu->x(), 954);
    // Kept from the art at init. The clock scales the mask again and again, so each width must be
    // taken from this start value and not from the last one shown.
    EXPECT_DOUBLE_EQ(right->pink_mask_start_width, 100);
    // speakerX is the muted picture and speakerFX the sounding one; just one of them shows at a
    // time.
    EXPECT_TRUE(right->menu->getChildByPath("speaker_mc_nav.speakerX")->visible());
    EXPECT_FALSE(right->menu->getChildByPath("speaker_mc_nav.speakerFX")->visible());
    right->toggle_sound();
    EXPECT_FALSE(game::BackGroundMusic::isMuted);
    EXPECT_FALSE(right->menu->getChildByPath("speaker_mc_nav.speakerX")->visible());
    right->toggle_sound();
    EXPECT_TRUE(right->menu->getChildByPath("speaker_mc_nav.speakerX")->visible());
    game::BackGroundMusic::isMuted = false;

    auto user = game::UserData::getInstance();
    user->fcash = 2500;
    user->points = 75;
    user->level = 3;
    // Setting the fields alone does not update the bar; init passes the figures on to it.
    user->init();
    EXPECT_EQ(right->text("cash_mc.cash_txt")->text(), "2500");
    EXPECT_EQ(right->text("points_mc.points_text")->text(), "75");
    EXPECT_EQ(right->text("points_mc.level_text")->text(), "3");

    struct Tick {
        std::string clock;
        long long left;
        double maskWidth;
        std::string daily;
    };
    // The mask grows as the week's 604800 seconds run out: width = 100 x (1 - left / 604800). With
    // 302400 left that is 50, and with 604799 left it is one second's share, about 0.000165, hence
    // the tight tolerance. The daily text is the clock without its leading day, so "6:23:59:59"
    // gives "23:59:59".
    for (const Tick& t : std::vector<Tick>{{"7:00:00:00", 604800, 0, "00:00:00"},
                                           {"3:12:00:00", 302400, 50, "12:00:00"},
                                           {"6:23:59:59", 604799, 100.0 / 604800, "23:59:59"},
                                           {"0:00:00:00", 0, 100, "00:00:00"}}) {
        right->display_time(t.clock, t.left);
        EXPECT_EQ(right->text("timer_txt")->text(), t.clock);
        EXPECT_NEAR(right->menu->getChildByPath("challenge_mc.pink_mask")->width(), t.maskWidth, 1e-9) << t.clock;
        EXPECT_EQ(right->getRunwayCountdownText(), t.daily);
    }
    // Hidden on the runway, shown elsewhere.
    main->set_section("runway", false);
    EXPECT_FALSE(right->menu->visible());
    // The bar is hidden by visibility and keeps its place in the header, so leaving the runway
    // just shows it again.
    main->set_section("dressing_room", false);
    EXPECT_TRUE(right->menu->visible());
}

} // namespace

namespace {

TEST_F(UiTest, TheBoughtStateChangesOnlyAnOpenBuyPopup) {
    using nlohmann::json;
    json btn = {{"type", "clip"}, {"frames", json::array({{{"children", json::array({{{"symbol", "dot"}}})}}})}};
    // Both popups below use this same clip. An answer applied to the wrong one would therefore
    // change buttons that exist there, and the test would see it.
    json buy = {{"type", "clip"},
                {"frames", json::array({{{"children", json::array({{{"symbol", "btn"}, {"name", "buy_fcash_btn"}},
                                                                   {{"symbol", "btn"}, {"name", "buy_fcash_tip"}},
                                                                   {{"symbol", "btn"}, {"name", "mc_Added"}, {"visible", false}},
                                                                   {{"symbol", "btn"}, {"name", "close_mc"}}})}}})}};
    json symbols = {{"dot", {{"type", "shape"}, {"graphics", json::array({{{"op", "rect"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}})}}},
                    {"btn", btn}, {"buy_item", buy}, {"already_own", buy}};
    auto popups = Pop_Up::getInstance();
    popups->popup_swf_loaded(gametest::packageOf(symbols));
    popups->display_popup(Pop_Up::BUY_ITEM);
    // `popup` is the one shown last, so the buy popup has to be kept in a variable before another
    // covers it.
    auto first = popups->popup;
    ASSERT_TRUE(first);
    // Sets the starting state by hand, so the later check on mc_Added does not depend on what
    // showing the popup did to it.
    first->getChildByName("mc_Added")->setVisible(false);
    // Another popup on top: a late answer leaves both as they are.
    popups->display_popup(Pop_Up::ALREADY_OWN);
    popups->HideCloseButton();
    EXPECT_TRUE(first->getChildByName("buy_fcash_btn")->visible());
    EXPECT_TRUE(popups->popup->getChildByName("buy_fcash_btn")->visible());
    // Takes away the popup on top. The first buy popup is still below, and the next request opens
    // a second one over it as the current popup.
    popups->remove_current_pop_up();
    popups->display_popup(Pop_Up::BUY_ITEM);
    auto open = popups->popup;
    open->getChildByName("mc_Added")->setVisible(false);
    // With a buy popup current, the call changes it to the bought state: the buy button and its
    // tip are hidden and mc_Added appears.
    popups->HideCloseButton();
    EXPECT_FALSE(open->getChildByName("buy_fcash_btn")->visible());
    EXPECT_FALSE(open->getChildByName("buy_fcash_tip")->visible());
    EXPECT_TRUE(open->getChildByName("mc_Added")->visible());
}

} // namespace

namespace {

TEST_F(UiTest, TheBuyPopupShowsTheArticleAndItsButtonBuys) {
    using nlohmann::json;
    // A named child entry for the package. The names are what the popup code looks up, so they
    // have to match exactly.
    auto node = [](const char* symbol, const char* name) { return json{{"symbol", symbol}, {"name", name}}; };
    json symbols = {
        {"dot", {{"type", "shape"}, {"graphics", json::array({{{"op", "rect"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}})}}},
        {"txt", {{"type", "text"}, {"text", ""}, {"width", 200}, {"height", 40}}},
        {"btn", {{"type", "clip"}, {"frames", json::array({{{"children", json::array({json{{"symbol", "dot"}}, node("txt", "price_txt")})}}})}}},
        {"buy_item", {{"type", "clip"},
                      {"frames", json::array({{{"children", json::array({node("txt", "header_text"), node("txt", "content_text"),
                                                                          node("btn", "buy_fcash_btn"), node("btn", "buy_fcash_tip"),
                                                                          node("txt", "own_txt"), node("btn", "mc_Added"),
                                                                          node("btn", "close_mc")})}}})}}}};
    Pop_Up::getInstance()->popup_swf_loaded(gametest::packageOf(symbols));
    // The buy button sends its purchase through this manager, so it must exist before the tap.
    auto dm = game::DataManager::create(main);
    auto user = game::UserData::getInstance();
    // The player can afford the dress, 500 against 120, and is above its level, 5 against 2.
    // Neither limit gets in the way of the buy button.
    user->fcash = 500;
    user->level = 5;
    user->visits = 10;
    // An empty closet, set explicitly, so the dress counts as not owned until it is added further
    // down.
    user->closet = std::vector<game::ItemPtr>();
    auto dress = std::make_shared<game::Item>();
    dress->id = 77;
    dress->name = "Red dress";
    dress->setPrice(120);
    dress->level = 2;

    // This opens the popup and fills it from the item; the purchase itself starts with the tap on
    // the button.
    user->buy_item(dress);
    auto popup = Pop_Up::getInstance()->popup;
    ASSERT_TRUE(popup);
    auto buy = std::static_pointer_cast<rt::MovieClip>(popup->getChildByName("buy_fcash_btn"));
    // Fails hard if the child is missing or is not a text field, so the names passed in must be
    // fields of the package above.
    auto text = [&](const std::shared_ptr<rt::DisplayObjectContainer>& c, const char* n) {
        return std::dynamic_pointer_cast<rt::TextField>(c->getChildByName(n))->text();
    };
    EXPECT_EQ(text(popup, "header_text"), "Red dress");
    EXPECT_EQ(text(buy, "price_txt"), "120");
    EXPECT_TRUE(buy->visible());
    EXPECT_FALSE(popup->getChildByName("own_txt")->visible());
    EXPECT_FALSE(popup->getChildByName("mc_Added")->visible());
    EXPECT_FALSE(popup->getChildByName("buy_fcash_tip")->visible()) << "not a first visit";
    // The first tap puts item 77 in flight. The second comes while that purchase is unanswered and
    // must not start another, which would charge 120 twice.
    tap(buy);
    tap(buy);
    EXPECT_TRUE(dm->buying(77, false));
    EXPECT_EQ(dm->inFlight(), 1u) << "a double tap buys once";

    // An owned item shows that it is owned, without its buy button.
    Pop_Up::getInstance()->remove_current_pop_up();
    // The dress is put in the closet directly, without waiting for the purchase in flight. The
    // same call to buy_item now finds it owned and shows own_txt in place of the button.
    user->add_to_closet(dress);
    user->buy_item(dress);
    popup = Pop_Up::getInstance()->popup;
    EXPECT_FALSE(popup->getChildByName("buy_fcash_btn")->visible());
    EXPECT_TRUE(popup->getChildByName("own_txt")->visible());
    // The purchase is still unanswered here. Resetting the manager and the user keeps it, the
    // balance and the closet from reaching the next test.
    game::DataManager::resetForTests();
    game::UserData::resetForTests();
}

} // namespace
