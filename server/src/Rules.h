#pragma once
// The game rules the server enforces: money, points and levels, daily
// limits and one-time rewards, the weekly contest, messages.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace svs {

class Tx;

namespace rule {
constexpr std::int64_t kStartingCash = 2000;
constexpr std::int64_t kPointsPerLevel = 1000;
constexpr std::int64_t kPointsPerMiniLevel = 100;
constexpr std::int64_t kLevelUpReward = 25;
constexpr std::int64_t kMiniLevelReward = 10;
constexpr std::int64_t kThreeDayReward = 30;
constexpr std::int64_t kEnterLookReward = 5;
constexpr std::int64_t kVoteReward = 1;
constexpr std::int64_t kAListAddReward = 2;
constexpr std::int64_t kJoinTeamReward = 100;    // points
constexpr std::int64_t kGlamduelReward = 5;      // ZuzadivIder and as many points
constexpr std::int64_t kFirstVisitReward = 25;   // points, reward code 1000
constexpr std::int64_t kFirstVisitCode = 1000;
constexpr std::int64_t kBestDressedReward = 10;
constexpr std::int64_t kLikeReward = 10;
constexpr std::int64_t kTutorialCredit = 50;
constexpr std::int64_t kStartBoutiqueCredit = 100;
constexpr std::int64_t kCleanupReward = 10;
constexpr std::int64_t kCleanupJewelsPerDay = 21;
constexpr std::int64_t kCostAListInvite = 100;
constexpr std::int64_t kCostBuyVote = 1;
constexpr std::int64_t kCostBuyEntry = 50;
constexpr std::int64_t kFloorCost = 500;
constexpr std::int64_t kMaxFloors = 10;
constexpr std::int64_t kLooksPerDay = 5;
constexpr std::int64_t kVotesPerDay = 100;
constexpr std::int64_t kFreeAListAddsPerDay = 5;
constexpr std::int64_t kGlamduelRewardsPerDay = 20;
constexpr std::int64_t kFreeGiftsPerDay = 5;
constexpr std::int64_t kUploadsPerDay = 200;
constexpr std::int64_t kPictureBytesPerDay = 32 * 1024 * 1024; // look pictures and thumbnails
constexpr std::int64_t kAlertBytesPerDay = 1024 * 1024;       // developer alerts with their logs
constexpr std::int64_t kResellerPercent = 10;
constexpr std::int64_t kBestDressedTop = 10;
constexpr int kLookChunk = 20;
} // namespace rule

// Daily counter names.
namespace counter {
constexpr const char* kLooks = "looks";
constexpr const char* kVotes = "votes";
constexpr const char* kAListAdds = "a_list_adds";
constexpr const char* kCleanup = "cleanup";
constexpr const char* kGlamduelRewards = "glamduel_rewards";
constexpr const char* kFreeGifts = "free_gifts";
constexpr const char* kFreeOffer = "free_offer";
constexpr const char* kBestDressed = "best_dressed";
constexpr const char* kUploads = "uploads";
constexpr const char* kPictureBytes = "picture_bytes";
constexpr const char* kAlertBytes = "alert_bytes";
} // namespace counter

std::int64_t levelForPoints(std::int64_t points);
std::int64_t miniLevelForPoints(std::int64_t points);

std::int64_t coinsOf(const Tx& tx, std::int64_t account);
// Takes the cost from the account, or ScriptError -1032.
void spendCoins(const Tx& tx, std::int64_t account, std::int64_t cost);
void addCoins(const Tx& tx, std::int64_t account, std::int64_t amount);
// Adds points; every level and mini level gained pays its ZuzadivIder.
void addPoints(const Tx& tx, std::int64_t account, std::int64_t amount);

std::int64_t dailyCount(const Tx& tx, std::int64_t account, std::string_view counter, std::int64_t day);
void bumpDaily(const Tx& tx, std::int64_t account, std::string_view counter, std::int64_t day, std::int64_t by = 1);
// Counts `bytes` against the account's daily byte cap of that counter, or
// ScriptError -1002 when they would pass it.
void spendDailyBytes(const Tx& tx, std::int64_t account, std::string_view counter, std::int64_t day,
                     std::int64_t bytes, std::int64_t cap);
// Marks a one-time reward paid; false when it was paid before.
bool payOnce(const Tx& tx, std::int64_t account, std::string_view reward, std::int64_t now);
bool paidOnce(const Tx& tx, std::int64_t account, std::string_view reward);

struct Contest {
    std::int64_t id = 0;
    std::int64_t week = 0;
    std::int64_t startsMs = 0;
    std::int64_t endsMs = 0;
    std::string text;

    auto fields() { return std::tie(id, week, startsMs, endsMs, text); }
};
// This week's contest, opened when missing (the house players enter their
// latest looks into a new one, so the runway is never empty).
Contest currentContest(const Tx& tx, std::int64_t now);
std::optional<Contest> contestById(const Tx& tx, std::int64_t id);
// The house players vote on each other's looks of the contest.
void houseVotes(const Tx& tx, std::int64_t contestId, std::int64_t now);

// The team the account is on this week, if any.
std::optional<std::int64_t> teamThisWeek(const Tx& tx, std::int64_t account, std::int64_t now);
// Without a team this week a player may join one; with one, change it once a week.
bool canChangeTeam(const Tx& tx, std::int64_t account, std::int64_t now);

std::int64_t sendMessage(const Tx& tx, std::int64_t receiver, std::optional<std::int64_t> sender,
                         std::string_view type, std::string_view text, std::int64_t now,
                         std::optional<std::int64_t> item = std::nullopt,
                         std::optional<std::int64_t> decor = std::nullopt);

// Creates an account and what a new player starts with.
std::int64_t createAccount(const Tx& tx, std::string_view key, bool guest, std::string_view name,
                           std::optional<std::string> deviceId, std::int64_t now);

} // namespace svs
