// The runway's look lists: the first all-looks list cut to its first chunk,
// the looks entered during the run put in front, the forward chunk asked
// for near the end of what is loaded, stepping and wrapping, the mode each
// setter answers, and the look node written for an entered look.
#include "tests/game/data/ContestFixture.h"

using game::Runway;

namespace {

// Starts each test on the all-looks list with an empty chunk as the server's default answer, so
// stepping forward adds looks only where a test serves some.
class RunwayLooks : public gametest::ContestFixture {
protected:
    void SetUp() override {
        ContestFixture::SetUp();
        main->current_section = "runway";
        runway = Runway::getInstance();
        // The setters act only on a list for the mode being shown, so a test that uses another
        // list must change this first.
        runway->mode = Runway::ALL_LOOKS;
        server.reply(xml("participating_avatars.php"), {200, "<looks/>"});
    }
    // A list of looks with ids first, first - 1, ... (newest first).
    static rt::XmlDocument list(int total, int nodes, int first = 100) {
        // `total` is what the server claims to have and `nodes` is how many looks it sends, so a
        // list can announce more than it holds. For example, list(2, 2, 42) gives looks 42 and 41.
        std::string x = "<looks TOTAL=\"" + std::to_string(total) + "\">";
        for (int i = 0; i < nodes; ++i) x += "<AVATAR ID=\"" + std::to_string(first - i) + "\" UID=\"p\"/>";
        return *rt::XmlDocument::parse(x + "</looks>");
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& n : runway->looks()) out.push_back(n.attributeOr("ID"));
        return out;
    }
    // The id is left out because addUserLook takes it as a separate argument.
    static game::EnteredLook entered(const std::string& itemids) {
        game::EnteredLook look;
        look.itemids = itemids;
        return look;
    }
    std::shared_ptr<Runway> runway;
};

TEST_F(RunwayLooks, AFirstListAboveTwiceTheFirstChunkKeepsItsFirstTenLooks) {
    struct Case {
        int total, nodes, kept;
    };
    // 20 is the last total kept whole, and 21 is cut to 10. The row with 50 and 12 shows that the
    // claimed total decides: 12 looks alone would be under the limit, yet they are cut to 10.
    for (const Case& c : {Case{20, 20, 20}, Case{21, 21, 10}, Case{50, 12, 10}, Case{3, 3, 3}}) {
        runway->set_runway_avatar_xml(list(c.total, c.nodes));
        EXPECT_EQ(runway->total_looks, c.kept) << c.total;
        // The server's total survives the cut, so the runway still knows that there are more looks
        // to ask for.
        EXPECT_EQ(runway->all_looks_count, c.total);
        EXPECT_EQ(runway->counter, 0);
    }
}

TEST_F(RunwayLooks, LooksEnteredDuringTheRunComeFirstUntilTheServerListsThem) {
    runway->addUserLook(entered("1"), 42);
    runway->addUserLook(entered("2"), 43);
    ASSERT_EQ(runway->user_looks.size(), 2u);
    EXPECT_EQ(runway->user_looks[0].id, "43") << "newest first";

    // An empty contest shows both, the newer first, and no empty-list popup.
    runway->set_runway_avatar_xml(list(0, 0));
    EXPECT_EQ(ids(), (std::vector<std::string>{"43", "42"}));
    EXPECT_TRUE(opened.empty());

    // The server lists 42 by now: it is not put in front again, and is forgotten.
    runway->set_runway_avatar_xml(list(2, 2, 42));
    EXPECT_EQ(ids(), (std::vector<std::string>{"43", "42", "41"}));
    ASSERT_EQ(runway->user_looks.size(), 1u);
    EXPECT_EQ(runway->user_looks[0].id, "43");
}

TEST_F(RunwayLooks, AnEmptyListOpensItsModesPopup) {
    struct Case {
        int mode;
        std::function<void(const rt::XmlDocument&)> set;
        const char* popup;
    };
    // Each row pairs a mode with the setter that answers it. No look was entered in this test, so
    // an empty reply really leaves an empty list.
    for (const Case& c : {Case{Runway::ALL_LOOKS, [&](auto& l) { runway->set_runway_avatar_xml(l); }, "no_looks"},
                          Case{Runway::TOP_LOOKS, [&](auto& l) { runway->set_top_looks_xml(l); }, "no_looks"},
                          Case{Runway::A_LIST_LOOKS, [&](auto& l) { runway->set_friends_looks_xml(l); }, "no_a_list_looks"},
                          Case{Runway::MY_LOOKS, [&](auto& l) { runway->set_user_looks(l); }, "no_my_looks"},
                          Case{Runway::TEAM_LOOKS, [&](auto& l) { runway->set_team_looks(l); }, "no_team_looks"}}) {
        // Has to come before the setter, which would otherwise ignore the list and open no popup.
        runway->mode = c.mode;
        opened.clear();
        c.set(list(0, 0));
        EXPECT_EQ(opened, std::vector<std::string>{c.popup}) << c.mode;
    }
}

TEST_F(RunwayLooks, AListForAModeNoLongerShownChangesNothing) {
    runway->set_runway_avatar_xml(list(3, 3));
    runway->mode = Runway::MY_LOOKS;
    view->show_preloader();
    // Meant for the top looks while the player's own are shown: the preloader goes, but the list
    // of three stays.
    runway->set_top_looks_xml(list(5, 5, 50));
    EXPECT_FALSE(view->preloaderShown()) << "the top looks' setter hides the preloader first";
    EXPECT_EQ(ids(), (std::vector<std::string>{"100", "99", "98"}));
    view->show_preloader();
    // These three check the mode before anything else, so even the preloader stays up. The raw
    // pointer is needed because shared_ptr has no ->* operator.
    for (auto set : {&Runway::set_runway_avatar_xml, &Runway::add_forward_chunk, &Runway::set_team_looks})
        (runway.get()->*set)(list(5, 5, 50));
    EXPECT_TRUE(view->preloaderShown());
    EXPECT_EQ(runway->total_looks, 3);
}

