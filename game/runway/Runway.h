#pragma once
// The runway's controller, one for the run and the screen controller of the
// section "runway". This build holds the way onto the runway (the section
// change and its art, swapped in by the shell) and the screen's start and
// end: the cover taken away, the runway music, and the four contest clocks
// kept in step with the one-second clock. The looks, votes and the glamduel
// view are added to the same class elsewhere.
#include "main/ScreenController.h"

#include <memory>
#include <string>

namespace rt {
class MovieClip;
}

namespace game {

class Runway : public ScreenController, public std::enable_shared_from_this<Runway> {
public:
    static constexpr int ALL_LOOKS = 0;
    static constexpr int TOP_LOOKS = 1;
    static constexpr int A_LIST_LOOKS = 2;
    static constexpr int MY_LOOKS = 3;
    static constexpr int A_LISTER_LOOKS = 4;
    static constexpr int A_LISTER_PREVIEW = 5;
    static constexpr int FROM_DRESSING_ROOM = 6;
    static constexpr int SHOW_WELCOME = 7;
    static constexpr int GLAMDUEL = 8;
    static constexpr int TEAM_LOOKS = 9;

    static std::shared_ptr<Runway> getInstance();
    static void resetForTests();

    int mode = -1;
    // The runway clip of this visit.
    std::shared_ptr<rt::MovieClip> runway;

    void load(int newMode = -1);
    void loaded_runway(const std::shared_ptr<rt::MovieClip>& clip, const std::string& url);
    void init() override;
    void destroy() override;

    // The four clock panels: welcome and challenge, each daily and weekly.
    static constexpr int CLOCKS = 4;
    bool clocksRunning() const;

private:
    void showClock(int which);
};

} // namespace game
