/*
 * Answers from the settings at the moment of each call and journals every registration attempt,
 * replacing null settings or a null journal with new ones so that no method has to check.
 */
#include "rt/device/PushNotifications.h"

#include "rt/device/DeviceJournal.h"
#include "rt/device/DeviceSettings.h"

namespace rt {

PushNotifications::PushNotifications(std::shared_ptr<const DeviceSettings> settings,
                                     std::shared_ptr<DeviceJournal> journal)
    : settings_(settings ? std::move(settings) : std::make_shared<DeviceSettings>()),
      journal_(journal ? std::move(journal) : std::make_shared<DeviceJournal>()) {}

bool PushNotifications::isSupported() const { return settings_->getBool("push.supported", false); }

bool PushNotifications::notificationsAvailable() const {
    // An explicit push.available wins even over push.supported=false; registration looks at
    // push.supported alone.
    return settings_->getBool("push.available", isSupported());
}

bool PushNotifications::registerApp(const std::string& appId, const std::string& senderNumber) {
    std::string line = "push register app=" + appId + " sender=" + senderNumber;
    if (!isSupported()) {
        journal_->add(line + " (refused: not supported)");
        return false;
    }
    journal_->add(line);
    registered_ = true;
    return true;
}

} // namespace rt
