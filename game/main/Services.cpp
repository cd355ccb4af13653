#include "main/Services.h"

#include "device/Gallery.h"
#include "fs/SaveDialog.h"
#include "main/PushPort.h"
#include "main/SocialNetworkPort.h"
#include "net/HttpClient.h"
#include "sound/SoundMixer.h"
#include "system/Lifecycle.h"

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
