/*
 * Turns a message record into a row on screen and carries out what a press on that row asks for.
 * make_message looks the record's type key up in one table, gets the clip, and lets build choose
 * the answer method, refuse a row that lacks what its answer needs, and wire the buttons. An
 * answer enters through begin_answer, whose flag lets one run at a time; answers that wait for a
 * result end in a complete method, which leads to finish_on_server, or a fail method, which calls
 * answer_failed. Callbacks hold the row weakly and, where success must still settle the message,
 * the record strongly.
 */
#include "game/messages/MessageViewController.h"

#include "game/asset/ArtAddress.h"
#include "game/asset/AssetDataObject.h"
#include "game/asset/AssetManager.h"
#include "game/data/DataManager.h"
#include "game/data/Item.h"
#include "game/data/Team.h"
#include "game/data/UserData.h"
#include "game/events/Tracker.h"
#include "game/main/Constants.h"
#include "game/main/MainViewController.h"
#include "game/messages/MessageCenter.h"
#include "game/runway/Runway.h"
#include "game/social/FacebookConnector.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace game {

namespace {

void trace(const std::string& text) { Tracer::out("MessageViewController > " + text); }

// One table entry per type key. attachmentLine makes build demand a picture address, and needsItem
// makes it demand data->item, which the answer methods then dereference without checking again.
struct RowKind {
    std::string symbol;
    std::string button; // "" for none
    bool attachmentLine;
    // The answer needs the attachment itself, not only its picture.
    bool needsItem;
};

const std::map<std::string, RowKind>& kinds() {
    using M = MessageTypes;
    // Several keys share a symbol: decor_request and item_request both use the "item_request" row,
    // for example. A key with no entry here, such as TYPE_GIFT, gets no row at all. A new key
    // needs its entry here and, unless accept_gift is its answer, a branch in build.
    static const std::map<std::string, RowKind> k = {
        {M::TYPE_A_LIST_ADD, {"a_list_add", "add_btn", true, false}},
        {M::TYPE_BOUTIQUE_EARNINGS, {"boutique_earnings", "accept_btn", false, false}},
        {M::TYPE_DAILY_FREE_ITEM, {"daily_free_item", "accept_btn", true, true}},
        {M::TYPE_DECOR_REQUEST, {"item_request", "buy_btn", true, true}},
        {M::TYPE_ITEM_REQUEST, {"item_request", "buy_btn", true, true}},
        {M::TYPE_DECOR_GIFT, {"free_item", "accept_btn", true, true}},
        {M::TYPE_ITEM_GIFT, {"free_item", "accept_btn", true, true}},
        {M::TYPE_FREE_ITEM, {"free_item", "accept_btn", true, true}},
        {M::TYPE_FREE_ITEM_REQUEST, {"free_item_request", "give_btn", true, true}},
        {M::TYPE_FRIEND_GREETING, {"friend_greeting", "share_heart_btn", true, false}},
        {M::TYPE_FRIEND_JOINED, {"friend_joined", "greet_btn", true, false}},
        {M::TYPE_FRIEND_DECOR_PURCHASE, {"friend_purchase", "accept_btn", true, true}},
        {M::TYPE_FRIEND_PURCHASE, {"friend_purchase", "accept_btn", true, true}},
        {M::TYPE_PERFUME_GIFT, {"perfume_gift", "thanks_btn", true, true}},
        {M::TYPE_JOIN_TEAM, {"join_team", "join_btn", false, false}},
        {M::TYPE_JOINED_TEAM, {"joined_team", "share_btn", true, false}},
        {M::TYPE_LAUNCH_BOUTIQUE, {"launch_boutique", "launch_btn", false, false}},
        {M::TYPE_PLAIN_MESSAGE, {"plain_message", "", false, false}},
        {M::TYPE_FASHION_EARNINGS, {"fashion_earnings", "okay_btn", false, false}},
        {M::TYPE_THANK_YOU_GIFT, {"thank_you_gift", "accept_btn", true, true}},
    };
    return k;
}

const RowKind* kindOf(const std::string& type) {
    // The pointer leads into the static table, so it stays valid after the call and callers may
    // keep it.
    auto it = kinds().find(type);
    return it == kinds().end() ? nullptr : &it->second;
}

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    // The search resumes behind the inserted text, so a replacement that itself contains the
    // pattern is not replaced again. The pattern must not be empty, since an empty one is found at
    // every position and the loop would not end.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

std::shared_ptr<rt::TextField> field(const std::shared_ptr<rt::MovieClip>& clip, const char* name) {
    // The cast gives null both when the clip has no such child and when the child is of another
    // kind, so callers need a single check for the two cases.
    return std::dynamic_pointer_cast<rt::TextField>(clip->getChildByName(name));
}

std::shared_ptr<rt::DisplayObjectContainer> box(const std::shared_ptr<rt::MovieClip>& clip, const char* name) {
    return std::dynamic_pointer_cast<rt::DisplayObjectContainer>(clip->getChildByName(name));
}

// The team id of a "joined_team" text: decimal digits only.
std::optional<std::int64_t> teamIdOf(const std::string& text) {
    std::int64_t id = 0;
    // from_chars skips no blanks and takes no plus sign, and it reports an overflow through ec.
    // Comparing end with the end of the text refuses trailing characters: "12" gives 12, while
    // "12a", "-3" and "" give nothing.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || text[0] == '-') return std::nullopt;
    return id;
}

// Answers that need the request client call this before begin_answer, so that without a client the
// row stays as it was, with its buttons on.
std::shared_ptr<DataManager> requests(const char* what) {
    auto dm = DataManager::getInstance();
    if (!dm) trace(std::string(what) + " : no request client; nothing sent");
    return dm;
}

} // namespace

