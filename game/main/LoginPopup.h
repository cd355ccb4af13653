#pragma once
// The login: the enter step that asks the server for this device's
// nickname and opens the popup, the nickname field, and the two roads (the
// guest road with the device id of "prefs.conf", and the social-network
// road through the extension and the account scripts). Every road starts
// from the popup's choice frame and leaves it at once, so one road runs at
// a time; a road that reaches the player's data leaves the popup busy until
// the hand-over. A road that fails anywhere (a script that does not answer
// or answers what cannot be read, a log-in or profile error, a refused
// sign-up, start-up data that do not arrive) is abandoned: its state is
// reset, whatever it still had on the way is dropped, and the popup comes
// back to its choice with a message. All state it settles on lives in Main.
#include "rt/data/JsonValue.h"
#include "rt/display/MovieClip.h"

#include <functional>
#include <memory>
#include <string>

namespace rt {
class Event;
class TextField;
} // namespace rt

namespace game {

class AccountScripts;
class DataManager;
class Main;

class LoginPopup : public std::enable_shared_from_this<LoginPopup> {
public:
    static inline const std::string NICKNAME_PLACEHOLDER = "Nickname";
    static inline const std::string GRAPH_PATH =
        "/me?fields=id,about,age_range,bio,birthday,currency,email,first_name,gender,languages,last_name,link,"
        "locale,name,third_party_id,timezone,picture";
    static constexpr int kOAuthRetries = 1;
    // What the choice frame says after a failed road.
    static inline const std::string MSG_NO_ANSWER = "The game server did not answer. Please try again.";
    static inline const std::string MSG_NOT_LOADED = "Your game could not be loaded. Please try again.";
    static inline const std::string MSG_SOCIAL_FAILED = "The log-in did not work. Please try again.";

    explicit LoginPopup(std::weak_ptr<Main> main);
    ~LoginPopup();

    // A nickname that is empty or a single blank counts as none.
    static bool isNoName(const std::string& name);

    // Wires the enter button (called by Main's set-up).
    void wire();

    // --- the handlers, by the names the rest of the game knows ---
    void GetUserInfo();
    void GetUserInfo_Device(const std::string& body);
    void onInputTextclick();
    void onTextFocusIn();
    void onTextChnage();
    void onTextFocusOut();
    void Close_FbPop();
    void toCustom_Login();
    std::string ReadData() const;
    void InsertDeviceID(const std::string& deviceId);
    void DeviceId_Insert(const std::string& deviceId, const std::string& body);
    void UpdatePlayerName(const std::string& deviceId);
    void toLogin();
    void onLoginSuccess();
    void onLoginCanceled();
    void onLoginError(const std::string& message);
    void toGraph();
    void onGraphResponse(const std::string& json);
    void onGraphError(const std::string& errorJson);
    void GetUSERID_Email(const std::string& email);
    void getUserID(const std::string& body);
    void updateView(const std::string& accountId);
    void GetUserIDFromDeviceId();
    void GetUserID_Device(const std::string& body);

    // The road that runs failed: it is abandoned, its state reset, and the
    // popup shows the choice with `message` ("" for none).
    void roadFailed(const std::string& message);

    // The popup's frames: 1 the choice, 2 busy.
    bool onChoice() const;
    // A road has started and has neither failed nor handed over.
    bool roadRunning() const { return road_ != nullptr; }
    // The message the choice frame shows ("" for none).
    const std::string& message() const { return message_; }
    const std::shared_ptr<AccountScripts>& scripts() const { return scripts_; }

private:
    std::shared_ptr<rt::MovieClip> popup() const;
    std::shared_ptr<rt::MovieClip> nicknameClip() const;
    std::shared_ptr<rt::TextField> inputField() const;
    void showChoice();
    void showBusy();
    void showNickname();
    void logIn();
    // Starts a road: from here on only replies of this road are taken.
    void startRoad();
    // A guard for a reply of the road that runs now: the popup, while that
    // road still runs.
    std::function<std::shared_ptr<LoginPopup>()> onThisRoad();
    // A fresh wait for a social-network outcome: the guard each handler calls.
    std::function<std::shared_ptr<LoginPopup>()> awaitOutcome();
    // The enter step could not ask the server: the start screen stays, ready for another tap.
    void enterFailed(const std::string& why);
    // The nickname while the field is edited: its text, or the one before the edit when it is empty.
    std::string editedName() const;
    std::string nameToSend() const;
    std::string accessToken() const;
    bool socialLoggedIn() const;
    // The guest's secret from now on: the account scripts and every
    // DataManager made after this send it; the trace log never shows it.
    void useClientKey(const std::string& key);
    // The secret of the device's guest `deviceId`, made and kept in
    // prefs.conf with the id when the file holds none; then used.
    void keepClientKey(const std::string& deviceId);
    // A DataManager for `m` carrying the guest's secret, when the device has one.
    std::shared_ptr<DataManager> newDataManager(const std::shared_ptr<Main>& m);

    std::weak_ptr<Main> main_;
    std::shared_ptr<AccountScripts> scripts_;
    int oauthRetries_ = 0;
    bool named_ = false;
    bool enterPending_ = false;
    std::string nameBeforeEdit_;
    std::string clientKey_;
    std::string message_;
    // The road that runs; replies holding an older one are dropped.
    std::shared_ptr<int> road_;
    // Drops the outcome of a log-in or graph request that is no longer awaited.
    std::shared_ptr<int> socialToken_;
};

} // namespace game
