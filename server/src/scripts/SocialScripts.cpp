// The A-List and the weekly teams.

#include "server/src/Clock.h"
#include "server/src/Database.h"
#include "server/src/Identity.h"
#include "server/src/Records.h"
#include "server/src/Rules.h"
#include "server/src/ScriptTable.h"
#include "server/src/ServerConfig.h"

namespace svs {

namespace {

// Builds the A-List reply from both directions of a_list: the cards are the players this owner has
// put on their list, while vip_points comes from the rows in which others list the owner.
json aListRoster(const Tx& tx, std::int64_t owner, const ScriptContext& c) {
    json list = json::array();
    // Newest additions come first, and the account id settles equal times so the order stays
    // stable. A player with no boutiques row would give NULL here, which COALESCE turns into 0,
    // sent as "0".
    auto s = tx.prepare("SELECT a.user_key, a.name, a.first_name, a.points, a.url, a.profile_pic, "
                        "COALESCE((SELECT b.active FROM boutiques b WHERE b.account_id = a.id), 0) "
                        "FROM a_list l JOIN accounts a ON a.id = l.member_id WHERE l.owner_id = ? "
                        "ORDER BY l.added_ms DESC, a.id");
    s.bindAll(owner);
    while (s.step()) {
        auto card = s.row<PlayerCard>();
        list.push_back({{"user_ID", card.userKey},
                        {"name", card.name},
                        {"first_name", card.firstName},
                        {"points", card.points},
                        {"fb_profile_url", profileUrl(card, c.config.profileBase)},
                        {"fb_pic_url", pictureUrl(card.profilePic, c.resourceRoot())},
                        {"activeBoutique", card.activeBoutique ? "1" : "0"}});
    }
    // The lookup is by member_id, not owner_id: a player who lists nobody but is on three A-Lists
    // gets an empty a_list and vip_points 3.
    return {{"vip_points", tx.count("SELECT COUNT(*) FROM a_list WHERE member_id = ?", owner)}, {"a_list", list}};
}

bool onAList(const Tx& tx, std::int64_t owner, std::int64_t member) {
    return tx.count("SELECT COUNT(*) FROM a_list WHERE owner_id = ? AND member_id = ?", owner, member) > 0;
}

// Inserts without looking for an existing row, so callers check onAList first, in the same
// transaction, to keep one row per pair.
void putOnAList(const Tx& tx, std::int64_t owner, std::int64_t member, std::int64_t now) {
    tx.exec("INSERT INTO a_list (owner_id, member_id, added_ms) VALUES (?, ?, ?)", owner, member, now);
}

std::string nameOf(const Tx& tx, std::int64_t account) {
    return tx.queryText("SELECT name FROM accounts WHERE id = ?", account).value_or("A friend");
}

// Adds the target to the caller's list and sends the message that acceptInvite and acceptReward
// later look for. Any refusal throws, which undoes the whole transaction, including coins spent or
// a daily count raised.
Reply addToAList(ScriptContext& c) {
    std::string targetKey = readUserKey(c.fields, "target_id");
    bool buy = c.fields.flag("buy");
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        std::int64_t target = requireAccount(tx, targetKey);
        if (target == who.id) throw ScriptError(code::kGeneral, "one's own A-List");
        if (onAList(tx, who.id, target)) throw ScriptError(code::kAlreadyOnAList, "already on the A-List");
        std::int64_t day = dayIndex(c.now);
        // A bought addition leaves the daily counter alone, so it doesn't use up a free one. A
        // free one is refused once the day's count has reached the limit, and is counted
        // otherwise.
        if (buy) spendCoins(tx, who.id, rule::kCostAListInvite);
        else if (dailyCount(tx, who.id, counter::kAListAdds, day) >= rule::kFreeAListAddsPerDay)
            throw ScriptError(code::kMaxAListAdditions, "free A-List additions used up");
        else bumpDaily(tx, who.id, counter::kAListAdds, day);
        putOnAList(tx, who.id, target, c.now);
        sendMessage(tx, target, who.id, "a_list_add", nameOf(tx, who.id) + " added you to their A-List", c.now);
        return envelope(json::object());
    });
}

// An invitation: the sender put the player on their A-List; accepting puts
// the sender on the player's and pays the reward once.
Reply acceptInvite(ScriptContext& c) {
    std::string senderKey = readUserKey(c.fields, "sender_id");
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        std::int64_t sender = requireAccount(tx, senderKey);
        // The invitation is an a_list_add message with done still 0. acceptReward uses the same
        // mark, so whichever script closes a message first is the one that pays for it.
        auto invite = tx.queryInt("SELECT id FROM messages WHERE receiver_id = ? AND sender_id = ? AND "
                                  "type = 'a_list_add' AND done = 0 ORDER BY id LIMIT 1",
                                  who.id, sender);
        if (onAList(tx, who.id, sender)) {
            // The invitation is answered: it closes with this refusal (a
            // thrown refusal would take the closing back with it).
            if (!invite) throw ScriptError(code::kAlreadyOnAList, "already on the A-List");
            tx.exec("UPDATE messages SET done = 1 WHERE id = ?", *invite);
            return errorReply(ReplyForm::Envelope, code::kAlreadyOnAList, "already on the A-List");
        }
        if (!invite) throw ScriptError(code::kNoSuchAListEntry, "no invitation from that player");
        putOnAList(tx, who.id, sender, c.now);
        // Closing the message and paying share one transaction, so the reward can't be paid while
        // the message stays open.
        tx.exec("UPDATE messages SET done = 1 WHERE id = ?", *invite);
        addCoins(tx, who.id, rule::kAListAddReward);
        return envelope({{"reward", rule::kAListAddReward}});
    });
}

