// Entering a look against a loopback server: the picture upload and its
// tries, what the entry sends, each answer of the entry script, the entered
// look kept as it was submitted, a bought entry; votes and a bought vote;
// the best-dressed check; the daily over-limit flags.
#include "tests/game/data/ContestFixture.h"

#include "game/data/Errors.h"
#include "game/events/Tracker.h"
#include "game/util/GameTimer.h"

using game::Pop_Up;

namespace {

// Shared set-up for the entry tests: the script accepts entries and the player stands in the
// dressing room. A test that wants another answer or section has to change it before it submits.
class ContestRequests : public gametest::ContestFixture {
protected:
    // The base set-up runs first because the server and main used here are inherited from it.
    void SetUp() override {
        ContestFixture::SetUp();
        server.reply(svc("enter_contest.php"), envelope("0", R"({"avatar_id":42})"));
        main->current_section = "dressing_room";
    }
    // Submits a look whose picture is stored at once as "look_1.png".
    void enterWith(const svtest::CannedReply& entryReply, const std::shared_ptr<game::AvatarController>& f) {
        // The answer has to be in place before the look is submitted, since a stored picture leads
        // on to the entry without another step by the test.
        server.reply(svc("enter_contest.php"), entryReply);
        uploadsAnswered({envelope("0", R"({"filename":"look_1.png"})")}, [&] { dm->submit_look(f); });
        // Waiting for the end of the entry lets callers check its effects at once, and submit
        // again without being turned away as a second submission.
        entryEnded();
    }
    // The list is returned by value, so one taken earlier does not grow; the tests call this again
    // after each submission.
    std::vector<svtest::RecordedRequest> entries() const { return requestsTo("enter_contest.php"); }
};

// Its file name differs from the "look_1.png" of enterWith, so a check on png_name also tells
// which upload reply the entry took it from.
const svtest::CannedReply kStored = {200, R"({"status":0,"data":{"filename":"second.png"}})"};

// Each case lists the upload replies in the order they are given, and each failed one uses up a
// try. An I/O error, a reply without a name and then a stored picture make three uploads and one
// entry; three failures make three uploads, no entry and one alert.
TEST_F(ContestRequests, TheUploadIsTriedUpToThreeTimesAndOnlyAStoredPictureIsEntered) {
    // Four ways to fail: a refusing status, a body that is not JSON, an HTTP error, and a status
    // of 0 with no file name. The last shows that a good status alone does not count as a stored
    // picture.
    const svtest::CannedReply refused = envelope("-1"), undecodable = {200, "<html>busy</html>"},
                              httpError = {500, "down"}, noName = envelope("0", "{}");
    struct Case {
        const char* what;
        std::vector<svtest::CannedReply> uploads;
        std::size_t entries;
    };
    for (const Case& c : {Case{"refused once", {refused, kStored}, 1},
                          Case{"undecodable once", {undecodable, kStored}, 1},
                          Case{"an I/O error, then no file name", {httpError, noName, kStored}, 1},
                          Case{"three failures", {refused, undecodable, httpError}, 0}}) {
        SCOPED_TRACE(c.what);
        // The cases run on one server whose request counts keep growing, so each pass measures
        // from its own starting point.
        std::size_t before = countOf("png_encoder.php"), entriesBefore = entries().size();
        alerts.clear();
        // Raised by hand so that the check at the end of the pass sees the busy screen taken down,
        // not just one that was not shown.
        view->show_preloader();
        uploadsAnswered(c.uploads, [&] { dm->submit_look(dressedFigure()); });
        entryEnded();
        // Equality works both ways: a failure is followed by another try while tries are left, and
        // a stored picture by none.
        EXPECT_EQ(countOf("png_encoder.php") - before, c.uploads.size());
        // One picture of the look, sent by every try.
        for (std::size_t i = before; i < countOf("png_encoder.php"); ++i)
            EXPECT_EQ(requestsTo("png_encoder.php")[i].body, "\x89PNG\r\n\x1a\n look " + std::to_string(pictures));
        // This has to stop the test on a mismatch, because back() below must not be called on an
        // empty list.
        ASSERT_EQ(entries().size() - entriesBefore, c.entries);
        if (c.entries) {
            // The name belongs to the last reply of the case, so it was taken from the try that
            // succeeded.
            EXPECT_EQ(field(entries().back(), "png_name"), "second.png");
            EXPECT_TRUE(alerts.empty());
        } else {
            EXPECT_EQ(alerts, std::vector<std::string>{"Oops!  Server error on entering contest, please try again later!"});
        }
        EXPECT_FALSE(view->preloaderShown()) << "the busy screen never stays up";
    }
}

// The body is taken up by the picture itself, which leaves no room for form fields; the identity
// therefore travels in the query and the parsed form stays empty.
TEST_F(ContestRequests, ThePictureIsTheRawBodyWithTheIdentityInTheQuery) {
    dm->client_key = "k0k1k2k3k4k5k6k7k8k9kakbkckdkekf";
    enterWith(envelope("0", R"({"avatar_id":42})"), dressedFigure());
    auto upload = requestsTo("png_encoder.php").at(0);
    EXPECT_EQ(upload.method, "POST");
    EXPECT_EQ(upload.header("content-type"), "application/octet-stream");
    EXPECT_EQ(upload.body, std::string("\x89PNG\r\n\x1a\n look 1"));
    // The test sets no session, and the field goes out as the text null instead of being left out.
    EXPECT_EQ(upload.query, "client_key=k0k1k2k3k4k5k6k7k8k9kakbkckdkekf&session=null&user_id=u1");
    EXPECT_TRUE(upload.form.empty());
}

// Follows one accepted entry from the figure's fields in the request to the places where the new
// id ends up: the player's data, the runway's list and the glamduel controller.
TEST_F(ContestRequests, TheEntrySendsTheLookFieldsAndASuccessCompletesIt) {
    auto f = figure({item(11, "dresses", "http://res/d11.svart"), item(411, "shoes", "http://res/s411.svart")},
                    item(90, "pet_models", "http://res/dogleash_90.svart"));
    // Only the first value of each list changes with the hair: the styles read 12,1,25 where an
    // untouched figure sends 1,1,25, and the colors read 4,1,1.
    f->styles->hair = 12;
    f->styles->set_hair_color(4);
    // Taken before the entry, as other timers may already be registered; only the difference of
    // one at the end says something.
    std::size_t timers = game::GameTimer::getInstance().registrations();
    enterWith(envelope("0", R"({"avatar_id":42})"), f);
    // With no entry recorded, at(0) throws and fails the test, where an index would read past the
    // end.
    auto e = entries().at(0);
    EXPECT_EQ(field(e, "itemids"), "11,411");
    EXPECT_EQ(field(e, "styles"), "12,1,25");
    EXPECT_EQ(field(e, "colors"), "4,1,1");
    EXPECT_EQ(field(e, "skintone"), "3");
    EXPECT_EQ(field(e, "eyeshade"), "1");
    EXPECT_EQ(field(e, "eyebrows"), "1");
    EXPECT_EQ(field(e, "blush"), "1");
    // The pet's item has a field of its own: 90 is listed here and is absent from itemids, which
    // holds 11 and 411 in the order they were worn.
    EXPECT_EQ(field(e, "pet_items"), "90");
    EXPECT_EQ(field(e, "contestid"), "7");
    EXPECT_EQ(field(e, "buy"), "false");
    EXPECT_EQ(field(e, "png_name"), "look_1.png");
    EXPECT_EQ(field(e, "user_id"), "u1");

    EXPECT_EQ(ud->last_avatar_id, 42);
    EXPECT_EQ(countOf("get_user_balances.php"), 1u) << "the entry reward is asked for";
    auto& runway = *game::Runway::getInstance();
    // Asserted before the look is indexed below, so a missing look ends the test here.
    ASSERT_EQ(runway.user_looks.size(), 1u);
    EXPECT_EQ(runway.user_looks[0].id, "42");
    // The two worn items only; the pet's item is kept apart, by its picture address, in pet_swfs.
    EXPECT_EQ(runway.user_looks[0].items.size(), 2u);
    EXPECT_EQ(runway.user_looks[0].pet_swfs, std::vector<std::string>{"http://res/dogleash_90.svart"});
    EXPECT_EQ(game::GlamduelController::getInstance().fresh_avatar_id, 42);
    EXPECT_EQ(opened, std::vector<std::string>{"enter_look_confirm"});
    EXPECT_EQ(game::GameTimer::getInstance().registrations(), timers + 1) << "the best-dressed check is armed";
}

// Section and visit count decide together. The dressing room confirms on visit 5 but not on visit
// 1, the boutique shows its own popup even on visit 1, and the runway shows none.
TEST_F(ContestRequests, TheConfirmationDependsOnTheSectionAndTheFirstVisit) {
    struct Case {
        const char* section;
        int visits;
        std::vector<std::string> popups;
    };
    for (const Case& c : {Case{"dressing_room", 5, {"enter_look_confirm"}}, Case{"dressing_room", 1, {}},
                          Case{"my_boutique", 1, {"enter_look_confirm_mb"}}, Case{"runway", 5, {}}}) {
        SCOPED_TRACE(c.section + std::string(" visits ") + std::to_string(c.visits));
        main->current_section = c.section;
        ud->visits = c.visits;
        // Opened popups pile up over the passes, so the list is emptied before each one to compare
        // it as a whole.
        opened.clear();
        // Each look differs from the one before, as the server wants.
        enterWith(envelope("0", R"({"avatar_id":42})"), figure({item(c.visits, "dresses", "d")}));
        EXPECT_EQ(opened, c.popups);
    }
}

// Every refusal has to leave the player's last look, the runway and the timers as they were and
// take the busy screen down. What differs is the message, and for two codes a further request.
TEST_F(ContestRequests, EachRefusalOfTheEntryShowsItsAnswer) {
    struct Case {
        int status;
        std::vector<std::string> popups;
        std::vector<std::string> alerts;
        // Whether the balances are asked for again after the answer.
        bool refresh;
        // Whether a report is posted to alert.php in addition to what the player sees.
        bool developerAlert;
    };
    // Only -1032 asks for the balances and only -1060 posts a report. The 7 has no message of its
    // own and gets the general server error.
    for (const Case& c : {Case{-1, {}, {"enter contest - general error"}, false, false},
                          Case{-2, {"looks_limit"}, {}, false, false}, Case{-3, {"duplicate_look"}, {}, false, false},
                          Case{-1032, {"need_more_cash"}, {}, true, false},
                          Case{-1060, {}, {"Error: No items for this look; known issue to be resolved"}, false, true},
                          Case{7, {}, {"Server Error, we're looking into it."}, false, false}}) {
        SCOPED_TRACE(c.status);
        opened.clear();
        alerts.clear();
        std::size_t balances = countOf("get_user_balances.php"), devAlerts = countOf("alert.php");
        std::size_t timers = game::GameTimer::getInstance().registrations();
        view->show_preloader();
        enterWith(envelope(std::to_string(c.status)), dressedFigure());
        // For a case without a report this holds at once, as the expected count equals the one
        // taken before; with one it waits for the post to arrive.
        ASSERT_TRUE(waitFor([&] { return countOf("alert.php") == devAlerts + (c.developerAlert ? 1 : 0); }));
        EXPECT_EQ(opened, c.popups);
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_EQ(countOf("get_user_balances.php") - balances, c.refresh ? 1u : 0u);
        if (c.developerAlert) {
            EXPECT_EQ(field(requestsTo("alert.php").back(), "message"), "No items received by enter_contest.php");
        }
        // None of the cases enters a look, so the starting value must survive all of them, not
        // just the current pass.
        EXPECT_EQ(ud->last_avatar_id, -1);
        EXPECT_TRUE(game::Runway::getInstance()->user_looks.empty());
        EXPECT_EQ(game::GameTimer::getInstance().registrations(), timers);
        EXPECT_FALSE(view->preloaderShown());
    }
}

// The player dresses the model on while the picture is still on its way.
TEST_F(ContestRequests, AnEnteredLookIsACopyOfTheLookSubmitted) {
    // Kept in a variable because the item itself is edited later, through the same pointer the
    // figure holds.
    auto dress = item(11, "dresses", "http://res/d11.svart");
    auto f = figure({dress});
    // The reply is held back so that the changes below fall between the submission and the entry.
    uploadsAnswered({{200, R"({"status":0,"data":{"filename":"look_1.png"}})", "text/plain", 300}},
                    [&] { dm->submit_look(f); });
    // Once the server has the upload, the submission is surely made, and the reply is still to
    // come.
    ASSERT_TRUE(waitFor([&] { return countOf("png_encoder.php") == 1; }));
    // Three sorts of change follow: the list grows, a style changes, and a worn item is edited in
    // place. A copy of the list that still shared its items would pass the first two and fail on
    // the third.
    f->get_avatar_items().push_back(item(12, "hats", "http://res/h12.svart"));
    f->styles->hair = 30;
    dress->swf = "http://res/other.svart";
    dress->category = "shoes";
    entryEnded();
    auto e = entries().at(0);
    EXPECT_EQ(field(e, "itemids"), "11");
    // Still 1 for the hair, not the 30 set while the upload was under way.
    EXPECT_EQ(field(e, "styles"), "1,1,25");
    auto& look = game::Runway::getInstance()->user_looks.at(0);
    ASSERT_EQ(look.items.size(), 1u);
    // Shows that the item was copied, since the figure's own dress now names another picture and
    // category.
    EXPECT_EQ(look.items[0]->swf, "http://res/d11.svart");
    EXPECT_EQ(look.items[0]->category, "dresses");
    EXPECT_EQ(look.styles, "1,1,25");
    // Nor does the figure change a look the runway lists.
    f->get_avatar_items().clear();
    // Built from the stored look after the figure was emptied, so the item can only come from the
    // look's own copy.
    auto node = game::Runway::avatar_node_from_object(look);
    EXPECT_EQ(node.root().child("item").childText("swf"), "http://res/d11.svart");
}

// One entry at a time: a second call is dropped, not queued, as the counts stay at 1 after the
// first has ended. The end of an entry must open the way again.
TEST_F(ContestRequests, ASecondSubmissionWhileAnEntryIsUnderWaySendsNothing) {
    auto f = dressedFigure();
    // The delay keeps the first entry open when submit_look is called again right after it.
    uploadsAnswered({{200, R"({"status":0,"data":{"filename":"look_1.png"}})", "text/plain", 200}},
                    [&] { dm->submit_look(f); });
    dm->submit_look(f);
    entryEnded();
    EXPECT_EQ(countOf("png_encoder.php"), 1u);
    EXPECT_EQ(entries().size(), 1u);
    // Once it has ended the next one goes.
    enterWith(envelope("0", R"({"avatar_id":43})"), figure({item(5, "dresses", "d")}));
    EXPECT_EQ(entries().size(), 2u);
}

// A refused look is kept for a later purchase, and buy_entry takes no figure because it sends that
// one. The steps are: refused at the limit, too little money, bought, then the price carried over
// to the next entry until the day changes.
TEST_F(ContestRequests, ABoughtEntrySendsTheRefusedLookAgainForFiftyWithoutAReward) {
    auto f = dressedFigure();
    enterWith(envelope("-2"), f);
    EXPECT_EQ(opened, std::vector<std::string>{"looks_limit"});
    // The figure is dressed differently by now.
    f->get_avatar_items().pop_back();

    // 30 does not cover the 50, so the purchase stops before any upload and the picture count
    // stays at 1.
    ud->fcash = 30;
    dm->buy_entry();
    settle();
    EXPECT_EQ(opened.back(), "need_more_cash");
    EXPECT_FALSE(dm->buy_looks_over_limit()) << "entries are bought only once the cost is covered";
    EXPECT_EQ(countOf("png_encoder.php"), 1u);

    ud->fcash = 60;
    // Taken just before the purchase, because a normal success would raise this count by one.
    std::size_t balances = countOf("get_user_balances.php");
    // The refusal set by enterWith stays in force until it is replaced, and the purchase would
    // meet it again.
    server.reply(svc("enter_contest.php"), envelope("0", R"({"avatar_id":44})"));
    uploadsAnswered({kStored}, [&] { dm->buy_entry(); });
    entryEnded();
    ASSERT_EQ(entries().size(), 2u);
    EXPECT_EQ(field(entries()[1], "itemids"), "11,411");
    EXPECT_EQ(field(entries()[1], "buy"), "true");
    EXPECT_EQ(field(entries()[1], "png_name"), "second.png");
    EXPECT_EQ(requestsTo("png_encoder.php")[1].body, requestsTo("png_encoder.php")[0].body)
        << "with the picture of the refused look";
    EXPECT_EQ(countOf("get_user_balances.php"), balances) << "a bought entry earns nothing";
    EXPECT_EQ(ud->last_avatar_id, 44);

    // The next entry costs 50 as well, until the day changes.
    ud->fcash = 40;
    // An ordinary submission, yet 40 is refused against 50: after the first purchase the
    // over-limit flag applies to later entries as well.
    dm->submit_look(f);
    EXPECT_EQ(opened.back(), "need_more_cash");
    // The new day clears the flag, and with the same 40 the entry then goes through unpaid, with
    // buy set to false.
    ud->refresh_daily_vars();
    EXPECT_FALSE(dm->buy_looks_over_limit());
    enterWith(envelope("0", R"({"avatar_id":45})"), f);
    EXPECT_EQ(field(entries().back(), "buy"), "false");
}

// An ordinary entry costs nothing, but -5 is below 0 too, so a plain comparison of balance and
// cost would hold it back. The entry has to go out all the same.
TEST_F(ContestRequests, ANegativeShownBalanceLeavesTheCostToTheServer) {
    ud->fcash = -5;
    enterWith(envelope("0", R"({"avatar_id":42})"), dressedFigure());
    EXPECT_EQ(entries().size(), 1u);
}

// --- votes ---

class Votes : public gametest::ContestFixture {
protected:
    // The defaults are the look and stars that tests expect in the request when they pass none.
    // The assertion inside ends only this helper, not the test that called it.
    void vote(const svtest::CannedReply& reply, const std::string& look = "500", int stars = 4) {
        server.reply(svc("avatar_vote.php"), reply);
        // Counted before the vote is cast, so the wait below cannot be met by an earlier request.
        std::size_t n = countOf("avatar_vote.php");
        dm->register_vote(look, stars, "owner9", game::Runway::getInstance());
        ASSERT_TRUE(waitFor([&] { return countOf("avatar_vote.php") == n + 1; }));
        // The server counts a request before the client has handled its reply; the pause gives
        // popups and rewards time to appear.
        settle();
    }
};

TEST_F(Votes, EachAnswerOfTheVoteScript) {
    struct Case {
        // Raw JSON text, not a number: 0 and the quoted "0" are two different replies, and both
        // must be read as success.
        std::string status;
        std::vector<std::string> popups;
        std::vector<std::string> alerts;
        bool refresh;
    };
    // Unlike a refused entry, -1032 does not ask for the balances here. A 5 has no answer of its
    // own and passes without popup or alert.
    for (const Case& c : {Case{"0", {}, {}, true}, Case{"\"0\"", {}, {}, true},
                          Case{"-1", {}, {"Sorry, there was an error when voting - please try again!"}, false},
                          Case{"-1032", {"need_more_cash"}, {}, false}, Case{"1", {"already_voted"}, {}, false},
                          Case{"\"2\"", {"vote_limit"}, {}, false}, Case{"2", {"vote_limit"}, {}, false},
                          Case{"5", {}, {}, false}}) {
        SCOPED_TRACE(c.status);
        opened.clear();
        alerts.clear();
        std::size_t balances = countOf("get_user_balances.php");
        // A success adds to the pending reward, so it is cleared to make 1 the expected value in
        // each successful pass.
        ud->pending_fcash_reward = 0;
        vote(envelope(c.status));
        EXPECT_EQ(opened, c.popups);
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_EQ(countOf("get_user_balances.php") - balances, c.refresh ? 1u : 0u);
        EXPECT_EQ(ud->pending_fcash_reward, c.refresh ? 1 : 0);
    }
    // The first vote of the loop, cast with the helper's defaults: look 500 and 4 stars.
    auto r = requestsTo("avatar_vote.php").at(0);
    EXPECT_EQ(field(r, "contestid"), "7");
    EXPECT_EQ(field(r, "avatar_id"), "500");
    EXPECT_EQ(field(r, "value"), "4");
    EXPECT_EQ(field(r, "buy"), "false");
}

// The vote refused by the limit is remembered, so the purchase needs no arguments and repeats look
// and stars with buy set to true.
TEST_F(Votes, TheVoteLimitsContinueBuysTheSameVoteWithoutAReward) {
    vote(envelope("2"));
    ASSERT_EQ(opened, std::vector<std::string>{"vote_limit"});
    // Its continue button, as the player taps it.
    server.reply(svc("avatar_vote.php"), envelope("0"));
    // One is enough for a single vote; further down the same purchase with 0 is turned away.
    ud->fcash = 1;
    // The popup opened last is the last child of the container.
    auto popup = view->pop_up_container->getChildAt(view->pop_up_container->numChildren() - 1);
    tap(std::static_pointer_cast<rt::MovieClip>(popup)->getChildByName("continue_voting"));
    EXPECT_EQ(view->pop_up_container->numChildren(), 0) << "the popup closes";
    // The remembered vote is let go once its answer is handled, so waiting for that as well makes
    // the reward check below meaningful.
    ASSERT_TRUE(waitFor([&] { return countOf("avatar_vote.php") == 2 && !dm->last_vote(); }));
    settle();
    auto again = requestsTo("avatar_vote.php").at(1);
    EXPECT_EQ(field(again, "avatar_id"), "500");
    EXPECT_EQ(field(again, "value"), "4");
    EXPECT_EQ(field(again, "buy"), "true");
    EXPECT_EQ(ud->pending_fcash_reward, 0) << "a bought vote earns nothing";

    // Without a ZuzadivIder left it asks for more and sends nothing.
    vote(envelope("2"), "501");
    ud->fcash = 0;
    dm->buy_vote();
    settle();
    EXPECT_EQ(opened.back(), "need_more_cash");
    // Three in all: the first vote, its purchase, and the refused vote for 501. The purchase
    // without money added none.
    EXPECT_EQ(countOf("avatar_vote.php"), 3u);

    // A new day votes for free again.
    ud->refresh_daily_vars();
    vote(envelope("0"), "502");
    EXPECT_EQ(field(requestsTo("avatar_vote.php").back(), "buy"), "false");
}

// VOTES belongs to one look, while DAY and WEEK belong to its owner and rise on each look with the
// same UID. The votes given are 3 for look 500 and 5 for look 502.
TEST_F(Votes, ASuccessfulVoteRaisesTheCountsOfTheVoteItAnswers) {
    auto runway = game::Runway::getInstance();
    // The list set below is the one for this mode, and the checks read it back through looks().
    runway->mode = game::Runway::TOP_LOOKS;
    auto list = rt::XmlDocument::parse(R"(<looks><AVATAR ID="500" UID="owner9" VOTES="2" DAY="3" WEEK="4"/>)"
                                       R"(<AVATAR ID="501" UID="owner9" VOTES="0" DAY="3" WEEK="4"/>)"
                                       R"(<AVATAR ID="502" UID="u1" VOTES="1" DAY="1" WEEK="1"/></looks>)");
    runway->set_top_looks_xml(*list);
    server.reply(svc("avatar_vote.php"), envelope("0", "{}"));
    // Two votes in flight; each reply credits its own.
    dm->register_vote("500", 3, "owner9", runway);
    dm->register_vote("502", 5, "u1", runway);
    // Each successful vote asks for the balances once, so two such requests mean both replies were
    // handled.
    ASSERT_TRUE(waitFor([&] { return countOf("get_user_balances.php") == 2; }));
    settle();
    EXPECT_FALSE(dm->last_vote());
    auto looks = runway->looks();
    // 2 + 3 = 5 votes, and the owner's day goes from 3 to 6.
    EXPECT_EQ(looks[0].attributeOr("VOTES"), "5");
    EXPECT_EQ(looks[0].attributeOr("DAY"), "6");
    // Look 501 got no vote of its own and stays at 0, but it shares the owner of 500, so its week
    // rises from 4 to 7.
    EXPECT_EQ(looks[1].attributeOr("VOTES"), "0");
    EXPECT_EQ(looks[1].attributeOr("WEEK"), "7");
    EXPECT_EQ(looks[2].attributeOr("VOTES"), "6");
    // Look 502 is the player's own, so its 5 stars reach the player's totals; the 3 for the other
    // owner do not.
    EXPECT_EQ(ud->day_votes, 5);
    EXPECT_EQ(ud->week_votes, 5);
}

// Needs both a first visit and a first vote: the second vote, on another look, must add no event.
TEST_F(Votes, TheFirstVoteOfAFirstVisitIsTracked) {
    server.reply(svc("track.php"), {200, "0"});
    ud->visits = 1;
    vote(envelope("0"));
    vote(envelope("0"), "501");
    // Waiting for at least one and checking the exact count after a pause would reveal a second
    // event that arrives late.
    ASSERT_TRUE(waitFor([&] { return countOf("track.php") >= 1; }));
    settle();
    ASSERT_EQ(countOf("track.php"), 1u);
    EXPECT_EQ(field(requestsTo("track.php")[0], "event"), "vote");
    EXPECT_EQ(field(requestsTo("track.php")[0], "target"), "first_time");
}

// --- the best-dressed check ---

class BestDressed : public ContestRequests {
protected:
    // The reply's body contains the quotes, as the check asks for that exact text.
    void SetUp() override {
        ContestRequests::SetUp();
        server.reply(json("check_best_dressed_list.php"), {200, "\"true\""});
    }
    // Moves the loop's clock on second by second instead of in one jump, so that a count of ticks
    // sees each of them.
    void seconds(int n) {
        for (int i = 0; i < n; ++i) loop->advance(1000);
    }
};

// The border is checked from both sides: nothing after 44 seconds, the request after one more.
TEST_F(BestDressed, FortyFiveTicksAfterAnEntryOnlyOnTheRunwayOnceADay) {
    main->current_section = "runway";
    enterWith(envelope("0", R"({"avatar_id":42})"), dressedFigure());
    seconds(44);
    settle();
    EXPECT_EQ(countOf("check_best_dressed_list.php"), 0u);
    seconds(1);
    // Waits for the popup, not for the request, since the flag and the reward depend on the reply.
    ASSERT_TRUE(waitFor([&] { return !opened.empty() && opened.back() == "best_dressed_list"; }));
    EXPECT_EQ(countOf("check_best_dressed_list.php"), 1u);
    EXPECT_TRUE(ud->didGetBestDressed);
    EXPECT_EQ(ud->pending_fcash_reward, 10);

    // A second entry the same day arms nothing more.
    enterWith(envelope("0", R"({"avatar_id":43})"), figure({item(5, "dresses", "d")}));
    // One second past the 45, so a check armed by the second entry would have shown itself.
    seconds(46);
    settle();
    EXPECT_EQ(countOf("check_best_dressed_list.php"), 1u);
}

// The set-up leaves the player in the dressing room, so the check falls due there, sends nothing
// and leaves the day's flag unset. That is what lets a later entry arm it again.
TEST_F(BestDressed, OffTheRunwayNothingIsAskedAndTheNextEntryTriesAgain) {
    enterWith(envelope("0", R"({"avatar_id":42})"), dressedFigure());
    seconds(45);
    settle();
    EXPECT_EQ(countOf("check_best_dressed_list.php"), 0u);
    EXPECT_FALSE(ud->didGetBestDressed);
    // Two entries before the check: one request all the same.
    main->current_section = "dressing_room";
    enterWith(envelope("0", R"({"avatar_id":43})"), figure({item(5, "dresses", "d")}));
    enterWith(envelope("0", R"({"avatar_id":44})"), figure({item(6, "dresses", "d")}));
    main->current_section = "runway";
    seconds(45);
    ASSERT_TRUE(waitFor([&] { return countOf("check_best_dressed_list.php") == 1; }));
    // A second request from the other entry would follow closely, so the count is checked again
    // after a pause.
    settle();
    EXPECT_EQ(countOf("check_best_dressed_list.php"), 1u);
}

// Tells the text "true" with its quotes from a bare true, a "false" and an empty body, none of
// which opens a popup or gives a reward.
TEST_F(BestDressed, OnlyTheQuotedTrueRewardsAndAnOpenStudioKeepsIt) {
    main->current_section = "runway";
    struct Case {
        std::string body;
        bool studioOpen;
        bool popup;
        bool studioKept;
    };
    for (const Case& c : {Case{"\"false\"", false, false, false}, Case{"true", false, false, false},
                          Case{"", false, false, false}, Case{"\"true\"", true, false, true},
                          Case{"\"true\"", false, true, false}}) {
        SCOPED_TRACE(c.body);
        server.reply(json("check_best_dressed_list.php"), {200, c.body});
        // Each answer sets this flag, so it is cleared again before the next pass.
        ud->didGetBestDressed = false;
        ud->pending_fcash_reward = 0;
        opened.clear();
        bool kept = false;
        // Stands in for the photo studio. Returning true means that it takes the result, and then
        // neither popup nor reward follows; kept records that it was asked and agreed.
        game::Neighbours::get().photoStudioTakesBestDressed = [&] {
            kept = c.studioOpen;
            return c.studioOpen;
        };
        std::size_t n = countOf("check_best_dressed_list.php");
        // Called directly, which leaves out the 45 ticks that the tests above cover.
        dm->check_best_dressed();
        ASSERT_TRUE(waitFor([&] { return countOf("check_best_dressed_list.php") == n + 1; }));
        settle();
        EXPECT_EQ(!opened.empty(), c.popup);
        EXPECT_EQ(ud->pending_fcash_reward, c.popup ? 10 : 0);
        EXPECT_EQ(kept, c.studioKept);
        // Set after every answer, even "false" or an empty one: the question is used up for the
        // day once it is answered.
        EXPECT_TRUE(ud->didGetBestDressed);
    }
}

} // namespace
