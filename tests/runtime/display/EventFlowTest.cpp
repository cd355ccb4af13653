// Capture, target and bubble phases through the tree, listener identity, and
// the ENTER_FRAME broadcast.
#include "rt/core/Loop.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace rt;

namespace {

std::shared_ptr<Sprite> named(const std::string& n) {
    auto s = std::make_shared<Sprite>();
    s->setName(n);
    return s;
}

const char* phaseName(EventPhase p) {
    switch (p) {
    case EventPhase::Capturing: return "capture";
    case EventPhase::AtTarget: return "target";
    case EventPhase::Bubbling: return "bubble";
    default: return "none";
    }
}

// stage > a > b > c, each listening in both phases.
struct Chain : ::testing::Test {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::shared_ptr<Sprite> a = named("a"), b = named("b"), c = named("c");
    std::vector<std::string> log;

    void SetUp() override {
        stage->setName("stage");
        stage->addChild(a);
        a->addChild(b);
        b->addChild(c);
    }
    void listenAll(const std::string& type) {
        for (DisplayObject* o : std::vector<DisplayObject*>{stage.get(), a.get(), b.get(), c.get()}) {
            for (bool capture : {true, false}) {
                o->addEventListener(type, [this, o](Event& e) {
                    EXPECT_EQ(e.currentTarget(), o);
                    log.push_back(o->name() + ":" + phaseName(e.eventPhase()) + ":" +
                                  e.targetAs<DisplayObject>()->name());
                }, capture);
            }
        }
    }
};

struct Counter {
    int n = 0;
    void hear(Event&) { ++n; }
};

} // namespace

TEST_F(Chain, BubblingEventGoesDownThenUp) {
    listenAll("poke");
    Event e("poke", true);
    EXPECT_TRUE(c->dispatchEvent(e));
    // The target's own capture listener is not part of the flow.
    EXPECT_EQ(log, (std::vector<std::string>{"stage:capture:c", "a:capture:c", "b:capture:c", "c:target:c",
                                             "b:bubble:c", "a:bubble:c", "stage:bubble:c"}));
    EXPECT_EQ(e.currentTarget(), nullptr);
}

TEST_F(Chain, NonBubblingEventStopsAtTheTarget) {
    listenAll("poke");
    Event e("poke", false);
    b->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"stage:capture:b", "a:capture:b", "b:target:b"}));
}

TEST_F(Chain, StoppingPropagation) {
    // stopPropagation lets the rest of the current object's listeners run.
    listenAll("poke");
    b->addEventListener("poke", [](Event& ev) { ev.stopPropagation(); }, true, 10);
    Event e("poke", true);
    EXPECT_FALSE(c->dispatchEvent(e));
    EXPECT_EQ(log, (std::vector<std::string>{"stage:capture:c", "a:capture:c", "b:capture:c"}));

    // stopImmediatePropagation also silences the later listeners of the same object.
    log.clear();
    a->addEventListener("tap", [](Event& ev) { ev.stopImmediatePropagation(); });
    a->addEventListener("tap", [&](Event&) { log.push_back("a second"); });
    stage->addEventListener("tap", [&](Event&) { log.push_back("stage"); });
    c->addEventListener("tap", [&](Event&) { log.push_back("c"); });
    Event t("tap", true);
    c->dispatchEvent(t);
    EXPECT_EQ(log, (std::vector<std::string>{"c"}));
}

TEST_F(Chain, ListenerIdentity) {
    Counter counter;
    c->addEventListener("poke", &counter, &Counter::hear);
    c->addEventListener("poke", &counter, &Counter::hear); // the same listener again: nothing
    c->addEventListener("poke", &counter, &Counter::hear, true); // capture is a listener of its own
    EXPECT_EQ(c->listenerCount("poke"), 2u);
    c->dispatchEvent("poke");
    EXPECT_EQ(counter.n, 1); // at the target only the non-capture one runs
    // Removing one that is not there changes nothing.
    c->removeEventListener("poke", &counter, &Counter::hear, true);
    c->removeEventListener("poke", &counter, &Counter::hear, true);
    c->removeEventListener("other", &counter, &Counter::hear);
    EXPECT_EQ(c->listenerCount("poke"), 1u);
    c->removeEventListener("poke", &counter, &Counter::hear);
    c->dispatchEvent("poke");
    EXPECT_EQ(counter.n, 1);
    EXPECT_FALSE(c->hasEventListener("poke"));
}

TEST_F(Chain, ListenersChangedDuringDispatch) {
    // A listener removing a later one of the same object: the later one does not run.
    ListenerId later;
    c->addEventListener("poke", [&](Event&) {
        log.push_back("first");
        c->removeEventListener("poke", later);
    });
    later = c->addEventListener("poke", [&](Event&) { log.push_back("later"); });
    // A listener removing itself, and one adding another to its own object:
    // the new one waits for the next dispatch.
    ListenerId self;
    self = b->addEventListener("poke", [&](Event&) {
        log.push_back("once");
        b->removeEventListener("poke", self);
    });
    b->addEventListener("poke", [&, added = false](Event&) mutable {
        log.push_back("adder");
        if (!added) added = true, b->addEventListener("poke", [&](Event&) { log.push_back("added"); });
    });
    // One added to an object further along the path hears this very event.
    a->addEventListener("poke", [&](Event&) {
        log.push_back("a");
        stage->addEventListener("poke", [&](Event&) { log.push_back("stage, added on the way"); });
    });
    Event e("poke", true);
    c->dispatchEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "once", "adder", "a", "stage, added on the way"}));
    log.clear();
    Event again("poke", false);
    b->dispatchEvent(again);
    EXPECT_EQ(log, (std::vector<std::string>{"adder", "added"}));
}

