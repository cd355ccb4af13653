// The runway: look lists, contest entry with its picture upload, votes, the
// best-dressed check, the contestant bar and the saved default look.

#include "server/src/Clock.h"
#include "server/src/Database.h"
#include "server/src/Identity.h"
#include "server/src/Records.h"
#include "server/src/Rules.h"
#include "server/src/ScriptTable.h"
#include "server/src/ServerConfig.h"

#include <algorithm>

namespace svs {

namespace {

// Runs the contest side of the game: it lists looks as XML, takes entries with their pictures,
// records votes and pays the rewards tied to them. The listings and the contestant bar read the
// database, while entering, voting, uploading and the best-dressed check write within a
// transaction. An entry takes two requests: the picture is uploaded first, and the file name
// returned then has to accompany the entry. Standings are not stored but summed from the votes
// whenever they are needed. Daily counters shared through the database limit uploads, free entries
// and free votes.
constexpr std::size_t kMaxLookItems = 64;
// Upper limit for the `count` field of the top and team listings.
constexpr int kMaxListCount = 100;

// "a,b,c": exactly `count` whole numbers between 0 and 999.
std::string styleTriple(const Fields& f, std::string_view field, std::size_t count) {
    // The number of values is up to the caller: entries use 3, the default look 10. The text is
    // rebuilt from the parsed numbers, so equal values give equal text, which the duplicate check
    // in enterContest depends on.
    std::string text = f.text(field, 64);
    auto values = parseIdList(text, count);
    if (!values || values->size() != count) throw FieldError(std::string(field), "wrong number of values");
    for (auto v : *values)
        if (v < 0 || v > 999) throw FieldError(std::string(field), "value out of range");
    return joinIds(*values);
}

// The PNG signature and a sane header.
bool plausiblePng(const std::string& body, int maxSide) {
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length test must come first: the reads below reach up to byte 23 and rely on it. 33
    // bytes cover the signature and a whole IHDR chunk.
    if (body.size() < 33 || !std::equal(kSig, kSig + 8, reinterpret_cast<const unsigned char*>(body.data())))
        return false;
    if (body.compare(12, 4, "IHDR") != 0) return false;
    // PNG stores numbers with the highest byte first, so the bytes 0, 0, 1, 0 give 256 whatever
    // the byte order of the machine.
    auto be32 = [&](std::size_t at) {
        auto b = reinterpret_cast<const unsigned char*>(body.data()) + at;
        return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    };
    // Width and height are the first two values of the IHDR data, directly after the chunk type at
    // offset 12. Both must lie between 1 and maxSide.
    std::uint32_t w = be32(16), h = be32(20);
    return w >= 1 && h >= 1 && w <= std::uint32_t(maxSide) && h <= std::uint32_t(maxSide);
}

// Shared by all look listings. TOTAL is written just when the caller passes it, which
// participating does for its first chunk.
Reply looksXml(const Tx& tx, const std::vector<LookRow>& looks, const ScriptContext& c,
               std::optional<std::int64_t> total = std::nullopt) {
    Xml x;
    x.open("looks");
    if (total) x.attr("TOTAL", *total);
    for (const auto& look : looks) lookXml(x, tx, look, c.config.profileBase);
    x.close();
    return xmlReply(x.str());
}

// Pages through a contest from the newest look to the oldest. Without `direction` the first chunk
// is sent along with the total; with it, the chunk that follows `lastViewed`.
Reply participating(ScriptContext& c) {
    std::int64_t contestId = c.fields.integer("contestid", 0, 1'000'000'000);
    auto direction = c.fields.optText("direction", 16, TextKind::Key);
    if (direction && *direction != "forward") throw FieldError("direction", "not forward");
    std::int64_t lastViewed = c.fields.optInteger("lastViewed", 0, 1'000'000'000'000).value_or(0);
    return c.db.read([&](Tx& tx) {
        currentContest(tx, c.now);
        if (!contestById(tx, contestId)) throw ScriptError(-2, "no such contest");
        // Continues below the last id seen, so looks entered meanwhile do not shift the pages:
        // after 120 the next chunk starts with the highest id under 120.
        if (direction) {
            auto looks = queryLooks(tx, c.now, "WHERE l.contest_id = ? AND l.id < ? ORDER BY l.id DESC LIMIT ?",
                                    contestId, lastViewed, rule::kLookChunk);
            return looksXml(tx, looks, c);
        }
        auto looks =
            queryLooks(tx, c.now, "WHERE l.contest_id = ? ORDER BY l.id DESC LIMIT ?", contestId, rule::kLookChunk);
        return looksXml(tx, looks, c, tx.count("SELECT COUNT(*) FROM looks WHERE contest_id = ?", contestId));
    });
}

// Reads a list length, 50 if absent. The wide parsing range lets values such as 0 or 101 reach the
// check here, which answers with -2 instead of a field error.
std::int64_t listCount(const ScriptContext& c) {
    auto n = c.fields.optInteger("count", -1'000'000, 1'000'000).value_or(50);
    if (n < 1 || n > kMaxListCount) throw ScriptError(-2, "count out of range");
    return n;
}

Reply topLooks(ScriptContext& c) {
    std::int64_t count = listCount(c);
    return c.db.read([&](Tx& tx) {
        Contest contest = currentContest(tx, c.now);
        // Looks without votes count as 0 instead of null, and among equal sums the newer look
        // comes first.
        auto looks = queryLooks(tx, c.now,
                                "WHERE l.contest_id = ? ORDER BY (SELECT COALESCE(SUM(v.value), 0) FROM votes v "
                                "WHERE v.look_id = l.id) DESC, l.id DESC LIMIT ?",
                                contest.id, count);
        return looksXml(tx, looks, c);
    });
}

// A player's looks, or with friends="true" the looks of their A-List: the
// caller's own, or those of the player named by `owner_id` (an A-Lister's).
// `user_id` is always the caller.
Reply userLooks(ScriptContext& c) {
    auto ownerKey = readOptUserKey(c.fields, "owner_id");
    bool friends = c.fields.flag("friends");
    return c.db.read([&](Tx& tx) {
        std::optional<std::int64_t> owner;
        // The caller is resolved even when `owner_id` names someone else. An unknown caller is
        // reported with this listing's own code -2; other errors pass through unchanged.
        try {
            owner = requireCaller(tx, c).id;
        } catch (const ScriptError& e) {
            if (e.status() == code::kNoSuchUser) throw ScriptError(-2, "no such player");
            throw;
        }
        // A named player replaces the caller as owner. If no such account is found, `owner`
        // becomes empty and the next check refuses it.
        if (ownerKey) owner = findAccount(tx, *ownerKey);
        if (!owner) throw ScriptError(-2, "no such player");
        Contest contest = currentContest(tx, c.now);
        if (friends) {
            // The A-List view is limited to the current contest, while the player's own list below
            // covers all contests. Both stop at 50 looks.
            auto looks = queryLooks(tx, c.now,
                                    "WHERE l.contest_id = ? AND l.account_id IN (SELECT member_id FROM a_list "
                                    "WHERE owner_id = ?) ORDER BY l.id DESC LIMIT 50",
                                    contest.id, *owner);
            return looksXml(tx, looks, c);
        }
        auto looks = queryLooks(tx, c.now, "WHERE l.account_id = ? ORDER BY l.id DESC LIMIT 50", *owner);
        return looksXml(tx, looks, c);
    });
}

Reply teamLooks(ScriptContext& c) {
    std::int64_t team = c.fields.integer("team_id", 0, 1'000'000);
    std::int64_t count = listCount(c);
    return c.db.read([&](Tx& tx) {
        if (tx.count("SELECT COUNT(*) FROM teams WHERE id = ?", team) == 0) throw ScriptError(-2, "no such team");
        Contest contest = currentContest(tx, c.now);
        // Team membership holds for a week: a player whose team_week is not the current one is
        // left out, even if team_id still matches. The order is that of topLooks.
        auto looks = queryLooks(tx, c.now,
                                "WHERE l.contest_id = ? AND a.team_id = ? AND a.team_week = ? ORDER BY "
                                "(SELECT COALESCE(SUM(v.value), 0) FROM votes v WHERE v.look_id = l.id) DESC, "
                                "l.id DESC LIMIT ?",
                                contest.id, team, weekIndex(c.now), count);
        return looksXml(tx, looks, c);
    });
}

// Builds one card of the contestant bar: the account's details, its votes and looks in the given
// contest, and how it stands to the caller. An account that is not found gives a JSON null.
json friendObject(const Tx& tx, std::int64_t account, std::int64_t caller, std::int64_t contestId,
                  const ScriptContext& c) {
    // The columns are read into PlayerCard by position, so their order must follow that type. An
    // account without a boutique gets 0 for the last one.
    auto s = tx.prepare("SELECT user_key, name, first_name, points, url, profile_pic, "
                        "COALESCE((SELECT b.active FROM boutiques b WHERE b.account_id = accounts.id), 0) "
                        "FROM accounts WHERE id = ?");
    s.bindAll(account);
    if (!s.step()) return nullptr;
    auto card = s.row<PlayerCard>();
    std::int64_t votes = tx.count("SELECT COALESCE(SUM(v.value), 0) FROM votes v JOIN looks l ON l.id = v.look_id "
                                  "WHERE l.account_id = ? AND l.contest_id = ?",
                                  account, contestId);
    std::int64_t looks = tx.count("SELECT COUNT(*) FROM looks WHERE account_id = ? AND contest_id = ?", account,
                                  contestId);
    // fb_friend and a_list are looked up from the caller's side: they tell whether the caller has
    // this account in a list, not the reverse.
    return {{"user_id", card.userKey},
            {"name", card.name},
            {"first_name", card.firstName},
            {"points", card.points},
            {"profile_url", profileUrl(card, c.config.profileBase)},
            {"pic_url", pictureUrl(card.profilePic, c.resourceRoot())},
            {"fb_friend", tx.count("SELECT COUNT(*) FROM friends WHERE account_id = ? AND friend_id = ?", caller,
                                   account) > 0},
            {"a_list", tx.count("SELECT COUNT(*) FROM a_list WHERE owner_id = ? AND member_id = ?", caller,
                                account) > 0},
            {"activeBoutique", card.activeBoutique ? "1" : "0"},
            {"votes", votes},
            {"looks", looks}};
}

Reply contestantBar(ScriptContext& c) {
    return c.db.read([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        Contest contest = currentContest(tx, c.now);
        std::int64_t day = dayIndex(c.now);
        // Both leaders stay null in the reply when nobody qualifies.
        json daily = nullptr, teamLeader = nullptr;
        // Leads by the votes cast today on all of an account's looks in this contest. A tie goes
        // to the lower account id.
        if (auto leader = tx.queryInt("SELECT l.account_id FROM votes v JOIN looks l ON l.id = v.look_id "
                                      "WHERE l.contest_id = ? AND v.day = ? GROUP BY l.account_id "
                                      "ORDER BY SUM(v.value) DESC, l.account_id LIMIT 1",
                                      contest.id, day))
            daily = friendObject(tx, *leader, who.id, contest.id, c);
        if (auto team = teamThisWeek(tx, who.id, c.now)) {
            // Unlike the daily leader, this sums the votes of the whole contest. The left join
            // keeps members whose looks have no votes yet, so a team with at least one entered
            // look has a leader; a member without a look cannot lead.
            if (auto leader = tx.queryInt("SELECT a.id FROM accounts a JOIN looks l ON l.account_id = a.id AND "
                                          "l.contest_id = ? LEFT JOIN votes v ON v.look_id = l.id "
                                          "WHERE a.team_id = ? AND a.team_week = ? GROUP BY a.id "
                                          "ORDER BY COALESCE(SUM(v.value), 0) DESC, a.id LIMIT 1",
                                          contest.id, *team, weekIndex(c.now)))
                teamLeader = friendObject(tx, *leader, who.id, contest.id, c);
        }
        json aList = json::array();
        auto members = tx.prepare("SELECT member_id FROM a_list WHERE owner_id = ? ORDER BY added_ms DESC");
        members.bindAll(who.id);
        // The member ids are read out first, because friendObject then runs several queries of its
        // own for each of them. The order, latest added first, is kept.
        std::vector<std::int64_t> ids;
        while (members.step()) ids.push_back(members.i64(0));
        for (auto id : ids) aList.push_back(friendObject(tx, id, who.id, contest.id, c));
        return envelope({{"daily_leader", daily}, {"team_leader", teamLeader}, {"a_list", aList}});
    });
}

// Stores the picture for a later contest entry and returns the name under which enterContest will
// look for it.
Reply uploadLookPicture(ScriptContext& c) {
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        // Checked before the counters, so a body that is not a PNG of at most 2048 by 2048 does
        // not use up the daily allowance.
        if (!plausiblePng(c.body(), 2048)) throw ScriptError(code::kGeneral, "the body is not a PNG picture", 400);
        std::int64_t day = dayIndex(c.now);
        if (dailyCount(tx, who.id, counter::kUploads, day) >= rule::kUploadsPerDay)
            throw ScriptError(code::kDailyLimit, "too many pictures today");
        bumpDaily(tx, who.id, counter::kUploads, day);
        // A picture counts twice against the day: once by number above and here by size, in the
        // byte allowance shared with the boutique thumbnails.
        spendDailyBytes(tx, who.id, counter::kPictureBytes, day, static_cast<std::int64_t>(c.body().size()),
                        rule::kPictureBytesPerDay);
        // The name is built from the account and the next row number: account 7 with 41 as the
        // highest rowid gets look_7_42.png.
        std::int64_t next = tx.count("SELECT COALESCE(MAX(rowid), 0) + 1 FROM uploads");
        std::string name = "look_" + std::to_string(who.id) + "_" + std::to_string(next) + ".png";
        std::vector<unsigned char> data(c.body().begin(), c.body().end());
        tx.exec("INSERT INTO uploads (name, account_id, kind, data, created_ms) VALUES (?, ?, 'look', ?, ?)", name,
                who.id, data, c.now);
        return envelope({{"filename", name}});
    });
}

// Enters a look into the current contest. All checks on items, picture and duplicates come before
// coins are spent, a counter is raised or the look is inserted.
Reply enterContest(ScriptContext& c) {
    auto items = c.fields.idList("itemids", kMaxLookItems);
    std::string styles = styleTriple(c.fields, "styles", 3);
    std::string colors = styleTriple(c.fields, "colors", 3);
    std::int64_t skintone = c.fields.integer("skintone", 0, 999);
    std::int64_t eyeshade = c.fields.integer("eyeshade", 0, 999);
    std::int64_t eyebrows = c.fields.integer("eyebrows", 0, 999);
    std::int64_t blush = c.fields.integer("blush", 0, 999);
    auto pets = c.fields.idList("pet_items", 8, false);
    std::int64_t contestId = c.fields.integer("contestid", 0, 1'000'000'000);
    bool buy = c.fields.flag("buy");
    std::string png = c.fields.text("png_name", 128, TextKind::Key);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        Contest contest = currentContest(tx, c.now);
        // A client still showing the previous contest is refused here, so that its look does not
        // land in the new one.
        if (contestId != contest.id) throw ScriptError(code::kGeneral, "not the current contest");
        if (items.empty()) throw ScriptError(code::kNoItemsForLook, "no items for this look");
        // The picture must have been uploaded by this same player as a look; a thumbnail or
        // another player's picture does not match.
        if (tx.count("SELECT COUNT(*) FROM uploads WHERE name = ? AND account_id = ? AND kind = 'look'", png,
                     who.id) == 0)
            throw ScriptError(code::kGeneral, "no such picture");
        std::vector<std::int64_t> all = items;
        all.insert(all.end(), pets.begin(), pets.end());
        for (auto id : all)
            if (!itemById(tx, id)) throw ScriptError(code::kGeneral, "no such item");
        // Sorting makes the order of dressing irrelevant: 5,3 and 3,5 both become 3,5 and count as
        // the same look. The sorted text is also what gets stored, so later comparisons work. Pets
        // keep the order given.
        std::vector<std::int64_t> sorted = items;
        std::sort(sorted.begin(), sorted.end());
        std::string itemText = joinIds(sorted), petText = joinIds(pets);
        // A look is a duplicate just when items, pets, styles, colors and all four face values
        // agree within this contest. The picture name is not compared.
        if (tx.count("SELECT COUNT(*) FROM looks WHERE account_id = ? AND contest_id = ? AND items = ? AND "
                     "pet_items = ? AND styles = ? AND colors = ? AND skintone = ? AND eyeshade = ? AND eyebrows = ? "
                     "AND blush = ?",
                     who.id, contest.id, itemText, petText, styles, colors, skintone, eyeshade, eyebrows, blush) > 0)
            throw ScriptError(-3, "the same look was entered already");
        std::int64_t day = dayIndex(c.now);
        // A bought entry skips the daily limit and costs coins; a free one is limited and earns
        // the reward further down. The counter is raised for both kinds, so bought entries also
        // weigh on the limit a later free entry meets.
        if (buy) spendCoins(tx, who.id, rule::kCostBuyEntry);
        else if (dailyCount(tx, who.id, counter::kLooks, day) >= rule::kLooksPerDay)
            throw ScriptError(-2, "daily look limit");
        bumpDaily(tx, who.id, counter::kLooks, day);
        tx.exec("INSERT INTO looks (account_id, contest_id, day, items, pet_items, styles, colors, skintone, eyeshade, "
                "eyebrows, blush, png_name, bought, created_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                who.id, contest.id, day, itemText, petText, styles, colors, skintone, eyeshade, eyebrows, blush, png,
                buy, c.now);
        std::int64_t lookId = tx.lastInsertId();
        if (!buy) addCoins(tx, who.id, rule::kEnterLookReward);
        return envelope({{"avatar_id", lookId}});
    });
}

