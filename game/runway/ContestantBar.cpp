#include "runway/ContestantBar.h"

#include "display/MovieClip.h"
#include "main/Constants.h"
#include "main/Main.h"

namespace game {

namespace {
std::unique_ptr<ContestantBar>& slot() {
    static std::unique_ptr<ContestantBar> instance;
    return instance;
}
} // namespace

ContestantBar& ContestantBar::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_unique<ContestantBar>();
    return *s;
}

void ContestantBar::resetForTests() { slot().reset(); }

void ContestantBar::update_section() {
    if (!did_init || !view) return;
    const std::string& section = Main::getInstance()->current_section;
    mode = section == Constants::SECTION_RUNWAY ? "runway" : "default";
    bool lowered = section == Constants::SECTION_RUNWAY || section == Constants::SECTION_DRESSING_ROOM;
    view->setY(lowered ? 165 : 0);
}

} // namespace game
