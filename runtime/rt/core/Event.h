/*
 * Defines the event object that dispatchers pass by reference to one listener after another. A
 * dispatcher writes the target, current target and phase into it, listeners read those and may set
 * the stop flags, and the dispatcher reads the flags back. Because this state lives in the event
 * itself, sending one again calls for a clone or a reset first. Derived events add public fields
 * for progress and errors.
 */
#pragma once
// Events carried through EventDispatcher: a type string, a phase, the target
// and current target, propagation control and an optional payload.
#include <any>
#include <memory>
#include <string>

namespace rt {

class EventDispatcher;

enum class EventPhase { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

// Copying duplicates the dispatch state along with the type and payload, targets and stop flags
// included; clone() is the copy that starts clean.
class Event {
public:
    // Well-known types dispatched by the runtime itself.
    static inline const std::string ENTER_FRAME = "enterFrame";
    static inline const std::string ADDED = "added";
    static inline const std::string REMOVED = "removed";
    static inline const std::string ADDED_TO_STAGE = "addedToStage";
    static inline const std::string REMOVED_FROM_STAGE = "removedFromStage";
    static inline const std::string COMPLETE = "complete";
    static inline const std::string INIT = "init";
    static inline const std::string OPEN = "open";
    static inline const std::string CHANGE = "change";
    static inline const std::string CANCEL = "cancel";
    static inline const std::string SELECT = "select";
    static inline const std::string CLOSE = "close";
    static inline const std::string ACTIVATE = "activate";
    static inline const std::string DEACTIVATE = "deactivate";
    static inline const std::string RESIZE = "resize";

    explicit Event(std::string type, bool bubbles = false, std::any data = {})
        : type_(std::move(type)), bubbles_(bubbles), data_(std::move(data)) {}
    virtual ~Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    const std::string& type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    EventPhase eventPhase() const { return phase_; }

    // Valid while the event is being dispatched (non-owning).
    EventDispatcher* target() const { return target_; }
    EventDispatcher* currentTarget() const { return currentTarget_; }
    // Gives nullptr when there is no target or it is not a T.
    template <class T> T* targetAs() const { return dynamic_cast<T*>(target_); }
    template <class T> T* currentTargetAs() const { return dynamic_cast<T*>(currentTarget_); }

    void stopPropagation() { stopped_ = true; }
    // Sets both flags, so code that only asks isPropagationStopped() sees this stop as well.
    void stopImmediatePropagation() { stopped_ = stoppedImmediate_ = true; }
    bool isPropagationStopped() const { return stopped_; }
    bool isImmediatePropagationStopped() const { return stoppedImmediate_; }

    // Payload of string-typed events ("data" in the game's own events).
    const std::any& data() const { return data_; }
    void setData(std::any d) { data_ = std::move(d); }
    // The type must match the stored one exactly, otherwise the result is nullptr: a payload set
    // from an int is not found as a double, and one set from a string literal is a const char*,
    // not a std::string.
    template <class T> const T* dataAs() const { return std::any_cast<T>(&data_); }

    // A fresh copy for re-dispatch: propagation state and targets are reset.
    virtual std::unique_ptr<Event> clone() const {
        // Builds a plain Event, so a subclass with fields of its own must override this or lose
        // them in the copy.
        auto e = std::make_unique<Event>(*this);
        e->resetDispatchState();
        return e;
    }

    // Used by dispatchers; not for game code.
    void setTarget(EventDispatcher* t) { target_ = t; }
    void setCurrentTarget(EventDispatcher* t) { currentTarget_ = t; }
    void setPhase(EventPhase p) { phase_ = p; }
    // Leaves type, bubbling and payload alone. Without it a stopped event would stay stopped: its
    // next dispatch would end after the first listener if the stop was immediate.
    void resetDispatchState() {
        target_ = currentTarget_ = nullptr;
        phase_ = EventPhase::None;
        stopped_ = stoppedImmediate_ = false;
    }

private:
    std::string type_;
    bool bubbles_ = false;
    std::any data_;
    EventPhase phase_ = EventPhase::None;
    // Neither pointer keeps its dispatcher alive.
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
    bool stopped_ = false;
    bool stoppedImmediate_ = false;
};

// Timer events.
struct TimerEvents {
    static inline const std::string TIMER = "timer";
    static inline const std::string TIMER_COMPLETE = "timerComplete";
};

// Loading and I/O events shared by loaders and HTTP.
struct IOEvents {
    static inline const std::string PROGRESS = "progress";
    static inline const std::string IO_ERROR = "ioError";
    static inline const std::string HTTP_STATUS = "httpStatus";
    static inline const std::string SECURITY_ERROR = "securityError";
};

// Passes only the type to Event, so it does not bubble and carries no payload; the numbers are in
// its own fields.
class ProgressEvent : public Event {
public:
    ProgressEvent(std::string type, double loaded, double total)
        : Event(std::move(type)), bytesLoaded(loaded), bytesTotal(total) {}
    std::unique_ptr<Event> clone() const override {
        auto e = std::make_unique<ProgressEvent>(*this);
        e->resetDispatchState();
        return e;
    }
    double bytesLoaded = 0;
    double bytesTotal = 0;
};

// Does not bubble either. The message is in text, not in data(), so dataAs() finds nothing here.
class ErrorEvent : public Event {
public:
    ErrorEvent(std::string type, std::string message, int code = 0)
        : Event(std::move(type)), text(std::move(message)), errorID(code) {}
    std::unique_ptr<Event> clone() const override {
        auto e = std::make_unique<ErrorEvent>(*this);
        e->resetDispatchState();
        return e;
    }
    std::string text;
    int errorID = 0;
};

} // namespace rt
