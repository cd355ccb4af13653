/*
 * Takes the game's singletons down in three depths, each starting with the same release of the
 * screens and the services they use. After that shared step the calls differ in how they let go of
 * Main and in which data they clear. The full reset clears all the state named here, the one
 * between cases spares the platform services and some shared state, and the shutdown clears just
 * Main, the data manager, the services and the start-up data. A new screen singleton belongs in
 * the shared list, or all three calls would leave it standing.
 */
#include "game/main/GameState.h"

#include "game/asset/AssetManager.h"
#include "game/avatar/DressingRoom.h"
#include "game/avatar/ModelUIController.h"
#include "game/events/EventHandler.h"
#include "game/events/FirstVisitEventHandler.h"
#include "game/avatar/AvatarController.h"
#include "game/cities/CityNewYork.h"
#include "game/messages/MessageCenter.h"
#include "game/ui/FreeItemPopup.h"
#include "game/ui/Notification.h"
#include "game/ui/PhotoSave.h"
#include "game/ui/PopupIntro.h"
#include "game/ui/Pop_Up.h"
#include "game/ui/TopMenu_left.h"
#include "game/ui/TopMenu_right.h"
#include "game/user_boutique/DecorManager.h"
#include "game/user_boutique/ReDerezira.h"
#include "game/data/DataManager.h"
#include "game/data/PlayerState.h"
#include "game/data/StartupData.h"
#include "game/data/Team.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/Intro.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/main/Neighbours.h"
#include "game/main/Services.h"
#include "game/runway/ContestantBar.h"
#include "game/runway/GlamduelController.h"
#include "game/runway/Runway.h"
#include "game/sound/BackGroundMusic.h"
#include "game/sound/SoundEffectManager.h"
#include "game/util/GameTimer.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

namespace game {

namespace {

// The shell and the services it started, screens first.
void releaseShellAndServices() {
    // The event handlers go before the popups and menus, and the sound, timer and asset singletons
    // go last, so the screens are released while those still stand.
    EventHandler::resetForTests();
    FirstVisitEventHandler::resetForTests();
    PopupIntro::resetForTests();
    DressingRoom::releaseCurrent();
    ModelUIController::resetForTests();
    Pop_Up::resetForTests();
    PhotoSave::resetForTests();
    Notification::resetForTests();
    TopMenu_left::resetForTests();
    TopMenu_right::resetForTests();
    CityNewYork::resetForTests();
    ReDerezira::resetForTests();
    DecorManager::resetForTests();
    MessageCenter::resetForTests();
    FreeItemPopup::resetForTests();
    Runway::resetForTests();
    GlamduelController::resetForTests();
    ContestantBar::resetForTests();
    MainViewController::resetForTests();
    BackGroundMusic::resetForTests();
    SoundEffectManager::resetForTests();
    GameTimer::resetForTests();
    AssetManager::resetForTests();
}

} // namespace

void GameState::resetForTests() {
    releaseShellAndServices();
    Main::resetForTests();
    PlayerState::resetForTests();
    DataManager::resetForTests();
    StartupData::getInstance().resetForTests();
    Team::resetForTests();
    AvatarController::resetForTests();
    Services::getInstance().resetForTests();
    Constants::resetForTests();
    Tracer::resetForTests();
    Tracker::resetForTests();
    Neighbours::get().resetForTests();
    // A plain static that outlives the Intro object: left true, it would make the next intro's
    // play button do nothing.
    Intro::gameStarted = false;
    Util::tooltipClass = nullptr;
}

// Besides the platform services, this leaves Team, AvatarController, Constants and
// Util::tooltipClass as they are, so a case that changes one of them passes the change on to the
// next.
void GameState::resetPlayForTests() {
    releaseShellAndServices();
    Main::resetForTests();
    PlayerState::resetForTests();
    DataManager::resetForTests();
    StartupData::getInstance().resetForTests();
    Tracer::resetForTests();
    Tracker::resetForTests();
    Neighbours::get().resetForTests();
    Intro::gameStarted = false;
}

void GameState::shutdown() {
    releaseShellAndServices();
    // Main is let go through releaseInstance() here, where the two resets call
    // Main::resetForTests().
    Main::releaseInstance();
    DataManager::resetForTests();
    Services::getInstance().resetForTests();
    StartupData::getInstance().resetForTests();
}

} // namespace game