std::string MessageViewController::symbol_for(const std::string& type) {
    const auto* k = kindOf(type);
    return k ? k->symbol : std::string();
}

std::string MessageViewController::button_for(const std::string& type) {
    const auto* k = kindOf(type);
    return k ? k->button : std::string();
}

bool MessageViewController::has_attachment_line(const std::string& type) {
    const auto* k = kindOf(type);
    return k && k->attachmentLine;
}

// Made once, on the first call, and shared by the rows; the function-local static leaves no
// dependence on the order in which globals are initialized.
const rt::TextFormat& MessageViewController::tf() {
    static const rt::TextFormat format = [] {
        rt::TextFormat f;
        f.font = "Arial";
        f.bold = true;
        return f;
    }();
    return format;
}

MessageViewController::MessageViewController(std::shared_ptr<rt::MovieClip> v, MessagePtr d)
    : view(std::move(v)), data(std::move(d)) {}

std::shared_ptr<MessageViewController> MessageViewController::make_message(const MessagePtr& data) {
    if (!data) return nullptr;
    const auto* kind = kindOf(data->type);
    if (!kind) {
        trace("make_message : no row for message " + std::to_string(data->id) + " of type \"" + data->type + "\"");
        return nullptr;
    }
    auto clip = MessageCenter::getInstance()->class_by_name(kind->symbol);
    if (!clip) {
        trace("make_message : the message center's art holds no \"" + kind->symbol + "\"; message " +
              std::to_string(data->id) + " is left out");
        return nullptr;
    }
    // The row must be owned by a shared pointer before build runs, because build and its helpers
    // take weak_from_this, which would still be empty inside the constructor.
    auto row = std::make_shared<MessageViewController>(clip, data);
    if (!row->build()) return nullptr;
    return row;
}

