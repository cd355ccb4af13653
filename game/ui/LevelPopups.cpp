// The level popups, the Fast Pass offers and the three-day reward of the
// popup manager.
//
// A Fast Pass buys the points still missing for a level, one ZuzadivIder a
// point. The offer keeps what the player wanted (an item, or the flight to
// the second city); the points purchase raises the level at the next balance
// report, the level popup of the new level opens, and its set-up carries the
// wish out (level_up_pending_action).
#include "game/ui/Pop_Up.h"
#include "game/ui/PopupControls.h"

#include "game/data/DataManager.h"
#include "game/data/Decor.h"
#include "game/data/Item.h"
#include "game/data/UserData.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/InputEvents.h"
#include "rt/display/MovieClip.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/Neighbours.h"
#include "game/sound/SoundEffectManager.h"
#include "game/ui/PelletFactory.h"
#include "game/util/Tracer.h"

#include <algorithm>
#include <optional>

namespace game {

namespace {

std::shared_ptr<rt::TextField> textOf(const std::shared_ptr<rt::MovieClip>& p, const char* name) {
    return std::dynamic_pointer_cast<rt::TextField>(p->getChildByName(name));
}

std::shared_ptr<rt::MovieClip> clipOf(const std::shared_ptr<rt::MovieClip>& p, const char* name) {
    return std::dynamic_pointer_cast<rt::MovieClip>(p->getChildByName(name));
}

void setVisible(const std::shared_ptr<rt::MovieClip>& p, const char* name, bool shown) {
    if (auto c = p->getChildByName(name)) c->setVisible(shown);
}

void showFrame(const std::shared_ptr<rt::MovieClip>& p, const char* name, int frame) {
    if (auto c = clipOf(p, name)) c->gotoAndStop(frame);
}

// The text in Arial bold (at `size` when given).
void setArialBold(const std::shared_ptr<rt::TextField>& field, const std::string& text, double size = 0) {
    if (!field) return;
    rt::TextFormat f;
    f.font = "arial";
    f.bold = true;
    if (size > 0) f.size = size;
    field->setDefaultTextFormat(f);
    field->setText(text);
}

// "1 point", else "N points".
std::string pointsText(std::int64_t n) { return n == 1 ? std::string("1 point") : std::to_string(n) + " points"; }

// The item or decor an argument carries, or nothing.
std::shared_ptr<PurchasableObject> articleOf(const Pop_Up::Args& args, std::size_t at) {
    if (args.size() <= at) return nullptr;
    const std::any& a = args[at];
    if (auto* i = std::any_cast<ItemPtr>(&a)) return *i;
    if (auto* d = std::any_cast<DecorPtr>(&a)) return *d;
    if (auto* o = std::any_cast<std::shared_ptr<PurchasableObject>>(&a)) return *o;
    return nullptr;
}

// The level of an argument: an article's, or a whole number given as it is.
std::optional<std::int64_t> levelOf(const Pop_Up::Args& args, std::size_t at) {
    if (auto po = articleOf(args, at)) return po->level;
    if (args.size() <= at) return std::nullopt;
    if (auto* n = std::any_cast<std::int64_t>(&args[at])) return *n;
    if (auto* n = std::any_cast<int>(&args[at])) return *n;
    return std::nullopt;
}

std::string textArg(const Pop_Up::Args& args, std::size_t at) {
    if (args.size() <= at) return {};
    auto* t = std::any_cast<std::string>(&args[at]);
    return t ? *t : std::string();
}

// The popups' tap (acting only while the popup is on screen), handing `fn` the control tapped.
void onTap(const std::shared_ptr<rt::DisplayObject>& control, const char* key,
           std::function<void(const std::shared_ptr<rt::DisplayObject>&)> fn) {
    std::weak_ptr<rt::DisplayObject> weak = control;
    PopupControls::onTap(control, key, [weak, fn] {
        if (auto c = weak.lock()) fn(c);
    });
}

// No second Fast Pass while one is on its way: what waits for the first
// stays as it is.
bool fastPassFree(const DataManager& dm) {
    if (!dm.buyingPoints()) return true;
    Tracer::out("Pop_Up > Fast Pass : another one is on its way; nothing is bought");
    return false;
}

} // namespace

void Pop_Up::registerLevelSetUps() {
    std::weak_ptr<Pop_Up> weak = weak_from_this();
    auto bind = [weak](void (Pop_Up::*setUp)(const std::shared_ptr<rt::MovieClip>&, const Args&)) {
        return [weak, setUp](const std::shared_ptr<rt::MovieClip>& p, const Args& a) {
            if (auto self = weak.lock()) (self.get()->*setUp)(p, a);
        };
    };
    for (const auto& key : {LEVEL_3, LEVEL_4, LEVEL_5, LEVEL_6, LEVEL_7, LEVEL_8, LEVEL_9, LEVEL_PARIS})
        registerSetUp(key, bind(&Pop_Up::setup_level_popup));
    registerSetUp(LEVEL_UP, bind(&Pop_Up::setup_level_up));
    registerSetUp(LEVEL_TOO_LOW, bind(&Pop_Up::setup_level_too_low));
    registerSetUp(LEVEL_TOO_LOW_FIRST_TIME, bind(&Pop_Up::setup_level_too_low_first_time));
    registerSetUp(PARIS_LEVEL_LOW, bind(&Pop_Up::setup_paris_insufficient_level));
    registerSetUp(THREE_DAY_REWARD, bind(&Pop_Up::setup_three_day_reward));
}

namespace {

// share_mc closes its popup and shares the level; skip_mc closes it.
void wireShareAndSkip(const std::shared_ptr<Pop_Up>& popups, const std::shared_ptr<rt::MovieClip>& p) {
    std::weak_ptr<Pop_Up> weak = popups;
    onTap(p->getChildByName("share_mc"), "level:share", [weak](const std::shared_ptr<rt::DisplayObject>& c) {
        if (auto s = weak.lock()) s->remove_pop_up(c);
        Neighbours::call(Neighbours::get().shareLevel, "the social network's level share");
    });
    popups->wireClose(p->getChildByName("skip_mc"));
}

} // namespace

// --- the level popups ---

void Pop_Up::setup_level_popup(const std::shared_ptr<rt::MovieClip>& p, const Args&) {
    wireShareAndSkip(shared_from_this(), p);
    level_up_pending_action();
}

void Pop_Up::setup_level_up(const std::shared_ptr<rt::MovieClip>& p, const Args& args) {
    bool welcome = false;
    if (!args.empty())
        if (auto* w = std::any_cast<bool>(&args[0])) welcome = *w;
    // At the middle of the stage, whatever the layer's own origin.
    if (auto* layer = p->parent()) {
        p->setX(Constants::STAGE_WIDTH / 2.0 - layer->x());
        p->setY(Constants::SCREEN_HEIGHT / 2.0 - layer->y());
    }
    wireShareAndSkip(shared_from_this(), p);
    auto user = UserData::getInstance();
    auto levelText = textOf(p, "level_txt");
    if (!welcome) {
        if (levelText)
            levelText->setText("You have reached Level " + std::to_string(user->level) + " and earned " +
                               std::to_string(Constants::LEVEL_UP_REWARD) + " Zuzadiv Ider !");
        showFrame(p, "bottom_text", user->level == Constants::PARIS_LEVEL ? 2 : 1);
        setVisible(p, "welcome_mc", false);
    } else if (user->offline_leveling_reward > 0 && user->level > 0) {
        if (levelText)
            levelText->setText("You are now Level " + std::to_string(user->level) + ", and have earned " +
                               std::to_string(user->offline_leveling_reward) + " Zuzadiv Ider !");
        showFrame(p, "bottom_text", 3);
        setVisible(p, "welcome_mc", false);
    } else {
        // The plain welcome: the symbol's close_mc closes it.
        if (levelText) levelText->setText("");
        if (auto thanks = p->getChildByName("thanks_txt")) thanks->setY(-135);
        for (const char* name : {"congratulations_mc", "share_mc", "skip_mc"}) setVisible(p, name, false);
        bool first = user->first_time_visit();
        showFrame(p, "bottom_text", first ? 4 : 3);
        setVisible(p, "welcome_mc", first);
    }
    level_up_pending_action();
}

void Pop_Up::level_up_pending_action() {
    if (pending_item_purchase) {
        auto article = std::move(pending_item_purchase);
        pending_item_purchase.reset();
        auto dm = DataManager::getInstance();
        if (!dm) {
            Tracer::out("Pop_Up > level_up_pending_action : no request client for the pending purchase");
            return;
        }
        // Bought as its buy popup would; the answer speaks through the shopping popups.
        if (auto decor = std::dynamic_pointer_cast<Decor>(article)) dm->buy_decor(decor);
        else if (auto item = std::dynamic_pointer_cast<Item>(article)) dm->buy_item(item);
        else Tracer::out("Pop_Up > level_up_pending_action : the pending purchase is neither an item nor decor");
        return;
    }
    if (pending_flight) {
        pending_flight = false;
        // The level popup stays on screen through the flight and the arrival.
        if (popup) popup->props().setFlag("no_remove", true);
        Neighbours::call(Neighbours::get().parisLoadZoom, "the flight to the second city");
    }
}

// --- the Fast Pass offers ---

void Pop_Up::setup_level_too_low(const std::shared_ptr<rt::MovieClip>& p, const Args& args) {
    std::string type = textArg(args, 0);
    auto article = articleOf(args, 1);
    auto user = UserData::getInstance();
    if (user->shopping_welcome) {
        // No Fast Pass during the shopping welcome: only the level it takes.
        remove_current_pop_up();
        display_popup(LEVEL_TOO_LOW_FIRST_TIME, args);
        return;
    }
    wireClose(p->getChildByName("skip_btn"));
    if (!article) {
        Tracer::out("Pop_Up > setup_level_too_low : no item to offer a Fast Pass for");
        return;
    }
    std::int64_t price = article->level * 1000 - user->points;
    setArialBold(textOf(p, "points_txt"),
                 "*Your Fast Pass to get to this level is " + std::to_string(price) + " ZuzadivIder");
    showFrame(p, "level_txt", 1);
    std::weak_ptr<Pop_Up> weak = weak_from_this();
    onTap(p->getChildByName("buy_fast_pass"), "level_too_low:buy",
          [weak, article, price](const std::shared_ptr<rt::DisplayObject>& c) {
              auto s = weak.lock();
              if (!s) return;
              s->remove_pop_up(c);
              if (price <= 0) {
                  // The points are there already; the level follows with the next report.
                  Tracer::out("Pop_Up > level_too_low : no points are missing; nothing to buy");
                  return;
              }
              if (price > UserData::getInstance()->fcash) {
                  s->display_popup(NEED_MORE_CASH);
                  return;
              }
              auto dm = DataManager::getInstance();
              if (!dm || !fastPassFree(*dm)) return;
              s->pending_item_purchase = article;
              dm->buy_points(price);
          });
}

void Pop_Up::setup_level_too_low_first_time(const std::shared_ptr<rt::MovieClip>& p, const Args& args) {
    wireClose(p->getChildByName("ok_btn"));
    std::string level = std::to_string(levelOf(args, 1).value_or(0));
    setArialBold(textOf(p, "level_txt"),
                 textArg(args, 0) == "paris" ? "You need to be level " + level + " to fly to Paris."
                                             : "You need to be level " + level + " to buy this item.",
                 30);
}

void Pop_Up::setup_paris_insufficient_level(const std::shared_ptr<rt::MovieClip>& p, const Args&) {
    std::int64_t missing = std::int64_t(Constants::PARIS_LEVEL) * 1000 - UserData::getInstance()->points;
    setArialBold(textOf(p, "points_txt"), "Oops, you need " + pointsText(missing) +
                                              " to\u00a0fly to\u00a0Dudazaz Oduzu!");
    std::weak_ptr<Pop_Up> weak = weak_from_this();
    // No check of the balance here: the server's refusal says so.
    onTap(p->getChildByName("buy_fast_pass"), "paris_insufficient_level:buy",
          [weak, missing](const std::shared_ptr<rt::DisplayObject>& c) {
              auto s = weak.lock();
              if (!s) return;
              s->remove_pop_up(c);
              if (missing <= 0) {
                  Tracer::out("Pop_Up > paris_insufficient_level : no points are missing; nothing to buy");
                  return;
              }
              auto dm = DataManager::getInstance();
              if (!dm || !fastPassFree(*dm)) return;
              s->pending_flight = true;
              dm->buy_points(missing);
          });
}

// --- the three-day reward ---

void Pop_Up::setup_three_day_reward(const std::shared_ptr<rt::MovieClip>& p, const Args&) {
    std::int64_t days = UserData::getInstance()->three_day_reward_days;
    int frame = int(std::clamp<std::int64_t>(days, 1, 3));
    showFrame(p, "bg", frame);
    showFrame(p, "text", frame);
    wireClose(p->getChildByName("ok_btn"));
    if (days != 3) return;
    // Withheld from the shown balance at start-up until this pellet is collected.
    PelletFactory::make_cash_pellet(Constants::THREE_DAY_REWARD, 1);
    SoundEffectManager::getInstance().play_sound("Chime.mp3", 0.75);
}

} // namespace game
