// Entering the player's look into the current contest (the picture first,
// in up to three tries, then the entry), buying an entry over the daily
// limit, voting and buying a vote, and the best-dressed check that follows
// an entry.
//
// An entry takes the look from the figure when it is submitted and keeps it
// as it was: dressing the figure while the picture uploads changes neither
// what is sent nor what the runway lists afterwards. One entry is under way
// at a time, from its submission to the entry's reply or the last failed
// upload; nothing else is submitted meanwhile.
#include "game/data/DataManager.h"

#include "game/avatar/AvatarController.h"
#include "game/avatar/DressingRoom.h"
#include "game/avatar/PNGGenerator.h"
#include "game/data/Errors.h"
#include "game/data/ReplyForm.h"
#include "game/data/RunwayRequestParts.h"
#include "game/data/UserData.h"
#include "rt/display/TextField.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/runway/GlamduelController.h"
#include "game/runway/Runway.h"
#include "game/ui/Pop_Up.h"
#include "game/util/GameTimer.h"
#include "game/util/Tracer.h"

namespace game {

using namespace runway_requests;

namespace {

void popup(const std::string& key) { Pop_Up::getInstance()->display_popup(key); }

// The shown ZuzadivIder covers `cost`; a negative balance leaves it to the server.
bool affords(std::int64_t cost) {
    auto fcash = UserData::getInstance()->fcash;
    return fcash < 0 || fcash >= cost;
}

const std::string kUploadFailed = "Oops!  Server error on entering contest, please try again later!";
const std::string kServerError = "Server Error, we're looking into it.";

} // namespace

// --- the entry ---

void DataManager::submit_look(const std::shared_ptr<AvatarController>& avatar_controller, bool use_last) {
    if (entering_) {
        Tracer::out("DataManager > submit_look : an entry is under way; nothing more is sent");
        return;
    }
    bool again = use_last && lastLook_;
    if (!again && !avatar_controller) {
        Tracer::out("DataManager > submit_look : no figure");
        hidePreloader();
        return;
    }
    if (!affords(buyLooksOverLimit_ ? COST_BUY_ENTRY : 0)) {
        popup(Pop_Up::NEED_MORE_CASH);
        return;
    }
    getEnterLookReward_ = !buyLooksOverLimit_;
    triesPngSave_ = 0;
    if (again) {
        // The refused look, with the picture that was made of it.
        submitted_ = lastLook_->copy();
        picture_ = lastPicture_;
    } else {
        // The look and its picture as they are now; every try sends this picture.
        submitted_ = EnteredLook::from_figure(*avatar_controller);
        picture_.clear();
        if (look_picture) picture_ = look_picture(avatar_controller);
        else if (auto png = PNGGenerator::generate_look_png(avatar_controller); !png.empty())
            picture_.assign(png.begin(), png.end());
    }
    entering_ = true;
    save_png(use_last);
}

void DataManager::save_png(bool use_last) {
    if (picture_.empty()) {
        png_save_failed(use_last, "no picture of the look");
        return;
    }
    rt::FormFields query{{"client_key", client_key.value_or("null")},
                         {"session", fb_session.value_or("null")},
                         {"user_id", user_id}};
    Outgoing out;
    out.script = "png_encoder.php";
    out.url = Constants::SERVER_SERVICES + out.script + "?" + query.encode();
    out.rawBody = picture_;
    out.contentType = "application/octet-stream";
    make_loader();
    std::weak_ptr<DataManager> self = weak_from_this();
    auto mine = [self]() -> std::shared_ptr<DataManager> {
        auto s = self.lock();
        return s && getInstance() == s ? s : nullptr;
    };
    send(
        std::move(out),
        [mine, use_last](const std::string& body) {
            auto s = mine();
            if (!s) return;
            // A reply that does not decode is a failed try like any other.
            std::string why;
            auto e = ReplyForm::envelope(body, &why);
            if (!e) return s->png_save_failed(use_last, "undecodable reply: " + why);
            if (!e->ok()) return s->png_save_failed(use_last, "status " + std::to_string(e->status));
            std::string name = e->data["filename"].isString() ? e->data["filename"].asText() : std::string();
            if (name.empty()) return s->png_save_failed(use_last, "no file name");
            s->enter_contest(use_last, name);
        },
        [mine, use_last] {
            if (auto s = mine()) s->png_save_failed(use_last, "I/O error");
        });
}

void DataManager::png_save_failed(bool use_last, const std::string& why) {
    ++triesPngSave_;
    Tracer::out("DataManager > save_png : try " + std::to_string(triesPngSave_) + " failed: " + why);
    if (triesPngSave_ < PNG_SAVE_TRIES) {
        save_png(use_last);
        return;
    }
    entering_ = false;
    hidePreloader();
    alert(kUploadFailed);
}

void DataManager::enter_contest(bool use_last, const std::string& avatar_name) {
    UserData::getInstance()->last_avatar_id = -1;
    auto out = make_request(Constants::SERVER_SERVICES + "enter_contest.php");
    out.once = true; // spends or earns: never repeated by the transport
    // A bought entry sends the refused look again.
    EnteredLook look = submitted_->copy();
    if (!use_last) {
        lastLook_ = look.copy();
        lastPicture_ = picture_;
    }
    look.addFormFields(out.fields);
    out.fields.add("contestid", contestId());
    out.fields.add("buy", buyLooksOverLimit_ ? "true" : "false");
    out.fields.add("png_name", avatar_name);
    bool reward = getEnterLookReward_;
    make_loader();
    std::weak_ptr<DataManager> self = weak_from_this();
    send(
        std::move(out),
        [self, look, reward](const std::string& body) {
            auto s = self.lock();
            if (!s || getInstance() != s) return;
            s->entering_ = false;
            hidePreloader();
            std::string section = currentSection();
            onEnvelope(
                "enter_contest.php", body,
                [&](const Envelope& e) {
                    auto user = UserData::getInstance();
                    std::int64_t id = e.data["avatar_id"].asInt();
                    user->last_avatar_id = id;
                    if (reward) {
                        user->pending_fcash_reward = Constants::ENTER_LOOK_REWARD;
                        s->check_user_balances();
                    }
                    Runway::getInstance()->addUserLook(look, id);
                    GlamduelController::getInstance().just_entered_look(id);
                    if (auto main = Main::getInstance())
                        if (auto log = main->art<rt::TextField>("txtLogpush")) log->setText(std::to_string(id));
                    if (section == Constants::SECTION_DRESSING_ROOM && !user->first_time_visit())
                        popup(Pop_Up::ENTER_LOOK_CONFIRM);
                    else if (section == Constants::SECTION_MY_BOUTIQUE)
                        popup(Pop_Up::ENTER_LOOK_CONFIRM_MB);
                    if (!user->didGetBestDressed) {
                        std::weak_ptr<DataManager> again = s;
                        GameTimer::getInstance().registerForSingleEvent(Constants::BEST_DRESSED_DELAY_SECS, [again] {
                            auto dm = again.lock();
                            if (dm && getInstance() == dm) dm->check_best_dressed();
                        });
                    }
                },
                [&](const Envelope& e) {
                    if (section == Constants::SECTION_DRESSING_ROOM) {
                        if (auto room = DressingRoom::getCurrentInstance()) room->check_show_enter_look();
                    } else if (section == Constants::SECTION_MY_BOUTIQUE)
                        Neighbours::call(Neighbours::get().myBoutiqueCheckShowEnterLook, "My Boutique's enter-look check");
                    s->entry_refused(e);
                });
        },
        [self] {
            // No reply: the entry may or may not be stored; the player is not
            // left behind the busy screen.
            auto s = self.lock();
            if (!s || getInstance() != s) return;
            s->entering_ = false;
            hidePreloader();
        });
}

void DataManager::entry_refused(const Envelope& e) {
    if (e.is(-1)) alert("enter contest - general error");
    else if (e.is(-2)) popup(Pop_Up::LOOKS_LIMIT);
    else if (e.is(-3)) popup(Pop_Up::DUPLICATE_LOOK);
    else if (e.is(Errors::E_USER_INSUFFICIENT_FUNDS)) {
        popup(Pop_Up::NEED_MORE_CASH);
        check_user_balances();
    } else if (e.is(Errors::E_NO_ITEMS_FOR_LOOK)) {
        alert("Error: No items for this look; known issue to be resolved");
        send_alert("No items received by enter_contest.php");
    } else alert(kServerError);
}

void DataManager::buy_entry() {
    if (!lastLook_) {
        Tracer::out("DataManager > buy_entry : no refused look to send again");
        return;
    }
    // Entries are bought only once the player can pay for this one.
    if (!affords(COST_BUY_ENTRY)) {
        popup(Pop_Up::NEED_MORE_CASH);
        return;
    }
    buyLooksOverLimit_ = true;
    submit_look(nullptr, true);
}

// --- votes ---

void DataManager::register_vote(const std::string& id, int vote_num, const std::string& uid,
                                const std::shared_ptr<Runway>& obj) {
    if (UserData::getInstance()->first_time_visit() && !Tracker::first_time_vote) {
        Tracker::first_time_vote = true;
        Tracker::track_first_time(Tracker::VOTE);
    }
    Vote vote{id, vote_num, uid, obj};
    lastVote_ = vote;
    auto out = make_request(Constants::SERVER_SERVICES + "avatar_vote.php");
    out.once = true; // spends or earns: never repeated by the transport
    out.fields.add("contestid", contestId());
    out.fields.add("avatar_id", id);
    out.fields.add("value", std::to_string(vote_num));
    bool bought = buyVotesOverLimit_;
    out.fields.add("buy", bought ? "true" : "false");
    make_loader();
    std::weak_ptr<DataManager> self = weak_from_this();
    send(std::move(out), [self, vote, bought](const std::string& body) {
        auto s = self.lock();
        if (!s || getInstance() != s) return;
        onEnvelope(
            "avatar_vote.php", body,
            [&](const Envelope&) {
                if (!bought) UserData::getInstance()->pending_fcash_reward = Constants::VOTE_REWARD;
                s->check_user_balances();
                if (auto runway = vote.obj.lock()) runway->add_votes(vote.id, vote.vote_num, vote.uid);
                if (auto& last = s->lastVote_;
                    last && last->id == vote.id && last->vote_num == vote.vote_num && last->uid == vote.uid)
                    last.reset();
            },
            [&](const Envelope& e) {
                if (e.is(-1)) alert("Sorry, there was an error when voting - please try again!");
                else if (e.is(Errors::E_USER_INSUFFICIENT_FUNDS)) popup(Pop_Up::NEED_MORE_CASH);
                else if (e.is(1)) popup(Pop_Up::ALREADY_VOTED);
                else if (e.is(2)) popup(Pop_Up::VOTE_LIMIT);
            });
    });
}

void DataManager::buy_vote() {
    if (!lastVote_) return;
    if (UserData::getInstance()->fcash < Constants::COST_BUY_VOTE) {
        popup(Pop_Up::NEED_MORE_CASH);
        return;
    }
    buyVotesOverLimit_ = true;
    Vote vote = *lastVote_;
    register_vote(vote.id, vote.vote_num, vote.uid, vote.obj.lock());
}

void DataManager::refresh_daily_buy_flags() {
    buyLooksOverLimit_ = false;
    buyVotesOverLimit_ = false;
}

// --- the best-dressed check ---

void DataManager::check_best_dressed() {
    if (currentSection() != Constants::SECTION_RUNWAY) return;
    auto user = UserData::getInstance();
    // At most one check a day, however many entries armed one.
    if (user->didGetBestDressed) return;
    user->didGetBestDressed = true;
    auto out = make_request(Constants::SERVER_JSON + "check_best_dressed_list.php");
    make_loader();
    std::weak_ptr<DataManager> self = weak_from_this();
    send(std::move(out), [self](const std::string& body) {
        auto s = self.lock();
        if (!s || getInstance() != s) return;
        if (body != "\"true\"") {
            Tracer::out("DataManager > check_best_dressed : " + body.substr(0, 40));
            return;
        }
        auto& studio = Neighbours::get().photoStudioTakesBestDressed;
        if (studio && studio()) return;
        UserData::getInstance()->show_best_dressed();
    });
}

} // namespace game
