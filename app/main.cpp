// stylvane: the game in a window, or headless for tests and scenario runs.
#include "app/Content.h"
#include "app/Options.h"
#include "app/Platform.h"
#include "app/Window.h"

#include "rt/core/Loop.h"
#include "rt/core/RuntimeContext.h"
#include "rt/display/Stage.h"
#include "rt/driver/Driver.h"
#include "rt/fs/SaveDialog.h"
#include "rt/ui/SaveDialogPanel.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    app::Options opts;
    if (auto code = app::parseOptions(argc, argv, opts)) return *code;

    // The runtime's fonts, classes, tweens and hooks for the whole run; it ends last.
    rt::RuntimeContext runtime;
    auto clock = std::make_shared<rt::RealClock>(opts.wallTime);
    rt::Loop loop(clock);
    auto stage = std::make_shared<rt::Stage>();
    stage->attachToLoop();

    std::unique_ptr<app::Window> window;
    if (!opts.headless) {
        window = std::make_unique<app::Window>(stage, loop);
        std::string error;
        if (!window->open("Stylvane GlamDuel", error)) {
            std::fprintf(stderr, "stylvane: cannot open a window (%s); use --headless\n", error.c_str());
            return 1;
        }
        window->onClose([&loop] { loop.quit(); });
        window->onActivate(app::windowActivation);
        // In a window the "Save As" question is our own panel; headless runs answer by setting.
        rt::SaveDialog::setDefaultPresenter(rt::SaveDialogPanel::presenterFor(stage));
    }

    app::Platform platform(!opts.headless);
    std::string error;
    auto content = app::startContent(opts, *stage, loop, error, platform.audioPtr());
    if (!content) {
        std::fprintf(stderr, "stylvane: %s\n", error.c_str());
        return 1;
    }
    if (auto http = app::gameHttp()) platform.useHttp(http);

    rt::Driver driver(stage, loop);
    int index = 0;
    for (const auto& step : opts.steps) {
        ++index;
        auto r = driver.run(step);
        if (!r.ok) {
            std::fprintf(stderr, "step %d '%s' failed: %s\n", index, step.c_str(), r.message.c_str());
            std::fflush(stdout);
            return 3;
        }
        std::printf("step %d '%s': ok (%s)\n", index, step.c_str(), r.message.c_str());
        std::fflush(stdout);
    }
    if (opts.headless) return 0;
    loop.run();
    return 0;
}
