#pragma once
// Makes reward pellets in the shell's game-element layer, where they can be
// tapped over any popup and live on across screens until collected. A tap
// (with the coin or chime sound) or the pellet's expiry collects it once:
// the amount goes to the shown balance of UserData, a floating text rises
// from the pellet and the pellet flies off towards the top bar. Without the
// game assets the amount is credited at once, so nothing stays withheld.
#include <cstdint>
#include <memory>
#include <string>

namespace rt {
class MovieClip;
}

namespace game {

class PelletFactory {
public:
    static constexpr int COINS_EXPIRE_TIME = 9;
    static constexpr int POINTS_EXPIRE_TIME = 10;

    // Both answer the pellet, or nullptr when it could not be made.
    static std::shared_ptr<rt::MovieClip> make_cash_pellet(std::int64_t amount, double scale = 1);
    static std::shared_ptr<rt::MovieClip> make_points_pellet(std::int64_t points);
    // Where pellets drop on the screen now shown, in the game-element layer.
    struct Point {
        double x, y;
    };
    static Point dropPoint();

private:
    static std::shared_ptr<rt::MovieClip> make(const std::string& symbol, bool cash, std::int64_t amount, double scale);
    static void collect(const std::shared_ptr<rt::MovieClip>& pellet, bool tapped);
};

} // namespace game
