/*
 * Keeps the active and keep-awake flags and turns each change of activity, and each start request,
 * into a journal line and then an event, so a listener that reads the journal already finds the
 * entry for the event it is handling.
 */
#include "rt/system/Lifecycle.h"

#include <SDL.h>

namespace rt {

void Lifecycle::activate() {
    if (active_) return;
    active_ = true;
    journal_.push_back("activate");
    Event e(Event::ACTIVATE);
    dispatchEvent(e);
}

void Lifecycle::deactivate() {
    if (!active_) return;
    active_ = false;
    journal_.push_back("deactivate");
    Event e(Event::DEACTIVATE);
    dispatchEvent(e);
}

void Lifecycle::invoke(std::vector<std::string> args, std::string currentDirectory) {
    std::string line = "invoke";
    for (const auto& a : args) line += " " + a;
    journal_.push_back(std::move(line));
    InvokeEvent e(std::move(args), std::move(currentDirectory));
    dispatchEvent(e);
}

void Lifecycle::setKeepAwake(bool on) {
    keepAwake_ = on;
    std::string line = on ? "keep-awake on" : "keep-awake off";
    // Without SDL video just the flag and the journal change, and the line reads "keep-awake on
    // (recorded)".
    if (SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) {
        if (on) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
        line += on ? " (screen saver off)" : " (screen saver on)";
    } else {
        line += " (recorded)";
    }
    journal_.push_back(std::move(line));
}

} // namespace rt
