// The player's social state: the friend split in either order of arrival
// and for a guest, the A-List sorts, the changes the requests make to the
// A-List, the contestant bar's merge, the launched boutiques kept for the
// run, the team and the albums.
#include "tests/game/state/StateFixture.h"

#include "game/data/Album.h"
#include "game/data/Friend.h"
#include "game/data/Team.h"
#include "game/data/UserData.h"

#include <map>
#include <optional>

namespace {

using Strings = std::vector<std::string>;

// The fixture holds the UserData singleton in ud and starts each test from a reset one. A test
// that resets again halfway must also call getInstance again, because the shared pointer would
// otherwise keep it on the object from before the reset.
class UserSocial : public gametest::StateFixture {
protected:
    void SetUp() override {
        StateFixture::SetUp();
        game::UserData::resetForTests();
        ud = game::UserData::getInstance();
    }
    // A list that was never set and an empty one both give an empty result, so a test that cares
    // about the difference has to check the optional itself.
    static Strings ids(const std::optional<std::vector<game::FriendPtr>>& list) {
        Strings out;
        if (list)
            for (const auto& f : *list) out.push_back(f->user_id);
        return out;
    }
    // Wrapping the list in an optional picks the overload above; passing it on as it is would make
    // this function call itself without end.
    static Strings ids(const std::vector<game::FriendPtr>& list) { return ids(std::optional(list)); }
    // A roster entry: id, name, points, launched boutique.
    static std::string entry(const char* id, const char* name, int points = 0, bool active = false) {
        // The text is joined without any escaping, so ids and names must hold no quotes or
        // backslashes. Points go in as a number but the boutique flag as a string: entry("A",
        // "Ann", 7) ends in "points":7,"activeBoutique":"0".
        return std::string(R"({"user_ID":")") + id + R"(","name":")" + name + R"(","first_name":"","points":)" +
               std::to_string(points) + R"(,"activeBoutique":")" + (active ? "1" : "0") + "\"}";
    }
    void roster(const std::vector<std::string>& entries, int vip = 0) {
        std::string list;
        for (const auto& e : entries) list += (list.empty() ? "" : ",") + e;
        // The entries go in as one whole server reply, so each call stands for a complete new
        // A-List and not for an addition to the last one.
        ud->process_a_list_json(parse(R"({"vip_points":)" + std::to_string(vip) + R"(,"a_list":[)" + list + "]}"));
    }
    void friendsNamed(const Strings& list) {
        std::string text;
        // The id "A" gives the name "F A", which differs from the roster's "Ann", so the two
        // sources can be told apart.
        for (const auto& id : list) text += (text.empty() ? "" : ",") + (R"({"id":")" + id + R"(","name":"F )" + id + "\"}");
        ud->process_friends(parse("[" + text + "]"));
    }
    // This reads the A-List without checking that it is there, so call it only after a roster. The
    // result is keyed by id and says nothing about the list's order.
    std::map<std::string, bool> fbFriends() const {
        std::map<std::string, bool> out;
        for (const auto& f : *ud->a_list) out[f->user_id] = f->fb_friend;
        return out;
    }

    std::shared_ptr<game::UserData> ud;
};

TEST_F(UserSocial, FriendsOnTheAListAreSplitFromTheOthersWhicheverArrivesFirst) {
    for (bool rosterFirst : {true, false}) {
        SCOPED_TRACE(rosterFirst ? "the A-List first" : "the friends first");
        game::UserData::resetForTests();
        ud = game::UserData::getInstance();
        // Each side has someone the other lacks: X is on the A-List but is no friend, and B is a
        // friend but is not on the A-List. The split should therefore give A and C on one side and
        // B on the other, with X in neither.
        auto a_list = [&] { roster({entry("A", "Ann"), entry("X", "Xu"), entry("C", "Cy")}, 4); };
        if (rosterFirst) a_list();
        friendsNamed({"A", "B", "C"});
        if (!rosterFirst) {
            EXPECT_FALSE(ud->app_friends) << "no split without the A-List";
            a_list();
        }
        EXPECT_EQ(ids(ud->app_friends), (Strings{"A", "C"}));
        EXPECT_EQ(ids(ud->non_app_friends), Strings{"B"});
        ASSERT_TRUE(ud->lookup_app_friends);
        EXPECT_EQ(*ud->lookup_app_friends, (std::map<std::string, bool>{{"A", true}, {"C", true}}));
        // The split also marks the A-List's own entries: A and C become friends while X stays on
        // the list unmarked.
        EXPECT_EQ(fbFriends(), (std::map<std::string, bool>{{"A", true}, {"C", true}, {"X", false}}));
        EXPECT_EQ(ud->vip_points, 4);
    }
}