// Records one vote of 1 to 5 for a look of another player in the running contest.
Reply vote(ScriptContext& c) {
    std::int64_t contestId = c.fields.integer("contestid", 0, 1'000'000'000);
    std::int64_t lookId = c.fields.integer("avatar_id", 0, 1'000'000'000'000);
    std::int64_t value = c.fields.integer("value", 1, 5);
    bool buy = c.fields.flag("buy");
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        Contest contest = currentContest(tx, c.now);
        auto s = tx.prepare("SELECT account_id, contest_id FROM looks WHERE id = ?");
        s.bindAll(lookId);
        if (!s.step()) throw ScriptError(code::kGeneral, "no such look");
        // Both the look's own contest and the one named in the request must be the current one, so
        // an old look cannot be voted on by sending a new contest id.
        if (s.i64(1) != contest.id || contestId != contest.id) throw ScriptError(code::kGeneral, "contest is over");
        if (s.i64(0) == who.id) throw ScriptError(code::kGeneral, "a vote on one's own look");
        // One vote per player and look. This comes before the payment, so a repeated vote costs
        // nothing.
        if (tx.count("SELECT COUNT(*) FROM votes WHERE voter_id = ? AND look_id = ?", who.id, lookId) > 0)
            throw ScriptError(1, "voted on this look already");
        std::int64_t day = dayIndex(c.now);
        // Works as in enterContest: bought votes cost coins, skip the limit and earn no reward,
        // but are counted too.
        if (buy) spendCoins(tx, who.id, rule::kCostBuyVote);
        else if (dailyCount(tx, who.id, counter::kVotes, day) >= rule::kVotesPerDay)
            throw ScriptError(2, "daily vote limit");
        bumpDaily(tx, who.id, counter::kVotes, day);
        // The day stored here is what contestantBar uses to find the daily leader.
        tx.exec("INSERT INTO votes (voter_id, look_id, day, value, bought, created_ms) VALUES (?, ?, ?, ?, ?, ?)",
                who.id, lookId, day, value, buy, c.now);
        if (!buy) addCoins(tx, who.id, rule::kVoteReward);
        return envelope(json::object());
    });
}