TEST_F(Chain, PathIsKeptAliveDuringDispatch) {
    // A listener on the target cuts b loose and drops the fixture's hold on
    // it: b's bubble listener still runs, and b goes once the dispatch is over.
    std::weak_ptr<Sprite> weakB = b;
    bool bHeard = false, aHeard = false;
    b->addEventListener("poke", [&](Event&) { bHeard = true; });
    a->addEventListener("poke", [&](Event&) { aHeard = true; });
    c->addEventListener("poke", [&](Event&) {
        a->removeChild(b);
        b.reset();
        c.reset();
    });
    auto target = c;
    Event e("poke", true);
    target->dispatchEvent(e);
    target.reset();
    EXPECT_TRUE(bHeard);
    EXPECT_TRUE(aHeard); // the path was fixed before the first listener ran
    EXPECT_TRUE(weakB.expired());
}

TEST_F(Chain, LocalPositionFollowsTheCurrentTarget) {
    a->setX(100);
    b->setY(50);
    b->setScaleX(2);
    std::vector<Point> seen;
    for (auto* o : {static_cast<DisplayObject*>(a.get()), static_cast<DisplayObject*>(b.get())})
        o->addEventListener(MouseEvent::CLICK, [&](Event& e) { seen.push_back(static_cast<MouseEvent&>(e).local()); });
    MouseEvent e(MouseEvent::CLICK, true, 140, 70);
    c->dispatchEvent(e);
    ASSERT_EQ(seen.size(), 2u);
    // In b: x (140 - 100) / 2, y 70 - 50. In a: x 140 - 100, y 70.
    EXPECT_EQ(seen[0], (Point{20, 20}));
    EXPECT_EQ(seen[1], (Point{40, 70}));
}

namespace {
// Listens to its own frames from its constructor, before any shared_ptr holds it.
class Ticker : public Sprite {
public:
    Ticker() {
        addEventListener(Event::ENTER_FRAME, [this](Event&) { ++ticks; });
    }
    int ticks = 0;
};
} // namespace

// A listener that throws is reported with the event, its own object and the
// object it listened on; the rest of the dispatch runs as if it had returned.
TEST_F(Chain, AThrowingListenerIsReportedAndTheDispatchGoesOn) {
    struct Faulty {
        void fail(Event&) { throw std::runtime_error("no such look"); }
    };
    Loop loop{std::make_shared<ManualClock>()};
    std::vector<std::string> faults;
    loop.setFaultHandler([&](const std::string& line) { faults.push_back(line); });
    listenAll("poke");
    Faulty faulty;
    b->addEventListener("poke", &faulty, &Faulty::fail);
    c->addEventListener("poke", [](Event&) { throw 42; }); // not even a std::exception
    Event e("poke", true);
    EXPECT_TRUE(c->dispatchEvent(e));
    EXPECT_EQ(log, (std::vector<std::string>{"stage:capture:c", "a:capture:c", "b:capture:c", "c:target:c",
                                             "b:bubble:c", "a:bubble:c", "stage:bubble:c"}));
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0].rfind("a listener of \"poke\" threw: an exception that is not a std::exception (listener of "
                              "this object; heard on Sprite 'c')",
                              0),
              0u)
        << faults[0];
    for (const char* part : {"a listener of \"poke\" threw: no such look", "Faulty at 0x",
                             "heard on Sprite 'b', sent to Sprite 'c'"})
        EXPECT_NE(faults[1].find(part), std::string::npos) << part << " in " << faults[1];
}

TEST(EnterFrame, ReachesListenersOnAndOffTheStage) {
    auto stage = std::make_shared<Stage>();
    auto on = std::make_shared<Ticker>();
    auto off = std::make_shared<Ticker>();
    auto quiet = std::make_shared<Sprite>();
    stage->addChild(on);
    int stageTicks = 0;
    stage->addEventListener(Event::ENTER_FRAME, [&](Event& e) {
        ++stageTicks;
        EXPECT_EQ(e.target(), stage.get());
    });
    DisplayObject::broadcastEnterFrame();
    DisplayObject::broadcastEnterFrame();
    EXPECT_EQ(on->ticks, 2);
    EXPECT_EQ(off->ticks, 2);
    EXPECT_EQ(stageTicks, 2);
    // Not a bubbling event: a parent's listener hears only its own.
    EXPECT_EQ(quiet->hasEventListener(Event::ENTER_FRAME), false);
    on->removeAllListeners();
    DisplayObject::broadcastEnterFrame();
    EXPECT_EQ(on->ticks, 2);
    EXPECT_EQ(off->ticks, 3);
}

TEST(EnterFrame, ListenersChangingTheRegistryMidway) {
    std::vector<std::string> log;
    auto first = named("first"), second = named("second"), third = named("third");
    ListenerId firstId, secondId;
    firstId = first->addEventListener(Event::ENTER_FRAME, [&](Event&) {
        log.push_back("first");
        first->removeEventListener(Event::ENTER_FRAME, firstId); // itself
        second->removeEventListener(Event::ENTER_FRAME, secondId); // a later one
    });
    secondId = second->addEventListener(Event::ENTER_FRAME, [&](Event&) { log.push_back("second"); });
    third->addEventListener(Event::ENTER_FRAME, [&](Event&) {
        log.push_back("third");
        auto late = named("late");
        late->addEventListener(Event::ENTER_FRAME, [&](Event&) { log.push_back("late"); });
    });
    DisplayObject::broadcastEnterFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    // Objects that are gone leave the registry.
    third.reset();
    log.clear();
    DisplayObject::broadcastEnterFrame();
    EXPECT_TRUE(log.empty());
}
