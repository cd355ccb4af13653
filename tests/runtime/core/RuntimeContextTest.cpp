/*
 * Checks that the services reached through static calls, such as fonts, classes, art memory,
 * tweens and hooks, belong to the newest live RuntimeContext and end with it. The fixture supplies
 * a manual loop and an outer context; the tests open further contexts in inner scopes and compare
 * what the static calls reach before, during and after. Other tests follow things that outlive
 * their context: a text field's font and a job on a worker thread. The death tests make the calls
 * where no usable context exists and match the message the process stops with.
 */
#include "rt/core/RuntimeContext.h"

#include "rt/art/ArtMemory.h"
#include "rt/art/ClassRegistry.h"
#include "rt/core/WorkerPool.h"
#include "rt/device/DeviceSettings.h"
#include "rt/display/BitmapData.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"
#include "rt/display/TextField.h"
#include "rt/display/Timeline.h"
#include "rt/render/FontRegistry.h"
#include "rt/tween/Tweener.h"
#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <thread>

using namespace rt;

namespace {

using Contexts = svtest::ManualLoopTest;
using ContextsDeathTest = svtest::ManualLoopTest;

} // namespace

TEST_F(Contexts, TheNewestAliveIsCurrentAndTheOldCallFormsReachIt) {
    // A reference to the outer context, kept so that the end of the test can show the chain led
    // back to it.
    RuntimeContext& outer = RuntimeContext::current(); // the test's own
    {
        auto a = std::make_unique<RuntimeContext>();
        EXPECT_EQ(&RuntimeContext::current(), a.get());
        EXPECT_EQ(&FontRegistry::instance(), &a->fonts());
        EXPECT_EQ(&ClassRegistry::instance(), &a->classes());
        EXPECT_EQ(&ArtMemory::instance(), &a->artMemory());
        EXPECT_EQ(&Tweener::instance(), &a->tweener());
        // The stage takes the context that is current while it is built, so it has to be made
        // before b.
        auto stage = std::make_shared<Stage>();
        EXPECT_EQ(&stage->runtime(), a.get());

        auto b = std::make_unique<RuntimeContext>();
        EXPECT_EQ(&RuntimeContext::current(), b.get());
        // Making b switches the static calls over at once, while a is still alive.
        EXPECT_NE(&FontRegistry::instance(), &a->fonts());
        EXPECT_EQ(&stage->runtime(), a.get()); // a stage keeps the context it was made in
        // Ended before the one made after it: the newer stays current, and the
        // older is out of the chain once the newer ends too.
        a.reset();
        EXPECT_EQ(&RuntimeContext::current(), b.get());
        b.reset();
    }
    // a ended first, so the way back from b has to lead straight to the outer context and not
    // through the freed a.
    EXPECT_EQ(&RuntimeContext::current(), &outer);
    EXPECT_EQ(&FontRegistry::instance(), &outer.fonts());
}