// "true" once a day while one of the player's looks is among the best voted
// of the contest; the reward is paid with it.
Reply bestDressed(ScriptContext& c) {
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        Contest contest = currentContest(tx, c.now);
        std::int64_t day = dayIndex(c.now);
        // After the day's reward has been paid, the answer is false for the rest of the day, even
        // while the look is still among the best.
        if (dailyCount(tx, who.id, counter::kBestDressed, day) > 0) return quotedReply("false");
        // The inner query takes the best looks of the contest and the outer one counts those of
        // the player. Equal sums put the older look first here, the reverse of topLooks. Several
        // looks in the top still bring one reward.
        std::int64_t inTop = tx.count(
            "SELECT COUNT(*) FROM (SELECT l.id, l.account_id FROM looks l WHERE l.contest_id = ? ORDER BY "
            "(SELECT COALESCE(SUM(v.value), 0) FROM votes v WHERE v.look_id = l.id) DESC, l.id LIMIT ?) "
            "WHERE account_id = ?",
            contest.id, rule::kBestDressedTop, who.id);
        // Returns before the counter is raised, so a player who is not in the top yet can ask
        // again later the same day.
        if (inTop == 0) return quotedReply("false");
        bumpDaily(tx, who.id, counter::kBestDressed, day);
        addCoins(tx, who.id, rule::kBestDressedReward);
        return quotedReply("true");
    });
}

