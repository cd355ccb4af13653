#pragma once
// What the game asks of the social-network extension: log-in with read
// permissions (answered later with success, cancel or an error), log-out,
// the login state and access token, and graph requests (answered later with
// the response's JSON text or the error's JSON text). Every answer comes on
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
};

} // namespace game
