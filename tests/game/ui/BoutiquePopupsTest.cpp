// The boutique popups with the built popups package on the shell's layers,
// against a loopback server: what each button closes and runs, and the
// floor got only once the server has said yes.
#include "tests/game/ui/ShellViewFixture.h"

#include "rt/art/ArtPackage.h"
#include "game/avatar/DressingRoom.h"
#include "game/avatar/ModelWrapper.h"
#include "game/boutique/BoutiqueModelDataObject.h"
#include "game/data/DataManager.h"
#include "game/data/UserBoutique.h"
#include "game/data/UserData.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/Neighbours.h"
#include "game/ui/BoutiquePopups.h"
#include "game/ui/Pop_Up.h"

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;
using game::Pop_Up;

// The package is a product of the build, so it may be absent; the fixture then skips its tests
// instead of failing them.
const fs::path kBuiltPopups = fs::path(SV_BINARY_DIR) / "art" / "popups_4_18.svart";

// The fixture puts the popup singleton, a data manager and the player's data together on top of
// the shell view. Tests open a popup by key, tap its children by name, and read the result from
// the popups left on screen, the server's request counts and the hooks.
class BoutiquePopups : public gametest::ShellViewFixture {
protected:
    void SetUp() override {
        ShellViewFixture::SetUp();
        // Skipping leaves SetUp here and the test body does not run, but TearDown still does, with
        // popups, dm and user still null.
        if (!fs::exists(kBuiltPopups)) GTEST_SKIP() << "the popups package is not built";
        std::string error;
        auto package = rt::ArtPackage::fromFile(kBuiltPopups.string(), &error);
        ASSERT_TRUE(package) << error;
        popups = Pop_Up::getInstance();
        game::BoutiquePopups::install(*popups);
        popups->popup_swf_loaded(package);
        game::Constants::createMainConstants("/", false);
        dm = game::DataManager::create(main);
        game::DataManager::user_id = "u1";
        user = game::UserData::getInstance();
        // The balances request gets a refusal as its answer, so the tests can count it without the
        // reply bringing any new balances.
        server.reply(json("get_user_balances.php"), {200, R"({"status":-1})"});
        game::Neighbours::get().alert = [this](const std::string& t) { alerts.push_back(t); };
    }
    void TearDown() override {
        // The callbacks set on these singletons capture the fixture or a test's locals, so they
        // must be reset before those are gone. The statics are used instead of the members because
        // the members are null after a skip.
        game::Neighbours::get().resetForTests();
        game::UserData::resetForTests();
        Pop_Up::resetForTests();
        ShellViewFixture::TearDown();
    }
    static std::string svc(const std::string& script) { return "/testing/protected/services_ipad/" + script; }
    // The keys of the popups on screen, bottom up.
    std::vector<std::string> shown() const {
        // A popup's clip is named by its key, so the names are enough to tell what is open. An
        // empty result is how the tests see that a popup has closed.
        std::vector<std::string> keys;
        for (auto& c : view->pop_up_container->children()) keys.push_back(c->name());
        return keys;
    }
    std::shared_ptr<rt::MovieClip> open(const std::string& key, Pop_Up::Args args = {}) {
        popups->display_popup(key, std::move(args));
        auto p = popups->popup;
        // A failed check does not stop the test, since only a void function could use ASSERT here.
        // The returned clip may then be null or another popup, and child() accepts a null one.
        EXPECT_TRUE(p && p->name() == key) << key;
        return p;
    }
    // A missing child is reported by name and comes back as null. Callers that use the result
    // directly stop at that point, so check the name first when a test crashes here.
    std::shared_ptr<rt::DisplayObject> child(const std::shared_ptr<rt::MovieClip>& p, const std::string& name) {
        auto c = p ? p->getChildByName(name) : nullptr;
        EXPECT_TRUE(c) << name;
        return c;
    }
    std::string text(const std::shared_ptr<rt::MovieClip>& p, const std::string& name) {
        auto f = std::dynamic_pointer_cast<rt::TextField>(child(p, name));
        // A child that is no text field reads as an empty text, the same as an empty field.
        return f ? f->text() : "";
    }
    // The items worn by the still model of a select-model container.
    std::vector<std::int64_t> worn(const std::shared_ptr<rt::MovieClip>& p, const std::string& container) {
        std::vector<std::int64_t> ids;
        auto c = child(p, container);
        auto* w = c ? c->props().get<std::shared_ptr<game::ModelWrapper>>("model_wrapper") : nullptr;
        // The -1 stands for a container without a model, to keep it apart from a model that wears
        // nothing, which gives an empty list.
        if (!w || !*w) return {-1};
        for (const auto& item : (*w)->record()->items) ids.push_back(item->id);
        return ids;
    }
    // The single item's id is what identifies the model in the tests: worn() returns it for the
    // container that shows this model.
    static game::UserBoutiqueModelPtr model(std::int64_t itemId, bool placed) {
        auto m = std::make_shared<game::UserBoutiqueModel>();
        auto item = std::make_shared<game::Item>();
        item->id = itemId;
        item->category = "dress_long";
        m->items = {item};
        m->placed = placed;
        return m;
    }

