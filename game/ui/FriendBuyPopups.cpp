// Buying an item as a gift: the friend picker ("friend_buy"), the purchase
// of an item a friend asked for in a message ("friend_message_buy"), their
// answers ("friend_buy_confirm", "friend_already_has"), and the notice of a
// worn item that is not for sale ("birthday_dress").
#include "game/ui/Pop_Up.h"

#include "rt/art/Loader.h"
#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/Friend.h"
#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "rt/display/Sprite.h"
#include "game/main/MainViewController.h"
#include "game/ui/ImageLoader.h"
#include "rt/ui/List.h"
#include "game/ui/PopupControls.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

namespace game {

namespace {

using C = PopupControls;

const std::string kSelectFriendText = "Oops!  Please select a friend first!";
// The list control inside the picker's list frame, a little in from its rounded edge.
constexpr double kListInset = 6, kFrameWidth = 330, kFrameHeight = 240, kRowHeight = 60, kIconSide = 50;

// std::any matches only the exact type it holds, so an ItemPtr is not found by asking for the base
// pointer; each accepted type is tried in turn. A position past the end, such as 1 with a single
// argument, gives null.
std::shared_ptr<PurchasableObject> articleOf(const Pop_Up::Args& args, std::size_t at = 0) {
    if (args.size() <= at) return nullptr;
    const auto& a = args[at];
    if (auto* i = std::any_cast<ItemPtr>(&a)) return *i;
    if (auto* d = std::any_cast<DecorPtr>(&a)) return *d;
    if (auto* po = std::any_cast<std::shared_ptr<PurchasableObject>>(&a)) return *po;
    return nullptr;
}

// A missing argument or one of another type gives T's default: an empty string, or an empty
// std::function that tests false. A lambda has to be wrapped in the exact std::function type by
// whoever passes it, or it is not found here.
template <class T> T argOf(const Pop_Up::Args& args, std::size_t at) {
    if (args.size() <= at) return T{};
    if (auto* v = std::any_cast<T>(&args[at])) return *v;
    return T{};
}

// As with articles, the exact pointer type counts. A picture of a class not listed here must be
// passed as a DisplayObject pointer to be recognised.
std::shared_ptr<rt::DisplayObject> pictureArg(const Pop_Up::Args& args, std::size_t at) {
    if (args.size() <= at) return nullptr;
    const auto& a = args[at];
    if (auto* p = std::any_cast<std::shared_ptr<rt::DisplayObject>>(&a)) return *p;
    if (auto* p = std::any_cast<std::shared_ptr<rt::DisplayObjectContainer>>(&a)) return *p;
    if (auto* p = std::any_cast<std::shared_ptr<rt::Sprite>>(&a)) return *p;
    if (auto* p = std::any_cast<std::shared_ptr<rt::MovieClip>>(&a)) return *p;
    return nullptr;
}

// A friend's row icon: the game assets' picture frame with an empty
// container, into which the friend's profile picture comes fitted to 50 by 50.
std::shared_ptr<rt::DisplayObject> friendIcon(const Friend& f) {
    auto view = MainViewController::getInstance();
    auto icon = view ? std::dynamic_pointer_cast<rt::DisplayObjectContainer>(view->get_game_asset("friend_img_loader"))
                     : nullptr;
    // Without the frame art a bare sprite takes its place, so the row can still show the friend's
    // picture.
    if (!icon) icon = std::make_shared<rt::Sprite>();
    auto holder = std::make_shared<rt::Sprite>();
    holder->setName("picture");
    icon->addChild(holder);
    // ImageLoader holds its container weakly. The icon owns the holder as a child, so a picture
    // that arrives after the row has been discarded is dropped.
    ImageLoader::create(f.pic(), holder, kIconSide, kIconSide);
    return icon;
}

std::shared_ptr<rt::List> friendList(const std::shared_ptr<rt::DisplayObjectContainer>& frame) {
    // The inset is taken off both sides: 330 - 12 = 318 wide and 240 - 12 = 228 high. With rows of
    // 60, a little under four show at once.
    auto list = rt::List::create(kFrameWidth - 2 * kListInset, kFrameHeight - 2 * kListInset);
    list->setName("list");
    list->setX(kListInset);
    list->setY(kListInset);
    // The label and icon field names must match the keys setup_friend_buy puts in each row.
    list->setLabelField("name");
    list->setRowHeight(kRowHeight);
    list->setIconField("iconSource");
    // Without a frame the list is still returned, but it is attached to nothing.
    if (frame) frame->addChild(list);
    return list;
}

} // namespace

void Pop_Up::registerShoppingSetUps() {
    // The set-ups are registered with this same manager, so they hold it weakly to avoid a cycle.
    // weak_from_this needs a shared_ptr owner to exist already, so this cannot be called from the
    // constructor.
    std::weak_ptr<Pop_Up> weak = weak_from_this();
    // Turns a member function into a set-up that does nothing once the manager has gone.
    auto member = [weak](void (Pop_Up::*fn)(const std::shared_ptr<rt::MovieClip>&, const Args&)) {
        return [weak, fn](const std::shared_ptr<rt::MovieClip>& p, const Args& a) {
            if (auto self = weak.lock()) ((*self).*fn)(p, a);
        };
    };
    registerSetUp(FRIEND_BUY, member(&Pop_Up::setup_friend_buy));
    registerSetUp(FRIEND_MESSAGE_BUY, member(&Pop_Up::setup_friend_message_buy));
    registerSetUp(BOUTIQUE_DIRECTORY, member(&Pop_Up::setup_boutique_directory));
    // Answers whose one button closes them.
    auto closedBy = [weak](const char* control) {
        // The control's name is captured as a bare pointer, so it must outlive the registration;
        // the string literals passed below do.
        return [weak, control](const std::shared_ptr<rt::MovieClip>& p, const Args&) {
            if (auto self = weak.lock()) self->wireClose(p->getChildByName(control));
        };
    };
    registerSetUp(FRIEND_BUY_CONFIRM, closedBy("ok_btn"));
    registerSetUp(FRIEND_ALREADY_HAS, closedBy("ok_btn"));
    registerSetUp(BIRTHDAY_DRESS, closedBy("skip_mc"));
}

// Takes the article first and, optionally, a ready picture second. The friend is chosen in the
// list, and the choice is read only when the buy button is tapped.
void Pop_Up::setup_friend_buy(const std::shared_ptr<rt::MovieClip>& p, const Args& args) {
    p->setName("friend_popup");
    auto item = articleOf(args);
    // With no article the rest is left as the art has it: no friend list is made and the buy
    // button gets no action.
    if (!item) {
        Tracer::out("Pop_Up > setup_friend_buy : nothing to buy");
        return;
    }
    if (auto h = C::field(p, "header_text")) h->setText(item->name);
    // A picture handed over by the opener is used as it is; otherwise start_picture gets the
    // arguments to work from.
    if (auto picture = pictureArg(args, 1)) {
        if (auto box = C::container(p, "swfContainer")) box->addChild(picture);
    } else {
        start_picture(p, args, true);
    }
    auto list = friendList(C::container(p, "list_box"));
    // When the friends have not been set the list stays empty, and a tap on buy then ends in the
    // request to select a friend.
    if (const auto& friends = UserData::getInstance()->app_friends)
        for (const auto& f : *friends) {
            if (!f) continue;
            // The tap handler reads the id back as std::string, so it must be stored as exactly
            // that type; any other would count as no selection.
            list->addItem({{"name", f->name}, {"id", f->user_id}, {"iconSource", friendIcon(*f)}});
        }
    auto buy = C::container(p, "buy_fcash_btn");
    if (auto price = C::field(buy, "price_txt")) price->setText(std::to_string(item->price));
    std::weak_ptr<Pop_Up> weak = weak_from_this();
    std::weak_ptr<rt::DisplayObject> weakBuy = buy;
    std::weak_ptr<rt::List> weakList = list;
    // The item is held strongly so that it is still there for the purchase after the popup has
    // closed. The button and the list are held weakly, since the handler hangs on the button.
    C::onTap(buy, "friend_buy:buy", [weak, weakBuy, weakList, item] {
        auto s = weak.lock();
        auto b = weakBuy.lock();
        auto l = weakList.lock();
        if (!s || !b) return;
        const rt::ListItem* row = l ? l->selectedItem() : nullptr;
        // No list, no selected row and a row without a text id all come out as null here, and the
        // popup then stays open for another try.
        auto id = row && row->count("id") ? std::any_cast<std::string>(&row->at("id")) : nullptr;
        if (!id) {
            s->alert(kSelectFriendText);
            return;
        }
        // id points into the list's row, which may go when the popup is removed, so the text is
        // copied first.
        std::string friendId = *id;
        s->remove_pop_up(b);
        if (auto dm = DataManager::getInstance()) dm->buy_for_friend(friendId, item);
    });
}

// Takes, in order, the friend's id, the article, the address of its picture, and the callbacks for
// success and failure.
void Pop_Up::setup_friend_message_buy(const std::shared_ptr<rt::MovieClip>& p, const Args& args) {
    auto friendId = argOf<std::string>(args, 0);
    auto item = articleOf(args, 1);
    auto itemPng = argOf<std::string>(args, 2);
    auto complete = argOf<std::function<void()>>(args, 3);
    auto fail = argOf<DataManager::FailCallback>(args, 4);
    std::weak_ptr<Pop_Up> weak = weak_from_this();
    // Closing is not buying: the friend's request stays. The manager's own
    // close is replaced, so that a second tap cannot answer twice.
    if (auto close = p->getChildByName("close_mc")) {
        // The close button is wired before the article is checked, so a popup without an article
        // can still be closed and still gives its answer.
        close->removeListenersOf(this);
        std::weak_ptr<rt::DisplayObject> weakClose = close;
        C::onTap(close, "friend_message_buy:close", [weak, weakClose, fail] {
            auto s = weak.lock();
            auto c = weakClose.lock();
            if (!s || !c) return;
            s->remove_pop_up(c);
            // The answer is given after the popup has been removed, so the callback runs with it
            // already closed.
            if (fail) fail(false);
        });
    }
    if (!item) {
        Tracer::out("Pop_Up > setup_friend_message_buy : nothing to buy");
        return;
    }
    if (auto h = C::field(p, "header_text")) h->setText(item->name);
    if (auto image = C::container(p, "image")) {
        // The picture can arrive after the popup has gone, so its box is held weakly and a late or
        // failed picture is ignored.
        std::weak_ptr<rt::DisplayObjectContainer> weakImage = image;
        C::loadPicture(pictureLoads(), itemPng, [weakImage](std::shared_ptr<rt::Loader> picture) {
            auto i = weakImage.lock();
            if (!picture || !i) return;
            Util::scaleAndCenterDisplayObject(picture, 162, 182);
            i->addChild(picture);
        });
    }
    auto buy = C::container(p, "buy_fcash_btn");
    if (auto price = C::field(buy, "price_txt")) price->setText(std::to_string(item->price));
    std::weak_ptr<rt::DisplayObject> weakBuy = buy;
    // The values are copied into the handler because args is only a reference passed to the
    // set-up, while the tap comes later. Unlike the picker, this purchase passes both callbacks
    // on, so the opener learns the outcome from the client.
    C::onTap(buy, "friend_message_buy:buy", [weak, weakBuy, friendId, item, complete, fail] {
        auto s = weak.lock();
        auto b = weakBuy.lock();
        if (!s || !b) return;
        s->remove_pop_up(b);
        if (auto dm = DataManager::getInstance()) dm->buy_for_friend(friendId, item, complete, fail);
    });
}

} // namespace game