bool MessageViewController::build() {
    // Dereferenced unchecked: make_message has already turned away keys without an entry.
    const RowKind& kind = *kindOf(data->type);
    const std::string what = "make_message : message " + std::to_string(data->id) + " (" + data->type + ")";
    auto user = UserData::getInstance();
    item_name = data->item ? data->item->name : std::string();
    std::string text = data->text;
    void (MessageViewController::*answer)() = nullptr;
    bool looks = false;

    if (data->type == TYPE_A_LIST_ADD) {
        // The branches that supply their own picture write it into the record here, ahead of the
        // check for an empty itemPng further down; otherwise that check would drop the row.
        data->itemPng = Constants::SERVER_IMAGES + "a_list.png";
        // A sender who is already on the list needs no adding, so the request is cut from the
        // text: "Hi, please add me to yours!" becomes "Hi!". The button then only takes the
        // reward, and the sender's picture does not open the looks.
        if (user->check_a_list(data->sender)) {
            text = replaceAll(text, ", please add me to yours!", "!");
            item_name = "Accept ZuzadivIder reward";
            answer = &MessageViewController::accept_a_list_reward;
        } else {
            item_name = "Accept ZuzadivIder reward and add them to your A-List";
            answer = &MessageViewController::add_to_a_list;
            looks = true;
        }
    } else if (data->type == TYPE_JOINED_TEAM) {
        auto dm = DataManager::getInstance();
        auto id = teamIdOf(data->text);
        // The text of this kind is a team id and not a sentence to show. With no client, or with
        // text that is not a plain number, the lookup is skipped and the row is refused like one
        // with an unknown team.
        const Team* team = dm && id ? dm->get_team_by_id(*id) : nullptr;
        if (!team) {
            trace(what + " names no team of this week (\"" + data->text + "\"); left out");
            return false;
        }
        // The record keeps the team because share_join needs its name and large picture later,
        // when the button is pressed.
        data->team = *team;
        text = "Congratulations, you've joined " + team->name + "!";
        data->sender_name = MessageDataObject::TAVI_NAME;
        data->sender_pic = Constants::SERVER_IMAGES + "tavi.png";
        item_name = "Tell your friends";
        data->itemPng = team->icon_url;
        answer = &MessageViewController::share_join;
    } else if (data->type == TYPE_FRIEND_GREETING) {
        data->itemPng = Constants::SERVER_IMAGES + "jewelheart.png";
        item_name = "Jeweled Heart";
        answer = &MessageViewController::share_heart;
    } else if (data->type == TYPE_FRIEND_JOINED) {
        data->itemPng = Constants::SERVER_IMAGES + "jewelheart.png";
        // This kind shows a picture with no words beside it, so a name taken from an attached item
        // is cleared.
        item_name.clear();
        answer = &MessageViewController::greet_friend;
    } else if (data->type == TYPE_BOUTIQUE_EARNINGS) {
        answer = &MessageViewController::get_boutique_earnings;
    } else if (data->type == TYPE_DAILY_FREE_ITEM) {
        answer = &MessageViewController::accept_daily_free_item;
    } else if (data->type == TYPE_DECOR_REQUEST || data->type == TYPE_ITEM_REQUEST) {
        answer = &MessageViewController::buy_item_for_friend;
    } else if (data->type == TYPE_FREE_ITEM_REQUEST) {
        answer = &MessageViewController::give_item;
    } else if (data->type == TYPE_PERFUME_GIFT) {
        answer = &MessageViewController::send_thank_you_perfume_gift;
    } else if (data->type == TYPE_JOIN_TEAM) {
        answer = &MessageViewController::join_team;
    } else if (data->type == TYPE_LAUNCH_BOUTIQUE) {
        answer = &MessageViewController::launch_boutique;
    } else if (data->type == TYPE_FASHION_EARNINGS) {
        answer = &MessageViewController::delete_message;
    } else if (data->type != TYPE_PLAIN_MESSAGE) {
        // The gifts and purchases to accept.
        answer = &MessageViewController::accept_gift;
    }

    // Both checks come after the branches, which may have filled itemPng, and before the record or
    // the clip is tied to the row, so a refused row leaves data->view as it was.
    if (kind.attachmentLine && data->itemPng.empty()) {
        trace(what + " has no attachment to show; left out");
        return false;
    }
    if (kind.needsItem && !data->item) {
        trace(what + " has no attachment to answer with; left out");
        return false;
    }

    data->view = view;
    if (!data->sender_name.empty())
        if (auto name = field(view, "name_txt")) name->setText(data->sender_name);
    request_picture(data->sender_pic, true);
    if (auto message = field(view, "message_txt")) {
        message->setDefaultTextFormat(tf());
        message->setText(text);
    }
    if (kind.attachmentLine) {
        if (auto line = field(view, "item_name_txt")) {
            line->setDefaultTextFormat(tf());
            line->setText(item_name);
        }
        // An address ending in "abc.52.png" is asked for as "abc52.png". The record keeps the
        // original spelling; the changed address is stored because the purchase popup receives it
        // too.
        item_pic_url = replaceAll(data->itemPng, "c.52.png", "c52.png");
        request_picture(item_pic_url, false);
    }
    // A plain message has neither an answer nor a button name, so only its delete button is wired.
    if (answer) wire(kind.button, answer);
    if (looks) {
        if (auto pic = view->getChildByName("sender_pic")) {
            // The press holds the row weakly, so it neither keeps the row alive nor runs on one
            // that has gone. This button is not among those set_buttons turns off, and show_looks
            // does not ask begin_answer, so the looks can be opened while an answer is running.
            std::weak_ptr<MessageViewController> weak = weak_from_this();
            Util::simpleButton(pic, [weak] {
                if (auto s = weak.lock()) s->show_looks();
            });
            auto shell = MainViewController::getInstance();
            if (shell && shell->tip_container) Util::create_tooltip(LOOKS_TIP, shell->tip_container, "left", "top", pic);
        }
    }
    wire("delete_btn", &MessageViewController::delete_message);
    return true;
}

