#pragma once
// The program's life as the desktop sees it: ACTIVATE and DEACTIVATE when
// the window gains or loses focus (or is minimised), INVOKE when the program
// is started with arguments, and keep-awake. The window calls activate() and
// deactivate(); a headless run calls activate() once at start; tests call
// them directly. It starts inactive, and each event is sent only when the
// state changes.
#include "rt/core/EventDispatcher.h"

#include <string>
#include <vector>

namespace rt {

class InvokeEvent : public Event {
public:
    InvokeEvent(std::vector<std::string> args, std::string dir)
        : Event("invoke"), arguments(std::move(args)), currentDirectory(std::move(dir)) {}
    std::unique_ptr<Event> clone() const override {
        auto e = std::make_unique<InvokeEvent>(*this);
        e->resetDispatchState();
        return e;
    }
    std::vector<std::string> arguments;
    std::string currentDirectory;
};

class Lifecycle : public EventDispatcher {
public:
    static inline const std::string INVOKE = "invoke";

    void activate();
    void deactivate();
    bool active() const { return active_; }
    // Sends INVOKE (an InvokeEvent) with the arguments.
    void invoke(std::vector<std::string> args, std::string currentDirectory = "");

    // Keeps the screen awake (no screen saver) or lets it sleep again. With
    // SDL video up this calls SDL_DisableScreenSaver / SDL_EnableScreenSaver;
    // either way it is journalled.
    void setKeepAwake(bool on);
    bool keepAwake() const { return keepAwake_; }

    // "activate", "deactivate", "invoke <args...>", "keep-awake on (screen saver off)",
    // "keep-awake off (recorded)", ...
    const std::vector<std::string>& journal() const { return journal_; }

private:
    bool active_ = false;
    bool keepAwake_ = false;
    std::vector<std::string> journal_;
};

} // namespace rt
