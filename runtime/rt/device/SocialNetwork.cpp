/*
 * Plays a social network from local settings: each request is journalled at once, waits on the
 * loop, then journals its outcome and calls back. init has to come before login, because an empty
 * app id makes the login fail, and a graph request gets data only while logged in. The share and
 * invite dialogs settle their answer when called; a login's token and a graph reply are worked out
 * only when the delay has passed. Callbacks hold a bare `this`, so all of them must go through
 * later().
 */
#include "rt/device/SocialNetwork.h"

#include "rt/core/Loop.h"
#include "rt/device/DeviceJournal.h"
#include "rt/device/DeviceSettings.h"
#include "rt/fs/Files.h"

#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace rt {

namespace {

SocialStatus statusOf(const std::string& setting) {
    // A missing or empty setting means success; a word that is neither "success" nor "cancel"
    // counts as an error.
    if (setting == "success" || setting.empty()) return SocialStatus::Success;
    if (setting == "cancel") return SocialStatus::Cancel;
    return SocialStatus::Error;
}

const char* nameOf(SocialStatus s) {
    switch (s) {
    case SocialStatus::Success: return "success";
    case SocialStatus::Cancel: return "cancel";
    default: return "error";
    }
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
    return out;
}

} // namespace

SocialNetwork::SocialNetwork(std::shared_ptr<const DeviceSettings> settings, std::shared_ptr<DeviceJournal> journal)
    : settings_(settings ? std::move(settings) : std::make_shared<DeviceSettings>()),
      journal_(journal ? std::move(journal) : std::make_shared<DeviceJournal>()) {}

SocialNetwork::~SocialNetwork() = default;

void SocialNetwork::later(double delayMs, std::function<void()> fn) {
    // The loop can still hold the callback after this object has died. The weak pointer expires
    // together with alive_, so `fn`, which uses the object, is then skipped.
    std::weak_ptr<int> alive = alive_;
    Loop::current().schedule(delayMs < 0 ? 0 : delayMs, [alive, fn = std::move(fn)] {
        if (alive.lock()) fn();
    });
}

void SocialNetwork::init(const std::string& appId, const std::string& graphVersion) {
    appId_ = appId;
    // An empty app id leaves initialized() false, so a later login still fails.
    graphVersion_ = graphVersion;
    journal_->add("social init app=" + appId + " version=" + graphVersion);
}

std::string SocialNetwork::tokenFor(const std::string& secret, const std::string& socialId) {
    std::string message = "social-token:" + socialId;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // A failed HMAC gives an empty token, which the login turns into an error.
    if (!HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &n))
        return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        // Each byte becomes two digits, high half first: 0x3f gives "3f". The 32 bytes of SHA-256
        // make 64 characters.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Returns the raw text; issueToken and answerGraph each parse it themselves and take empty text as
// failure. Nothing is cached here, so every login or graph reply asks for the file again.
std::string SocialNetwork::graphText(std::string& why) const {
    std::string file = settings_->get("social.graphFile");
    if (file.empty()) {
        why = "no local graph data (social.graphFile)";
        return {};
    }
    std::string error;
    auto text = Files::readText(file, &error, 4u << 20);
    if (!text) {
        why = "no local graph data: " + error;
        return {};
    }
    return *text;
}

std::string SocialNetwork::issueToken(std::string& why) const {
    // The order decides which source wins: a fixed token from the settings, one from the
    // environment, then a token signed with the secret. The test is has(), so a social.accessToken
    // that is present but empty ends the search and the login fails.
    if (settings_->has("social.accessToken")) return settings_->get("social.accessToken");
    if (const char* env = std::getenv("STYLVANE_SOCIAL_TOKEN"); env && *env) return env;
    std::string secret = settings_->get("social.tokenSecret");
    if (secret.empty())
        if (const char* env = std::getenv("STYLVANE_SOCIAL_SECRET"); env && *env) secret = env;
    if (secret.empty()) {
        // No token is built in: without a secret or token a login cannot succeed.
        why = "no access token is configured (social.tokenSecret, STYLVANE_SOCIAL_SECRET or social.accessToken)";
        return {};
    }
    std::string text = graphText(why);
    if (text.empty()) return {};
    // With exceptions off, malformed JSON gives a discarded value; that is no object, so it ends
    // in the "names no player" message below.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json* id = nullptr;
    if (doc.is_object() && doc.contains("me") && doc["me"].is_object() && doc["me"].contains("id"))
        id = &doc["me"]["id"];
    std::string socialId;
    if (id && id->is_string()) socialId = id->get<std::string>();
    else if (id && id->is_number_integer()) socialId = id->dump();
    if (socialId.empty()) {
        why = "the local graph data names no player (\"me\" has no id)";
        return {};
    }
    return tokenFor(secret, socialId);
}

std::string SocialNetwork::accessToken() const { return loggedIn_ ? token_ : std::string(); }

