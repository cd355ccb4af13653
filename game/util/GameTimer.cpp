/*
 * A one-second ticker walks a list of registrations, each holding the ticks it still has to wait,
 * and calls those that reach zero. The weekly countdown is just another entry in that list:
 * setExpiry works out the offset between server and local time and registers set_time, which then
 * reads the wall clock, updates the text, dispatches the event and, at zero, closes the week. A
 * further setExpiry replaces the running countdown and opens a new week.
 */
#include "game/util/GameTimer.h"

#include "rt/core/Loop.h"
#include "rt/core/Timer.h"
#include "game/data/UserData.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/util/Tracer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

// Held by pointer so that resetForTests can destroy the clock and the next getInstance builds a
// fresh one.
std::unique_ptr<GameTimer>& slot() {
    static std::unique_ptr<GameTimer> instance;
    return instance;
}

// Only the address of this constant matters: it makes the countdown's listener id distinct from
// ids keyed on other owners.
const int kCountdownOwner = 0;
const rt::ListenerId kCountdown = rt::ListenerId::keyed(&kCountdownOwner, "weekly countdown");

} // namespace

GameTimer& GameTimer::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_unique<GameTimer>();
    return *s;
}

void GameTimer::resetForTests() { slot().reset(); }

GameTimer::GameTimer() : ticker_(std::make_unique<rt::Timer>(timer_interval, 0)) {
    ticker_->addEventListener("timer", rt::ListenerId::keyed(this, "tick"), [this](rt::Event&) { tick(); });
    ticker_->start();
}

// Defined here because the header only forward-declares rt::Timer, and the unique_ptr needs the
// full type to delete it.
GameTimer::~GameTimer() = default;

double GameTimer::nowSeconds() {
    if (auto* loop = rt::Loop::currentOrNull()) return loop->clock().wallTime() / 1000.0;
    return 0;
}

void GameTimer::registerForSingleEvent(int ticks, std::function<void()> fn, rt::ListenerId id) {
    observers_.push_back({std::move(fn), ticks, 0, std::move(id), nextSerial_++});
}

void GameTimer::registerForRepeatEvent(int ticks, std::function<void()> fn, rt::ListenerId id) {
    observers_.push_back({std::move(fn), ticks, ticks, std::move(id), nextSerial_++});
}

void GameTimer::unregisterCallback(const rt::ListenerId& id) {
    for (auto it = observers_.rbegin(); it != observers_.rend(); ++it)
        if (it->id == id) {
            // A reverse iterator's base() points one element further on, so stepping first gives
            // the forward iterator to the very element found.
            observers_.erase(std::next(it).base());
            return;
        }
}

void GameTimer::tick() {
    // Last registered first; registrations made meanwhile count from the next tick.
    std::vector<std::uint64_t> order;
    // Serials are collected instead of iterators because a call-back may register or unregister,
    // which would invalidate iterators into the vector.
    order.reserve(observers_.size());
    for (auto it = observers_.rbegin(); it != observers_.rend(); ++it) order.push_back(it->serial);
    for (std::uint64_t serial : order) {
        auto it = std::find_if(observers_.begin(), observers_.end(),
                               [serial](const Registration& r) { return r.serial == serial; });
        if (it == observers_.end()) continue; // unregistered by an earlier call-back
        // A count of 1 fires on the next tick; a count of 0 goes to -1 and passes the zero test
        // by.
        if (--it->left != 0) continue;
        // The function is copied and the entry re-armed or erased before the call, so a call-back
        // may unregister itself while it runs.
        auto fn = it->fn;
        if (it->every > 0) it->left = it->every;
        else observers_.erase(it);
        if (fn) fn();
    }
}

// 93784 seconds give 1 day, leaving 7384, which is 2 h, 3 min and 4 s: "1:02:03:04". Negative
// input shows as zero.
std::string GameTimer::format(long long secondsLeft) {
    long long t = secondsLeft < 0 ? 0 : secondsLeft;
    long long d = t / DAY;
    long long r = t - d * DAY;
    long long hh = r / 3600, mm = (r - hh * 3600) / 60, ss = r - hh * 3600 - mm * 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld:%02lld", d, hh, mm, ss);
    return buf;
}

long long GameTimer::secondsLeftNow() const {
    return week_expiry - (long long)std::floor(nowSeconds() + double(local_offset));
}

void GameTimer::setExpiry(long long weekExpiry, long long dayExpiry, long long serverTime) {
    week_expiry = weekExpiry;
    day_expiry = dayExpiry;
    double now = nowSeconds();
    // With a server time of 1000 and a local clock at 400 the offset is 600, so a wrongly set
    // local clock does not shift the countdown.
    local_offset = (long long)std::floor(double(serverTime) - now);
    time_left = week_expiry - (long long)std::floor(now + double(local_offset));
    // Set before display_time, which would otherwise take the starting day for a new one and
    // refresh the daily flags.
    current_day = time_left >= 0 ? time_left / DAY : -1;
    weekEnded_ = false;
    display_time();
    unregisterCallback(kCountdown);
    if (time_left <= 0) {
        // A contest clock whose week is already over by the server's time:
        // the countdown stands at 0 until the next contest clock arrives.
        Tracer::out("GameTimer > setExpiry : the week has already ended (" + std::to_string(time_left) + ")");
        countdown_ = false;
        return;
    }
    countdown_ = true;
    registerForRepeatEvent(1, [this] { set_time(); }, kCountdown);
}

void GameTimer::display_time() {
    long long d = time_left > 0 ? time_left / DAY : 0;
    // Going from 172800 to 172799 seconds takes d from 2 to 1, which counts as a new day.
    if (time_left > 0 && d != current_day) update_day(d);
    weekTime = format(time_left);
    Neighbours::call(Neighbours::get().displayTime, "the right top bar's display_time", weekTime, time_left);
}

void GameTimer::update_day(long long day) {
    current_day = day;
    Tracer::out("GameTimer > update_day : " + std::to_string(day) + " days left");
    UserData::getInstance()->refresh_daily_vars();
}

void GameTimer::set_time() {
    if (!countdown_) return;
    time_left = secondsLeftNow();
    display_time();
    rt::Event e(TIMER);
    dispatchEvent(e);
    // countdown_ is tested again because a listener of the event may have called setExpiry and so
    // stopped the countdown.
    if (time_left <= 0 && countdown_) challenge_expired();
}

void GameTimer::challenge_expired() {
    if (weekEnded_) return;
    // The countdown is closed before the calls to other parts, so a setExpiry made during them
    // keeps its new registration.
    weekEnded_ = true;
    countdown_ = false;
    unregisterCallback(kCountdown);
    Tracer::out("GameTimer > challenge_expired");
    auto main = Main::getInstance();
    if (main->current_section != Constants::SECTION_CITY) main->set_section(Constants::SECTION_CITY);
    Neighbours::call(Neighbours::get().reloadChallenge, "the right top bar's reload_challenge");
}

} // namespace game