// Replaces the outfit kept with the account. The item order is stored as given, since no duplicate
// check depends on it here.
Reply saveDefaultLook(ScriptContext& c) {
    auto items = c.fields.idList("items", kMaxLookItems);
    std::string style = styleTriple(c.fields, "style", 10);
    auto pets = c.fields.idList("pet_items", 8, false);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        std::vector<std::int64_t> all = items;
        all.insert(all.end(), pets.begin(), pets.end());
        // Each item and pet must exist before anything is saved, so one unknown id leaves the
        // stored look untouched.
        for (auto id : all)
            if (!itemById(tx, id)) throw ScriptError(code::kGeneral, "no such item");
        tx.exec("UPDATE accounts SET default_items = ?, default_style = ?, default_pet = ? WHERE id = ?", joinIds(items),
                style, joinIds(pets), who.id);
        return envelope(json::object());
    });
}

} // namespace

// The reply form given here has to fit what the handler returns: looksXml for the listings,
// quotedReply for the best-dressed check and envelope for the others.
void addLookScripts(ScriptTable& t) {
    t.add(folder::kXml, "participating_avatars.php", ReplyForm::LookXml, kPost, participating);
    t.add(folder::kXml, "get_top_looks.php", ReplyForm::LookXml, kPost, topLooks);
    t.add(folder::kXml, "get_user_looks.php", ReplyForm::LookXml, kPost, userLooks);
    t.add(folder::kXml, "get_team_looks.php", ReplyForm::LookXml, kPost, teamLooks);
    t.add(folder::kJson, "get_runway_contestant_bar_data.php", ReplyForm::Envelope, kPost, contestantBar);
    t.add(folder::kServices, "png_encoder.php", ReplyForm::Envelope, kPost, uploadLookPicture);
    t.add(folder::kServices, "enter_contest.php", ReplyForm::Envelope, kPost, enterContest);
    t.add(folder::kServices, "avatar_vote.php", ReplyForm::Envelope, kPost, vote);
    t.add(folder::kJson, "check_best_dressed_list.php", ReplyForm::Quoted, kPost, bestDressed);
    t.add(folder::kServices, "save_user_avatar.php", ReplyForm::Envelope, kPost, saveDefaultLook);
}

} // namespace svs
