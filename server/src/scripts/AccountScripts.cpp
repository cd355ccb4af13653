// Start-up and account scripts: the account scripts answered with GET, the
// heartbeat, sign-up and upgrade, the start-up data, balances, friends, the
// team list and the free offer item.

#include "server/src/Clock.h"
#include "server/src/Database.h"
#include "server/src/Identity.h"
#include "server/src/Records.h"
#include "server/src/Rules.h"
#include "server/src/ScriptTable.h"
#include "server/src/ServerConfig.h"
#include "server/src/scripts/Shared.h"
#include "server/src/Utf8.h"

#include <tuple>

namespace svs {

namespace {

// Names are counted in characters, as the game's nickname field counts
// them, and take at most as many as that field does.
constexpr std::size_t kNameMaxChars = 32;

// Applies the limit twice: optText first caps the field at 32 * 4 = 128, then the characters are
// counted. An absent field comes back as nullopt, which leaves the fallback to the caller.
std::optional<std::string> optName(const Fields& f, std::string_view field) {
    // Valid UTF-8 holds at most four bytes a character.
    auto name = f.optText(field, kNameMaxChars * 4);
    if (!name) return name;
    std::size_t chars = 0;
    // Counts the bytes that start a character by skipping continuation bytes (10xxxxxx). "Zoë" is
    // four bytes, 5A 6F C3 AB, and AB is skipped, which gives 3.
    for (char c : *name)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
    if (chars > kNameMaxChars) throw FieldError(std::string(field), "longer than 32 characters");
    return name;
}

// Gives every account a visible name. The length is checked on the name as sent, so 32 letters
// plus one bidirectional control are refused even though the control would be dropped.
std::string readName(const Fields& f, std::string_view field) {
    std::string name = withoutBidiControls(optName(f, field).value_or(""));
    // Tested after the controls are gone, so a name made of nothing but spaces and controls also
    // becomes "Guest".
    if (name.find_first_not_of(' ') == std::string::npos) name = "Guest";
    return name;
}

std::string readAddress(const Fields& f, std::string_view field) {
    std::string v = f.optText(field, 512).value_or("");
    if (v == "null") v.clear();
    if (!v.empty() && v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
        throw FieldError(std::string(field), "not an http address");
    return v;
}

// The profile fields of the two sign-up scripts.
struct Profile {
    std::string name, firstName, gender, birthday, language, country, profilePic, url, currency, thirdPartyId;
    // Unlike the plain strings above, these two can be absent: no e-mail is kept apart from an
    // empty one, and an absent device id tells storeProfile to keep the stored one.
    std::optional<std::string> email;
    std::optional<std::string> deviceId;
};

// Reads and checks the whole profile before the transaction opens, so a bad field throws before
// anything is written. Absent fields become empty strings, apart from the name, which falls back
// to "Guest", and the two optional members.
Profile readProfile(const Fields& f) {
    Profile p;
    p.name = readName(f, "name");
    p.firstName = withoutBidiControls(optName(f, "first_name").value_or(""));
    if (p.firstName == "null") p.firstName.clear();
    p.email = f.optText("email", 254);
    // The text "null" counts as no address. orl_userid.php likewise answers 0 for it, so the two
    // must agree on that word.
    if (p.email && (p.email->empty() || *p.email == "null")) p.email.reset();
    p.gender = f.optText("gender", 16).value_or("");
    p.birthday = f.optText("birthday", 32).value_or("");
    p.language = f.optText("language", 16).value_or("");
    p.country = f.optText("country", 16).value_or("");
    p.profilePic = readAddress(f, "profile_pic");
    p.url = readAddress(f, "url");
    p.currency = f.optText("currency", 64).value_or("");
    p.thirdPartyId = f.optText("third_party_id", 128).value_or("");
    p.deviceId = f.optText("device_id", 32, TextKind::Key);
    // An empty id must become absent: COALESCE in storeProfile would take an empty string as a
    // value and overwrite the stored id with it.
    if (p.deviceId && p.deviceId->empty()) p.deviceId.reset();
    return p;
}

// The token must be the one issued to the social id being signed up.
void checkSignUpToken(const ScriptContext& c, const std::string& socialId) {
    std::string session = c.fields.optText("session", 1024).value_or("");
    std::string key = c.fields.optText("sessionKey", 1024).value_or("");
    std::string token = socialTokenFor(c.config.socialSecret, socialId);
    if (!sameSecret(session, token) && !sameSecret(key, token))
        throw ScriptError(code::kNoSession, "social-network session is not valid");
}

// Overwrites the profile as a whole: a field left out of the request is stored as empty, not kept.
// Just device_id survives its absence, so a sign-up that does not name the device leaves the
// account linked to it.
void storeProfile(const Tx& tx, std::int64_t id, const Profile& p) {
    tx.exec("UPDATE accounts SET name = ?, first_name = ?, email = ?, gender = ?, birthday = ?, language = ?, "
            "country = ?, profile_pic = ?, url = ?, currency = ?, third_party_id = ?, "
            "device_id = COALESCE(?, device_id) WHERE id = ?",
            p.name, p.firstName, p.email, p.gender, p.birthday, p.language, p.country, p.profilePic, p.url,
            p.currency, p.thirdPartyId, p.deviceId, id);
}

// Serves both sign-up scripts. The token is checked against the user key before the profile is
// read or the database touched. An account already held under that key is updated; otherwise, with
// upgrade set, the device's guest account may be converted, and failing that a new account is
// made.
Reply signUp(ScriptContext& c, bool upgrade) {
    std::string key = readUserKey(c.fields);
    checkSignUpToken(c, key);
    Profile p = readProfile(c.fields);
    return c.db.transaction([&](Tx& tx) {
        auto id = findAccount(tx, key);
        // Skipped when the social id already has an account: the guest account then stays as it
        // is, and the two are not merged.
        if (!id && upgrade && p.deviceId) {
            // The device's guest account becomes this social-network account.
            auto guest = tx.queryInt("SELECT id FROM accounts WHERE user_key = ? AND kind = 'guest'", *p.deviceId);
            if (guest) {
                // Only the guest itself may hand its account over.
                checkGuestKey(tx, c, *guest);
                // Only the key and the kind change. The row keeps its id, so whatever refers to
                // the guest by account id, such as closet, albums or tracks, belongs to the social
                // account from here on.
                tx.exec("UPDATE accounts SET user_key = ?, kind = 'social' WHERE id = ?", key, *guest);
                id = guest;
            }
        }
        if (!id) id = createAccount(tx, key, false, p.name, p.deviceId, c.now);
        else tx.exec("UPDATE accounts SET kind = 'social' WHERE id = ?", *id);
        // Runs for new, converted and existing accounts alike, so a repeated sign-up refreshes the
        // profile.
        storeProfile(tx, *id, p);
        return envelope(json::object());
    });
}

// Counts a visit when the start-up data are asked for after a quiet spell,
// and keeps the three-day streak.
void noteVisit(const Tx& tx, std::int64_t id, const ScriptContext& c) {
    auto s = tx.prepare("SELECT visits, last_seen_ms, last_day, streak_days FROM accounts WHERE id = ?");
    s.bindAll(id);
    s.step();
    auto [visits, lastSeen, lastDay, streak] = s.values<std::int64_t, std::int64_t, std::int64_t, std::int64_t>();
    // Opens a new visit and fixes the span the player was away. With the default gap of 1,800,000
    // ms, a load at 3,000,000 after one at 1,000,000 sets offline_since_ms to 1,000,000 and
    // visit_started_ms to 3,000,000. A reload within the gap leaves both alone, so the offline
    // figures stay the same during a visit.
    if (visits == 0 || c.now - lastSeen > c.config.visitGapMs)
        tx.exec("UPDATE accounts SET visits = visits + 1, offline_since_ms = last_seen_ms, visit_started_ms = ? "
                "WHERE id = ?",
                c.now, id);
    std::int64_t day = dayIndex(c.now);
    if (day != lastDay) {
        // Consecutive days run 1, 2, 3, 1, 2, 3: a streak of 3 gives 3 % 3 + 1 = 1. Any other gap
        // restarts at 1, so a last day of 100 followed by day 102 counts as the first day again.
        streak = lastDay == day - 1 ? streak % 3 + 1 : 1;
        tx.exec("UPDATE accounts SET streak_days = ?, last_day = ? WHERE id = ?", streak, day, id);
        // Sits inside the day check, so further loads on the same day do not pay the reward again.
        if (streak == 3) {
            addCoins(tx, id, rule::kThreeDayReward);
            tx.exec("UPDATE accounts SET streak_rewarded_day = ? WHERE id = ?", day, id);
        }
    }
    // Done on each load, which makes the quiet spell run from the latest load and not from the
    // start of the visit. Marking mini_level as reported fits the start-up data, which carry the
    // level itself; get_user_balances.php then tells only later gains.
    tx.exec("UPDATE accounts SET last_seen_ms = ?, ip_address = ?, mini_level_reported = mini_level WHERE id = ?",
            c.now, c.remoteAddr(), id);
}

// Turns the account's counters into the list the client reads. Ordering by event and target keeps
// the list stable between loads.
json tracksOf(const Tx& tx, std::int64_t id, std::int64_t day) {
    json out = json::array();
    auto s = tx.prepare("SELECT event, target, total, today, day FROM tracks WHERE account_id = ? ORDER BY event, target");
    s.bindAll(id);
    while (s.step()) {
        auto [event, target, total, today, countedDay] =
            s.values<std::string, std::string, std::int64_t, std::int64_t, std::int64_t>();
        // The daily events are read as "done today".
        bool daily = event.find("request_free_item") != std::string::npos ||
                     event.find("give_free_item") != std::string::npos ||
                     event.find("open_gift_center") != std::string::npos;
        // The stored "today" belongs to the day it was last counted on. With total 12, today 3 and
        // day 100, a daily event reads 3 on day 100 and 0 on day 101, while any other event reads
        // 12 on both.
        std::int64_t count = daily ? (countedDay == day ? today : 0) : total;
        out.push_back({{"event", event}, {"target", target}, {"count", count}});
    }
    return out;
}

// What the start-up data tell of the account itself.
struct AccountData {
    std::string name, firstName, ipAddress, thirdPartyId, country;
    std::int64_t level = 0, miniLevel = 0, points = 0, coins = 0, visits = 0, prevTeam = 0;
    std::string defaultItems, defaultStyle, defaultPet;
    std::int64_t streak = 0, streakRewardedDay = 0, offlineSince = 0, visitStarted = 0;

    // Ties the members in the column order of the SELECT in userData. A column added, removed or
    // moved there needs the same change here, or values land in the wrong members.
    auto fields() {
        return std::tie(name, firstName, ipAddress, thirdPartyId, country, level, miniLevel, points, coins, visits,
                        prevTeam, defaultItems, defaultStyle, defaultPet, streak, streakRewardedDay, offlineSince,
                        visitStarted);
    }
};

// Builds the start-up answer from the account row and several side queries. It writes nothing
// itself, and it takes the account to exist: the result of the first step() is not tested.
json userData(const Tx& tx, std::int64_t id, const ScriptContext& c) {
    std::int64_t day = dayIndex(c.now);
    std::int64_t weekFirstDay = dayIndex(weekStartMs(weekIndex(c.now)));
    auto s = tx.prepare("SELECT name, first_name, ip_address, third_party_id, country, level, mini_level, points, "
                        "coins, visits, prev_team, default_items, default_style, default_pet, streak_days, "
                        "streak_rewarded_day, offline_since_ms, visit_started_ms FROM accounts WHERE id = ?");
    s.bindAll(id);
    s.step();
    // From here on the row is a plain copy, so the later queries do not depend on this statement.
    auto a = s.row<AccountData>();
    auto team = teamThisWeek(tx, id, c.now);
    json albums = json::object();
    {
        auto q = tx.prepare("SELECT type, album_id FROM albums WHERE account_id = ?");
        q.bindAll(id);
        while (q.step()) albums[q.text(0)] = q.text(1);
    }
    json closet = json::array();
    {
        auto q = tx.prepare(std::string("SELECT ") + kItemColumns +
                            " FROM closet k JOIN items i ON i.id = k.item_id WHERE k.account_id = ? "
                            "ORDER BY k.acquired_ms, i.id");
        q.bindAll(id);
        while (q.step()) closet.push_back(closetItem(q.row<ItemRow>()));
    }
    json defaultItems = json::array();
    // The default look is stored as id lists in the account row. Items and pets go into one array,
    // and the pets are told apart by the category set below.
    for (const auto& item : itemsByIds(tx, idsOf(a.defaultItems))) defaultItems.push_back(closetItem(item));
    for (const auto& pet : itemsByIds(tx, idsOf(a.defaultPet))) {
        json o = closetItem(pet);
        o["Cat_Name"] = "pet_models"; // the saved look names its pet this way
        defaultItems.push_back(std::move(o));
    }
    // True only on the day that completed the streak: on the next day the streak has moved on to 1
    // or still carries an older reward day.
    bool rewardedToday = a.streak == 3 && a.streakRewardedDay == day;
    std::int64_t since = a.offlineSince, started = a.visitStarted;
    // Both offline counts cover the time after the previous load up to and including the start of
    // this visit. The open lower and closed upper bound keep an event on the boundary from being
    // counted in two successive visits.
    std::int64_t offlineVotes =
        tx.count("SELECT COUNT(*) FROM votes v JOIN looks l ON l.id = v.look_id WHERE l.account_id = ? "
                 "AND v.created_ms > ? AND v.created_ms <= ?",
                 id, since, started);
    std::int64_t offlineWins =
        tx.count("SELECT COUNT(*) FROM glamduels g JOIN looks l ON l.id = g.winner_look WHERE l.account_id = ? "
                 "AND g.judged_ms > ? AND g.judged_ms <= ?",
                 id, since, started);
    auto boutique = tx.prepare("SELECT active, earnings FROM boutiques WHERE account_id = ? AND opened = 1");
    boutique.bindAll(id);
    // The result guards the column reads in the answer: without an opened boutique there is no
    // row, and the defaults "0" and 0 are sent.
    bool hasBoutique = boutique.step();
    return {
        {"name", a.name},
        {"first_name", a.firstName},
        {"id", id},
        {"ip_address", a.ipAddress},
        {"third_party_id", a.thirdPartyId},
        {"country", a.country},
        {"level", a.level},
        {"mini_level", a.miniLevel},
        {"points", a.points},
        {"coins", a.coins},
        {"vip_points", tx.count("SELECT COUNT(*) FROM a_list WHERE member_id = ?", id)},
        {"votes", tx.count("SELECT COUNT(*) FROM votes WHERE voter_id = ? AND day >= ?", id, weekFirstDay)},
        {"dayVotes", tx.count("SELECT COUNT(*) FROM votes WHERE voter_id = ? AND day = ?", id, day)},
        {"visits", a.visits},
        {"hasBoutique", hasBoutique},
        {"hasActiveBoutique", hasBoutique && boutique.i64(0) ? "1" : "0"},
        {"boutiqueEarnings", hasBoutique ? boutique.i64(1) : 0},
        {"team", team.value_or(0)},
        {"canChangeTeam", canChangeTeam(tx, id, c.now)},
        {"prev_team", a.prevTeam},
        {"like_button_shown", paidOnce(tx, id, "like") ? 1 : 0},
        {"albums", albums},
        {"cleanupRewards", dailyCount(tx, id, counter::kCleanup, day)},
        {"closet", jsonText(closet)},
        {"defaultAvatar", {{"items", defaultItems}, {"style", a.defaultStyle}}},
        {"tracks", tracksOf(tx, id, day)},
        {"multiDayReward", {{"consecutiveDays", std::max<std::int64_t>(1, a.streak)}, {"receivedReward", !rewardedToday}}},
        {"offline", {{"votes", offlineVotes}, {"coins", 0}, {"glamduels_won", offlineWins}}},
        {"messages", messageList(tx, id, c.resourceRoot())},
    };
}

// Membership lasts one week: an account counts for a team only while its team_week is the current
// week, so last week's choices drop out without any clean-up. Teams are listed by id, including
// those with no members.
json teamList(const Tx& tx, std::int64_t now) {
    std::int64_t week = weekIndex(now);
    auto contest = currentContest(tx, now);
    json list = json::array();
    auto s = tx.prepare("SELECT id, name, image FROM teams ORDER BY id");
    while (s.step()) {
        auto [team, name, image] = s.values<std::int64_t, std::string, std::string>();
        std::int64_t members = tx.count("SELECT COUNT(*) FROM accounts WHERE team_id = ? AND team_week = ?", team, week);
        // Finds the member whose looks in the current contest have the highest vote sum. The inner
        // join on looks leaves out members who entered none, while the left join on votes keeps an
        // entrant without votes at 0. On a tie the lower account id leads.
        auto lead = tx.prepare("SELECT a.name, a.user_key, COALESCE(SUM(v.value), 0) AS total FROM accounts a "
                               "JOIN looks l ON l.account_id = a.id AND l.contest_id = ? "
                               "LEFT JOIN votes v ON v.look_id = l.id "
                               "WHERE a.team_id = ? AND a.team_week = ? GROUP BY a.id ORDER BY total DESC, a.id "
                               "LIMIT 1");
        lead.bindAll(contest.id, team, week);
        // False when no member has entered a look; the name and id are then sent as empty strings.
        bool hasLeader = lead.step();
        // Sums over all looks of the team's members, not just the leader's: looks with 5, 3 and 4
        // give 12. COALESCE turns the NULL sum of no rows into 0.
        std::int64_t votes = tx.count("SELECT COALESCE(SUM(v.value), 0) FROM votes v JOIN looks l ON l.id = v.look_id "
                                      "JOIN accounts a ON a.id = l.account_id WHERE l.contest_id = ? AND a.team_id = ? "
                                      "AND a.team_week = ?",
                                      contest.id, team, week);
        list.push_back({{"id", team},
                        {"name", name},
                        {"image", image},
                        {"members", members},
                        {"leader", hasLeader ? lead.text(0) : ""},
                        {"leader_id", hasLeader ? lead.text(1) : ""},
                        {"votes", votes}});
    }
    return list;
}

// Rotates through the items marked as free offers, one a day, without storing the choice. With
// three of them, day 100 takes offset 100 % 3 = 1, the second by id. Marking or unmarking an item
// changes n and can therefore change today's offer at once.
std::optional<ItemRow> todaysFreeOffer(const Tx& tx, std::int64_t now) {
    std::int64_t n = tx.count("SELECT COUNT(*) FROM items WHERE free_offer = 1");
    // Guards the modulo below against a division by zero.
    if (n == 0) return std::nullopt;
    auto id = tx.queryInt("SELECT id FROM items WHERE free_offer = 1 ORDER BY id LIMIT 1 OFFSET ?", dayIndex(now) % n);
    return id ? itemById(tx, *id) : std::nullopt;
}

} // namespace

// Gives code outside the unnamed namespace the same choice that orl_freeoffer.php shows, so both
// agree on the day's item.
std::optional<ItemRow> freeOfferItem(const Tx& tx, std::int64_t now) { return todaysFreeOffer(tx, now); }

// Registers each script with its folder, reply form and allowed methods. Handlers get all request
// state through the ScriptContext and do their database work inside one read or transaction call;
// those that write use transaction.
void addAccountScripts(ScriptTable& t) {
    // "0", or the account's user id and nickname joined by "#".
    t.add(folder::kJson, "orl_get_device_userid.php", ReplyForm::Text, kGetOrPost, [](ScriptContext& c) {
        std::string device = c.fields.optText("device_id", 32, TextKind::Key).value_or("");
        if (device.empty()) return textReply("0");
        return c.db.read([&](Tx& tx) {
            // An account whose key is the device id, a guest, is preferred to one merely linked to
            // the device. After an upgrade the guest's key has changed, but its device_id still
            // matches, so the device then finds its social account.
            auto s = tx.prepare("SELECT user_key, name FROM accounts WHERE user_key = ? OR device_id = ? "
                                "ORDER BY (user_key = ?) DESC, id LIMIT 1");
            s.bindAll(device, device, device);
            if (!s.step()) return textReply("0");
            return textReply(s.text(0) + "#" + s.text(1));
        });
    });

    // 1 when a new guest account was made for the device, else 0.
    t.add(folder::kJson, "orl_deviceid_insert.php", ReplyForm::Bare, kGetOrPost, [](ScriptContext& c) {
        std::string device = c.fields.text("device_id", 32, TextKind::Key);
        if (device.empty()) throw FieldError("device_id", "empty");
        std::string name = readName(c.fields, "name");
        std::string pic = readAddress(c.fields, "profile_pic");
        auto key = readClientKey(c.fields);
        if (!key) throw ScriptError(code::kNoSession, "a guest needs its secret");
        return c.db.transaction([&](Tx& tx) {
            // An account already under this key is left untouched, so a repeated call changes
            // neither its name nor its stored key hash.
            if (findAccount(tx, device)) return bareJson(0);
            std::int64_t id = createAccount(tx, device, true, name, device, c.now);
            std::optional<std::string> hash;
            // Only the hash of the client's key is kept.
            if (key) hash = clientKeyHash(*key);
            tx.exec("UPDATE accounts SET profile_pic = ?, client_key_hash = ? WHERE id = ?", pic, hash, id);
            return bareJson(1);
        });
    });

    // Renames a guest and answers "1", or "0" when no guest has this key. Social accounts do not
    // match the kind filter, so their names change through the sign-up scripts instead.
    t.add(folder::kJson, "orl_name_update.php", ReplyForm::Text, kGetOrPost, [](ScriptContext& c) {
        std::string device = readUserKey(c.fields);
        std::string name = readName(c.fields, "name");
        return c.db.transaction([&](Tx& tx) {
            auto guest = tx.queryInt("SELECT id FROM accounts WHERE user_key = ? AND kind = 'guest'", device);
            if (!guest) return textReply("0");
            checkGuestKey(tx, c, *guest);
            // The first name is the part before the first space, "Ann" for "Ann Lee". Without a
            // space find returns npos, and substr takes the whole name.
            tx.exec("UPDATE accounts SET name = ?, first_name = ? WHERE id = ?", name, name.substr(0, name.find(' ')),
                    *guest);
            return textReply("1");
        });
    });

    // The social account with that e-mail address, as a JSON text so that no
    // digit of a long id is lost; 0 when none.
    t.add(folder::kJson, "orl_userid.php", ReplyForm::Bare, kGetOrPost, [](ScriptContext& c) {
        std::string email = c.fields.optText("email", 254).value_or("null");
        if (email.empty() || email == "null") return bareJson(0);
        return c.db.read([&](Tx& tx) {
            // Several accounts may hold the same address; the oldest by id answers, so the result
            // does not vary between calls.
            auto key = tx.queryText("SELECT user_key FROM accounts WHERE email = ? AND kind = 'social' "
                                    "ORDER BY id LIMIT 1",
                                    email);
            return key ? bareJson(*key) : bareJson(0);
        });
    });

    t.add(folder::kJson, "orlenz_heartbeat.php", ReplyForm::Text, kGetOrPost,
          [](ScriptContext&) { return textReply("1"); });

    t.add(folder::kJson, "orl_user_ios.php", ReplyForm::Envelope, kPost,
          [](ScriptContext& c) { return signUp(c, false); });
    t.add(folder::kJson, "orl_user_fb_update.php", ReplyForm::Envelope, kPost,
          [](ScriptContext& c) { return signUp(c, true); });

    // Records the address the request came from on the account and answers "1", or "0" when the
    // key is unknown.
    t.add(folder::kJson, "orl_user_update.php", ReplyForm::Text, kPost, [](ScriptContext& c) {
        std::string key = readUserKey(c.fields);
        return c.db.transaction([&](Tx& tx) {
            auto s = tx.prepare("SELECT id, kind FROM accounts WHERE user_key = ?");
            s.bindAll(key);
            if (!s.step()) return textReply("0");
            std::int64_t id = s.i64(0);
            if (s.text(1) == "guest") checkGuestKey(tx, c, id);
            tx.exec("UPDATE accounts SET ip_address = ? WHERE id = ?", c.remoteAddr(), id);
            return textReply("1");
        });
    });

    t.add(folder::kJson, "load_user_data.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        return c.db.transaction([&](Tx& tx) {
            Caller who = requireCaller(tx, c);
            // Precedes userData so that the answer already holds this visit and any reward it
            // earned. The writes are why this load is a transaction and not a read.
            noteVisit(tx, who.id, c);
            return envelope({{"userData", userData(tx, who.id, c)}});
        });
    });

    t.add(folder::kJson, "get_user_balances.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        return c.db.transaction([&](Tx& tx) {
            Caller who = requireCaller(tx, c);
            // The difference is what the client has not yet been told. With mini_level 7 and 5
            // reported, this call returns 2 and the update below makes the next one return 0. The
            // values are copied into data before that update.
            auto s = tx.prepare("SELECT points, level, coins, mini_level - mini_level_reported FROM accounts WHERE id = ?");
            s.bindAll(who.id);
            s.step();
            json data = {{"points", s.i64(0)}, {"level", s.i64(1)}, {"coins", s.i64(2)},
                         {"mini_level_ups", std::max<std::int64_t>(0, s.i64(3))}};
            tx.exec("UPDATE accounts SET mini_level_reported = mini_level WHERE id = ?", who.id);
            return envelope(data);
        });
    });

    t.add(folder::kJson, "get_friends.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        return c.db.read([&](Tx& tx) {
            Caller who = requireCaller(tx, c);
            json list = json::array();
            // Follows friends rows in one direction, from the caller's side. The id sent is the
            // friend's user key, not the internal account id.
            auto s = tx.prepare("SELECT a.user_key, a.name, a.first_name FROM friends f JOIN accounts a ON a.id = "
                                "f.friend_id WHERE f.account_id = ? ORDER BY a.name");
            s.bindAll(who.id);
            while (s.step()) list.push_back({{"id", s.text(0)}, {"name", s.text(1)}, {"first_name", s.text(2)}});
            return envelope({{"friends", {{"data", list}}}});
        });
    });

    // The team list. No folder is named, so the client uses its own
    // team picture folders.
    t.add(folder::kJson, "orlenz.php", ReplyForm::Bare, kPost, [](ScriptContext& c) {
        return c.db.read([&](Tx& tx) {
            return bareJson({{"icons_path", nullptr}, {"list", teamList(tx, c.now)}});
        });
    });

    // Today's free offer item, encoded twice as the client expects; 0 when
    // the player took or owns it.
    t.add(folder::kJson, "orl_freeoffer.php", ReplyForm::Bare, kPost, [](ScriptContext& c) {
        // The user id is optional. Without one, or with one that has no account, the offer is
        // shown without the check for taken or owned.
        auto key = readOptUserKey(c.fields, "user_id");
        return c.db.read([&](Tx& tx) {
            auto item = todaysFreeOffer(tx, c.now);
            if (!item) return bareJson(0);
            if (key) {
                if (auto id = findAccount(tx, *key)) {
                    // Taken counts for today only, owned for good: an item that comes round again
                    // is not offered to a player who has it in the closet.
                    bool taken = dailyCount(tx, *id, counter::kFreeOffer, dayIndex(c.now)) > 0;
                    bool owned = tx.count("SELECT COUNT(*) FROM closet WHERE account_id = ? AND item_id = ?", *id,
                                          item->id) > 0;
                    if (taken || owned) return bareJson(0);
                }
            }
            json offer = {{"id", item->id},
                          {"title", item->title},
                          {"dressuplook_swf", item->swf},
                          {"Cat_Name", item->category},
                          {"Closet_category_ID", item->closetCategory},
                          {"png", item->png}};
            return bareJson(json(jsonText(offer)));
        });
    });
}

} // namespace svs
