// What the message rows ask of the message center: the symbols of its
// package, the removal of an answered row (a fade, then 100 ms later the
// record and the clip go), and the views of the window that rows lead to.
// Moving the rows below a removed one up, the stripes and the window's tabs
// come with the message-center window; until then those steps write a trace
// line.
#include "game/messages/MessageCenter.h"

#include "game/messages/MessageViewController.h"
#include "game/util/Tracer.h"
#include "rt/art/ArtPackage.h"
#include "rt/core/Timer.h"
#include "rt/display/DisplayObjectContainer.h"
#include "rt/display/MovieClip.h"
#include "rt/tween/Tweener.h"

#include <algorithm>

namespace game {

namespace {

void trace(const std::string& text) { Tracer::out("MessageCenter > " + text); }

bool faded(const rt::DisplayObject& clip) { return clip.alpha() <= 0; }

void takeOut(const std::shared_ptr<rt::MovieClip>& clip) {
    if (auto* parent = clip->parent()) parent->removeChild(clip.get());
}

} // namespace

std::shared_ptr<rt::MovieClip> MessageCenter::class_by_name(const std::string& name) const {
    if (!package_) return nullptr;
    return package_->instantiateAs<rt::MovieClip>(name);
}

void MessageCenter::delete_message(const std::shared_ptr<MessageViewController>& row) {
    if (!row || !row->view) return;
    if (!row->data || index_of(row->data.get()) < 0)
        trace("delete_message : the row's message is not in the list; its row fades all the same");
    fading_.push_back(row->view);
    std::weak_ptr<MessageCenter> weak = weak_from_this();
    rt::TweenSpec fade;
    fade.to = {{rt::TweenProperty::Alpha, 0}};
    fade.time = MESSAGE_DELETE_SECS;
    fade.transition = "easeinoutsine";
    fade.onComplete = [weak] {
        auto s = weak.lock();
        if (!s) return;
        if (!s->delay_timer) {
            s->delay_timer = std::make_shared<rt::Timer>(DELAY_MS, 1);
            s->delay_timer->addEventListener(rt::TimerEvents::TIMER, [weak](rt::Event&) {
                if (auto c = weak.lock()) c->delay_done();
            });
        }
        // A fade that ends while the timer runs leaves it be: its pass takes every faded row.
        if (!s->delay_timer->running()) s->delay_timer->start();
    };
    rt::Tweener::instance().addTween(row->view, std::move(fade));
    trace("delete_message : moving the rows below up comes with the message-center window");
}

void MessageCenter::delay_done() {
    delay_timer->reset();
    for (std::size_t i = all_messages.size(); i-- > 0;) {
        auto clip = all_messages[i] ? all_messages[i]->view.lock() : nullptr;
        if (!clip || !faded(*clip)) continue;
        takeOut(clip);
        all_messages.erase(all_messages.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::vector<std::weak_ptr<rt::MovieClip>> still;
    for (const auto& w : fading_) {
        auto clip = w.lock();
        if (!clip) continue;
        if (faded(*clip)) takeOut(clip);
        else still.push_back(w);
    }
    fading_ = std::move(still);
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const std::shared_ptr<MessageViewController>& r) {
                                  return !r || !r->view || (faded(*r->view) && !r->view->parent());
                              }),
               rows.end());
    trace("delay_timer : the stripes of the rows left come with the message-center window");
}

void MessageCenter::update_a_list() {
    trace("update_a_list : the A-List tab is not part of this build yet; nothing to reload");
}

void MessageCenter::show_team() {
    trace("show_team : the message-center window is not part of this build yet");
}

} // namespace game
