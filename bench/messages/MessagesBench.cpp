// The message list. BM_SetMessages: the bytes of a list of 5,000 messages of
// every type (attachments on the types that carry one, seen and unseen,
// times over a year, A-List adds among them) read as a JSON value and
// turned into ordered records by set_messages, client-made messages
// included (the parsed list moves into the center, as its owner hands it
// over). BM_BareParse: nlohmann-json's parse of the same bytes into its
// own document, nothing more. Same run; seven rounds of each, interleaved,
// compared by their medians.
#include "bench/common/InterleavedMedians.h"

#include "game/data/DataManager.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/GameState.h"
#include "game/main/Settings.h"
#include "game/messages/MessageCenter.h"
#include "game/messages/MessageTypes.h"
#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"
#include "rt/data/JsonValue.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kMessages = 5000;
constexpr const char* kMe = "100000000000042";

std::string listText() {
    using T = game::MessageTypes;
    const std::vector<std::string> types = {
        T::TYPE_A_LIST_ADD,      T::TYPE_BOUTIQUE_EARNINGS, T::TYPE_DAILY_FREE_ITEM,       T::TYPE_DECOR_GIFT,
        T::TYPE_DECOR_REQUEST,   T::TYPE_FRIEND_GREETING,   T::TYPE_FRIEND_JOINED,         T::TYPE_FRIEND_DECOR_PURCHASE,
        T::TYPE_FRIEND_PURCHASE, T::TYPE_FREE_ITEM,         T::TYPE_FREE_ITEM_REQUEST,     T::TYPE_GIFT,
        T::TYPE_ITEM_GIFT,       T::TYPE_ITEM_REQUEST,      T::TYPE_JOIN_TEAM,             T::TYPE_JOINED_TEAM,
        T::TYPE_LAUNCH_BOUTIQUE, T::TYPE_PLAIN_MESSAGE,     T::TYPE_PERFUME_GIFT,          T::TYPE_FASHION_EARNINGS,
        T::TYPE_THANK_YOU_GIFT};
    std::mt19937 random(22);
    nlohmann::json inbox = nlohmann::json::array(), alist = nlohmann::json::array();
    for (int i = 0; i < kMessages; ++i) {
        const std::string& type = types[std::size_t(i) % types.size()];
        nlohmann::json m = {{"id", i + 1},
                            {"type", type},
                            {"receiver_id", kMe},
                            {"sender_id", std::to_string(100000000000100 + random() % 500)},
                            {"senderName", "Player " + std::to_string(random() % 500)},
                            {"senderPic", "https://pics.bench/stylvane/images/p" + std::to_string(i % 97) + ".png"},
                            {"text", "A message of the bench, number " + std::to_string(i) + ", for you."},
                            {"timestamp", 1394193600 - std::int64_t(random() % (365 * 86400))},
                            {"viewed", int(random() % 2)}};
        bool attached = type != T::TYPE_PLAIN_MESSAGE && type != T::TYPE_A_LIST_ADD && type != T::TYPE_FRIEND_GREETING;
        if (attached) {
            m["Item_ID"] = 1 + i % 400;
            m["Item_Name"] = "Article " + std::to_string(i % 400);
            m["Item_Desc"] = "A fine article";
            m["cost"] = std::to_string(10 + i % 90);
            m["itemPng"] = "article_" + std::to_string(i % 400) + ".png";
        }
        (type == T::TYPE_A_LIST_ADD ? alist : inbox).push_back(std::move(m));
    }
    return nlohmann::json{{"inbox", inbox}, {"a_list", alist}}.dump();
}

struct World {
    rt::Loop loop{std::make_shared<rt::ManualClock>(1'394'193'600'000.0)};
    std::string bytes;

    World() {
        game::GameState::resetForTests();
        game::Settings s;
        s.resourceHost = "res.bench";
        game::Constants::useSettings(s);
        game::Constants::createMainConstants();
        game::DataManager::user_id = kMe;
        // A player with every client-made message due but the free item.
        auto user = game::UserData::getInstance();
        user->has_boutique = true;
        user->boutique_earnings = 40;
        user->has_active_boutique = true;
        user->offline_data = *rt::JsonValue::parse(R"({"coins":12})");
        bytes = listText();
    }
    ~World() { game::GameState::resetForTests(); }
};

// Made in main, inside its runtime context.
World* theWorld = nullptr;
World& world() { return *theWorld; }

void BM_SetMessages(benchmark::State& state) {
    World& w = world();
    auto center = game::MessageCenter::getInstance();
    for (auto _ : state) {
        auto list = rt::JsonValue::parse(w.bytes);
        if (!list) {
            state.SkipWithError("the list does not parse");
            return;
        }
        center->set_messages(std::move(*list));
        benchmark::DoNotOptimize(center->all_messages.data());
    }
    state.counters["records"] = double(center->all_messages.size());
}

void BM_BareParse(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {
        auto doc = nlohmann::json::parse(w.bytes);
        benchmark::DoNotOptimize(doc.size());
    }
    state.counters["bytes"] = double(w.bytes.size());
}

BENCHMARK(BM_SetMessages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareParse)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    rt::RuntimeContext runtime;
    World w;
    theWorld = &w;
    svbench::MedianCollector collector;
    svbench::runInterleaved(argc, argv, collector);
    return svbench::compare(collector, "BM_SetMessages", "BM_BareParse", 2.0,
                            " for " + std::to_string(kMessages) + " messages");
}
