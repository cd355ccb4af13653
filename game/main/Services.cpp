/*
 * Keeps one process-wide holder of the platform services, built empty on first use. Resetting
 * drops this holder's references and clears its folders, so a service held elsewhere stays alive.
 */
#include "game/main/Services.h"

#include "rt/device/Gallery.h"
#include "rt/fs/SaveDialog.h"
#include "game/main/PushPort.h"
#include "game/main/SocialNetworkPort.h"
#include "rt/net/HttpClient.h"
#include "rt/sound/SoundMixer.h"
#include "rt/system/Lifecycle.h"

namespace game {

Services& Services::getInstance() {
    static Services instance;
    return instance;
}

void Services::resetForTests() {
    http.reset();
    storageFolder.clear();
    artFolder.clear();
    sound.reset();
    social.reset();
    push.reset();
    lifecycle.reset();
    openBrowser = nullptr;
    desktopFolder.clear();
    saveDialog.reset();
    gallery.reset();
}

} // namespace game
