/*
 * Wires the photo caption editors and the look confirmations to their buttons. A caption editor
 * reads its field, closes and hands the text to the caller's call-back. A confirmation calls lend
 * to move the dressed figure into the popup, and its buttons lead to close, which gives the figure
 * back, removes the popup, saves the look picture and may go on to the runway. One shared Lent
 * record carries the figure's old place and the closed flag between these steps.
 */
#include "game/ui/PhotoPopups.h"

#include "game/avatar/AvatarController.h"
#include "game/avatar/PNGGenerator.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/Neighbours.h"
#include "game/runway/Runway.h"
#include "game/ui/PhotoSave.h"
#include "game/ui/Pop_Up.h"
#include "game/util/Tracer.h"
#include "game/util/Util.h"

#include <algorithm>
#include <any>

namespace game {

namespace {

// The figure lent to an open confirmation, and where it came from.
struct Lent {
    // All links are weak: an open confirmation must not keep the figure or the screen it came from
    // alive. The index stays -1 when the figure had no parent.
    std::weak_ptr<rt::DisplayObject> view;
    std::weak_ptr<AvatarController> avatar;
    std::weak_ptr<rt::DisplayObjectContainer> parent;
    std::weak_ptr<rt::DisplayObjectContainer> container;
    int index = -1;
    double scaleX = 1, scaleY = 1, x = 0, y = 0;
    bool closed = false;
};

const char* const kLentKey = "photo_popups:lent";

std::shared_ptr<Lent> lend(const std::shared_ptr<rt::MovieClip>& popup) {
    auto lent = std::make_shared<Lent>();
    auto& slot = Neighbours::get().figureBeingDressed;
    if (!slot) {
        Neighbours::missing("the figure being dressed (the wardrobe panel)");
        return lent;
    }
    auto figure = slot();
    // Set before the checks below, so a popup without a model_container still saves the look
    // picture when it closes.
    lent->avatar = figure.avatar;
    auto container = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(popup->getChildByName("model_container"));
    auto view = figure.view;
    if (!view || !container) {
        Tracer::out(std::string("PhotoPopups > setup_enter_look_confirm : ") +
                    (view ? "the popup has no model_container" : "no figure is being dressed"));
        return lent;
    }
    lent->view = view;
    lent->container = container;
    // A figure still lent to another confirmation keeps the home it had
    // before that one: it goes back there, not into the other popup.
    std::shared_ptr<Lent> earlier;
    // The figure holds its record weakly; the tap handlers of the popup keep it alive, so a record
    // whose popup is gone no longer locks.
    if (auto* e = view->props().get<std::weak_ptr<Lent>>(kLentKey)) earlier = e->lock();
    if (earlier && !earlier->closed && view->parent() == earlier->container.lock().get()) {
        // Copying the earlier home stops the offsets from adding up. In the dressing room a figure
        // from x 100 stands at 160 in the first popup; read from the view, the second would put it
        // at 220 and later return it to 160.
        lent->parent = earlier->parent;
        lent->index = earlier->index;
        lent->scaleX = earlier->scaleX;
        lent->scaleY = earlier->scaleY;
        lent->x = earlier->x;
        lent->y = earlier->y;
    } else {
        // The parent and index must be read before addChild below, which moves the figure out of
        // that parent.
        lent->parent = view->parentPtr();
        if (auto p = lent->parent.lock()) lent->index = p->getChildIndex(view.get());
        lent->scaleX = view->scaleX();
        lent->scaleY = view->scaleY();
        lent->x = view->x();
        lent->y = view->y();
    }
    view->props().set(kLentKey, std::weak_ptr<Lent>(lent));

    const bool boutique = Main::getInstance()->current_section == Constants::SECTION_MY_BOUTIQUE;
    const double scale = boutique ? PhotoPopups::MY_BOUTIQUE_SCALE : PhotoPopups::DRESSING_ROOM_SCALE;
    view->setScaleX(scale);
    view->setScaleY(scale);
    view->setX(lent->x + (boutique ? PhotoPopups::MY_BOUTIQUE_DX : PhotoPopups::DRESSING_ROOM_DX));
    view->setY(lent->y + (boutique ? PhotoPopups::MY_BOUTIQUE_DY : PhotoPopups::DRESSING_ROOM_DY));
    container->addChild(view);
    return lent;
}

// The figure goes back where it was, as it was: the screen it came from
// goes on showing it (My Boutique stays open after the confirmation).
void giveBack(Lent& lent) {
    auto view = lent.view.lock();
    auto container = lent.container.lock();
    // If a later confirmation has taken the figure over, its parent is that popup's container;
    // this record then leaves it alone, and the later one brings it home.
    if (!view || !container || view->parent() != container.get()) return;
    auto parent = lent.parent.lock();
    if (!parent) {
        container->removeChild(view.get());
        return;
    }
    // The old parent may have lost children meanwhile: an index of 5 with 3 children left becomes
    // 3, on top of them. An index of -1 becomes 0.
    parent->addChildAt(view, std::clamp(lent.index, 0, parent->numChildren()));
    view->setScaleX(lent.scaleX);
    view->setScaleY(lent.scaleY);
    view->setX(lent.x);
    view->setY(lent.y);
}

void showSplash() {
    auto main = Main::getInstance();
    auto splash = main->art("mc_splash");
    if (!splash) {
        Tracer::out("PhotoPopups > close : no splash cover");
        return;
    }
    main->addChild(splash); // above all of Main's children
    splash->setVisible(true);
}

void close(const std::shared_ptr<Lent>& lent, const std::shared_ptr<rt::DisplayObject>& control, bool openRunway) {
    // Both buttons of a confirmation share this record, so only the first tap closes it and saves
    // a picture.
    if (lent->closed) return;
    lent->closed = true;
    if (openRunway) showSplash();
    // The figure leaves before the popup is removed, or it would go off the screen inside the
    // popup's container.
    giveBack(*lent);
    Pop_Up::getInstance()->remove_pop_up(control);
    if (auto avatar = lent->avatar.lock())
        PhotoSave::getInstance()->save(PNGGenerator::generate_look_bitmap(avatar), PhotoSave::LOOK_PREFIX);
    else Tracer::out("PhotoPopups > close : no figure, no photo saved");
    // Comes last: save has already encoded the picture by then, so nothing the runway loads can
    // change it.
    if (openRunway) Runway::getInstance()->load(Runway::FROM_DRESSING_ROOM);
}

// A control of a popup that acts while the popup is on screen.
void onTap(const std::shared_ptr<rt::DisplayObject>& control, std::function<void(const std::shared_ptr<rt::DisplayObject>&)> fn) {
    if (!control) return;
    std::weak_ptr<rt::DisplayObject> weak = control;
    Util::simpleButton(control, [weak, fn = std::move(fn)] {
        auto c = weak.lock();
        // The control's parent is the popup and the grandparent is what holds the popup on screen.
        // Once the popup is removed there is no grandparent, and late taps are ignored. The strong
        // c keeps the control alive while fn removes its popup.
        if (c && c->parent() && c->parent()->parent()) fn(c);
    });
}

} // namespace

void PhotoPopups::registerSetUps(Pop_Up& popups) {
    auto caption = [](const std::shared_ptr<rt::MovieClip>& popup, const std::vector<std::any>& args) {
        // A value of any other type, or an empty one, gives a null message. The pointer leads into
        // args, so the set-up uses it at once and does not keep it.
        const std::string* message = args.empty() ? nullptr : std::any_cast<std::string>(&args[0]);
        CaptionDone success;
        if (args.size() > 1) {
            // any_cast matches the exact type only, so a call-back taking its string by value
            // needs a cast of its own. With any other type success stays empty, and sharing just
            // closes the popup.
            if (auto* f = std::any_cast<CaptionDone>(&args[1])) success = *f;
            else if (auto* g = std::any_cast<std::function<void(std::string)>>(&args[1])) success = *g;
        }
        setup_photo_caption_popup(popup, message, std::move(success));
    };
    for (const auto& key : {Pop_Up::LOOK_PHOTO_CAPTION, Pop_Up::PHOTO_CAPTION_RUNWAY, Pop_Up::MY_BOUTIQUE_PHOTO_CAPTION,
                            Pop_Up::PHOTO_CAPTION_USER_BOUTIQUE})
        popups.registerSetUp(key, caption);
    popups.registerSetUp(Pop_Up::ENTER_LOOK_CONFIRM, [](const std::shared_ptr<rt::MovieClip>& popup, const auto&) {
        setup_enter_look_confirm(popup, false);
    });
    popups.registerSetUp(Pop_Up::ENTER_LOOK_CONFIRM_MB, [](const std::shared_ptr<rt::MovieClip>& popup, const auto&) {
        setup_enter_look_confirm(popup, true);
    });
}

void PhotoPopups::setup_photo_caption_popup(const std::shared_ptr<rt::MovieClip>& popup, const std::string* message,
                                            CaptionDone success) {
    if (!popup) return;
    std::weak_ptr<rt::TextField> field =
        std::dynamic_pointer_cast<rt::TextField>(popup->getChildByName("message_txt"));
    // A null message leaves the field's own text and focus as they are, while an empty string
    // clears the text.
    if (auto f = field.lock(); f && message) {
        f->setText(*message);
        if (auto* stage = f->stage()) stage->setFocus(f);
        // An empty selection at the end puts the caret after the text, so typing adds to it.
        f->setSelection(f->length(), f->length());
    }
    onTap(popup->getChildByName("share_btn"), [field, success](const std::shared_ptr<rt::DisplayObject>& c) {
        auto f = field.lock();
        // The text is copied before the popup goes, because the field is held weakly and may go
        // with it.
        const std::string caption = f ? f->text() : std::string();
        Pop_Up::getInstance()->remove_pop_up(c);
        if (success) success(caption);
    });
}

void PhotoPopups::setup_enter_look_confirm(const std::shared_ptr<rt::MovieClip>& popup, bool with_runway_button) {
    if (!popup) return;
    // The record is never null. When no figure could be lent it is just empty, and the buttons
    // still close the popup.
    auto lent = lend(popup);
    onTap(popup->getChildByName("close_btn"), [lent, with_runway_button](const std::shared_ptr<rt::DisplayObject>& c) {
        close(lent, c, !with_runway_button);
    });
    if (with_runway_button)
        onTap(popup->getChildByName("runway_btn"),
              [lent](const std::shared_ptr<rt::DisplayObject>& c) { close(lent, c, true); });
}

} // namespace game
