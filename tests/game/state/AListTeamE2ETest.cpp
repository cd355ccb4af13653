// End to end, headless, against a fresh seeded local server and the built
// art, with the client started afresh on the same device and server
// database between the steps: a new guest puts the five house players of
// the day's free additions on the A-List, is refused the sixth (and cannot
// yet pay for it) and joins a team; next time the A-List and the team are
// back, and the limit popup's button buys the sixth; the time after, it is
// still there, and a further addition is refused (a bought one is bought
// only in the run that asked). The limit popup is drawn to a picture.
#include "tests/game/common/ClientRun.h"
#include "tests/game/common/LocalServer.h"
#include "tests/game/common/ScratchFolder.h"
#include "tests/game/state/SqliteFile.h"

#include "game/data/DataManager.h"
#include "game/data/Team.h"
#include "game/data/UserData.h"
#include "game/util/Tracer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class AListTeamE2E : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef SV_SERVER_BIN
        GTEST_SKIP() << "no local server in this build";
#else
        if (!gametest::ClientRun::firstScreenArtBuilt()) GTEST_SKIP() << "the art packages are not built";
        server = std::make_unique<gametest::LocalServer>(SV_SERVER_BIN, Strings{"--seed"}, db());
        ASSERT_TRUE(server->ok()) << server->error();
        for (auto& row : gametest::SqliteFile(db()).rows("SELECT user_key FROM accounts WHERE npc = 1 ORDER BY id"))
            house.push_back(row["user_key"]);
        ASSERT_GE(house.size(), 7u);
#endif
    }
    void TearDown() override { run.stop(); }

    // The next start of the program on this device, up to its first screen.
    bool launch() {
        return run.launch(server->url(), dir.path() / "storage") && run.steps(gametest::ClientRun::guestToFirstScreen());
    }
    bool steps(const Strings& list) { return run.steps(list); }
    void stop() { run.stop(); }
    std::string db() const { return (dir.path() / "server.db").string(); }
    bool until(const std::function<bool()>& pred) { return run.until(pred); }

    // An addition as the runway's A-List button asks for it; answers
    // "added", "refused" or "no answer" (no callback in time).
    std::string add(const std::string& uid) {
        auto outcome = std::make_shared<std::string>();
        game::DataManager::getInstance()->add_to_a_list(
            uid, "House " + uid, [outcome] { *outcome = "added"; }, [outcome] { *outcome = "refused"; });
        if (!until([&] { return !outcome->empty(); })) return "no answer";
        return *outcome;
    }
    std::set<std::string> serverAList() const {
        std::set<std::string> ids;
        for (auto& r : gametest::SqliteFile(db()).rows(
                 "SELECT m.user_key FROM a_list l JOIN accounts o ON o.id = l.owner_id JOIN accounts m ON m.id = "
                 "l.member_id WHERE o.npc = 0"))
            ids.insert(r["user_key"]);
        return ids;
    }
    std::int64_t serverNumber(const std::string& column) const {
        return gametest::SqliteFile(db()).number("SELECT " + column + " FROM accounts WHERE npc = 0");
    }
    std::set<std::string> clientAList() const {
        std::set<std::string> ids;
        auto ud = game::UserData::getInstance();
        if (ud->a_list)
            for (const auto& f : *ud->a_list) ids.insert(f->user_id);
        return ids;
    }

    gametest::ScratchFolder dir;
    std::unique_ptr<gametest::LocalServer> server;
    Strings house;
    gametest::ClientRun run;
};

TEST_F(AListTeamE2E, AnAListMemberAddedOverTheLimitAndATeamJoinedOutlastARestart) {
    // A new guest's shown ZuzadivIder hold back the starting cash: the limit's offer cannot be taken.
    ASSERT_TRUE(launch());
    auto ud = game::UserData::getInstance();
    ASSERT_TRUE(ud->a_list) << "the first screen waits for the A-List";
    EXPECT_TRUE(ud->a_list->empty());
    std::int64_t coins = serverNumber("coins"), points = serverNumber("points");
    ASSERT_LT(ud->fcash, 100);
    for (int n = 0; n < 5; ++n) ASSERT_EQ(add(house[n]), "added") << n;
    EXPECT_EQ(add(house[5]), "refused");
    ASSERT_TRUE(steps({"wait pop_up_container.a_list_limit.continue_mc 10",
                       "click pop_up_container.a_list_limit.continue_mc",
                       "wait pop_up_container.need_more_cash 10"}));
    EXPECT_EQ(serverAList(), std::set<std::string>(house.begin(), house.begin() + 5));
    EXPECT_EQ(serverNumber("coins"), coins);

    // A team of the week, joined: a hundred points on the server and in the report.
    auto dm = game::DataManager::getInstance();
    ASSERT_TRUE(dm->teams && dm->teams->size() >= 2);
    game::Team team = (*dm->teams)[1];
    bool joined = false;
    dm->join_team(team, [&] { joined = true; });
    ASSERT_TRUE(until([&] { return joined && ud->actual_points == points + 100; })) << game::Tracer::getOutput();
    ASSERT_TRUE(ud->team);
    EXPECT_EQ(ud->team->id, team.id);
    EXPECT_EQ(serverNumber("team_id"), team.id);
    stop();

    // A later visit the same day (the player is no newcomer any more): the
    // A-List and the team come back with the start-up, the free additions
    // are still used up, and the limit's button buys the refused one.
    gametest::SqliteFile(db()).exec("UPDATE accounts SET visits = 5 WHERE npc = 0");
    ASSERT_TRUE(launch());
    ud = game::UserData::getInstance();
    EXPECT_EQ(clientAList(), std::set<std::string>(house.begin(), house.begin() + 5));
    ASSERT_TRUE(ud->team);
    EXPECT_EQ(ud->team->id, team.id);
    EXPECT_EQ(ud->team->name, team.name);
    ASSERT_GE(ud->fcash, 100);
    coins = serverNumber("coins"); // the team's points brought a mini level's ZuzadivIder
    EXPECT_EQ(add(house[5]), "refused");
    ASSERT_TRUE(steps({"wait pop_up_container.a_list_limit.continue_mc 10", "frames 30",
                       "shot " + (fs::path(SV_BINARY_DIR) / "a_list_limit.png").string(),
                       "click pop_up_container.a_list_limit.continue_mc"}));
    ASSERT_TRUE(until([&] { return clientAList().count(house[5]) && ud->actual_fcash == coins - 100; }))
        << game::Tracer::getOutput();
    EXPECT_EQ(ud->a_list->front()->user_id, house[5]);
    EXPECT_EQ(serverNumber("coins"), coins - 100);
    EXPECT_EQ(serverAList(), std::set<std::string>(house.begin(), house.begin() + 6));
    stop();

    // And once more: the bought member stays; a further addition the same
    // day is refused, with nothing bought unasked in the new run.
    ASSERT_TRUE(launch());
    ud = game::UserData::getInstance();
    EXPECT_EQ(clientAList(), std::set<std::string>(house.begin(), house.begin() + 6));
    ASSERT_TRUE(ud->team);
    EXPECT_EQ(ud->team->id, team.id);
    EXPECT_EQ(add(house[6]), "refused");
    EXPECT_EQ(serverNumber("coins"), coins - 100);
    EXPECT_EQ(serverAList().count(house[6]), 0u);
}

} // namespace
