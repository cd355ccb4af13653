#pragma once
// What the game asks of the social-network extension: log-in with read
// permissions (answered later with success, cancel or an error), log-out,
// the login state and access token, graph requests (answered later with
// the response's JSON text or the error's JSON text), the link-share
// dialog and the app-invite dialog (whose results the game ignores). Every
// answer comes on
// the loop thread, never inside the call. The program plugs in the device
// stand-in; tests plug in scripted ones.
#include <functional>
#include <string>
#include <vector>

namespace game {

class SocialNetworkPort {
public:
    struct LoginHandlers {
        std::function<void()> success;
        std::function<void()> cancel;
        std::function<void(const std::string& message)> error;
    };
    struct GraphHandlers {
        std::function<void(const std::string& json)> response;
        std::function<void(const std::string& errorJson)> error;
    };

    virtual ~SocialNetworkPort() = default;
    virtual void init(const std::string& appId, const std::string& graphVersion) = 0;
    virtual void logInWithReadPermissions(const std::vector<std::string>& permissions, LoginHandlers handlers) = 0;
    virtual void logOut() = 0;
    virtual bool isLoggedIn() const = 0;
    // "" while not logged in.
    virtual std::string accessToken() const = 0;
    virtual void graph(const std::string& path, GraphHandlers handlers) = 0;
    // The share dialog: the content's title, address, picture and description.
    // A port without dialogs (a test's) opens nothing.
    virtual void shareLink(const std::string& /*title*/, const std::string& /*url*/, const std::string& /*imageUrl*/,
                           const std::string& /*description*/) {}
    // The app-invite dialog with the game's app-link address and the invitation text.
    virtual void appInvite(const std::string& /*appLinkUrl*/, const std::string& /*message*/) {}
};

} // namespace game
