/*
 * Takes the player from the enter button to a request for the player's data, along a guest road or
 * a social-network road. The enter step asks the server for this device's user and opens the
 * popup, whose frame 1 offers the choice and frame 2 shows it is busy. A chosen road holds a token
 * in road_; its replies carry weak copies, so those of a dropped road go unheard. Both roads set
 * up the DataManager, the constants and the user id before they ask for data, and a failure clears
 * these and returns to the choice with a message.
 */
#include "game/main/LoginPopup.h"

#include "rt/core/Loop.h"
#include "game/data/DataManager.h"
#include "game/data/SignUpProfile.h"
#include "rt/display/InputEvents.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "game/main/AccountScripts.h"
#include "game/main/ClientKey.h"
#include "game/main/Constants.h"
#include "game/main/DeviceId.h"
#include "game/main/Main.h"
#include "game/main/PrefsFile.h"
#include "game/main/Services.h"
#include "game/main/SocialNetworkPort.h"
#include "game/util/Text.h"
#include "game/util/Tracer.h"

namespace game {

namespace {

const std::vector<std::string> kReadPermissions = {"public_profile", "user_friends", "email",
                                                    "user_about_me",  "user_birthday", "user_location"};

// The first ('#' before) or second part of "id#nickname".
std::string partOf(const std::string& text, int which) {
    // For "42#Ann", part 0 is "42" and part 1 is "Ann". Just the first '#' splits, so "42#A#b"
    // gives "A#b" as its second part; without a '#' both parts are empty.
    auto hash = text.find('#');
    if (hash == std::string::npos) return "";
    return which == 0 ? text.substr(0, hash) : text.substr(hash + 1);
}

template <class F> void onClick(const std::shared_ptr<rt::DisplayObject>& target, const void* owner,
                                const char* key, F fn) {
    // A piece missing from the art is passed over, so it costs its own button and not the whole
    // popup.
    if (!target) return;
    target->addEventListener(rt::MouseEvent::CLICK, rt::ListenerId::keyed(owner, key), [fn](rt::Event&) { fn(); });
}

} // namespace

LoginPopup::LoginPopup(std::weak_ptr<Main> main)
    : main_(std::move(main)), scripts_(std::make_shared<AccountScripts>()) {}

LoginPopup::~LoginPopup() = default;

// One blank counts as no name, but two blanks count as a name.
bool LoginPopup::isNoName(const std::string& name) { return name.empty() || name == " "; }

std::shared_ptr<rt::MovieClip> LoginPopup::popup() const {
    auto m = main_.lock();
    return m ? m->art<rt::MovieClip>("mc_Fb_pop") : nullptr;
}

std::shared_ptr<rt::MovieClip> LoginPopup::nicknameClip() const {
    auto p = popup();
    return p ? p->child<rt::MovieClip>("mc_txt") : nullptr;
}

std::shared_ptr<rt::TextField> LoginPopup::inputField() const {
    auto t = nicknameClip();
    return t ? t->child<rt::TextField>("txtName") : nullptr;
}

// True just while the popup is visible on frame 1. The click handlers test it, so clicks that come
// while the popup is busy or hidden do nothing.
bool LoginPopup::onChoice() const {
    auto p = popup();
    return p && p->visible() && p->currentFrame() == 1;
}

bool LoginPopup::socialLoggedIn() const {
    auto social = Services::getInstance().social;
    return social && social->isLoggedIn();
}

std::string LoginPopup::accessToken() const {
    auto social = Services::getInstance().social;
    return social ? social->accessToken() : std::string();
}

// The server gets "Guest" for a missing name, and otherwise the name cut to NAME_MAX_CHARS
// characters.
std::string LoginPopup::nameToSend() const {
    auto m = main_.lock();
    return !m || isNoName(m->strPlayer_Name) ? "Guest" : capChars(m->strPlayer_Name, Constants::NAME_MAX_CHARS);
}

void LoginPopup::wire() {
    auto m = main_.lock();
    if (!m) return;
    // Needs a shared_ptr that already owns the popup, since weak_from_this() would be empty in the
    // constructor.
    std::weak_ptr<LoginPopup> self = weak_from_this();
    auto btn = m->art<rt::MovieClip>("mcEnterApp.btnFB");
    onClick(m->art("mcEnterApp.btnFB.btnFbLogin"), this, "enter", [self, btn = std::weak_ptr<rt::MovieClip>(btn)] {
        // Frame 2 stays while the lookup runs; enterFailed() puts the button back to frame 1 for
        // another try.
        if (auto b = btn.lock()) b->gotoAndStop(2);
        if (auto s = self.lock()) s->GetUserInfo();
    });
}

void LoginPopup::showNickname() {
    auto m = main_.lock();
    auto t = nicknameClip();
    if (!m || !t) return;
    // Frame 2 of this clip holds the shown name and frame 1 the input field, so the clip moves
    // before its text is looked up.
    t->gotoAndStop(2);
    // "Nickname" until one was typed or the server knew one for this device.
    bool shownName = named_ && !isNoName(m->strPlayer_Name);
    if (auto shown = t->child<rt::TextField>("txtName_dynamic"))
        shown->setText(shownName ? m->strPlayer_Name : NICKNAME_PLACEHOLDER);
}

void LoginPopup::showChoice() {
    auto p = popup();
    if (!p) return;
    p->setVisible(true);
    p->gotoAndStop(1);
    showNickname();
    // Carries the reason of the last failed road, or clears the text when there is none.
    if (auto text = p->child<rt::TextField>("txtMessage")) text->setText(message_);
    std::weak_ptr<LoginPopup> self = weak_from_this();
    onClick(p->getChildByName("btnPlayguest"), this, "guest", [self] {
        if (auto s = self.lock()) s->toCustom_Login();
    });
    onClick(p->getChildByName("btnFbLoginGame"), this, "social", [self] {
        if (auto s = self.lock()) s->toLogin();
    });
    onClick(p->getChildByName("btnClose"), this, "close", [self] {
        if (auto s = self.lock()) s->Close_FbPop();
    });
    onClick(p->getChildByName("mc_txt"), this, "nickname", [self] {
        if (auto s = self.lock()) s->onInputTextclick();
    });
}

void LoginPopup::showBusy() {
    // Leaving frame 1 makes onChoice() false, which is what blocks the popup's buttons until the
    // choice is shown again.
    if (auto p = popup()) p->gotoAndStop(2);
}

// --- one road at a time ---

void LoginPopup::startRoad() {
    // Replacing the token expires the weak copies that an earlier road's replies hold. The number
    // in it means nothing; just its lifetime counts.
    road_ = std::make_shared<int>(0);
    message_.clear();
}

// Makes the check that a reply handler runs first: it yields the popup, or nullptr once the popup
// is gone or the road was dropped or replaced. Unlike awaitOutcome(), it can be asked any number
// of times.
std::function<std::shared_ptr<LoginPopup>()> LoginPopup::onThisRoad() {
    std::weak_ptr<int> road = road_;
    std::weak_ptr<LoginPopup> self = weak_from_this();
    return [self, road]() -> std::shared_ptr<LoginPopup> {
        auto s = self.lock();
        if (!s || road.expired()) return nullptr;
        return s;
    };
}

void LoginPopup::roadFailed(const std::string& message) {
    // Whatever the road still has on the way is dropped with it.
    road_.reset();
    // Dropped before the logOut() further down, so that an outcome reported during the log-out
    // finds no listener.
    socialToken_.reset();
    oauthRetries_ = 0;
    message_ = message;
    Tracer::out("Main > the login road failed; back to the choice" + (message.empty() ? "" : ": " + message));
    if (auto m = main_.lock()) {
        // Account and session are wiped, but strPlayer_Name stays, so the nickname is still there
        // for the next try.
        m->bNewUser = false;
        m->bGetUserDataCalled = false;
        m->iUserId.clear();
        m->fb_Session.clear();
        m->_user = rt::JsonValue();
        m->dataManager.reset();
    }
    DataManager::release();
    DataManager::user_id.clear();
    // A social log-in of the failed road must not carry over to the next one.
    if (auto social = Services::getInstance().social; social && social->isLoggedIn()) social->logOut();
    // Comes last, once the state is cleared, because the choice becomes clickable again here and
    // shows message_.
    showChoice();
}

// --- the enter step ---

void LoginPopup::useClientKey(const std::string& key) {
    clientKey_ = key;
    // The tracer is told of the key before the account scripts get it and can use it in a request.
    Tracer::addSecret(key);
    scripts_->setClientKey(key);
}

void LoginPopup::keepClientKey(const std::string& deviceId) {
    PrefsFile prefs(Services::getInstance().storageFolder);
    // The kept key counts just for the device id it was stored with. If the file holds "d1" and
    // the caller passes "d2", the result is empty and a new key is made.
    std::string key = prefs.readDeviceId() == deviceId ? prefs.readClientKey() : std::string();
    // A new guest gets its secret with its id; a guest kept from before
    // secrets were kept gets one now, which its first request makes its own.
    if (key.empty()) {
        key = ClientKey::make(rt::Loop::current().clock());
        std::string error;
        // A failed write is traced and no more: the new key still serves this run, but the next
        // start will not find it.
        if (!prefs.write(deviceId, key, &error)) Tracer::out("Main > cannot keep the device id: " + error);
    }
    useClientKey(key);
}

std::shared_ptr<DataManager> LoginPopup::newDataManager(const std::shared_ptr<Main>& m) {
    auto dm = DataManager::create(m);
    // A key already in use wins over the stored one. When neither exists, client_key keeps the
    // value the new DataManager came with.
    if (clientKey_.empty()) useClientKey(PrefsFile(Services::getInstance().storageFolder).readClientKey());
    if (!clientKey_.empty()) dm->client_key = clientKey_;
    return dm;
}

void LoginPopup::GetUserInfo() {
    // One lookup at a time, and none once the popup is up.
    if (enterPending_ || road_) return;
    if (auto p = popup(); p && p->visible()) return;
    // Set before the request goes out, so a second click finds it; both the reply and the failure
    // clear it.
    enterPending_ = true;
    // The scripts get the stored key before the lookup, so that this first request can already
    // carry it.
    useClientKey(PrefsFile(Services::getInstance().storageFolder).readClientKey());
    std::weak_ptr<LoginPopup> self = weak_from_this();
    scripts_->getDeviceUserId(
        ReadData(),
        [self](const std::string& body) {
            if (auto s = self.lock()) s->GetUserInfo_Device(body);
        },
        [self](const std::string& why) {
            if (auto s = self.lock()) s->enterFailed(why);
        });
}

void LoginPopup::enterFailed(const std::string& why) {
    // Clearing the flag lets the player press enter again; without it the button would stay dead
    // after one failure.
    enterPending_ = false;
    auto m = main_.lock();
    if (!m) return;
    Tracer::out("Main > GetUserInfo : the server did not answer (" + why + "); the start screen stays");
    if (auto btn = m->art<rt::MovieClip>("mcEnterApp.btnFB")) btn->gotoAndStop(1);
    m->notConnected();
}

void LoginPopup::GetUserInfo_Device(const std::string& body) {
    enterPending_ = false;
    auto m = main_.lock();
    // A road that runs already keeps the popup as it is.
    if (!m || road_) return;
    if (auto enter = m->art("mcEnterApp")) enter->setVisible(false);
    std::string reply = AccountScripts::readDeviceUserReply(body);
    // The reply "0" or one without '#' holds no nickname and leaves the name as it is. From
    // "d7#Ann" the name becomes "Ann".
    if (reply != "0" && reply.find('#') != std::string::npos) {
        // As long as the field allows, however long the server's copy is.
        m->strPlayer_Name = capChars(partOf(reply, 1), Constants::NAME_MAX_CHARS);
        named_ = true;
    }
    message_.clear();
    showChoice();
}

// --- the nickname field ---

void LoginPopup::onInputTextclick() {
    auto t = nicknameClip();
    if (!t || !onChoice()) return;
    // Frame 1 comes first, because the input field is looked up there right after.
    t->gotoAndStop(1);
    auto field = inputField();
    if (!field) return;
    std::weak_ptr<LoginPopup> self = weak_from_this();
    field->addEventListener(rt::FocusEvent::FOCUS_IN, rt::ListenerId::keyed(this, "focusIn"), [self](rt::Event&) {
        if (auto s = self.lock()) s->onTextFocusIn();
    });
    field->addEventListener(rt::FocusEvent::FOCUS_OUT, rt::ListenerId::keyed(this, "focusOut"), [self](rt::Event&) {
        if (auto s = self.lock()) s->onTextFocusOut();
    });
    field->addEventListener(rt::KeyboardEvent::KEY_DOWN, rt::ListenerId::keyed(this, "keyDown"), [self](rt::Event&) {
        if (auto s = self.lock()) s->onTextChnage();
    });
    // Moving the focus sets off FOCUS_IN, which runs onTextFocusIn(). Off the stage no such event
    // can come, so it is called directly; a field that already has the focus is left alone, so its
    // text is not cleared.
    auto* stage = field->stage();
    if (!stage) onTextFocusIn();
    else if (stage->focus() != field.get()) stage->setFocus(field);
}

void LoginPopup::onTextFocusIn() {
    auto m = main_.lock();
    if (auto t = nicknameClip()) t->gotoAndStop(1);
    // The field starts empty, and the name it had is kept in nameBeforeEdit_ for editedName() to
    // fall back on.
    if (auto field = inputField()) field->setText("");
    nameBeforeEdit_ = m ? m->strPlayer_Name : std::string();
}

std::string LoginPopup::editedName() const {
    // Only text in the field counts: keys that change nothing (Tab, arrows,
    // Shift, Escape, Enter) and a field typed and emptied again keep the
    // nickname it had.
    auto field = inputField();
    // With "Ann" before the edit, typing "Bo" gives "Bo", and deleting it again gives "Ann".
    std::string text = field ? field->text() : std::string();
    return text.empty() ? nameBeforeEdit_ : text;
}

void LoginPopup::onTextChnage() {
    // The field takes the key after this listener: read it once it has.
    std::weak_ptr<LoginPopup> self = weak_from_this();
    rt::Loop::current().post([self] {
        auto s = self.lock();
        if (!s) return;
        auto m = s->main_.lock();
        auto t = s->nicknameClip();
        // Checked anew because the post runs later: by then the focus may have left and turned the
        // clip to frame 2, where the name is already settled.
        if (m && s->inputField() && t && t->currentFrame() == 1) m->strPlayer_Name = s->editedName();
    });
}

void LoginPopup::onTextFocusOut() {
    auto m = main_.lock();
    auto t = nicknameClip();
    if (auto field = inputField()) {
        // The listeners last for one edit; the next click on the nickname adds them again.
        field->removeListenersOf(this);
        if (m && t && t->currentFrame() == 1) {
            // An empty field does not count as naming, so a player who typed nothing still sees
            // the placeholder if there was no name before.
            if (!field->text().empty()) named_ = true;
            m->strPlayer_Name = editedName();
        }
    }
    showNickname();
}

void LoginPopup::Close_FbPop() {
    auto m = main_.lock();
    // Works from the choice alone, so a running road cannot be closed halfway.
    if (!m || !onChoice()) return;
    message_.clear();
    if (auto enter = m->art("mcEnterApp")) enter->setVisible(true);
    if (auto p = popup()) p->setVisible(false);
    showNickname();
}

// --- the guest road ---

std::string LoginPopup::ReadData() const { return PrefsFile(Services::getInstance().storageFolder).readDeviceId(); }

void LoginPopup::toCustom_Login() {
    // The road begins before any request, since onThisRoad() copies the token that startRoad()
    // makes.
    if (!onChoice() || road_) return;
    startRoad();
    std::string deviceId = ReadData();
    // A stored id is used again, so the same device stays the same guest; a new one is made just
    // when none is stored.
    if (deviceId.empty()) deviceId = DeviceId::make(rt::Loop::current().clock());
    // Comes before the insert, so that the request already goes out with the key belonging to this
    // id.
    keepClientKey(deviceId);
    InsertDeviceID(deviceId);
}

void LoginPopup::InsertDeviceID(const std::string& deviceId) {
    auto live = onThisRoad();
    // Busy first: a request that cannot even start fails at once.
    showBusy();
    scripts_->insertDeviceId(
        deviceId, nameToSend(),
        [live, deviceId](const std::string& body) {
            if (auto s = live()) s->DeviceId_Insert(deviceId, body);
        },
        [live](const std::string&) {
            if (auto s = live()) s->roadFailed(MSG_NO_ANSWER);
        });
}

void LoginPopup::DeviceId_Insert(const std::string& deviceId, const std::string& body) {
    auto m = main_.lock();
    if (!m) return;
    std::string reply;
    // A reply that cannot be read ends the road here, before the user id or a DataManager is set.
    if (!AccountScripts::readJsonText(body, reply)) {
        Tracer::out("Main > DeviceId_Insert : the reply is not JSON");
        roadFailed(MSG_NO_ANSWER);
        return;
    }
    m->iUserId = deviceId;
    // "1" marks a guest the server has just added. Any other readable reply is taken as a known
    // device and goes on below, where the name is sent separately and the stats are updated.
    if (reply == "1") {
        m->bNewUser = true;
        auto dm = newDataManager(m);
        m->dataManager = dm;
        Constants::createMainConstants("/", false);
        m->bGetUserDataCalled = true;
        // The user id is set before the requests below, which ask on behalf of that user.
        DataManager::user_id = deviceId;
        dm->process_teams();
        dm->get_user_data_FirstTime();
        return;
    }
    UpdatePlayerName(deviceId);
    auto dm = newDataManager(m);
    m->dataManager = dm;
    m->bGetUserDataCalled = true;
    Constants::createMainConstants("/", false);
    DataManager::user_id = deviceId;
    dm->Update_User_Stats();
    dm->process_teams();
    dm->get_user_data_FirstTime();
}

// Sent without handlers, so a failed rename does not stop the road.
void LoginPopup::UpdatePlayerName(const std::string& deviceId) { scripts_->updateName(deviceId, nameToSend()); }

// --- the social-network road ---

void LoginPopup::toLogin() {
    if (!onChoice() || road_) return;
    auto social = Services::getInstance().social;
    if (!social) {
        Tracer::out("Main > toLogin : no social-network extension");
        return;
    }
    // For a player who is logged in already, the button logs out and shows the choice again; no
    // road starts, and the next click logs in.
    if (social->isLoggedIn()) {
        social->logOut();
        showChoice();
        return;
    }
    startRoad();
    oauthRetries_ = 0;
    showBusy();
    logIn();
}

// Gives the outcome handlers of one social call a shared check that lets a single outcome through.
// The first to arrive spends the token, so a success followed by an error is heard as a success
// alone. A new call replaces the token, which silences the outcomes of the call before it.
std::function<std::shared_ptr<LoginPopup>()> LoginPopup::awaitOutcome() {
    socialToken_ = std::make_shared<int>(0);
    std::weak_ptr<int> token = socialToken_;
    std::weak_ptr<int> road = road_;
    std::weak_ptr<LoginPopup> self = weak_from_this();
    // The popup, once, if it is still there and still waiting for this outcome.
    return [self, token, road]() -> std::shared_ptr<LoginPopup> {
        auto s = self.lock();
        if (!s || token.expired() || road.expired()) return nullptr;
        s->socialToken_.reset(); // stop listening to the outcomes
        return s;
    };
}

void LoginPopup::logIn() {
    auto social = Services::getInstance().social;
    if (!social) return;
    auto live = awaitOutcome();
    SocialNetworkPort::LoginHandlers h;
    h.success = [live] {
        if (auto s = live()) s->onLoginSuccess();
    };
    h.cancel = [live] {
        if (auto s = live()) s->onLoginCanceled();
    };
    h.error = [live](const std::string& message) {
        if (auto s = live()) s->onLoginError(message);
    };
    social->logInWithReadPermissions(kReadPermissions, std::move(h));
}

void LoginPopup::onLoginCanceled() {
    Tracer::out("Main > onLoginCanceled");
    // An empty message: the player chose to cancel, so the choice returns without an error text.
    roadFailed("");
}

void LoginPopup::onLoginError(const std::string& message) {
    Tracer::out("Main > onLoginError : " + message);
    roadFailed(MSG_SOCIAL_FAILED);
}

void LoginPopup::onLoginSuccess() {
    Tracer::addSecret(accessToken());
    toGraph();
}

void LoginPopup::toGraph() {
    auto social = Services::getInstance().social;
    if (!social) return;
    // The log-in's token was spent by its success, so the profile request needs one of its own.
    auto live = awaitOutcome();
    SocialNetworkPort::GraphHandlers h;
    h.response = [live](const std::string& json) {
        if (auto s = live()) s->onGraphResponse(json);
    };
    h.error = [live](const std::string& json) {
        if (auto s = live()) s->onGraphError(json);
    };
    social->graph(GRAPH_PATH, std::move(h));
}

void LoginPopup::onGraphResponse(const std::string& json) {
    auto m = main_.lock();
    if (!m) return;
    auto user = rt::JsonValue::parse(json);
    // The id must be there, because GetUserID_Device() later uses it as the user id.
    if (!user || !user->isObject() || (*user)["id"].asText().empty()) {
        Tracer::out("Main > onGraphResponse : the profile is not readable");
        roadFailed(MSG_SOCIAL_FAILED);
        return;
    }
    m->_user = *user;
    // A missing address or one that is not a string counts as empty and leads to the lookup by
    // device.
    std::string email = (*user)["email"].isString() ? (*user)["email"].string() : "";
    // Without an e-mail address there is nothing to look up by it.
    if (email.empty()) GetUserIDFromDeviceId();
    else GetUSERID_Email(email);
}

void LoginPopup::onGraphError(const std::string& errorJson) {
    auto error = rt::JsonValue::parse(errorJson);
    std::string type = error ? (*error)["error"]["type"].asText() : "";
    Tracer::out("Main > onGraphError : " + (type.empty() ? std::string("unreadable error") : type));
    auto social = Services::getInstance().social;
    // Just an "OAuthException" is tried again, with a fresh log-in, up to kOAuthRetries times on
    // one road; toLogin() and roadFailed() set the count back to 0. Other errors end the road at
    // once.
    if (type == "OAuthException" && oauthRetries_ < kOAuthRetries && social) {
        ++oauthRetries_;
        // This error has already spent the outcome token, so whatever the log-out reports is
        // ignored until logIn() makes a new one.
        social->logOut();
        logIn();
        return;
    }
    roadFailed(MSG_SOCIAL_FAILED);
}

void LoginPopup::GetUSERID_Email(const std::string& email) {
    auto live = onThisRoad();
    scripts_->getUserIdByEmail(
        email,
        [live](const std::string& body) {
            if (auto s = live()) s->getUserID(body);
        },
        [live](const std::string&) {
            if (auto s = live()) s->roadFailed(MSG_NO_ANSWER);
        });
}

void LoginPopup::getUserID(const std::string& body) {
    std::string id;
    // A readable but empty id is treated like an unreadable reply.
    if (!AccountScripts::readJsonText(body, id) || id.empty()) {
        Tracer::out("Main > getUserID : the reply is not JSON");
        roadFailed(MSG_NO_ANSWER);
        return;
    }
    // "0" means no account has this address, so the device's own user is looked up next; any other
    // text is taken as the account id.
    if (id == "0") GetUserIDFromDeviceId();
    else updateView(id);
}

void LoginPopup::updateView(const std::string& accountId) {
    auto m = main_.lock();
    if (!m) return;
    auto dm = newDataManager(m);
    m->dataManager = dm;
    m->iUserId = accountId;
    Constants::createMainConstants("/", false);
    DataManager::user_id = accountId;
    dm->Update_User_Stats();
    dm->process_teams();
    if (socialLoggedIn()) {
        // The session goes to the DataManager before the player's data is asked for, so that
        // request can use it.
        m->fb_Session = accessToken();
        dm->setSession(m->fb_Session);
        dm->get_user_data_FirstTime();
        dm->GetHeartBeat();
        return;
    }
    m->fb_Session.clear();
    dm->GetHeartBeat();
    // Without a log-in nothing asks for the player's data: the road cannot go on.
    roadFailed(MSG_SOCIAL_FAILED);
}

void LoginPopup::GetUserIDFromDeviceId() {
    auto live = onThisRoad();
    // The same script as in the enter step, but its reply goes to GetUserID_Device() and counts
    // just while this road lasts.
    scripts_->getDeviceUserId(
        ReadData(),
        [live](const std::string& body) {
            if (auto s = live()) s->GetUserID_Device(body);
        },
        [live](const std::string&) {
            if (auto s = live()) s->roadFailed(MSG_NO_ANSWER);
        });
}

void LoginPopup::GetUserID_Device(const std::string& body) {
    auto m = main_.lock();
    if (!m) return;
    std::string deviceId = ReadData();
    std::string reply = AccountScripts::readDeviceUserReply(body);
    std::string accountId = reply != "0" ? partOf(reply, 0) : "";
    std::string profileId = m->_user["id"].asText();
    // True when the server's account for this device is the device's own guest: with the stored id
    // "d7", the reply "d7#Ann" upgrades that guest, while "900#Ann" or "0" leads to a new user.
    // The test for empty matters, as a missing id and a missing account would otherwise compare
    // equal.
    bool upgrade = !deviceId.empty() && accountId == deviceId;
    // The upgrade takes the device's guest over: only with its secret.
    if (upgrade) keepClientKey(deviceId);
    // Made after keepClientKey(), because newDataManager() copies the key that is current at that
    // moment.
    auto dm = newDataManager(m);
    m->dataManager = dm;
    if (!upgrade) m->bNewUser = true;
    Constants::createMainConstants("/", false);
    DataManager::user_id = profileId;
    if (socialLoggedIn()) m->fb_Session = accessToken();
    // An empty session is passed as no value at all, not as an empty string.
    dm->setSession(m->fb_Session.empty() ? std::nullopt : std::optional<std::string>(m->fb_Session));
    dm->process_teams();
    rt::FormFields record;
    // The record takes the session and the device id along with the profile, so fb_Session has to
    // be set before this.
    SignUpProfile::fromProfile(m->_user, m->fb_Session, deviceId).addTo(record);
    if (upgrade) {
        // Marked just for the upgrade; for a new user the flag keeps its value here.
        m->bGetUserDataCalled = true;
        dm->Update_New_User(record);
    } else {
        dm->Insert_New_User(record);
    }
}

} // namespace game
