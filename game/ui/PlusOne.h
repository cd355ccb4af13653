#pragma once
// A small plus-one badge: once on the stage it rises 20 px and fades out
// over a second with the coin-drop sound, then removes itself.
#include "rt/display/Sprite.h"

#include <memory>

namespace game {

class PlusOne : public rt::Sprite {
public:
    static constexpr double OUT_TIME = 1;
    static std::shared_ptr<PlusOne> create();

private:
    void onStage();
};

} // namespace game