TEST_F(RunwayLooks, StepsForwardAskForTheNextChunkOnceWhenFiveLooksFromTheEnd) {
    // Ten looks of 50 are loaded, ids 100 down to 91. Five steps reach counter 5 without a
    // request; the sixth, taken with five looks left, sends it.
    runway->set_runway_avatar_xml(list(50, 10));
    for (int i = 0; i < 5; ++i) runway->show_next();
    settle();
    EXPECT_EQ(runway->counter, 5);
    EXPECT_EQ(countOf("participating_avatars.php"), 0u);
    // Answered late, so that the runway can be stepped again while the chunk is still on its way.
    server.reply(xml("participating_avatars.php"), {200, "<looks><AVATAR ID=\"90\"/><AVATAR ID=\"89\"/></looks>", "text/plain", 200});
    runway->show_next();
    EXPECT_TRUE(runway->loading_chunk);
    ASSERT_TRUE(waitFor([&] { return countOf("participating_avatars.php") == 1; }));
    auto r = requestsTo("participating_avatars.php")[0];
    EXPECT_EQ(field(r, "direction"), "forward");
    // The id of the last look loaded, 100 - 9 = 91, and not of the look on screen, so the new
    // chunk follows on without a gap.
    EXPECT_EQ(field(r, "lastViewed"), "91") << "the tenth look";
    // Still near the end of the list, but loading_chunk is set, so this step must not ask a second
    // time.
    runway->show_next();
    ASSERT_TRUE(waitFor([&] { return !runway->loading_chunk; }));
    settle();
    EXPECT_EQ(countOf("participating_avatars.php"), 1u) << "one chunk at a time";
    // The chunk is added to the ten looks already there: 10 + 2 = 12.
    EXPECT_EQ(runway->total_looks, 12);
    EXPECT_EQ(ids().back(), "89");
}

TEST_F(RunwayLooks, AListLoadedWholeWrapsBothWaysWithoutAskingForMore) {
    // The total equals the looks sent, so there is nothing more to fetch and the ends join up:
    // back from 0 goes to 3, forward from 3 goes to 0.
    runway->set_runway_avatar_xml(list(4, 4));
    runway->show_previous();
    EXPECT_EQ(runway->counter, 3);
    EXPECT_EQ(runway->navi, "previous");
    runway->show_next();
    EXPECT_EQ(runway->counter, 0);
    // Two full rounds of four looks end where they began, at 0, passing the end of the list twice
    // without a request.
    for (int i = 0; i < 8; ++i) runway->show_next();
    settle();
    EXPECT_EQ(runway->counter, 0);
    EXPECT_EQ(countOf("participating_avatars.php"), 0u);
}

TEST_F(RunwayLooks, TheLookNodeOfAnEnteredLook) {
    ud->user_name = "Ivy";
    // The node's name and its day and week votes come from the player's data, not from the entered
    // look; VOTES is 0 for a new look.
    ud->day_votes = 3;
    ud->week_votes = 7;
    game::EnteredLook look;
    look.itemids = "11,411";
    look.items = {item(11, "dresses", "http://r/d.svart"), item(411, "shoes", "http://r/s.svart")};
    look.styles = "2,3,4";
    look.colors = "5,6,7";
    look.skintone = 3;
    look.eyeshade = 8;
    look.eyebrows = 9;
    look.blush = 2;
    // The pet ids are matched by position with the files and categories below: 90 goes with the
    // first of each, 91 with the second. All three must have the same length and order.
    look.pet_items = "90,91";
    look.pet_swfs = std::vector<std::string>{"http://r/dogleash_90.svart", "http://r/bow.svart"};
    look.pet_categories = std::vector<std::string>{"pet_models", "pet_accessories"};
    look.id = "42";
    auto node = Runway::avatar_node_from_object(look).root();
    // Compared as text, so the order counts as well: the worn items, then the pet's, then the
    // look's settings. Categories are written in capitals, though the look holds them in small
    // letters.
    EXPECT_EQ(node.toString(),
              "<AVATAR UID=\"u1\" NAME=\"Ivy\" VOTES=\"0\" WEEK=\"7\" DAY=\"3\" ID=\"42\" URL=\"" +
                  game::Constants::FB_PROFILE_URL + "u1\" TEAM=\"\">"
                  "<item id=\"11\"><swf>http://r/d.svart</swf><category>DRESSES</category></item>"
                  "<item id=\"411\"><swf>http://r/s.svart</swf><category>SHOES</category></item>"
                  "<item id=\"90\"><swf>http://r/dogleash_90.svart</swf><category>PET_MODELS</category></item>"
                  "<item id=\"91\"><swf>http://r/bow.svart</swf><category>PET_ACCESSORIES</category></item>"
                  "<SWF NAME=\"STYLES\">2,3,4</SWF><SWF NAME=\"COLORS\">5,6,7</SWF><SWF NAME=\"SKINTONE\">3</SWF>"
                  "<SWF NAME=\"EYESHADE\">8</SWF><SWF NAME=\"EYEBROWS\">9</SWF><SWF NAME=\"BLUSH\">2</SWF></AVATAR>");
}

} // namespace