TEST_F(UserSocial, AGuestHasNoFriendListsAndNoFriendsOnTheAList) {
    // No friend list is ever handed in here, which is what makes this player a guest.
    roster({entry("A", "Ann"), entry("C", "Cy")});
    EXPECT_FALSE(ud->friends);
    EXPECT_FALSE(ud->app_friends);
    EXPECT_FALSE(ud->non_app_friends);
    EXPECT_EQ(fbFriends(), (std::map<std::string, bool>{{"A", false}, {"C", false}}));
    // A friend list that is no list changes nothing either.
    ud->process_friends(parse(R"({"id":"A"})"));
    EXPECT_FALSE(ud->friends);
}

TEST_F(UserSocial, TheAListSortsFriendsFirstThenByTheField) {
    struct Case {
        const char* prop;
        Strings order;
    };
    // X is no friend; Y and Z are. Points X 9, Y 1, Z 5; votes X 50, Y 10, Z 30.
    const Case cases[] = {
        {"votes", {"Z", "Y", "X"}},
        {"points", {"Z", "Y", "X"}},
        {"looks", {"Y", "Z", "X"}},   // all equal: friends first, in the roster's order
        {"colour", {"Y", "Z", "X"}},  // no such field: the same
    };
    // The cases share one UserData, so each begins with a new roster. That replaces the list the
    // previous case sorted, and no earlier order can carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prop);
        roster({entry("X", "Xu", 9), entry("Y", "Yo", 1), entry("Z", "Zed", 5)});
        friendsNamed({"Y", "Z"});
        // Y's votes arrive as a string and must still count as 10, below Z's 30. X has the most
        // votes and points but comes last, because being a friend outranks the field.
        ud->update_a_list(parse(R"([{"user_id":"X","votes":50},{"user_id":"Y","votes":"10"},{"user_id":"Z","votes":30}])"));
        ud->sort_a_list(c.prop);
        EXPECT_EQ(ids(ud->a_list), c.order);
    }
}

TEST_F(UserSocial, TheContestantBarsEntriesMergeIntoListedMembersOnly) {
    // With no list yet the entry has nowhere to go, and the sort after it must cope with the
    // missing list too.
    ud->update_a_list(parse(R"([{"user_id":"A","votes":3}])"));
    ud->sort_a_list("votes");
    EXPECT_FALSE(ud->a_list) << "nothing before the roster";
    roster({entry("A", "Ann", 7)});
    // This mixes what the merge must take with what it must pass over: a number sent as a string,
    // an unknown field, someone not on the list, and an element that is no object at all.
    ud->update_a_list(parse(R"([{"user_id":"A","votes":3,"looks":"2","colour":"red"},{"user_id":"Q","votes":99},7])"));
    ASSERT_EQ(ids(ud->a_list), Strings{"A"});
    const auto& a = *ud->a_list->front();
    EXPECT_EQ(a.votes, 3);
    EXPECT_EQ(a.looks, 2);
    // Points and name were not in the merged entry, so the roster's values have to survive it.
    EXPECT_EQ(a.points, 7);
    EXPECT_EQ(a.name, "Ann");
    EXPECT_FALSE(ud->check_a_list("Q"));
}