void MessageViewController::wire(const std::string& child, void (MessageViewController::*answer)()) {
    auto control = view->getChildByName(child);
    // A missing button costs only that button: the trace names it and the row is still shown.
    if (!control) {
        trace("make_message : the row \"" + view->name() + "\" has no " + child);
        return;
    }
    // Clips with three or more frames also get the button setup, without a handler of its own; the
    // press itself is attached below for every kind of control.
    if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(control); clip && clip->totalFrames() >= 3)
        Util::setupButton(clip, nullptr, false);
    std::weak_ptr<MessageViewController> weak = weak_from_this();
    Util::simpleButton(control, [weak, answer] {
        // The locked pointer keeps the row alive until the answer method returns, even if that
        // method has the message center remove the row.
        if (auto s = weak.lock()) ((*s).*answer)();
    });
}

void MessageViewController::request_picture(const std::string& url, bool sender) {
    if (url.empty()) return;
    std::string why;
    // The address is tested before any request is made, so a refused one never reaches the asset
    // manager; the row is still built, only without that picture.
    if (!ArtAddress::resolve(url, &why)) {
        trace("make_message : the picture " + url + " is not asked for: " + why);
        return;
    }
    AssetDataObject request;
    request.parseURL(url);
    std::weak_ptr<MessageViewController> weak = weak_from_this();
    AssetManager::getInstance().getAssetFor(
        request, AssetRequester::make([weak, sender](const std::shared_ptr<rt::DisplayObject>& picture,
                                                     const std::string& address) {
            // A picture may arrive after the row has gone and is then simply ignored. The flag
            // captured with the callback decides which of the two boxes it goes into.
            auto s = weak.lock();
            if (!s) return;
            if (sender) s->sender_pic_loaded(picture, address);
            else s->item_pic_loaded(picture, address);
        }));
}

void MessageViewController::sender_pic_loaded(const std::shared_ptr<rt::DisplayObject>& picture, const std::string&) {
    auto holder = view ? box(view, "sender_pic") : nullptr;
    // A failed load or a row without this box leaves the place empty. Otherwise the picture is
    // fitted to 50 by 50 before it is added.
    if (!holder || !picture) return;
    Util::scaleAndCenterDisplayObject(picture, PIC_SIZE, PIC_SIZE);
    holder->addChild(picture);
}

void MessageViewController::item_pic_loaded(const std::shared_ptr<rt::DisplayObject>& picture, const std::string&) {
    auto holder = view ? box(view, "item_pic") : nullptr;
    if (!holder || !picture) return;
    Util::scaleAndCenterDisplayObject(picture, PIC_SIZE, PIC_SIZE);
    holder->addChild(picture);
}

// --- the row's state ---

bool MessageViewController::covered() const { return sending_ol && sending_ol->parent() == view.get(); }

bool MessageViewController::begin_answer() {
    // The same flag guards deleting and answering, so a message cannot be deleted while, say, its
    // purchase is still open. Only answer_failed and the two boutique complete methods clear it
    // again.
    if (answering_) {
        trace("message " + std::to_string(data->id) + " is already being answered; the press sends nothing");
        return false;
    }
    answering_ = true;
    set_buttons(false);
    return true;
}

void MessageViewController::answer_failed() {
    uncover();
    answering_ = false;
    set_buttons(true);
}

void MessageViewController::set_buttons(bool on) {
    if (!view) return;
    // The delete button is switched together with the answer button. Plain messages give an empty
    // name for the latter, which is skipped.
    for (const std::string& name : {button_for(data->type), std::string("delete_btn")}) {
        if (name.empty()) continue;
        auto control = view->getChildByName(name);
        if (!control) continue;
        if (on) {
            Util::enable_button(control);
            // With mouse children off, a press lands on the button itself and not on one of the
            // parts inside it. This is set again after each enabling.
            if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(control)) c->setMouseChildren(false);
        } else {
            Util::disable_button(control);
        }
    }
}

