// Rewards, the Fast Pass, tracked events, the developer alert and albums.

#include "server/src/Clock.h"
#include "server/src/Database.h"
#include "server/src/Identity.h"
#include "server/src/Rules.h"
#include "server/src/ScriptTable.h"

namespace svs {

namespace {

// The ZuzadivIder a credit reason pays, decided here whatever the client
// asks for.
Reply credit(ScriptContext& c) {
    // The reason is also the key under which payOnce remembers a one-time credit, so renaming one
    // would let players collect it again.
    std::string reason = c.fields.text("reason", 64, TextKind::Key);
    // The lower bound admits -1, which the one-time credits treat like a missing amount. It is not
    // accepted for a cleanup reward.
    auto asked = c.fields.optInteger("credit_amount", -1, 1'000'000);
    return c.db.transaction([&](Tx& tx) {
        Caller who = requireCaller(tx, c);
        std::int64_t amount = 0;
        if (reason == "complete_tutorial" || reason == "start_my_boutique") {
            amount = reason == "complete_tutorial" ? rule::kTutorialCredit : rule::kStartBoutiqueCredit;
            // The client's amount is only compared, never paid. A mismatch is refused before
            // payOnce runs, so it does not use up the single credit.
            if (asked && *asked != -1 && *asked != amount) throw ScriptError(code::kGeneral, "amount is not the credit");
            if (!payOnce(tx, who.id, reason, c.now)) throw ScriptError(code::kAlreadyRewarded, "already credited");
        } else if (reason == "cleanup_reward") {
            // Each call pays for one jewel, so the daily counter counts calls and not coins.
            amount = rule::kCleanupReward;
            if (asked && *asked != amount) throw ScriptError(code::kGeneral, "a jewel is worth 10");
            std::int64_t day = dayIndex(c.now);
            // Tested before the counter is raised, so exactly kCleanupJewelsPerDay jewels are paid
            // in a day and the next one is refused.
            if (dailyCount(tx, who.id, counter::kCleanup, day) >= rule::kCleanupJewelsPerDay)
                throw ScriptError(code::kDailyLimit, "no more jewels today");
            bumpDaily(tx, who.id, counter::kCleanup, day);
        } else {
            // An unknown reason throws, so the initial amount of 0 never reaches addCoins.
            throw ScriptError(code::kInvalidCreditReason, "invalid credit reason");
        }
        // Paid in the same transaction as the payOnce mark or the counter, so a reward and its
        // record belong together.
        addCoins(tx, who.id, amount);
        return envelope({{"credit_amount", amount}});
    });
}

} // namespace

void addRewardScripts(ScriptTable& t) {
    t.add(folder::kServices, "credit_user.php", ReplyForm::Envelope, kPost, credit);

    // Reward code 1000 pays the points of a first visit to another player's
    // boutique, once per boutique actually visited.
    t.add(folder::kServices, "earn_experience.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        // The wide range lets an unknown but plausible code through to the check below, which
        // answers with kInvalidRewardCode instead of a field error.
        std::int64_t rewardCode = c.fields.integer("code", -1'000'000, 1'000'000);
        return c.db.transaction([&](Tx& tx) {
            Caller who = requireCaller(tx, c);
            if (rewardCode != rule::kFirstVisitCode) throw ScriptError(code::kInvalidRewardCode, "invalid reward code");
            // The client does not say which boutique it visited; the oldest unrewarded visit is
            // taken. A player with three such visits needs three calls to collect them all.
            auto visit = tx.queryInt("SELECT boutique_id FROM boutique_visits WHERE visitor_id = ? AND rewarded = 0 "
                                     "ORDER BY first_ms LIMIT 1",
                                     who.id);
            if (!visit) throw ScriptError(code::kAlreadyRewarded, "no unrewarded first visit");
            // Marking the row is what keeps the same visit from being paid again. The other
            // unrewarded visits stay open for later calls.
            tx.exec("UPDATE boutique_visits SET rewarded = 1 WHERE visitor_id = ? AND boutique_id = ?", who.id, *visit);
            addPoints(tx, who.id, rule::kFirstVisitReward);
            return envelope({{"points", rule::kFirstVisitReward}});
        });
    });

    // The Fast Pass: points for as many ZuzadivIder.
    t.add(folder::kServices, "buy_points.php", ReplyForm::Code, kPost, [](ScriptContext& c) {
        // The lower bound of 1 matters: the same number is both charged and granted, and a
        // negative one would turn the trade around.
        std::int64_t points = c.fields.integer("points", 1, 1'000'000);
        return c.db.transaction([&](Tx& tx) {
            Caller who = requireCaller(tx, c);
            // One for one: 250 points cost 250 coins. The charge comes first, so points are
            // granted only once it has gone through.
            spendCoins(tx, who.id, points);
            addPoints(tx, who.id, points);
            return codeReply(code::kOk);
        });
    });

