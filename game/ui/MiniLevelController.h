#pragma once
// Pays out mini level-ups: one points pellet for the points gained and one
// ZuzadivIder pellet per mini level, with one chime, but never while a
// popup is on screen. Rewards that arrive while a payout waits join it.
#include <cstdint>
#include <memory>

namespace rt {
class Event;
}

namespace game {

class MiniLevelController : public std::enable_shared_from_this<MiniLevelController> {
public:
    static std::shared_ptr<MiniLevelController> getInstance();
    static void resetForTests();

    std::int64_t mini_level_ups = 0;
    std::int64_t points_gain = 0;
    bool pending = false;

    void set_reward(std::int64_t miniLevelUps, std::int64_t points);
    void checkPending(rt::Event& e);
    void show_pellets();

private:
    void stopWaiting();
};

} // namespace game