// Runs a table of cases through two contexts in turn. In the first, set() puts something in place
// and seen() must find it, which proves that the probe works; in the second, seen() alone must
// find nothing.
TEST_F(Contexts, NothingOneContextHoldsReachesTheNext) {
    // Objects that outlive the contexts they were used in.
    auto box = std::make_shared<Sprite>();
    auto listener = std::make_shared<Sprite>();
    int frames = 0;
    // Held by the test so that the reservation is still alive when the context it was counted in
    // ends.
    std::shared_ptr<ArtMemory::Reservation> pixels;
    bool presented = false, hooked = false;

    auto sounding = std::make_shared<Timeline>();
    sounding->frames.resize(2);
    // Index 1 is the second frame; gotoAndStop(2) below counts from one and lands on it.
    sounding->frames[1].sound = "chime";

    // set changes the current context and seen looks for the change. Both go through the static
    // calls, so they act on whichever context is current when they run.
    struct Case {
        const char* what;
        std::function<void()> set;
        std::function<bool()> seen;
    };
    const Case cases[] = {
        {"a behaviour class", [] { ClassRegistry::instance().registerClass<MovieClip>("Probe"); },
         [] { return ClassRegistry::instance().has("Probe"); }},
        {"a font name", [] { FontRegistry::instance().registerFont("probe_face", "Liberation Mono", false, false); },
         [] { return FontRegistry::instance().resolvedFamily("probe_face", false, false) == "Liberation Mono"; }},
        {"the art memory limit", [] { ArtMemory::instance().setLimit(5); },
         [] { return ArtMemory::instance().limit() == 5; }},
        {"art pixels in use", [&] { pixels = ArtMemory::instance().reserve(1000); },
         [] { return ArtMemory::instance().livePixels() >= 1000; }},
        {"the loader's fetcher",
         [] {
             // Answers at once with a failure whose text is unique to this test; seen() recognises
             // the fetcher by it.
             Loader::setFetcher([](const std::string&, Loader::FetchProgress, Loader::FetchDone done) {
                 done({false, {}, "fetched by the probe"});
             });
         },
         [&] {
             auto l = std::make_shared<Loader>();
             l->load("https://res.example.test/a.png");
             // The loader's outcome arrives through the loop, so the error text is read only after
             // a drain.
             loop.drain();
             return l->error().find("fetched by the probe") != std::string::npos;
         }},
        {"the timeline sound hook",
         [&] {
             // Only notes that it was called; the null result means there is no sound to play.
             MovieClip::setSoundHook([&](MovieClip&, const std::string&, double) -> std::shared_ptr<TimelineSound> {
                 hooked = true;
                 return nullptr;
             });
         },
         [&] {
             // Cleared on each look, since the first context's run leaves it true and the second
             // would read the old value.
             hooked = false;
             auto stage = std::make_shared<Stage>();
             auto clip = std::make_shared<MovieClip>(sounding);
             stage->addChild(clip);
             clip->gotoAndStop(2);
             return hooked;
         }},
        {"the art sound player",
         [] { ArtPackage::setSoundPlayer([](const ArtSound&, double) { return std::shared_ptr<TimelineSound>(); }); },
         [] { return bool(RuntimeContext::current().artSoundPlayer()); }},
        {"the save dialog's presenter",
         [&] {
             // The lambda never gives an answer through its last argument; being called is all
             // that is looked for.
             SaveDialog::setDefaultPresenter(
                 [&](const std::string&, const std::filesystem::path&, SaveDialog::Answer) { presented = true; });
         },
         [&] {
             presented = false;
             // The dialog is a temporary, gone at the end of this statement, so the presenter has
             // to be reached without it when the loop is drained.
             SaveDialog(std::make_shared<DeviceSettings>()).browseForSave("Save", "/tmp/look.png");
             loop.drain();
             return presented;
         }},
        {"a tween", [&] { Tweener::instance().addTween(box, {{{TweenProperty::X, 100}}, 1.0, 0, "linear", {}}); },
         [&] {
             // The first run leaves the box moved, so x goes back to 0 before each look. 250 ms of
             // loop time then move it only if a tween is still running.
             box->setX(0);
             loop.advance(250);
             return box->x() != 0;
         }},
        {"an ENTER_FRAME listener",
         [&] { listener->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++frames; }); },
         [&] {
             frames = 0;
             // The stage belongs to the context being looked at, while the listener was added in
             // the first one. Frames of the second context's stage must not reach it.
             auto stage = std::make_shared<Stage>();
             stage->attachToLoop();
             loop.stepFrames(2);
             return frames > 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            RuntimeContext first;
            c.set();
            EXPECT_TRUE(c.seen());
        }
        // Made only after first has been destroyed, so whatever is found here would have survived
        // the end of a context.
        RuntimeContext second;
        EXPECT_FALSE(c.seen());
    }
    // What outlived its context lets go of it without touching it.
    pixels.reset();
    listener->removeAllListeners();
}

TEST_F(Contexts, FontsHandedOutStayValidAfterTheirContextEnds) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", std::ios::binary);
    ASSERT_TRUE(in) << "fonts-dejavu is needed";
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::vector<std::uint8_t> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto field = std::make_shared<TextField>();
    {
        RuntimeContext brief;
        // Filled by the registry when it refuses the data, and shown in the failure message.
        std::string error;
        ASSERT_TRUE(FontRegistry::instance().registerFontData("Embedded Mono", std::move(ttf), &error)) << error;
        TextFormat f;
        f.font = "Embedded Mono";
        f.size = 20;
        // The format names the family by its registered name, so the registration has to come
        // first.
        field->setDefaultTextFormat(f);
        field->setText("WWWW");
        field->setBoxSize(200, 40);
        // A width above 0 shows that the font was found and the text laid out while the context
        // was alive.
        EXPECT_GT(field->textWidth(), 0);
    }
    // The face read from the ended context's data still draws.
    BitmapData picture(200, 40, true, 0);
    // The picture starts out as 0 throughout, so visible bounds can only come from glyphs drawn
    // now, after the context ended.
    picture.draw(*field);
    EXPECT_FALSE(picture.visibleBounds().isEmpty());
}

