#pragma once
// The device's push-notification service, as the game asks for it.
#include "game/main/PushPort.h"

#include <memory>

namespace rt {
class PushNotifications;
}

namespace game {

class DevicePush final : public PushPort {
public:
    explicit DevicePush(std::shared_ptr<rt::PushNotifications> device) : device_(std::move(device)) {}
    bool isSupported() const override;
    bool notificationsAvailable() const override;
    void registerDevice(const std::string& appId, const std::string& senderNumber) override;

private:
    std::shared_ptr<rt::PushNotifications> device_;
};

} // namespace game