void MessageViewController::cover() {
    if (!view) return;
    // The overlay is made on first use and kept for later attempts on the same row. If the art
    // lacks it, the answer goes on uncovered, and begin_answer still blocks further presses.
    if (!sending_ol) sending_ol = MessageCenter::getInstance()->class_by_name(SENDING_OL);
    if (!sending_ol) {
        trace("cover : the message center's art holds no " + SENDING_OL);
        return;
    }
    view->addChild(sending_ol);
}

void MessageViewController::uncover() {
    // Testing covered first makes a second call harmless, which matters because some complete
    // methods uncover the row and then reach delete_message, which uncovers it again.
    if (covered()) view->removeChild(sending_ol.get());
}

// Needs a shared owner, as shared_from_this throws without one. The message center's
// delete_message takes the row off; the server is not told here.
void MessageViewController::remove_row() { MessageCenter::getInstance()->delete_message(shared_from_this()); }

void MessageViewController::finish_on_server() {
    delete_on_server(*data);
    remove_row();
}

std::function<void()> MessageViewController::later_on_server() const {
    // Captures the record and not the row, so the message can still be settled after the row has
    // been destroyed.
    return [record = data] { delete_on_server(*record); };
}

void MessageViewController::delete_on_server(const MessageDataObject& record) {
    // A client-made message is settled by its flag alone; no delete request goes out for it.
    if (record.client_generated) {
        forget(record);
        return;
    }
    if (auto dm = requests("delete on the server")) dm->delete_messages(std::to_string(record.id));
}

void MessageViewController::forget(const MessageDataObject& record) {
    // The flags are static, so they outlast the row and the record. Both boutique kinds share one
    // flag, and kinds not named here change nothing.
    if (record.type == TYPE_JOIN_TEAM) Tracker::deleted_message_join_team = true;
    else if (record.type == TYPE_BOUTIQUE_EARNINGS || record.type == TYPE_LAUNCH_BOUTIQUE)
        Tracker::deleted_message_boutique = true;
    else if (record.type == TYPE_FASHION_EARNINGS) Tracker::deleted_message_fashion_earnings = true;
    else if (record.type == TYPE_DAILY_FREE_ITEM) Tracker::deleted_message_daily_free_item = true;
}

namespace {

// An answer's end, for the row while it lives; once it has gone, only what
// the end does to the message itself (`orphan`) is done.
template <class Member>
std::function<void()> toRow(const std::weak_ptr<MessageViewController>& weak, Member member,
                            std::function<void()> orphan = {}) {
    // Exactly one side runs: the row's method while the row lives, else the orphan step. Fail
    // callbacks pass no orphan, so a failure that finds the row gone leaves the message alone.
    return [weak, member, orphan] {
        if (auto s = weak.lock()) ((*s).*member)();
        else if (orphan) orphan();
    };
}

} // namespace

// --- the answers ---

void MessageViewController::delete_message() {
    if (!begin_answer()) return;
    finish_on_server();
    // The row has already been handed over for removal here; the strong pointer held by the
    // calling press or reply keeps this object valid.
    uncover();
}

void MessageViewController::accept_gift() {
    auto dm = requests("accept_gift");
    if (!dm || !begin_answer()) return;
    // No callbacks are passed, so the row goes at once without waiting for an outcome. The message
    // id travels with this request, and no separate delete is sent from here.
    dm->accept_gift(std::to_string(data->id), data->item);
    remove_row();
}

void MessageViewController::buy_item_for_friend() {
    // The popup does the buying, so no request client is asked for here. The row stays covered
    // until the popup calls complete or fail.
    if (!begin_answer()) return;
    cover();
    std::weak_ptr<MessageViewController> weak = weak_from_this();
    std::function<void()> complete = toRow(weak, &MessageViewController::buy_item_complete, later_on_server());
    // The popup's fail callback carries an optional value that makes no difference here: every
    // failure just reopens the row.
    DataManager::FailCallback fail = [weak](std::optional<bool>) {
        if (auto s = weak.lock()) s->buy_item_fail(false);
    };
    Pop_Up::getInstance()->display_popup(Pop_Up::FRIEND_MESSAGE_BUY,
                                         {data->sender, data->item, item_pic_url, complete, fail});
}

void MessageViewController::buy_item_complete() { finish_on_server(); }

void MessageViewController::buy_item_fail(bool) { answer_failed(); }

