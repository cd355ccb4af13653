#pragma once
// The social-network SDK stand-in. Every answer comes later on the loop
// (after the delay its setting gives) and is dropped once this object is
// gone. Login succeeds, is cancelled or fails as social.loginResult says.
// The access token is issued per player: tokenFor(social.tokenSecret (else
// $STYLVANE_SOCIAL_SECRET), the graph's "me" id), which the local game
// server, holding the same settings secret, checks against the player's
// social id. A fixed social.accessToken (else $STYLVANE_SOCIAL_TOKEN) is
// given as it is instead, for a peer of the test's own. The token is
// journalled only as a redaction. Graph requests are answered from the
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

// What a link share shows: the content's title, its address, its picture
// and its description.
struct ShareContent {
    std::string title;
    std::string url;
    std::string imageUrl;
    std::string description;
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

    // The share dialog and the app-invite dialog (the player picks the
    // friends); each is journalled in full and answered as its setting says.
    void shareLink(const ShareContent& content, std::function<void(const DialogResult&)> done);
    void appInvite(const std::string& appLinkUrl, const std::string& message,
                   std::function<void(const DialogResult&)> done);

    // Where this stand-in writes what it was asked.
    const std::shared_ptr<DeviceJournal>& journal() const { return journal_; }

    // "me/friends" for "/v2.5/me/friends?fields=id".
    static std::string normalisePath(const std::string& path);
    // The token issued to the player with that social id: the hex
    // HMAC-SHA256 of "social-token:" + id under the secret.
    static std::string tokenFor(const std::string& secret, const std::string& socialId);
    static std::string errorPayload(const std::string& type, const std::string& message);

private:
    void later(double delayMs, std::function<void()> fn);
    GraphResponse answerGraph(const std::string& key) const;
    DialogResult dialogAnswer(const std::string& resultKey) const;
    // The token to issue at login, or "" with the reason in `why`.
    std::string issueToken(std::string& why) const;
    // The parsed social.graphFile, or a discarded value with the reason.
    std::string graphText(std::string& why) const;

    std::shared_ptr<const DeviceSettings> settings_;
    std::shared_ptr<DeviceJournal> journal_;
    std::string appId_;
    std::string graphVersion_;
    bool loggedIn_ = false;
    std::string token_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace rt