TEST_F(UserSocial, AdditionsAndRemovalsKeepTheListAndItsMarksInStep) {
    // Before the roster only the marks change.
    ud->add_to_a_list("N", "Nia");
    EXPECT_TRUE(ud->check_a_list("N"));
    EXPECT_FALSE(ud->a_list);
    ud->remove_from_a_list("N");
    EXPECT_FALSE(ud->check_a_list("N"));

    // A roster naming someone twice lists them once.
    roster({entry("A", "Ann"), entry("B", "Bo"), entry("A", "Ann again")});
    // The first of the two entries wins, so the name stays "Ann" and the order is that of first
    // appearance.
    EXPECT_EQ(ids(ud->a_list), (Strings{"A", "B"}));
    EXPECT_EQ(ud->a_list->front()->name, "Ann");

    ud->add_to_a_list("C", "Cy");
    ud->add_to_a_list("B", "Bo");
    EXPECT_EQ(ids(ud->a_list), (Strings{"C", "A", "B"})) << "the new member first; one already listed stays where she is";
    const auto& cy = *ud->a_list->front();
    EXPECT_EQ(cy.name, "Cy");
    // A member added by a request starts with neither flag set, unlike what a roster or a friend
    // list may give.
    EXPECT_FALSE(cy.a_list);
    EXPECT_FALSE(cy.fb_friend);

    ud->remove_from_a_list("Z");
    EXPECT_EQ(ids(ud->a_list), (Strings{"C", "A", "B"})) << "someone not listed: nothing but the mark";
    ud->remove_from_a_list("A");
    EXPECT_EQ(ids(ud->a_list), (Strings{"C", "B"}));
    EXPECT_FALSE(ud->check_a_list("A"));
    EXPECT_TRUE(ud->check_a_list("C"));

    // A new roster replaces the list and its marks.
    roster({entry("D", "Di")});
    // C was added by a request after the earlier roster, and her mark goes as well: marks do not
    // outlive the list they belong to.
    EXPECT_FALSE(ud->check_a_list("C"));
    EXPECT_TRUE(ud->check_a_list("D"));

    // Invitations and rewards accepted this run, newest first.
    ud->accept_a_list("A");
    ud->accept_a_list("D");
    EXPECT_EQ(ud->a_lists_on, (Strings{"D", "A"}));
    // This record is separate from the A-List. A is found here although the current roster holds
    // only D, and C, who was on the list earlier, was never accepted.
    EXPECT_TRUE(ud->check_a_lists_on("A"));
    EXPECT_FALSE(ud->check_a_lists_on("C"));
}

TEST_F(UserSocial, LaunchedBoutiquesAreWorkedOutOnceTheAListIsThere) {
    // Asking before the roster must not fix the empty answer, or the next call would miss A and C.
    EXPECT_TRUE(ud->get_a_list_active_boutique().empty());
    roster({entry("A", "Ann", 0, true), entry("B", "Bo"), entry("C", "Cy", 0, true)});
    EXPECT_EQ(ids(ud->get_a_list_active_boutique()), (Strings{"A", "C"})) << "an early call keeps nothing";
    // Only B has a launched boutique in this roster, yet the answer stays A and C because it was
    // kept from the first call that had a list.
    roster({entry("B", "Bo", 0, true)});
    EXPECT_EQ(ids(ud->get_a_list_active_boutique()), (Strings{"A", "C"})) << "kept for the run";
}

TEST_F(UserSocial, TheTeamAndTheAlbums) {
    int icons = 0;
    std::vector<std::pair<std::string, std::string>> saved;
    // Both hooks write to locals of this test by reference, so they may run only while its body
    // does.
    ud->hooks.updateTeamIcon = [&] { ++icons; };
    ud->hooks.saveAlbum = [&](const game::Album& a) { saved.emplace_back(a.type, a.id); };
    game::Team t;
    t.id = 4;
    t.name = "Ruby";
    ud->update_team(t);
    ASSERT_TRUE(ud->team);
    EXPECT_EQ(ud->team->name, "Ruby");
    EXPECT_EQ(icons, 1);

    // No album yet (not even the start-up's lookup).
    ud->albums.reset();
    // Having no albums at all and lacking just the asked type both give nullopt; the second is
    // checked further down with "my_looks".
    EXPECT_EQ(ud->get_album_id_for_type("looks"), std::nullopt);
    ud->save_album("looks", "al-9");
    EXPECT_EQ(ud->get_album_id_for_type("looks"), "al-9");
    EXPECT_EQ(ud->get_album_id_for_type("my_looks"), std::nullopt);
    ASSERT_TRUE(ud->albums);
    ASSERT_EQ(ud->albums->size(), 1u);
    EXPECT_EQ(ud->albums->front().type, "looks");
    EXPECT_EQ(saved, (std::vector<std::pair<std::string, std::string>>{{"looks", "al-9"}}));
    // A start-up lookup is added to.
    game::UserData::resetForTests();
    ud = game::UserData::getInstance();
    // The lookup must be in place before the first save. Saving "boutiques" then has to keep
    // "al-1" from the lookup beside the new "al-2".
    ud->album_lookup = parse(R"({"my_looks":"al-1"})");
    ud->save_album("boutiques", "al-2");
    EXPECT_EQ(ud->get_album_id_for_type("my_looks"), "al-1");
    EXPECT_EQ(ud->get_album_id_for_type("boutiques"), "al-2");
}

} // namespace
