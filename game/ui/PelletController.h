#pragma once
// One reward pellet's life: it pops out from a fifth of its size and
// bounces to rest, and after its ticks of the one-second clock dispatches
// EXPIRE on the pellet clip (once, while the pellet is still on screen).
// blink_out flies it off towards a point and removes it. The pellet clip
// owns its controller; the controller holds the clip weakly.
#include <memory>
#include <string>

namespace rt {
class MovieClip;
}

namespace game {

class PelletController : public std::enable_shared_from_this<PelletController> {
public:
    static constexpr double OUT_TIME = 1;
    static inline const std::string EXPIRE = "EXPIRE";

    // Starts the pop-out; the expiry is registered by start().
    static std::shared_ptr<PelletController> create(const std::shared_ptr<rt::MovieClip>& pellet, int expireTicks);

    std::weak_ptr<rt::MovieClip> pellet;
    bool expired = false;

    void blink_out(double x, double y);
    void expire();
    void bounceDown();
    void removePellet();

private:
    void start(int expireTicks);
};

} // namespace game
