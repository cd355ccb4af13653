#pragma once
// The game's one clock of whole seconds. Anybody may register a call-back
// for N ticks (once, or every N ticks); the clock also runs the weekly
// contest countdown set from the contest clock: each second it writes the
// countdown text D:HH:MM:SS, tells the right top bar and dispatches "timer";
// when a new contest day begins it refreshes the player's daily flags, and
// when the week ends it moves the player to the city and reloads the
// weekly challenge.
//
// The countdown reads the clock on every second instead of counting ticks,
// so after the program was suspended it shows the true time left at once,
// and the week ends exactly once, even when the suspension passed its end.
#include "rt/core/EventDispatcher.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class Timer;
}

namespace game {

class GameTimer : public rt::EventDispatcher {
public:
    static inline const std::string TIMER = "timer";
    static constexpr double timer_interval = 1000;
    static constexpr long long DAY = 86400;

    static GameTimer& getInstance();
    static void resetForTests();

    GameTimer();
    ~GameTimer() override;

    // `fn` at the N-th tick from now, once; `id` names the registration for
    // unregisterCallback. A count below 1 is never called.
    void registerForSingleEvent(int ticks, std::function<void()> fn, rt::ListenerId id = {});
    void registerForRepeatEvent(int ticks, std::function<void()> fn, rt::ListenerId id = {});
    // Removes the most recent registration under `id`; nothing when there is none.
    void unregisterCallback(const rt::ListenerId& id);
    std::size_t registrations() const { return observers_.size(); }

    // Starts the weekly countdown (all three in Unix seconds).
    void setExpiry(long long weekExpiry, long long dayExpiry, long long serverTime);

    // The countdown text of a number of seconds: D:HH:MM:SS.
    static std::string format(long long secondsLeft);

    long long time_left = 0;
    long long current_day = 0;
    long long week_expiry = 0;
    long long day_expiry = 0;
    long long local_offset = 0;
    std::string weekTime;
    bool weekEnded() const { return weekEnded_; }

private:
    struct Registration {
        std::function<void()> fn;
        int left = 0;
        int every = 0; // 0: once
        rt::ListenerId id;
        std::uint64_t serial = 0;
    };
    void tick();
    void display_time();
    void set_time();
    void update_day(long long day);
    void challenge_expired();
    long long secondsLeftNow() const;
    static double nowSeconds();

    std::unique_ptr<rt::Timer> ticker_;
    std::vector<Registration> observers_;
    std::uint64_t nextSerial_ = 0;
    bool countdown_ = false;
    bool weekEnded_ = false;
};

} // namespace game
