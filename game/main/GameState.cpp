#include "main/GameState.h"

#include "asset/AssetManager.h"
#include "avatar/DressingRoom.h"
#include "events/EventHandler.h"
#include "events/FirstVisitEventHandler.h"
#include "avatar/AvatarController.h"
#include "cities/CityNewYork.h"
#include "messages/MessageCenter.h"
#include "ui/FreeItemPopup.h"
#include "ui/Notification.h"
#include "ui/PhotoSave.h"
#include "ui/PopupIntro.h"
#include "ui/Pop_Up.h"
#include "ui/TopMenu_left.h"
#include "ui/TopMenu_right.h"
#include "user_boutique/ReDerezira.h"
#include "data/DataManager.h"
#include "data/PlayerState.h"
#include "data/StartupData.h"
#include "data/Team.h"
#include "events/Tracker.h"
#include "main/Constants.h"
#include "main/Intro.h"
#include "main/Main.h"
#include "main/MainViewController.h"
#include "main/Neighbours.h"
#include "main/Services.h"
#include "runway/ContestantBar.h"
#include "runway/GlamduelController.h"
#include "runway/Runway.h"
#include "sound/BackGroundMusic.h"
#include "sound/SoundEffectManager.h"
#include "util/GameTimer.h"
#include "util/Tracer.h"
#include "util/Util.h"

namespace game {

namespace {

// The shell and the services it started, screens first.
void releaseShellAndServices() {
    EventHandler::resetForTests();
    FirstVisitEventHandler::resetForTests();
    PopupIntro::resetForTests();
    DressingRoom::releaseCurrent();
    Pop_Up::resetForTests();
    PhotoSave::resetForTests();
    Notification::resetForTests();
    TopMenu_left::resetForTests();
    TopMenu_right::resetForTests();
    CityNewYork::resetForTests();
    ReDerezira::resetForTests();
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
    Intro::gameStarted = false;
    Util::tooltipClass = nullptr;
}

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
    Main::releaseInstance();
    DataManager::resetForTests();
    Services::getInstance().resetForTests();
    StartupData::getInstance().resetForTests();
}

} // namespace game
