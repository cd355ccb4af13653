/*
 * Passes the game's social calls on to the device service and translates its results into the
 * game's own handlers. Login and graph requests report back through a callback that owns the
 * handlers; the two dialogs report nothing to the game.
 */
#include "game/main/DeviceSocialNetwork.h"

#include "rt/device/SocialNetwork.h"

namespace game {

void DeviceSocialNetwork::init(const std::string& appId, const std::string& graphVersion) {
    device_->init(appId, graphVersion);
}

void DeviceSocialNetwork::logInWithReadPermissions(const std::vector<std::string>& permissions,
                                                   LoginHandlers handlers) {
    // The handlers move into the callback, so they outlive this call and do not depend on this
    // object. A handler left empty is skipped.
    device_->logInWithReadPermissions(permissions, [handlers = std::move(handlers)](const rt::LoginResult& r) {
        switch (r.status) {
        case rt::SocialStatus::Success:
            if (handlers.success) handlers.success();
            break;
        case rt::SocialStatus::Cancel:
            if (handlers.cancel) handlers.cancel();
            break;
        // Every status other than success and cancel ends here, so a new one would be reported as
        // an error.
        default:
            if (handlers.error) handlers.error(r.message);
            break;
        }
    });
}

void DeviceSocialNetwork::logOut() { device_->logOut(); }

bool DeviceSocialNetwork::isLoggedIn() const { return device_->isLoggedIn(); }

std::string DeviceSocialNetwork::accessToken() const { return device_->accessToken(); }

void DeviceSocialNetwork::graph(const std::string& path, GraphHandlers handlers) {
    device_->graph(path, [handlers = std::move(handlers)](const rt::GraphResponse& r) {
        if (r.ok) {
            if (handlers.response) handlers.response(r.json);
        } else if (handlers.error) {
            // A failed request hands over its JSON as well, so the error handler can read the
            // details.
            handlers.error(r.json);
        }
    });
}

void DeviceSocialNetwork::shareLink(const std::string& title, const std::string& url, const std::string& imageUrl,
                                    const std::string& description) {
    // The dialog's outcome is dropped: the game cannot tell a shared link from a cancelled one.
    device_->shareLink({title, url, imageUrl, description}, [](const rt::DialogResult&) {});
}

void DeviceSocialNetwork::appInvite(const std::string& appLinkUrl, const std::string& message) {
    device_->appInvite(appLinkUrl, message, [](const rt::DialogResult&) {});
}

} // namespace game