void MessageViewController::give_item() {
    auto dm = requests("give_item");
    if (!dm || !begin_answer()) return;
    cover();
    std::weak_ptr<MessageViewController> weak = weak_from_this();
    // data->item is set for this kind, because build refuses the row otherwise. The gift goes to
    // the sender of the message, who asked for it.
    dm->give_to_friend(data->sender, data->item->id,
                       toRow(weak, &MessageViewController::give_item_complete, later_on_server()),
                       toRow(weak, &MessageViewController::give_item_fail));
}

void MessageViewController::give_item_complete() { finish_on_server(); }

void MessageViewController::give_item_fail() { answer_failed(); }

void MessageViewController::send_thank_you_perfume_gift() {
    auto dm = requests("send_thank_you_perfume_gift");
    if (!dm || !begin_answer()) return;
    cover();
    std::weak_ptr<MessageViewController> weak = weak_from_this();
    dm->send_thank_you_gift(
        data->sender, data->item->id,
        toRow(weak, &MessageViewController::send_thanks_complete, later_on_server()),
        toRow(weak, &MessageViewController::send_thanks_fail));
}

void MessageViewController::send_thanks_complete() { finish_on_server(); }

void MessageViewController::send_thanks_fail() { answer_failed(); }

void MessageViewController::add_to_a_list() {
    auto dm = requests("add_to_a_list");
    if (!dm || !begin_answer()) return;
    // Checked again although build did so, because the list may have changed since the row was
    // made. If the sender is on it by now, no invite is accepted and the message is just removed.
    if (UserData::getInstance()->check_a_list(data->sender)) {
        finish_on_server();
        return;
    }
    cover();
    std::weak_ptr<MessageViewController> weak = weak_from_this();
    // With the row gone, success must still do both things add_a_list_complete does outside the
    // row: settle the message and refresh the A-List.
    auto orphan = later_on_server();
    dm->accept_a_list_invite(data->sender, data->sender_name,
                             toRow(weak, &MessageViewController::add_a_list_complete,
                                   [orphan] {
                                       orphan();
                                       MessageCenter::getInstance()->update_a_list();
                                   }),
                             toRow(weak, &MessageViewController::add_a_list_fail));
}

void MessageViewController::add_a_list_complete() {
    uncover();
    finish_on_server();
    MessageCenter::getInstance()->update_a_list();
}

void MessageViewController::add_a_list_fail() { answer_failed(); }

void MessageViewController::accept_a_list_reward() {
    auto dm = requests("accept_a_list_reward");
    if (!dm || !begin_answer()) return;
    // This is a different test from the check_a_list used in build. When it already holds, the
    // reward request is skipped and the message is removed.
    if (UserData::getInstance()->check_a_lists_on(data->sender)) {
        finish_on_server();
        return;
    }
    cover();
    std::weak_ptr<MessageViewController> weak = weak_from_this();
    dm->accept_a_list_reward(data->sender,
                             toRow(weak, &MessageViewController::accept_a_list_reward_complete, later_on_server()),
                             toRow(weak, &MessageViewController::accept_a_list_reward_fail));
}

void MessageViewController::accept_a_list_reward_complete() {
    uncover();
    finish_on_server();
}

void MessageViewController::accept_a_list_reward_fail() { answer_failed(); }

// Not an answer: the message stays and the buttons are not locked. The preloader shown here is
// hidden by the reply, whether or not the row still exists.
void MessageViewController::show_looks() {
    auto dm = requests("show_looks");
    if (!dm) return;
    if (auto shell = MainViewController::getInstance()) shell->show_preloader();
    std::weak_ptr<MessageViewController> weak = weak_from_this();
    dm->get_a_lister_looks_xml(data->sender, [weak](const rt::XmlDocument& looks) {
        if (auto s = weak.lock()) {
            s->set_a_lister_looks_xml(looks);
            return;
        }
        // The row has gone meanwhile: the preloader goes all the same.
        if (auto shell = MainViewController::getInstance()) shell->hide_preloader();
    });
}

void MessageViewController::set_a_lister_looks_xml(const rt::XmlDocument& looks) {
    // Hidden first, so that neither the alert nor the early return leaves the preloader standing.
    if (auto shell = MainViewController::getInstance()) shell->hide_preloader();
    // An empty document and a root without children both count as having no looks; the message
    // center then stays open under the alert. Otherwise it closes and the runway receives the
    // looks.
    if (looks.empty() || looks.root().children().empty()) {
        Pop_Up::getInstance()->alert(data->sender_name + " hasn't entered any looks in this week's challenge yet!");
        return;
    }
    MessageCenter::getInstance()->close();
    Runway::getInstance()->a_lister_xml = looks;
    trace("set_a_lister_looks_xml : the looks are kept for the runway; its A-Lister preview is not part of this "
          "build yet");
}

