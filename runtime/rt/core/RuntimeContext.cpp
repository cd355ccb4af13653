#include "rt/core/RuntimeContext.h"

#include "rt/art/ArtMemory.h"
#include "rt/art/ClassRegistry.h"
#include "rt/render/FontRegistry.h"
#include "rt/tween/Tweener.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace rt {

struct RuntimeContext::Shared {
    // Each is thread-safe on its own: worker jobs reach them too.
    std::unique_ptr<FontRegistry> fonts;
    std::unique_ptr<ClassRegistry> classes;
    std::shared_ptr<ArtMemory> artMemory; // pixels that outlive the context keep it
};

namespace {

// The current context of this thread; each links to the one made before it.
// A plain pointer, so that it is still readable while the program's statics
// are destroyed.
thread_local RuntimeContext* tlsCurrent = nullptr;

[[noreturn]] void fail(const std::string& line) {
    std::fprintf(stderr, "stylvane runtime: %s\n", line.c_str());
    std::fflush(stderr);
    std::abort();
}

} // namespace

RuntimeContext::RuntimeContext() {
    auto shared = std::make_shared<Shared>();
    shared->fonts.reset(new FontRegistry());
    shared->classes = std::make_unique<ClassRegistry>();
    shared->artMemory.reset(new ArtMemory());
    shared_ = std::move(shared);
    install();
}

RuntimeContext::RuntimeContext(std::shared_ptr<const Shared> shared) : shared_(std::move(shared)), workerView_(true) {
    if (!shared_) fail("a worker's view of a runtime context was made from nothing");
    install();
}

void RuntimeContext::install() {
    previous_ = tlsCurrent;
    tlsCurrent = this;
}

void RuntimeContext::uninstall() {
    if (tlsCurrent == this) {
        tlsCurrent = previous_;
        return;
    }
    // Ended before a context made after it: unlink it from the middle.
    for (RuntimeContext* c = tlsCurrent; c; c = c->previous_)
        if (c->previous_ == this) {
            c->previous_ = previous_;
            return;
        }
}

RuntimeContext::~RuntimeContext() {
    // Still current while what it holds goes: the hooks and the tweens' call-backs
    // may hold objects whose destructors reach the context.
    saveDialogPresenter_ = nullptr;
    artSoundPlayer_ = nullptr;
    timelineSoundHook_ = nullptr;
    loaderFetcher_ = nullptr;
    if (tweener_) tweener_->reset();
    tweener_.reset();
    frameList_.reset();
    alive_.reset();
    uninstall();
}

RuntimeContext& RuntimeContext::current(const char* user) {
    if (!tlsCurrent)
        fail(std::string(user ? user : "the runtime") +
             " was used with no rt::RuntimeContext on this thread (the program makes one in main, a test gets one "
             "from the test listener, a tool makes its own)");
    return *tlsCurrent;
}

RuntimeContext* RuntimeContext::currentOrNull() { return tlsCurrent; }

FontRegistry& RuntimeContext::fonts() const { return *shared_->fonts; }
ClassRegistry& RuntimeContext::classes() const { return *shared_->classes; }
ArtMemory& RuntimeContext::artMemory() const { return *shared_->artMemory; }

void RuntimeContext::loopThreadOnly(const char* what) const {
    if (workerView_)
        fail(std::string(what) + " was used in a worker job: it belongs to the loop's thread, and work on the "
                                 "workers must not touch it");
}

Tweener& RuntimeContext::tweener() {
    loopThreadOnly("the tween engine");
    if (!tweener_) tweener_ = std::make_unique<Tweener>();
    return *tweener_;
}

Loader::Fetcher& RuntimeContext::loaderFetcher() {
    loopThreadOnly("the loader's fetcher");
    return loaderFetcher_;
}

MovieClip::SoundHook& RuntimeContext::timelineSoundHook() {
    loopThreadOnly("the timeline sound hook");
    return timelineSoundHook_;
}

ArtPackage::SoundPlayer& RuntimeContext::artSoundPlayer() {
    loopThreadOnly("the art sound player");
    return artSoundPlayer_;
}

SaveDialog::Presenter& RuntimeContext::saveDialogPresenter() {
    loopThreadOnly("the save dialog's default presenter");
    return saveDialogPresenter_;
}

const std::shared_ptr<DisplayObject::FrameList>& RuntimeContext::frameList() {
    loopThreadOnly("the ENTER_FRAME list");
    if (!frameList_) frameList_ = std::make_shared<DisplayObject::FrameList>();
    return frameList_;
}

} // namespace rt
