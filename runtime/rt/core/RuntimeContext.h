#pragma once
// The runtime's state that would otherwise be process-wide: the font
// registry, the behaviour-class registry, the art memory account, the tween
// engine, the list of objects that hear ENTER_FRAME, and the hooks the
// program installs (the loader's fetcher, the timeline sound hook, the art
// sound player, the save dialog's default presenter).
//
// The program makes one in main, before anything else of the runtime; each
// test gets a fresh one (the test listener makes it at the test's start and
// drops it at its end). Constructing a context installs it as the current
// context of the constructing thread, and destroying it removes it: the
// most recently made context still alive is current, as with Loop::current().
// The old call forms (FontRegistry::instance(), ClassRegistry::instance(),
// Tweener::instance(), ArtMemory::instance(), Loader::setFetcher, ...) reach
// the current context, and abort with a message when the thread has none.
//
// A job on the loop's worker threads sees the thread-safe part of the context
// that submitted it (fonts, classes, art memory); the tween engine, the frame
// list and the hooks belong to the loop's thread and abort there.
//
// What outlives its context never needs it again: pixels keep their art
// memory account alive, fonts handed out stay valid, objects leave a frame
// list that is gone without touching it.
#include "rt/art/ArtPackage.h"
#include "rt/art/Loader.h"
#include "rt/display/DisplayObject.h"
#include "rt/display/MovieClip.h"
#include "rt/fs/SaveDialog.h"

#include <memory>

namespace rt {

class ArtMemory;
class ClassRegistry;
class FontRegistry;
class Tweener;

class RuntimeContext {
public:
    RuntimeContext();
    ~RuntimeContext();
    RuntimeContext(const RuntimeContext&) = delete;
    RuntimeContext& operator=(const RuntimeContext&) = delete;

    // The current context of the calling thread. Without one, prints what
    // asked for it (`user`) and aborts.
    static RuntimeContext& current(const char* user = nullptr);
    static RuntimeContext* currentOrNull();

    FontRegistry& fonts() const;
    ClassRegistry& classes() const;
    ArtMemory& artMemory() const;

    // The loop thread's part (abort in a worker's view).
    Tweener& tweener();
    Loader::Fetcher& loaderFetcher();
    MovieClip::SoundHook& timelineSoundHook();
    ArtPackage::SoundPlayer& artSoundPlayer();
    SaveDialog::Presenter& saveDialogPresenter();
    const std::shared_ptr<DisplayObject::FrameList>& frameList();

    // Expires with the context (for holders that may outlive it: the stage).
    std::weak_ptr<const void> liveness() const { return alive_; }

    // What a worker job carries: the thread-safe part of a context.
    struct Shared;
    std::shared_ptr<const Shared> shared() const { return shared_; }
    // A context of a worker thread, current while a job runs: the same fonts,
    // classes and art memory as the context that submitted the job.
    explicit RuntimeContext(std::shared_ptr<const Shared> shared);
    bool isWorkerView() const { return workerView_; }

private:
    void install();
    void uninstall();
    void loopThreadOnly(const char* what) const;

    RuntimeContext* previous_ = nullptr; // the thread's context made before this one

    std::shared_ptr<const Shared> shared_;
    bool workerView_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::unique_ptr<Tweener> tweener_;
    std::shared_ptr<DisplayObject::FrameList> frameList_;
    Loader::Fetcher loaderFetcher_;
    MovieClip::SoundHook timelineSoundHook_;
    ArtPackage::SoundPlayer artSoundPlayer_;
    SaveDialog::Presenter saveDialogPresenter_;
};

} // namespace rt
