#pragma once
// The push-notification service as the game uses it: whether the device
// supports it and has notifications available, and the registration.
#include <string>

namespace game {

class PushPort {
public:
    virtual ~PushPort() = default;
    virtual bool isSupported() const = 0;
    virtual bool notificationsAvailable() const = 0;
    virtual void registerDevice(const std::string& appId, const std::string& senderNumber) = 0;
};

} // namespace game