    t.add(folder::kServices, "show_like_button.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        return c.db.transaction([&](Tx& tx) {
            Caller who = requireCaller(tx, c);
            // "like" shares the payOnce keys with the credit reasons above, so a new one-time
            // reward needs a name that none of them uses.
            if (!payOnce(tx, who.id, "like", c.now)) throw ScriptError(code::kAlreadyRewarded, "already rewarded");
            addCoins(tx, who.id, rule::kLikeReward);
            return envelope({{"reward", rule::kLikeReward}});
        });
    });

    t.add(folder::kServices, "track.php", ReplyForm::Code, kPost, [](ScriptContext& c) {
        std::string event = c.fields.text("event", 64, TextKind::Key);
        if (event.empty()) throw FieldError("event", "empty");
        // A missing target is stored as empty text and not as NULL. SQLite treats NULLs as
        // distinct in a unique key, so the ON CONFLICT clause below would not recognise the
        // earlier row.
        std::string target = c.fields.optText("target", 64, TextKind::Key).value_or("");
        return c.db.transaction([&](Tx& tx) {
            Caller who = requireCaller(tx, c);
            std::int64_t day = dayIndex(c.now);
            // One row per account, event and target. Inside DO UPDATE the plain column names mean
            // the old row, so the CASE compares the stored day although day is set in the same
            // statement. From total 7, today 3, day 100, another event on day 100 gives 8 and 4;
            // on day 101 it gives 8 and 1.
            tx.exec("INSERT INTO tracks (account_id, event, target, total, today, day) VALUES (?, ?, ?, 1, 1, ?) "
                    "ON CONFLICT (account_id, event, target) DO UPDATE SET total = total + 1, "
                    "today = CASE WHEN day = excluded.day THEN today + 1 ELSE 1 END, day = excluded.day",
                    who.id, event, target, day);
            return codeReply(code::kOk);
        });
    });

    // Developer alerts are kept for whoever runs the server; the trace log
    // they carry is capped.
    t.add(folder::kServices, "alert.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        std::string message = c.fields.text("message", 1024);
        // Up to 256 KiB is accepted but only 64 KiB is kept, so a long log is shortened instead of
        // being rejected.
        std::string content = c.fields.optText("content", 256 * 1024, TextKind::Lines).value_or("");
        if (content.size() > 64 * 1024) {
            // Cut on a character boundary, so the kept part stays well-formed.
            std::size_t cut = 64 * 1024;
            while (cut > 0 && (static_cast<unsigned char>(content[cut]) & 0xC0) == 0x80) --cut;
            // If a three-byte character starts at byte 65535, byte 65536 is a continuation byte,
            // so cut steps back to 65535 and the whole character is dropped.
            content.resize(cut);
        }
        return c.db.transaction([&](Tx& tx) {
            Caller who = requireCaller(tx, c);
            // Charged after the cut, so only the bytes that are stored count towards the daily
            // allowance, and before the INSERT, so an alert over the limit is not kept.
            spendDailyBytes(tx, who.id, counter::kAlertBytes, dayIndex(c.now),
                            static_cast<std::int64_t>(message.size() + content.size()), rule::kAlertBytesPerDay);
            tx.exec("INSERT INTO alerts (account_id, message, content, created_ms) VALUES (?, ?, ?, ?)", who.id,
                    message, content, c.now);
            return envelope(json::object());
        });
    });

    t.add(folder::kServices, "save_album.php", ReplyForm::Envelope, kPost, [](ScriptContext& c) {
        std::string type = c.fields.text("album_type", 32, TextKind::Key);
        if (type != "my_looks" && type != "looks" && type != "my_boutique" && type != "boutiques")
            throw FieldError("album_type", "not an album type");
        std::string album = c.fields.text("album_id", 64, TextKind::Key);
        return c.db.transaction([&](Tx& tx) {
            Caller who = requireCaller(tx, c);
            // An account keeps one album id per type. Saving "looks" twice leaves only the second
            // id and does not touch the other three types.
            tx.exec("INSERT INTO albums (account_id, type, album_id) VALUES (?, ?, ?) "
                    "ON CONFLICT (account_id, type) DO UPDATE SET album_id = excluded.album_id",
                    who.id, type, album);
            return envelope(json::object());
        });
    });
}

} // namespace svs