void SocialNetwork::logInWithReadPermissions(const std::vector<std::string>& permissions,
                                             std::function<void(const LoginResult&)> done) {
    journal_->add("social login " + joined(permissions));
    LoginResult r;
    if (!initialized()) {
        r.status = SocialStatus::Error;
        r.message = "not initialised";
    } else {
        r.status = statusOf(settings_->get("social.loginResult", "success"));
        if (r.status == SocialStatus::Error) r.message = settings_->get("social.loginError", "login failed");
    }
    // The wanted outcome was fixed when the call was made, but the token is issued only now. The
    // lambda is mutable because a success without a token is turned into an error in its own copy
    // of `r`. A cancelled or failed attempt leaves an earlier login and its token as they were.
    later(settings_->getDouble("social.loginDelayMs", 0), [this, r, done = std::move(done)]() mutable {
        std::string token, why;
        if (r.status == SocialStatus::Success) token = issueToken(why);
        if (r.status == SocialStatus::Success && token.empty()) {
            r.status = SocialStatus::Error;
            r.message = why;
        }
        if (r.status == SocialStatus::Success) {
            loggedIn_ = true;
            token_ = token;
        }
        std::string line = std::string("social login -> ") + nameOf(r.status);
        if (r.status == SocialStatus::Success) line += " token=" + DeviceJournal::redacted(token_);
        if (r.status == SocialStatus::Error) line += " (" + r.message + ")";
        journal_->add(line);
        // The callback comes last: nothing after it touches this object, and a callback may well
        // destroy it.
        if (done) done(r);
    });
}

void SocialNetwork::logOut() {
    journal_->add("social logout");
    loggedIn_ = false;
    token_.clear();
}

std::string SocialNetwork::normalisePath(const std::string& path) {
    // The query goes first, so that a slash before it is also trimmed at the end: "me/?fields=id"
    // becomes "me/" and then "me".
    std::string p = path.substr(0, path.find_first_of("?#"));
    while (!p.empty() && p.front() == '/') p.erase(0, 1);
    // A leading version ("v2.5/") names the API, not the object.
    if (p.size() > 1 && p[0] == 'v' && std::isdigit(static_cast<unsigned char>(p[1]))) {
        auto slash = p.find('/');
        // Only "v" followed by a digit gets here, so "videos" stays whole; a lone "v2.5" leaves an
        // empty key.
        p = slash == std::string::npos ? "" : p.substr(slash + 1);
    }
    while (!p.empty() && p.back() == '/') p.pop_back();
    return p;
}

std::string SocialNetwork::errorPayload(const std::string& type, const std::string& message) {
    nlohmann::json j = {{"error", {{"type", type}, {"message", message}}}};
    // The message can carry text from a request path or a setting. Invalid UTF-8 in it is
    // replaced, where the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

GraphResponse SocialNetwork::answerGraph(const std::string& key) const {
    GraphResponse r;
    r.path = key;
    auto fail = [&](const std::string& type, const std::string& message) {
        r.ok = false;
        r.errorType = type;
        r.errorMessage = message;
        r.json = errorPayload(type, message);
        return r;
    };
    // A forced error comes before the login check, so it applies even when logged out. The setting
    // for one path, such as social.graphError.me/friends, beats the general one, and setting it to
    // empty text frees that path from the general error.
    std::string forced = settings_->get("social.graphError." + key, settings_->get("social.graphError"));
    if (!forced.empty())
        return fail(forced, settings_->get("social.graphErrorMessage", "the request failed"));
    if (!loggedIn_) return fail("OAuthException", "An active access token must be used");
    std::string why;
    std::string text = graphText(why);
    if (text.empty()) return fail("GraphMethodException", why);
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return fail("GraphMethodException", "local graph data is not a JSON object");
    // The key is one member name, not a route through the document: "me/friends" is not looked for
    // inside "me".
    auto it = doc.find(key);
    if (it == doc.end()) return fail("GraphMethodException", "Unsupported get request: " + key);
    r.ok = true;
    r.json = it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return r;
}

void SocialNetwork::graph(const std::string& path, std::function<void(const GraphResponse&)> done) {
    std::string key = normalisePath(path);
    journal_->add("social graph " + key);
    // The delay for this path wins; if it is missing or not a number, the general delay applies,
    // then 0.
    double delay = settings_->getDouble("social.graphDelayMs." + key, settings_->getDouble("social.graphDelayMs", 0));
    // The reply is made when it arrives, so it sees the login state of that moment.
    later(delay, [this, key, done = std::move(done)] {
        GraphResponse r = answerGraph(key);
        journal_->add("social graph " + key + " -> " + (r.ok ? std::string("ok") : "error " + r.errorType));
        if (done) done(r);
    });
}

DialogResult SocialNetwork::dialogAnswer(const std::string& resultKey) const {
    DialogResult r;
    r.status = statusOf(settings_->get(resultKey, "success"));
    // The message key is built from the result key: social.shareResult takes its text from
    // social.shareResultError.
    if (r.status == SocialStatus::Error) r.message = settings_->get(resultKey + "Error", "the dialog failed");
    return r;
}

void SocialNetwork::shareLink(const ShareContent& content, std::function<void(const DialogResult&)> done) {
    journal_->add("social share title=" + content.title + " url=" + content.url + " image=" + content.imageUrl +
                  " description=" + content.description);
    // The answer is read now and only its delivery waits, so a setting changed during the delay
    // has no effect on this dialog.
    DialogResult r = dialogAnswer("social.shareResult");
    later(settings_->getDouble("social.dialogDelayMs", 0), [this, r, done = std::move(done)] {
        journal_->add(std::string("social share -> ") + nameOf(r.status));
        if (done) done(r);
    });
}

void SocialNetwork::appInvite(const std::string& appLinkUrl, const std::string& message,
                              std::function<void(const DialogResult&)> done) {
    journal_->add("social invite link=" + appLinkUrl + " message=" + message);
    DialogResult r = dialogAnswer("social.inviteResult");
    later(settings_->getDouble("social.dialogDelayMs", 0), [this, r, done = std::move(done)] {
        journal_->add(std::string("social invite -> ") + nameOf(r.status));
        if (done) done(r);
    });
}

} // namespace rt
