/*
 * Adapts the device's social service to the port the game works with, keeping a shared reference
 * to it and no login state of its own, so each question is answered by the device.
 */
#pragma once
// The social-network extension of the device, as the game asks for it.
#include "game/main/SocialNetworkPort.h"

#include <memory>

namespace rt {
class SocialNetwork;
}

namespace game {

class DeviceSocialNetwork final : public SocialNetworkPort {
public:
    // The pointer must not be null, as the forwarding methods use it unchecked.
    explicit DeviceSocialNetwork(std::shared_ptr<rt::SocialNetwork> device) : device_(std::move(device)) {}

    void init(const std::string& appId, const std::string& graphVersion) override;
    void logInWithReadPermissions(const std::vector<std::string>& permissions, LoginHandlers handlers) override;
    void logOut() override;
    bool isLoggedIn() const override;
    std::string accessToken() const override;
    void graph(const std::string& path, GraphHandlers handlers) override;
    void shareLink(const std::string& title, const std::string& url, const std::string& imageUrl,
                   const std::string& description) override;
    void appInvite(const std::string& appLinkUrl, const std::string& message) override;

    // The reference is valid only while this object lives; copy the pointer to keep the service
    // longer.
    const std::shared_ptr<rt::SocialNetwork>& device() const { return device_; }

private:
    std::shared_ptr<rt::SocialNetwork> device_;
};

} // namespace game