    std::shared_ptr<Pop_Up> popups;
    std::shared_ptr<game::DataManager> dm;
    std::shared_ptr<game::UserData> user;
    std::vector<std::string> alerts;
};

TEST_F(BoutiquePopups, AnotherFloorIsAddedAndAnnouncedOnlyOnceTheServerHasIt) {
    // Outside My Boutique the player's record gets the floor itself: 3 floors, asked from the top floor.
    main->current_section = "city";
    user->boutique = std::make_shared<game::UserBoutique>();
    user->boutique->parseServerData(
        rt::JsonValue::parse(R"({"boutique":{"floors":3,"entry_floor":3,"models":[]}})").value());
    server.reply(svc("buy_my_boutique_floor.php"), {200, R"({"status":0,"data":{"floors":4}})", "text/plain", 300});
    auto p = open(Pop_Up::ADD_FLOOR, {std::int64_t(4)});
    tap(child(p, "buy_btn"));
    EXPECT_TRUE(shown().empty()) << "the popup closes at once";
    // Waiting for the request to reach the server gives a moment when it has been sent but not yet
    // answered, and the count of 3 below is read in that gap.
    ASSERT_TRUE(waitFor([&] { return countOf("buy_my_boutique_floor.php") == 1; }));
    EXPECT_EQ(user->boutique->floorCount(), 3) << "nothing is added before the server's answer";
    ASSERT_TRUE(waitFor([&] { return !shown().empty(); }));
    EXPECT_EQ(shown(), std::vector<std::string>{"add_floor_confirm"});
    EXPECT_EQ(user->boutique->floorCount(), 4);
    EXPECT_TRUE(user->boutique->floor_loaded(4));
    auto confirm = popups->popup;
    EXPECT_EQ(text(confirm, "floor_txt"), "You've added BoutiqueLevel 4!");
    // The text check above has already looked this field up, so the cast is used here without a
    // null check.
    auto format = std::dynamic_pointer_cast<rt::TextField>(child(confirm, "floor_txt"))->defaultTextFormat();
    EXPECT_EQ(format.font, std::optional<std::string>("gill_sans_bold"));
    EXPECT_EQ(format.size, std::optional<double>(22));
    EXPECT_EQ(format.bold, std::optional<bool>(true));
    // The counts are read only after things have settled, so a second request sent late would
    // still be caught.
    settle();
    EXPECT_EQ(countOf("buy_my_boutique_floor.php"), 1u) << "the server is told once";
    EXPECT_EQ(countOf("get_user_balances.php"), 1u);

    // Sharing names the new count and closes.
    std::vector<std::int64_t> shared;
    game::Neighbours::get().shareFloor = [&](std::int64_t n) { shared.push_back(n); };
    tap(child(confirm, "share_mc"));
    EXPECT_EQ(shared, std::vector<std::int64_t>{4});
    EXPECT_TRUE(shown().empty());

    // In My Boutique the screen adds it; a refusal adds none.
    main->current_section = "my_boutique";
    int screenFloors = 0;
    // This hook stands in for the My Boutique screen. It only counts, so the record must stay at 4
    // floors even when the purchase succeeds.
    user->hooks.myBoutiqueAddFloor = [&] { ++screenFloors; };
    // The new answer takes over from the earlier one for the same script. The status -1032 must
    // lead to the "need_more_cash" popup, with neither the hook nor the record touched.
    server.reply(svc("buy_my_boutique_floor.php"), {200, R"({"status":-1032})"});
    tap(child(open(Pop_Up::ADD_FLOOR, {std::int64_t(5)}), "buy_btn"));
    ASSERT_TRUE(waitFor([&] { return !shown().empty(); }));
    settle();
    EXPECT_EQ(shown(), std::vector<std::string>{"need_more_cash"});
    EXPECT_EQ(screenFloors, 0);
    EXPECT_EQ(user->boutique->floorCount(), 4);
    // The refusal's popup has to go before the next purchase, so that the second round starts with
    // nothing on screen.
    view->removePopups();
    server.reply(svc("buy_my_boutique_floor.php"), {200, R"({"status":0})"});
    tap(child(open(Pop_Up::ADD_FLOOR, {std::int64_t(5)}), "buy_btn"));
    // Success is seen through the hook here, as this path is not checked for a confirmation popup.
    ASSERT_TRUE(waitFor([&] { return screenFloors == 1; }));
    EXPECT_EQ(user->boutique->floorCount(), 4) << "the screen adds it to the record it shows";
}

