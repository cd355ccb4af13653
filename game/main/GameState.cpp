#include "main/GameState.h"

#include "avatar/AvatarController.h"
#include "avatar/FigureShell.h"
#include "data/DataManager.h"
#include "data/PlayerState.h"
#include "data/StartupData.h"
#include "data/Team.h"
#include "main/Constants.h"
#include "main/Main.h"
#include "main/Services.h"
#include "util/Tracer.h"

namespace game {

void GameState::resetForTests() {
    Main::resetForTests();
    PlayerState::resetForTests();
    DataManager::resetForTests();
    StartupData::getInstance().resetForTests();
    Team::resetForTests();
    AvatarController::resetForTests();
    FigureShell::resetForTests();
    Services::getInstance().resetForTests();
    Constants::resetForTests();
    Tracer::resetForTests();
}

void GameState::shutdown() {
    Main::releaseInstance();
    DataManager::resetForTests();
    Services::getInstance().resetForTests();
    StartupData::getInstance().resetForTests();
}

} // namespace game
