#pragma once
// The social-network SDK stand-in. Every answer comes later on the loop
// (after the delay its setting gives) and is dropped once this object is
// gone. Login succeeds, is cancelled or fails as social.loginResult says;
// the access token is social.accessToken (also read by the local game
// server), else $STYLVANE_SOCIAL_TOKEN, else the local server's default, and
// is journalled only as a redaction. Graph requests are answered from the
// JSON file social.graphFile, an object whose members are graph paths ("me",
// "me/friends") and whose values are the replies; errors come as the JSON
// text {"error":{"type":...,"message":...}}. docs/runtime.md ("Device stand-ins") lists
// every key.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class DeviceJournal;
class DeviceSettings;

enum class SocialStatus { Success, Cancel, Error };

struct LoginResult {
    SocialStatus status = SocialStatus::Error;
    std::string message;   // for Error
};

struct GraphResponse {
    bool ok = false;
    std::string path;
    std::string json;           // the reply, or the error payload
    std::string errorType;      // "OAuthException", ...
    std::string errorMessage;
};

struct DialogResult {
    SocialStatus status = SocialStatus::Error;
    std::string message;
};

class SocialNetwork {
public:
    SocialNetwork(std::shared_ptr<const DeviceSettings> settings, std::shared_ptr<DeviceJournal> journal);
    ~SocialNetwork();
    SocialNetwork(const SocialNetwork&) = delete;
    SocialNetwork& operator=(const SocialNetwork&) = delete;

    void init(const std::string& appId, const std::string& graphVersion);
    bool initialized() const { return !appId_.empty(); }
    const std::string& appId() const { return appId_; }
    const std::string& graphVersion() const { return graphVersion_; }

    void logInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const LoginResult&)> done);
    void logOut();
    bool isLoggedIn() const { return loggedIn_; }
    // Empty unless logged in.
    std::string accessToken() const;

    // A GET of `path` ("me", "/me/friends?fields=id", "/v2.5/me").
    void graph(const std::string& path, std::function<void(const GraphResponse&)> done);

    void shareLink(const std::string& url, std::function<void(const DialogResult&)> done);
    void appInvite(const std::string& title, const std::string& message, std::function<void(const DialogResult&)> done);

    // "me/friends" for "/v2.5/me/friends?fields=id".
    static std::string normalisePath(const std::string& path);
    static std::string errorPayload(const std::string& type, const std::string& message);

private:
    void later(double delayMs, std::function<void()> fn);
    GraphResponse answerGraph(const std::string& key) const;
    DialogResult dialogAnswer(const std::string& resultKey) const;
    std::string configuredToken() const;

    std::shared_ptr<const DeviceSettings> settings_;
    std::shared_ptr<DeviceJournal> journal_;
    std::string appId_;
    std::string graphVersion_;
    bool loggedIn_ = false;
    std::string token_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace rt
