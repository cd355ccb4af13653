#include "user_boutique/ReDerezira.h"

#include "data/UserData.h"
#include "display/MovieClip.h"
#include "events/Tracker.h"
#include "main/Constants.h"
#include "main/External.h"
#include "main/Main.h"
#include "main/MainViewController.h"
#include "ui/Pop_Up.h"
#include "util/Tracer.h"

namespace game {

namespace {

std::shared_ptr<ReDerezira>& slot() {
    static std::shared_ptr<ReDerezira> instance;
    return instance;
}

} // namespace

std::shared_ptr<ReDerezira> ReDerezira::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_shared<ReDerezira>();
    return s;
}

void ReDerezira::resetForTests() { slot().reset(); }

void ReDerezira::load() {
    auto shell = MainViewController::getInstance();
    startup_visit = !entered_ && shell && shell->first_section == Constants::SECTION_MY_BOUTIQUE;
    entered_ = true;
    auto main = Main::getInstance();
    main->set_section(Constants::SECTION_MY_BOUTIQUE);
    if (!main->view) return;
    std::weak_ptr<ReDerezira> weak = weak_from_this();
    main->view->load_asset(Constants::USER_BOUTIQUE_FILENAME,
                           [weak](const std::shared_ptr<rt::MovieClip>& clip, const std::string& url) {
                               if (auto s = weak.lock()) s->loaded_boutique(clip, url);
                           });
}

void ReDerezira::loaded_boutique(const std::shared_ptr<rt::MovieClip>& clip, const std::string&) {
    // A room arriving after the player went elsewhere is not shown.
    if (Main::getInstance()->current_section != Constants::SECTION_MY_BOUTIQUE) {
        Tracer::out("ReDerezira > loaded_boutique : the player has left; the room is dropped");
        return;
    }
    Tracer::out("ReDerezira > loaded_boutique : the room is shown");
    view = clip;
    if (auto shell = MainViewController::getInstance()) shell->swap_swf(clip);
}

void ReDerezira::init() {
    if (!view) Tracer::out("ReDerezira > init : no room on screen");
}

void ReDerezira::destroy() { view.reset(); }

bool ReDerezira::check_show_welcome_back() {
    auto user = UserData::getInstance();
    if (!user->has_boutique || user->boutique_earnings <= 0 || Tracker::shown_my_boutique_welcome_back) return false;
    Tracker::shown_my_boutique_welcome_back = true;
    External::hideLikeButton();
    Pop_Up::getInstance()->display_popup(Pop_Up::MY_BOUTIQUE_WELCOME_BACK, {user->boutique_earnings});
    return true;
}

} // namespace game