TEST_F(BoutiquePopups, EachButtonClosesItsPopupThenRunsWhatItWasGiven) {
    auto p = open(Pop_Up::MY_BOUTIQUE_WELCOME_BACK, {std::int64_t(250)});
    EXPECT_EQ(text(p, "earningsTxt"), "250 ZuzadivIder");
    auto f = std::dynamic_pointer_cast<rt::TextField>(child(p, "earningsTxt"))->defaultTextFormat();
    EXPECT_EQ(f.font, std::optional<std::string>("arial"));
    EXPECT_EQ(f.bold, std::optional<bool>(true));
    tap(child(p, "ok_btn"));
    EXPECT_TRUE(shown().empty());

    struct Case {
        std::string key, button;
        bool withAction;
        int runs;
    };
    // The cases without an action show that the button still closes its popup when it was given
    // nothing to run. The last one is given an action but taps "skip_mc", which must close without
    // running it.
    const Case cases[] = {
        {Pop_Up::MY_BOUTIQUE_DECORATE, "decorate_btn", true, 1},
        {Pop_Up::MY_BOUTIQUE_DECORATE, "decorate_btn", false, 0},
        {Pop_Up::MY_BOUTIQUE_DRESS_UP, "dress_btn", true, 1},
        {Pop_Up::MY_BOUTIQUE_DRESS_UP, "dress_btn", false, 0},
        {Pop_Up::RESET_MY_BOUTIQUE_CONFIRM, "continue_mc", true, 1},
        {Pop_Up::RESET_MY_BOUTIQUE_CONFIRM, "skip_mc", true, 0},
    };
    for (const auto& c : cases) {
        int runs = 0;
        bool closedFirst = false;
        Pop_Up::Args args;
        // The action looks at the screen while it runs, which is the only way to tell that the
        // popup closed before and not after it. It is wrapped as std::function<void()> so that the
        // argument has that exact type and not the lambda's own.
        if (c.withAction) args.push_back(std::function<void()>([&] {
            ++runs;
            closedFirst = shown().empty();
        }));
        tap(child(open(c.key, args), c.button));
        EXPECT_TRUE(shown().empty()) << c.key << " " << c.button;
        EXPECT_EQ(runs, c.runs) << c.key << " " << c.button;
        // Without a run closedFirst was never set, so it means something only for the cases that
        // expect one.
        if (c.runs) {
            EXPECT_TRUE(closedFirst) << c.key;
        }
    }

    // The like offer: its own popup, then the like reward is asked for.
    server.reply(svc("show_like_button.php"), {200, R"({"status":-1})"});
    // The like popup takes the offer's place at once, before the server has answered, so the
    // screen is checked first and the request waited for afterwards.
    tap(child(open(Pop_Up::LIKE_STYLVANE), "show_btn"));
    EXPECT_EQ(shown(), std::vector<std::string>{"like_container"});
    ASSERT_TRUE(waitFor([&] { return countOf("show_like_button.php") == 1; }));
    // The popup on top is now the like container and not the offer that was opened, so it has to
    // be fetched again.
    tap(child(popups->popup, "close_mc"));
    EXPECT_TRUE(shown().empty());
}