void MessageViewController::share_heart() {
    if (!begin_answer()) return;
    // Shares the heart picture that build wrote into the record. Nothing reports back, so the
    // message is finished straight away.
    FacebookConnector::share_heart(data->itemPng);
    finish_on_server();
}

void MessageViewController::greet_friend() {
    auto dm = requests("greet_friend");
    if (!dm || !begin_answer()) return;
    // As with accept_gift, the id goes with the request and only the row is removed here.
    dm->greet_friend(data->id);
    remove_row();
}

void MessageViewController::accept_daily_free_item() {
    if (!begin_answer()) return;
    // The message is finished as soon as the popup has been asked for, without waiting for what
    // the player does in it.
    if (auto shell = MainViewController::getInstance()) shell->open_free_item_popup();
    finish_on_server();
}

void MessageViewController::join_team() {
    if (!begin_answer()) return;
    MessageCenter::getInstance()->show_team();
    finish_on_server();
}

void MessageViewController::share_join() {
    if (!begin_answer()) return;
    // The name and picture come from the team that build stored in the record, so no second lookup
    // is made.
    if (data->team) FacebookConnector::share_team(data->team->name, data->team->large_url);
    finish_on_server();
}

namespace {

// Takes the row's own share out of the pending reward again, leaving what
// other rewards put there.
void dropShare(std::int64_t share) {
    auto user = UserData::getInstance();
    // Held at zero in case the pending reward shrank meanwhile: with 40 left and a share of 100,
    // the result is 0 and not -60.
    user->pending_fcash_reward = std::max<std::int64_t>(0, user->pending_fcash_reward - share);
}

} // namespace

void MessageViewController::get_boutique_earnings() {
    auto dm = requests("get_boutique_earnings");
    if (!dm || !begin_answer()) return;
    cover();
    auto user = UserData::getInstance();
    // The expected earnings join whatever reward is already pending. On
    // success the request client adds the amount the server paid; the
    // expected share then goes again, so the pending reward holds the
    // other rewards and the paid amount. A failure takes only the share out.
    const std::int64_t share = std::max<std::int64_t>(0, user->boutique_earnings);
    // With 30 pending and 100 expected, this gives 130. If the server pays 90 the total becomes
    // 220, and dropping the share leaves 120, which is 30 plus 90. After a failure, 130 less 100
    // is 30 again.
    user->pending_fcash_reward += share;
    std::weak_ptr<MessageViewController> weak = weak_from_this();
    auto record = data;
    dm->get_boutique_earnings(
        [weak, record, share] {
            // Runs before the row is looked for, so the pending reward is put right even if the
            // row has gone. The share is captured by value because boutique_earnings may have
            // changed by the time the reply comes.
            dropShare(share);
            if (auto s = weak.lock()) s->get_boutique_earnings_complete();
            else forget(*record);
        },
        [weak, share] {
            dropShare(share);
            if (auto s = weak.lock()) s->get_boutique_earnings_fail();
        });
}

void MessageViewController::get_boutique_earnings_complete() {
    uncover();
    // delete_message begins with begin_answer, which would refuse while the flag is still set from
    // the earnings request, and the row would stay. Clearing it here lets the deletion take over.
    answering_ = false;
    delete_message();
}

void MessageViewController::get_boutique_earnings_fail() { answer_failed(); }

void MessageViewController::launch_boutique() {
    auto dm = requests("launch_boutique");
    if (!dm || !begin_answer()) return;
    cover();
    std::weak_ptr<MessageViewController> weak = weak_from_this();
    auto record = data;
    // If the row has gone by the time of success, only the boutique flag is set, through the
    // captured record; a failure then does nothing.
    dm->set_boutique_active(toRow(weak, &MessageViewController::launch_boutique_complete, [record] { forget(*record); }),
                            toRow(weak, &MessageViewController::launch_boutique_fail));
}

void MessageViewController::launch_boutique_complete() {
    uncover();
    // Cleared for the same reason as after the earnings: delete_message has to get past
    // begin_answer.
    answering_ = false;
    delete_message();
}

void MessageViewController::launch_boutique_fail() { answer_failed(); }

} // namespace game
