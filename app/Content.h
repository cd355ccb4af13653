#pragma once
// What the program shows: the demo art package until the game itself starts.
#include "app/Options.h"

#include "rt/core/Loop.h"
#include "rt/display/Stage.h"

#include <memory>
#include <string>

namespace rt {
class AudioBackend;
class HttpClient;
} // namespace rt

namespace app {

// Puts the content on the stage; nullptr with a reason when it cannot.
// The game's music and effects play on `audio` (silent when nullptr).
std::shared_ptr<rt::DisplayObject> startContent(const Options& opts, rt::Stage& stage, rt::Loop& loop,
                                                std::string& error,
                                                std::shared_ptr<rt::AudioBackend> audio = nullptr);
// The game's HTTP client once the game has started (nullptr otherwise).
std::shared_ptr<rt::HttpClient> gameHttp();
// The window gained or lost focus (or was minimised or restored).
void windowActivation(bool active);
// The program's own art folder: next to the executable, or the build tree's.
std::string artFolder();

} // namespace app
