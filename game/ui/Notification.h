#pragma once
// Short on-screen notices that need no answer, from their own package,
// queued first in, first out and shown one at a time in the shell's notice
// layer. A notice goes when it is tapped or when its fade-out ends, and the
// next one follows; every section change clears the queue.
//
// A type without a symbol in the package is dropped with a trace line and
// the next queued notice follows at once, so one bad type never holds the
// others back.
#include "rt/core/EventDispatcher.h"
#include "game/data/NotificationDO.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace rt {
class ArtPackage;
class MovieClip;
class TextField;
} // namespace rt

namespace game {

class ArtFetch;

class Notification : public rt::EventDispatcher, public std::enable_shared_from_this<Notification> {
public:
    static inline const std::string MY_BOUTIQUE_RESIZE = "my_boutique_resize";
    static inline const std::string MY_BOUTIQUE_DRAG = "my_boutique_drag";
    static inline const std::string MY_BOUTIQUE_VISIT_WELCOME = "my_boutique_visit_welcome";
    static inline const std::string NOTICE = "notice";
    static inline const std::string SMALL_NOTICE = "small_notice";

    static constexpr int POSITION_CENTER = 0;
    static constexpr int POSITION_TOP_RIGHT = 1;
    static constexpr int POSITION_BOTTOM_LEFT = 2;
    static constexpr int POSITION_TOP_LEFT = 3;
    static constexpr int POSTIION_BOTTOM_RIGHT = 4;

    static constexpr int FADE_OUT_SPEED_NORMAL = 0;
    static constexpr int FADE_OUT_SPEED_SLOW = 1;
    static constexpr int FADE_OUT_NONE = -1;

    static std::shared_ptr<Notification> getInstance();
    static void resetForTests();

    std::deque<NotificationDO> pending_notifications;
    // The notice on screen, or nothing.
    std::shared_ptr<rt::MovieClip> notification;
    bool loaded() const { return bool(package_); }

    void add_notification(const std::string& type, std::vector<rt::JsonValue> args = {});
    void small_notice(const std::string& text);
    void notice(const std::string& text, int position = POSITION_BOTTOM_LEFT);
    void clear_notifications();
    void load_notifications();
    // Takes a loaded package (the load's completion; tests hand one in).
    void notifications_loaded(const std::shared_ptr<const rt::ArtPackage>& package);

    // Where a position code puts a notice, in the notice layer.
    static std::pair<double, double> positionOf(int code);
    // The delay before a fade-out code's fade; negative for none.
    static double fadeDelayOf(int code);

private:
    void show_next();
    void remove_current();
    void set_position(int code);
    void set_fade_out(int code);
    void format_text(const std::shared_ptr<rt::TextField>& field, const std::string& text);
    std::shared_ptr<rt::TextField> field(const std::string& name) const;
    void setUp(const std::string& type, const std::vector<rt::JsonValue>& args);

    std::shared_ptr<const rt::ArtPackage> package_;
    std::map<std::uint64_t, std::shared_ptr<ArtFetch>> loads_;
    std::uint64_t nextLoad_ = 0;
};

} // namespace game