// The reward for being put on someone's A-List: the oldest such message
// not yet rewarded.
Reply acceptReward(ScriptContext& c) {
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        // The join on a_list requires the sender to still list the player. removeFromAList leaves
        // the message in place, but without the list entry it no longer earns a reward.
        auto invite = tx.queryInt("SELECT m.id FROM messages m JOIN a_list l ON l.owner_id = m.sender_id AND "
                                  "l.member_id = m.receiver_id WHERE m.receiver_id = ? AND m.type = 'a_list_add' "
                                  "AND m.done = 0 ORDER BY m.id LIMIT 1",
                                  who.id);
        if (!invite) throw ScriptError(code::kNoSuchAListEntry, "no A-List reward waiting");
        tx.exec("UPDATE messages SET done = 1 WHERE id = ?", *invite);
        addCoins(tx, who.id, rule::kAListAddReward);
        return envelope({{"reward", rule::kAListAddReward}});
    });
}

// Removes the caller's own entry only; if the target lists the caller too, that row stays.
Reply removeFromAList(ScriptContext& c) {
    std::string targetKey = readUserKey(c.fields, "target_id");
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        std::int64_t target = requireAccount(tx, targetKey);
        tx.exec("DELETE FROM a_list WHERE owner_id = ? AND member_id = ?", who.id, target);
        // changes() reports on the DELETE just above, so no other statement may come between them.
        // Zero means there was no such entry.
        if (tx.changes() != 1) throw ScriptError(code::kNoSuchAListEntry, "not on the A-List");
        return envelope(json::object());
    });
}

// The first join of a week earns points; a change later in that week earns none. Both notify the
// players who list the joiner.
Reply joinTeam(ScriptContext& c) {
    std::int64_t teamId = c.fields.integer("team_id", 0, 1'000'000);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        if (tx.count("SELECT COUNT(*) FROM teams WHERE id = ?", teamId) == 0)
            throw ScriptError(code::kGeneral, "no such team");
        std::int64_t week = weekIndex(c.now);
        auto current = teamThisWeek(tx, who.id, c.now);
        if (current) {
            // One change of team a week; joining the same team again is no change.
            if (*current == teamId || !canChangeTeam(tx, who.id, c.now))
                throw ScriptError(code::kUserOnTeam, "on a team this week already");
            // SQL reads the old row for every right-hand side, so moving from team 3 to team 5
            // stores prev_team 3 and team_id 5. team_week is left as the first join set it.
            tx.exec("UPDATE accounts SET prev_team = team_id, team_id = ?, team_changed_week = ? WHERE id = ?", teamId,
                    week, who.id);
        } else {
            // COALESCE keeps the earlier prev_team when team_id is NULL: with prev_team 4 and no
            // team_id, it stays 4.
            tx.exec("UPDATE accounts SET prev_team = COALESCE(team_id, prev_team), team_id = ?, team_week = ? "
                    "WHERE id = ?",
                    teamId, week, who.id);
            addPoints(tx, who.id, rule::kJoinTeamReward);
        }
        // Players who follow the joiner hear of it.
        auto fans = tx.prepare("SELECT owner_id FROM a_list WHERE member_id = ?");
        fans.bindAll(who.id);
        // The ids are gathered first, so the query has run to its end before sendMessage is
        // called.
        std::vector<std::int64_t> owners;
        while (fans.step()) owners.push_back(fans.i64(0));
        for (auto owner : owners) sendMessage(tx, owner, who.id, "joined_team", std::to_string(teamId), c.now);
        return envelope(json::object());
    });
}

} // namespace

void addSocialScripts(ScriptTable& t) {
    // The roster only reads, so it runs under db.read, while the scripts below change rows and
    // open a transaction themselves. The lambda finds the caller, whose id aListRoster needs as
    // owner.
    t.add(folder::kJson, "get_a_list.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        return c.db.read([&](Tx& tx) {
            Caller who = requireCaller(tx, c);
            return envelope(aListRoster(tx, who.id, c));
        });
    });
    t.add(folder::kServices, "add_to_a_list.php", ReplyForm::Envelope, kPost, addToAList);
    t.add(folder::kServices, "accept_a_list_invite.php", ReplyForm::Envelope, kPost, acceptInvite);
    t.add(folder::kServices, "accept_a_list_reward.php", ReplyForm::Envelope, kPost, acceptReward);
    t.add(folder::kServices, "remove_from_a_list.php", ReplyForm::Envelope, kPost, removeFromAList);
    t.add(folder::kServices, "join_team.php", ReplyForm::Envelope, kPost, joinTeam);
}

} // namespace svs
