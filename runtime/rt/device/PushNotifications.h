#pragma once
// Push notifications stand-in: supported or not as push.supported says
// (default false); registering is journalled ("push register app=... sender=...").
#include <memory>
#include <string>

namespace rt {

class DeviceJournal;
class DeviceSettings;

class PushNotifications {
public:
    PushNotifications(std::shared_ptr<const DeviceSettings> settings, std::shared_ptr<DeviceJournal> journal);

    bool isSupported() const;
    // push.available, default: supported.
    bool notificationsAvailable() const;
    // False (journalled as refused) when not supported.
    bool registerApp(const std::string& appId, const std::string& senderNumber);
    bool registered() const { return registered_; }

private:
    std::shared_ptr<const DeviceSettings> settings_;
    std::shared_ptr<DeviceJournal> journal_;
    bool registered_ = false;
};

} // namespace rt