TEST_F(BoutiquePopups, TheModelChooserShowsTheSavedLookAndTheFloorsModels) {
    auto saved = std::make_shared<game::Item>();
    saved->id = 2000;
    // Item 2000 is the saved look. No model below wears it, so finding it in container1 shows that
    // the first place ignores the floor's models.
    game::DressingRoom::user_default_clothing() = {saved};
    struct Case {
        const char* why;
        game::UserBoutiqueModelPtr first, second;
        std::vector<std::int64_t> middle, right;
        bool firstLabel, secondLabel;
    };
    // The unplaced models are objects of their own with the same item ids, so no case changes a
    // model that another one uses.
    auto a = model(101, true), b = model(102, true), unplacedA = model(101, false), unplacedB = model(102, false);
    // The middle place goes to a placed model and the right one to the other. With 101 set aside
    // and 102 placed they swap, giving 102 in the middle and 101 on the right. With a single model
    // the right place wears items 0 and 411, which come from neither model. The first label shows
    // once there are two models, the second only when both are placed.
    const Case cases[] = {
        {"one model", a, nullptr, {101}, {0, 411}, false, false},
        {"two, the first set aside", unplacedA, b, {102}, {101}, true, false},
        {"two, the second set aside", a, unplacedB, {101}, {102}, true, false},
        {"two placed", a, b, {101}, {102}, true, true},
    };
    for (const auto& c : cases) {
        std::vector<int> ran;
        Pop_Up::Args args{c.first, c.second};
        // Each action records its own number, so n is captured by value; by reference all three
        // would refer to the loop's variable after it is gone.
        for (int n = 1; n <= 3; ++n) args.push_back(std::function<void()>([&ran, n] { ran.push_back(n); }));
        auto p = open(Pop_Up::SELECT_MODEL, args);
        EXPECT_EQ(worn(p, "container1"), std::vector<std::int64_t>{2000}) << c.why;
        EXPECT_EQ(worn(p, "container2"), c.middle) << c.why;
        EXPECT_EQ(worn(p, "container3"), c.right) << c.why;
        EXPECT_EQ(child(p, "container2")->scaleX(), 0.65) << c.why;
        EXPECT_EQ(child(p, "firstModelBtn")->visible(), c.firstLabel) << c.why;
        EXPECT_EQ(child(p, "secondModelBtn")->visible(), c.secondLabel) << c.why;
        // All three highlights must start hidden, or the roll-over checks below would prove
        // nothing.
        for (int n = 1; n <= 3; ++n) EXPECT_FALSE(child(p, "highlight" + std::to_string(n))->visible());

        // Rolling over and out of a button shows and hides its own highlight only.
        auto roll = [&](const std::string& button, const std::string& type) {
            // The event is sent straight to the button, so the check does not depend on where the
            // button lies on the stage.
            rt::MouseEvent e(type, false, 0, 0);
            child(p, button)->dispatchEvent(e);
        };
        // The middle button belongs to "highlight2", so the other two are checked as well to show
        // that they stay hidden.
        roll("my_boutique_btn", rt::MouseEvent::ROLL_OVER);
        EXPECT_FALSE(child(p, "highlight1")->visible());
        EXPECT_TRUE(child(p, "highlight2")->visible());
        EXPECT_FALSE(child(p, "highlight3")->visible());
        roll("my_boutique_btn", rt::MouseEvent::ROLL_OUT);
        EXPECT_FALSE(child(p, "highlight2")->visible());

        // The add button must run the third action alone and close the chooser, which also leaves
        // the screen empty for the next case.
        tap(child(p, "add_model_btn"));
        EXPECT_EQ(ran, std::vector<int>{3}) << c.why;
        EXPECT_TRUE(shown().empty()) << c.why;
    }
}

} // namespace