TEST_F(Contexts, AWorkerJobSeesTheContextThatAskedEvenOnceItEnded) {
    // One thread and not inline, so the job can wait for a signal while this thread ends the
    // context.
    WorkerPool pool(loop, 1, false);
    // Has to stay alive to the end, because the pool delivers nothing for a requester that is
    // gone.
    auto requester = std::make_shared<int>(0);
    std::promise<void> go;
    // Shared because a std::function copies what it captures, and a plain future cannot be copied.
    std::shared_future<void> started = go.get_future().share();
    struct Seen {
        bool view = false, hasProbe = false, counted = false;
    };
    // Stays empty if no result is delivered, which tells that apart from a Seen with its flags
    // false.
    std::optional<Seen> got;
    std::int64_t countedInAsking = -1;
    {
        RuntimeContext asking;
        ClassRegistry::instance().registerClass<MovieClip>("Probe");
        // A plain pointer, used by the job after asking is destroyed. That works only because the
        // job's view keeps the art memory itself alive.
        ArtMemory* memory = &asking.artMemory();
        pool.submit<Seen>(
            requester,
            std::function<Seen()>([started, memory] {
                started.wait();
                Seen s;
                s.view = RuntimeContext::current().isWorkerView();
                s.hasProbe = ClassRegistry::instance().has("Probe");
                // The reservation counts as long as held exists, so livePixels() is read before
                // the function returns.
                auto held = ArtMemory::instance().reserve(10);
                s.counted = &ArtMemory::instance() == memory && memory->livePixels() == 10;
                return s;
            }),
            std::function<void(Seen)>([&](Seen s) { got = s; }));
        // Read while the job still waits for go, so it must be 0: the job's 10 pixels are reserved
        // later.
        countedInAsking = asking.artMemory().livePixels();
    }
    go.set_value(); // the job runs once the context that asked is gone
    ASSERT_TRUE(pool.waitUntilIdle(5000));
    loop.drain();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->view);
    EXPECT_TRUE(got->hasProbe);
    EXPECT_TRUE(got->counted);
    EXPECT_EQ(countedInAsking, 0);
    // The current context is the fixture's again, and the class registered in asking never got
    // into it.
    EXPECT_FALSE(ClassRegistry::instance().has("Probe"));
}

TEST_F(ContextsDeathTest, WithoutAContextTheRuntimeSaysWhatAskedAndStops) {
    // This style starts the test program afresh for each death check instead of carrying on from a
    // fork, which matters because the checks below use threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // says is a regular expression matched against the error output, hence the escaped parentheses
    // in the table.
    struct Case {
        const char* what;
        std::function<void()> use;
        const char* says;
    };
    const Case cases[] = {
        {"fonts", [] { FontRegistry::instance(); }, "FontRegistry::instance\\(\\) was used with no rt::RuntimeContext"},
        {"classes", [] { ClassRegistry::instance(); }, "ClassRegistry::instance\\(\\) was used with no"},
        {"art memory", [] { ArtMemory::instance(); }, "ArtMemory::instance\\(\\) was used with no"},
        {"tweens", [] { Tweener::instance(); }, "Tweener::instance\\(\\) was used with no"},
        {"fetcher", [] { Loader::setFetcher(nullptr); }, "the loader's fetcher was used with no"},
        {"sound hook", [] { MovieClip::setSoundHook(nullptr); }, "the timeline sound hook was used with no"},
        {"sound player", [] { ArtPackage::setSoundPlayer(nullptr); }, "the art sound player was used with no"},
        {"presenter", [] { SaveDialog::setDefaultPresenter(nullptr); }, "default presenter was used with no"},
        {"a stage", [] { Stage s; }, "rt::Stage was used with no"},
        {"frames", [] { Sprite().addEventListener(Event::ENTER_FRAME, [](Event&) {}); },
         "an ENTER_FRAME listener was used with no"},
    };
    // Where a hook is set it is set to null: the missing context alone has to stop the process,
    // whatever the argument.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A thread of its own has no context.
        EXPECT_DEATH(std::thread(c.use).join(), c.says);
    }
    // A stage whose context ended, and a worker job reaching for the loop thread's part.
    EXPECT_DEATH(
        {
            std::shared_ptr<Stage> stage;
            {
                RuntimeContext brief;
                stage = std::make_shared<Stage>();
            }
            stage->runtime();
        },
        "the runtime context of a stage was used after it ended");
    // Submitting is allowed here; the stop comes when the job asks for the tweens, which a
    // worker's view of the context refuses. waitUntilIdle() keeps the block, and with it the
    // context, alive long enough for the job to get there.
    EXPECT_DEATH(
        {
            RuntimeContext asking; // a death test's own process may have none
            WorkerPool pool(loop, 1, false);
            auto requester = std::make_shared<int>(0);
            pool.submit<int>(
                requester, std::function<int()>([] { return int(Tweener::instance().count()); }),
                std::function<void(int)>([](int) {}));
            pool.waitUntilIdle(5000);
        },
        "the tween engine was used in a worker job");
}
