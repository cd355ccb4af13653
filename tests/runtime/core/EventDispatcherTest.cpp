#include "rt/core/EventDispatcher.h"
#include "rt/core/Loop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace rt;

namespace {

struct Recorder {
    std::vector<std::string>* log;
    std::string tag;
    void on(Event&) { log->push_back(tag); }
    void other(Event&) { log->push_back(tag + "-other"); }
};

} // namespace

TEST(EventDispatcher, MemberListenerHasIdentity) {
    std::vector<std::string> log;
    EventDispatcher d;
    Recorder a{&log, "a"};
    d.addEventListener("ping", &a, &Recorder::on);
    d.addEventListener("ping", &a, &Recorder::on);     // same pair: no-op
    d.addEventListener("ping", &a, &Recorder::other);  // another member: a second listener
    d.dispatchEvent("ping");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a-other"}));

    d.removeEventListener("ping", &a, &Recorder::on);
    d.removeEventListener("ping", &a, &Recorder::on);  // absent now: nothing happens
    d.removeEventListener("pong", &a, &Recorder::on);  // never added
    log.clear();
    d.dispatchEvent("ping");
    EXPECT_EQ(log, (std::vector<std::string>{"a-other"}));
}

TEST(EventDispatcher, SameTypeOnTwoSourcesStaysSeparate) {
    std::vector<std::string> log;
    EventDispatcher one, two;
    Recorder a{&log, "a"}, b{&log, "b"};
    one.addEventListener("X", &a, &Recorder::on);
    two.addEventListener("X", &b, &Recorder::on);
    one.dispatchEvent("X");
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST(EventDispatcher, ChangesDuringDispatch) {
    std::vector<std::string> log;
    EventDispatcher d;
    ListenerId second;
    ListenerId self = d.addEventListener("go", [&](Event&) {
        log.push_back("first");
        d.removeEventListener("go", self);      // removes itself
        d.removeEventListener("go", second);    // and a later one, which must not run now
        d.addEventListener("go", [&](Event&) { log.push_back("added"); }); // runs next time only
    });
    second = d.addEventListener("go", [&](Event&) { log.push_back("second"); });
    d.addEventListener("go", [&](Event&) { log.push_back("third"); });

    d.dispatchEvent("go");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
    log.clear();
    d.dispatchEvent("go");
    EXPECT_EQ(log, (std::vector<std::string>{"third", "added"}));
}

TEST(EventDispatcher, PriorityAndImmediateStop) {
    std::vector<int> log;
    EventDispatcher d;
    d.addEventListener("e", [&](Event&) { log.push_back(1); }, false, 0);
    d.addEventListener("e", [&](Event& e) { log.push_back(2); e.stopImmediatePropagation(); }, false, 5);
    d.addEventListener("e", [&](Event&) { log.push_back(3); }, false, 10);
    Event e("e");
    EXPECT_FALSE(d.dispatchEvent(e));
    EXPECT_EQ(log, (std::vector<int>{3, 2}));
}

TEST(EventDispatcher, WeakListenerIsDroppedWithItsOwner) {
    struct Owner {
        int hits = 0;
        void on(Event&) { ++hits; }
    };
    EventDispatcher d;
    auto owner = std::make_shared<Owner>();
    d.addEventListener("e", std::weak_ptr<Owner>(owner), &Owner::on);
    d.dispatchEvent("e");
    EXPECT_EQ(owner->hits, 1);
    owner.reset();
    d.dispatchEvent("e"); // must not touch the freed owner
    EXPECT_FALSE(d.hasEventListener("e"));
}

// A screen made with shared_ptr<T>(new T) frees its memory when the last
// shared owner goes while weak listeners still hold its control block, so the
// next screen may be built at the same address. Built here into one slot of
// storage, so the address is reused every time.
TEST(EventDispatcher, ADeadWeakListenerDoesNotStandForANewOwnerAtItsAddress) {
    struct Screen {
        int heard = 0;
        void on(Event&) { ++heard; }
    };
    alignas(Screen) unsigned char slot[sizeof(Screen)];
    auto build = [&] { return std::shared_ptr<Screen>(new (slot) Screen, [](Screen* s) { s->~Screen(); }); };
    EventDispatcher d;

    auto first = build();
    d.addEventListener("e", std::weak_ptr<Screen>(first), &Screen::on);
    first.reset(); // no dispatch since: the dead listener is still in the list
    auto second = build();
    ASSERT_EQ(static_cast<void*>(second.get()), static_cast<void*>(slot));
    EXPECT_FALSE(d.hasEventListener("e"));
    d.addEventListener("e", std::weak_ptr<Screen>(second), &Screen::on);
    d.addEventListener("e", std::weak_ptr<Screen>(second), &Screen::on); // the same live listener: no-op
    EXPECT_EQ(d.listenerCount("e"), 1u);
    d.dispatchEvent("e");
    EXPECT_EQ(second->heard, 1);

    // Removing by the address takes the live listener, not a dead one before it.
    second.reset();
    auto third = build();
    d.addEventListener("e", std::weak_ptr<Screen>(third), &Screen::on);
    d.removeEventListener("e", third.get(), &Screen::on);
    d.dispatchEvent("e");
    EXPECT_EQ(third->heard, 0);
    EXPECT_FALSE(d.hasEventListener("e"));
}

TEST(EventDispatcher, TargetsAndPayload) {
    EventDispatcher d;
    EventDispatcher* seen = nullptr;
    std::string payload;
    d.addEventListener("data", [&](Event& e) {
        seen = e.currentTarget();
        if (auto* s = e.dataAs<std::string>()) payload = *s;
    });
    Event e("data", false, std::string("hello"));
    d.dispatchEvent(e);
    EXPECT_EQ(seen, &d);
    EXPECT_EQ(payload, "hello");
    auto copy = e.clone();
    EXPECT_EQ(copy->type(), "data");
    EXPECT_EQ(copy->target(), nullptr);
    EXPECT_EQ(*copy->dataAs<std::string>(), "hello");
}

// A listener may drop the last owner of the dispatcher it runs on; the
// dispatch must then end without touching the freed dispatcher, even when a
// weak listener that died meanwhile is waiting to be cleared out.
TEST(EventDispatcher, ListenerThatFreesItsDispatcher) {
    struct Owner {
        int calls = 0;
        void on(Event&) { ++calls; }
    };
    auto dead = std::make_shared<Owner>();
    auto d = std::make_unique<EventDispatcher>();
    d->addEventListener("e", std::weak_ptr<Owner>(dead), &Owner::on);
    int later = 0;
    d->addEventListener("e", [&](Event&) { d.reset(); });
    d->addEventListener("e", [&](Event&) { ++later; });
    dead.reset();
    Event e("e");
    d->dispatchEvent(e);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(later, 0);
}

// A listener that destroys its dispatcher and then throws: reported without
// reading the freed dispatcher, and the dispatch ends.
TEST(EventDispatcher, AListenerThatFreesItsDispatcherAndThrows) {
    Loop loop{std::make_shared<ManualClock>()};
    std::vector<std::string> faults;
    loop.setFaultHandler([&](const std::string& line) { faults.push_back(line); });
    auto d = std::make_unique<EventDispatcher>();
    int later = 0;
    d->addEventListener("e", [&](Event&) {
        d.reset();
        throw std::runtime_error("gone");
    });
    d->addEventListener("e", [&](Event&) { ++later; });
    Event e("e");
    d->dispatchEvent(e);
    EXPECT_EQ(later, 0);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("threw: gone"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("heard on an object the listener destroyed"), std::string::npos) << faults[0];
}
