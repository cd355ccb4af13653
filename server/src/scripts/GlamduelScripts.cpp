// The glamduel: head-to-head judging of two entered looks, and the practice
// duel of a first-time player.

#include "server/src/Clock.h"
#include "server/src/Database.h"
#include "server/src/Identity.h"
#include "server/src/Records.h"
#include "server/src/Rules.h"
#include "server/src/ScriptTable.h"

namespace svs {

namespace {

// Looks of the contest by other players that wear something, those the
// judge has seen least first, shuffled by the clock.
std::vector<LookRow> opponents(const Tx& tx, std::int64_t judge, std::int64_t contestId, std::int64_t now, int count) {
    // The first sort key counts the duels this judge was given with the look, judged or not. The
    // second mixes the id with the seconds of the clock: with a clock term of 100, looks 1 and 2
    // give 427899 and 855698, so 1 comes first; with 200000 they give 627799 and 55595, and 2
    // comes first. Within one second the order is fixed.
    return queryLooks(tx, now,
                      "WHERE l.contest_id = ? AND l.account_id <> ? AND l.items <> '' ORDER BY "
                      "(SELECT COUNT(*) FROM glamduels g WHERE g.judge_id = ? AND (g.left_look = l.id OR "
                      "g.right_look = l.id)), (l.id * 2654435761 + ?) % 1000003 LIMIT ?",
                      contestId, judge, judge, now / 1000, count);
}

// Pays coins and points for a won duel up to the daily limit. Past it the win still stands and the
// function returns without an error.
void payDuelWin(const Tx& tx, std::int64_t account, std::int64_t now) {
    std::int64_t day = dayIndex(now);
    if (dailyCount(tx, account, counter::kGlamduelRewards, day) >= rule::kGlamduelRewardsPerDay) return;
    bumpDaily(tx, account, counter::kGlamduelRewards, day);
    addCoins(tx, account, rule::kGlamduelReward);
    addPoints(tx, account, rule::kGlamduelReward);
}

// Draws a pair of looks, stores it as a duel for this judge and returns both looks. The stored row
// is what judgeGlamduel later checks the choice against.
Reply createGlamduel(ScriptContext& c) {
    auto include = c.fields.optInteger("include_id", -1, 1'000'000'000'000);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        Contest contest = currentContest(tx, c.now);
        std::vector<LookRow> pair;
        // An absent, zero or negative `include_id` asks for two looks of other players.
        if (include && *include > 0) {
            // The player's own look must also be in the current contest, as the opponent will be.
            auto own = queryLooks(tx, c.now, "WHERE l.id = ? AND l.account_id = ? AND l.contest_id = ?", *include,
                                  who.id, contest.id);
            if (own.empty()) throw ScriptError(code::kInvalidAvatar, "not one of the player's looks");
            auto other = opponents(tx, who.id, contest.id, c.now, 1);
            if (other.empty()) throw ScriptError(code::kTooFewAvatars, "too few looks");
            // The player's own look is stored as the right one.
            pair = {other[0], own[0]};
        } else {
            pair = opponents(tx, who.id, contest.id, c.now, 2);
            if (pair.size() < 2) throw ScriptError(code::kTooFewAvatars, "too few looks");
        }
        // From here on both looks count as seen by this judge when opponents sorts, even if the
        // duel is never judged.
        tx.exec("INSERT INTO glamduels (judge_id, left_look, right_look, created_ms) VALUES (?, ?, ?, ?)", who.id,
                pair[0].id, pair[1].id, c.now);
        std::int64_t duel = tx.lastInsertId();
        return envelope({{"glamduelId", duel}, {"avatars", {lookObject(tx, pair[0]), lookObject(tx, pair[1])}}});
    });
}

Reply judgeGlamduel(ScriptContext& c) {
    std::int64_t duel = c.fields.integer("glamduel_id", 0, 1'000'000'000'000);
    std::int64_t winner = c.fields.integer("avatar_id", 0, 1'000'000'000'000);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        // With judge_id in the condition, a duel handed to another player is treated as not
        // existing.
        auto s = tx.prepare("SELECT left_look, right_look, winner_look FROM glamduels WHERE id = ? AND judge_id = ?");
        s.bindAll(duel, who.id);
        if (!s.step()) throw ScriptError(code::kInvalidAvatar, "no such glamduel");
        auto [left, right, judged] = s.values<std::int64_t, std::int64_t, std::optional<std::int64_t>>();
        // A duel takes one verdict, so its reward cannot be claimed again by repeating the
        // request.
        if (judged) throw ScriptError(code::kWinnerAssigned, "the glamduel has a winner");
        if (winner != left && winner != right) throw ScriptError(code::kInvalidAvatar, "not in this glamduel");
        tx.exec("UPDATE glamduels SET winner_look = ?, judged_ms = ? WHERE id = ?", winner, c.now, duel);
        // Judging pays when the chosen look is the judge's own. That needs a duel made with
        // `include_id`, since opponents leaves out the judge's looks.
        if (tx.count("SELECT account_id FROM looks WHERE id = ?", winner) == who.id) payDuelWin(tx, who.id, c.now);
        return envelope(json::object());
    });
}

// Picks an opponent without storing a duel, so the practice round does not affect which looks
// count as seen.
Reply dummyOpponent(ScriptContext& c) {
    return c.db.read([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        Contest contest = currentContest(tx, c.now);
        auto other = opponents(tx, who.id, contest.id, c.now, 1);
        // With no opponent in the current contest, the newest dressed look of another player from
        // any contest is used.
        if (other.empty())
            other = queryLooks(tx, c.now, "WHERE l.account_id <> ? AND l.items <> '' ORDER BY l.id DESC LIMIT 1", who.id);
        if (other.empty()) throw ScriptError(code::kTooFewAvatars, "no look to duel with");
        return envelope(lookObject(tx, other[0]));
    });
}

// The practice duel: choosing one's own look (won 0 for the opponent) pays
// the duel reward once.
Reply judgeDummy(ScriptContext& c) {
    std::string ownerKey = readUserKey(c.fields, "owner_id");
    std::int64_t look = c.fields.integer("avatar_id", 0, 1'000'000'000'000);
    std::int64_t won = c.fields.integer("won", 0, 1);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        std::int64_t owner = requireAccount(tx, ownerKey);
        // The look has to belong to the player named by `owner_id`, who need not be the caller.
        if (tx.count("SELECT COUNT(*) FROM looks WHERE id = ? AND account_id = ?", look, owner) == 0)
            throw ScriptError(code::kInvalidAvatar, "no such look");
        // payOnce is reached just when `won` is 0, so a practice duel that goes to the opponent
        // does not use up the single payment.
        if (won == 0 && payOnce(tx, who.id, "dummy_glamduel", c.now)) {
            addCoins(tx, who.id, rule::kGlamduelReward);
            addPoints(tx, who.id, rule::kGlamduelReward);
        }
        return envelope(json::object());
    });
}

} // namespace

// The practice opponent is served from the JSON folder, the other three from the services folder.
void addGlamduelScripts(ScriptTable& t) {
    t.add(folder::kServices, "create_glamduel.php", ReplyForm::Envelope, kPost, createGlamduel);
    t.add(folder::kServices, "judge_glamduel.php", ReplyForm::Envelope, kPost, judgeGlamduel);
    t.add(folder::kJson, "get_dummy_glamduel_opponent.php", ReplyForm::Envelope, kPost, dummyOpponent);
    t.add(folder::kServices, "judge_dummy_glamduel.php", ReplyForm::Envelope, kPost, judgeDummy);
}

} // namespace svs
