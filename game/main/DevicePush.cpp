/*
 * Forwards the game's push calls unchanged to the shared device service, which must be set because
 * each call dereferences it.
 */
#include "game/main/DevicePush.h"

#include "rt/device/PushNotifications.h"

namespace game {

bool DevicePush::isSupported() const { return device_->isSupported(); }

bool DevicePush::notificationsAvailable() const { return device_->notificationsAvailable(); }

void DevicePush::registerDevice(const std::string& appId, const std::string& senderNumber) {
    device_->registerApp(appId, senderNumber);
}

} // namespace game
