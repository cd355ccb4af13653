/*
 * Fetches the bar's art, makes the bar's clip from it and puts that clip into the shell's footer
 * layer. load_swf starts a fetch whose end, good or bad, runs through one shared handler: a
 * package goes on to package_loaded, a failure to the shell's retry helper, which may call
 * load_swf again. Only package_loaded sets view, and init does nothing until it is set.
 * update_section in turn waits for init.
 */
#include "game/runway/ContestantBar.h"

#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "game/asset/ArtFetch.h"
#include "rt/core/Loop.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Sprite.h"
#include "game/main/Constants.h"
#include "game/main/Main.h"
#include "game/main/MainViewController.h"
#include "game/util/Tracer.h"

namespace game {

namespace {
std::unique_ptr<ContestantBar>& slot() {
    static std::unique_ptr<ContestantBar> instance;
    return instance;
}
} // namespace

ContestantBar& ContestantBar::getInstance() {
    auto& s = slot();
    if (!s) s = std::make_unique<ContestantBar>();
    return *s;
}

void ContestantBar::resetForTests() { slot().reset(); }

void ContestantBar::load_swf() {
    auto fetch = std::make_shared<ArtFetch>();
    fetch_ = fetch;
    std::weak_ptr<int> alive = alive_;
    // Weak, because the listeners below hang on this fetch's own loader: a strong pointer in them
    // would keep the fetch alive through itself.
    std::weak_ptr<ArtFetch> weakFetch = fetch;
    auto finish = [alive, weakFetch](const std::string* why) {
        auto f = weakFetch.lock();
        if (!alive.lock() || !f) return;
        auto& bar = getInstance();
        // A second load_swf replaces fetch_, so the end of an earlier fetch no longer matches and
        // is ignored.
        if (bar.fetch_ != f) return;
        auto package = f->loader()->package();
        // Kept until its own dispatch has ended.
        if (auto* loop = rt::Loop::currentOrNull()) loop->post([f] {});
        // Cleared before package_loaded or a retry runs, so a further event from the same fetch
        // fails the comparison above.
        bar.fetch_.reset();
        if (!why && package) {
            bar.package_loaded(package);
            return;
        }
        Tracer::out("ContestantBar > load_swf : " + (why ? *why : std::string("not a package")));
        std::weak_ptr<int> again = bar.alive_;
        MainViewController::retry_or_report("the contestant bar", bar.attempts_, [again] {
            if (again.lock()) getInstance().load_swf();
        });
    };
    auto& info = fetch->loader()->contentLoaderInfo();
    info.addEventListener(rt::Event::COMPLETE, [finish](rt::Event&) { finish(nullptr); });
    info.addEventListener(rt::IOEvents::IO_ERROR, [finish](rt::Event& e) {
        auto* err = dynamic_cast<rt::ErrorEvent*>(&e);
        std::string why = err ? err->text : "the load failed";
        finish(&why);
    });
    fetch->start(Constants::SERVER_SWF + Constants::CONTESTANT_BAR_SWF);
}

void ContestantBar::package_loaded(const std::shared_ptr<const rt::ArtPackage>& package) {
    package_ = package;
    view = package->instantiateAs<rt::MovieClip>("asset");
    if (!view) {
        Tracer::out("ContestantBar > load_swf : the package has no clip \"asset\"");
        return;
    }
    view->setName("contestant_bar");
    if (auto shell = MainViewController::getInstance()) shell->check_first_screen_swfs();
}

void ContestantBar::init() {
    if (did_init || !view) return;
    did_init = true;
    if (auto shell = MainViewController::getInstance(); shell && shell->footer_container)
        shell->footer_container->addChild(view);
    update_section();
}

void ContestantBar::update_section() {
    if (!did_init || !view) return;
    const std::string& section = Main::getInstance()->current_section;
    mode = section == Constants::SECTION_RUNWAY ? "runway" : "default";
    bool lowered = section == Constants::SECTION_RUNWAY || section == Constants::SECTION_DRESSING_ROOM;
    // The bar sits 165 lower on the runway and in the dressing room, at 0 in any other section.
    view->setY(lowered ? 165 : 0);
}

} // namespace game
