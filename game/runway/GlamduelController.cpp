#include "runway/GlamduelController.h"

#include <memory>

namespace game {

namespace {
std::unique_ptr<GlamduelController>& slot() {
    static std::unique_ptr<GlamduelController> instance;
    return instance;
}
} // namespace

GlamduelController& GlamduelController::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_unique<GlamduelController>();
    return *s;
}

void GlamduelController::resetForTests() { slot().reset(); }

} // namespace game
