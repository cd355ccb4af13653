// Timelines: frames with their own children, labels, playback and frame actions.
#include "tests/runtime/RecordedSound.h"
#include "rt/core/Loop.h"
#include "rt/display/MovieClip.h"
#include "rt/display/Stage.h"

#include "tests/support/ManualStage.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace rt;

namespace {

using Kind = FrameAction::Kind;

FrameAction act(Kind k) {
    FrameAction a;
    a.kind = k;
    return a;
}
FrameAction gotoLabel(Kind k, const std::string& label) {
    FrameAction a = act(k);
    a.label = label;
    return a;
}
FrameAction gotoFrame(Kind k, int frame) {
    FrameAction a = act(k);
    a.frame = frame;
    return a;
}
FrameAction dispatch(const std::string& type, bool bubbles) {
    FrameAction a = act(Kind::Dispatch);
    a.event = type;
    a.bubbles = bubbles;
    return a;
}
FrameAction setFlag(const std::string& flag, bool value) {
    FrameAction a = act(Kind::SetFlag);
    a.flag = flag;
    a.value = value;
    return a;
}
FrameAction onlyIf(FrameAction a, const std::string& flag, bool value) {
    a.ifFlag = flag;
    a.ifValue = value;
    return a;
}

// Counts what each key's factory made.
struct Factory {
    std::map<std::string, int> made;
    FramePlacement place(const std::string& key, const std::string& name, Matrix m = {}) {
        FramePlacement p;
        p.key = key;
        p.name = name;
        p.matrix = m;
        p.create = [this, key]() -> DisplayObjectPtr {
            ++made[key];
            return std::make_shared<Sprite>();
        };
        return p;
    }
};

std::string names(const DisplayObjectContainer& c) {
    std::string out;
    for (auto& k : c.children()) out += (out.empty() ? "" : ",") + k->name();
    return out;
}

// Five frames, labelled intro (1), loop (3) and end (5):
//   1  bg                 set flag "seen"
//   2  bg, star at x 10    stop if "hold"; dispatch "ping" (bubbling); set flag "after"
//   3  bg, star at x 20    dispatch "atLoop"
//   4  bg, icon (key i4)   go to "loop" and play
//   5  bg, icon (key i5)   sound "chime"; stop
struct Clip : svtest::ManualLoopTest {
    Factory factory;
    std::shared_ptr<Timeline> tl = std::make_shared<Timeline>();
    std::vector<std::string> heard;

    void SetUp() override {
        tl->frames.resize(5);
        for (auto& f : tl->frames) f.children.push_back(factory.place("bg", "bg"));
        tl->frames[0].actions = {setFlag("seen", true)};
        tl->frames[1].children.push_back(factory.place("star", "star", Matrix::translation(10, 0)));
        tl->frames[1].actions = {onlyIf(act(Kind::Stop), "hold", true), dispatch("ping", true), setFlag("after", true)};
        tl->frames[2].children.push_back(factory.place("star", "star", Matrix::translation(20, 0)));
        tl->frames[2].actions = {dispatch("atLoop", false)};
        tl->frames[3].children.push_back(factory.place("i4", "icon"));
        tl->frames[3].actions = {gotoLabel(Kind::GotoAndPlay, "loop")};
        tl->frames[4].children.push_back(factory.place("i5", "icon"));
        tl->frames[4].sound = "chime";
        tl->frames[4].actions = {act(Kind::Stop)};
        tl->labels = {{"intro", 1}, {"loop", 3}, {"end", 5}};
    }

    std::shared_ptr<MovieClip> make() {
        auto clip = std::make_shared<MovieClip>(tl);
        clip->setName("clip");
        for (auto* type : {"ping", "atLoop"})
            clip->addEventListener(type, [this](Event& e) { heard.push_back(e.type()); });
        return clip;
    }
};

} // namespace

TEST_F(Clip, ChildrenPerFrameKeepTheirObjectWhileTheirKeyGoesOn) {
    auto clip = make();
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_EQ(clip->totalFrames(), 5);
    EXPECT_EQ(names(*clip), "bg");
    auto bg = clip->getChildByName("bg");

    clip->gotoAndStop(2);
    EXPECT_EQ(names(*clip), "bg,star");
    auto star = clip->getChildByName("star");
    EXPECT_NEAR(star->x(), 10, 1e-9);
    clip->gotoAndStop(3);
    EXPECT_EQ(clip->getChildByName("star"), star);
    EXPECT_NEAR(star->x(), 20, 1e-9); // placed differently on this frame
    EXPECT_EQ(clip->getChildByName("bg"), bg);

    clip->gotoAndStop(5);
    EXPECT_EQ(names(*clip), "bg,icon");
    EXPECT_EQ(star->parent(), nullptr);
    clip->gotoAndStop(2);
    EXPECT_NE(clip->getChildByName("star"), star); // the key came back: a new object
    EXPECT_EQ(factory.made, (std::map<std::string, int>{{"bg", 1}, {"star", 2}, {"i5", 1}}));
}

TEST_F(Clip, TimelineChildrenStayBelowCodeChildrenAddedOnTop) {
    auto clip = make();
    auto mine = std::make_shared<Sprite>();
    mine->setName("mine");
    clip->addChild(mine);
    clip->gotoAndStop(2);
    EXPECT_EQ(names(*clip), "bg,star,mine");
    clip->gotoAndStop(5);
    EXPECT_EQ(names(*clip), "bg,icon,mine");
}

TEST_F(Clip, CodeChangesToTimelineChildrenHold) {
    auto clip = make();
    auto bg = clip->getChildByName("bg");
    bg->setX(50); // the timeline places bg the same on every frame: it stays where code put it
    clip->gotoAndStop(2);
    auto star = clip->getChildByName("star");
    clip->removeChild(star); // removed by code: not brought back while its key goes on
    clip->gotoAndStop(3);
    EXPECT_EQ(names(*clip), "bg");
    EXPECT_NEAR(bg->x(), 50, 1e-9);
    EXPECT_EQ(factory.made["star"], 1);
}

TEST_F(Clip, LabelsAndJumpLimits) {
    auto clip = make();
    struct Case {
        int frame;
        std::string label, frameLabel;
    };
    for (auto c : std::vector<Case>{{1, "intro", "intro"}, {2, "intro", ""}, {3, "loop", "loop"}, {5, "end", "end"}}) {
        clip->gotoAndStop(c.frame);
        EXPECT_EQ(clip->currentLabel(), c.label) << c.frame;
        EXPECT_EQ(clip->currentFrameLabel(), c.frameLabel) << c.frame;
    }
    clip->gotoAndStop("loop");
    EXPECT_EQ(clip->currentFrame(), 3);
    clip->gotoAndStop("no such label");
    EXPECT_EQ(clip->currentFrame(), 3);
    clip->gotoAndStop(99);
    EXPECT_EQ(clip->currentFrame(), 5);
    clip->gotoAndStop(-4);
    EXPECT_EQ(clip->currentFrame(), 1);
    clip->nextFrame();
    EXPECT_EQ(clip->currentFrame(), 2);
    clip->prevFrame();
    clip->prevFrame(); // already first
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_FALSE(clip->isPlaying());
}

TEST_F(Clip, ActionsRunWhenTheFrameIsEntered) {
    auto clip = make();
    EXPECT_TRUE(clip->props().flag("seen")); // frame 1 was entered when the timeline was set
    EXPECT_TRUE(clip->isPlaying());
    clip->gotoAndStop(3);
    clip->gotoAndStop(3); // already there: nothing runs again
    EXPECT_EQ(heard, (std::vector<std::string>{"atLoop"}));
    // A jump into frame 4 runs its goto: the clip ends on 3, playing, and 3's actions ran again.
    clip->gotoAndStop(4);
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_TRUE(clip->isPlaying());
    EXPECT_EQ(heard, (std::vector<std::string>{"atLoop", "atLoop"}));
    EXPECT_EQ(factory.made["i4"], 1);
    EXPECT_EQ(clip->getChildByName("icon"), nullptr);
}

TEST_F(Clip, PlaysOnTheStageOnly) {
    auto stage = std::make_shared<Stage>();
    stage->attachToLoop();
    auto clip = make();
    std::vector<std::string> atStage;
    stage->addEventListener("ping", [&](Event& e) {
        atStage.push_back(e.targetAs<DisplayObject>()->name());
    });
    loop.stepFrames(3);
    EXPECT_EQ(clip->currentFrame(), 1); // off the stage: no playback

    stage->addChild(clip);
    loop.stepFrames(1);
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_EQ(atStage, (std::vector<std::string>{"clip"})); // the dispatch bubbled up
    EXPECT_TRUE(clip->props().flag("after"));
    loop.stepFrames(1);
    EXPECT_EQ(clip->currentFrame(), 3);
    loop.stepFrames(1); // into 4, whose action sends it back to 3
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_EQ(heard, (std::vector<std::string>{"ping", "atLoop", "atLoop"}));
}

TEST_F(Clip, ConditionalStop) {
    auto stage = std::make_shared<Stage>();
    stage->attachToLoop();
    for (bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "holding" : "not holding");
        auto clip = make();
        clip->props().setFlag("hold", hold);
        stage->addChild(clip);
        loop.stepFrames(2);
        EXPECT_EQ(clip->currentFrame(), hold ? 2 : 3);
        EXPECT_EQ(clip->isPlaying(), !hold);
        stage->removeChild(clip);
    }
}

TEST_F(Clip, PlaybackWrapsToTheFirstFrame) {
    auto plain = std::make_shared<Timeline>();
    plain->frames.resize(3);
    auto stage = std::make_shared<Stage>();
    stage->attachToLoop();
    auto clip = std::make_shared<MovieClip>(plain);
    stage->addChild(clip);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        loop.stepFrames(1);
        seen.push_back(clip->currentFrame());
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2}));
}

TEST_F(Clip, GotoFromAListenerDuringAnAction) {
    auto clip = make();
    clip->addEventListener("ping", [&](Event&) { clip->gotoAndStop("end"); });
    std::vector<std::string> sounds;
    MovieClip::setSoundHook([&](MovieClip& c, const std::string& id, double) -> std::shared_ptr<TimelineSound> {
        sounds.push_back(c.name() + ":" + id);
        return nullptr;
    });
    clip->gotoAndPlay(2);
    // The jump waited for frame 2's actions to end, then frame 5 ran once.
    EXPECT_TRUE(clip->props().flag("after"));
    EXPECT_EQ(clip->currentFrame(), 5);
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(sounds, (std::vector<std::string>{"clip:chime"}));
}

TEST_F(Clip, FramesSendingEachOtherRoundEnd) {
    auto bounce = std::make_shared<Timeline>();
    bounce->frames.resize(3);
    bounce->frames[1].actions = {dispatch("bounce", false), gotoFrame(Kind::GotoAndPlay, 3)};
    bounce->frames[2].actions = {dispatch("bounce", false), gotoFrame(Kind::GotoAndPlay, 2)};
    auto clip = std::make_shared<MovieClip>(bounce);
    int bounces = 0;
    clip->addEventListener("bounce", [&](Event&) { ++bounces; });
    clip->gotoAndPlay(2);
    EXPECT_GE(bounces, 2);
    EXPECT_LE(bounces, MovieClip::kMaxJumps + 2);
    EXPECT_FALSE(clip->isPlaying());
    int at = clip->currentFrame();
    EXPECT_TRUE(at == 2 || at == 3);
}

TEST_F(Clip, SoundGoesToTheClipsOwnSourceFirst) {
    auto stage = std::make_shared<Stage>();
    auto clip = make();
    stage->addChild(clip);
    clip->setSoundVolume(0.5);
    std::vector<std::string> hooked;
    std::vector<std::pair<std::string, double>> played;
    MovieClip::setSoundHook([&](MovieClip&, const std::string& id, double) -> std::shared_ptr<TimelineSound> {
        hooked.push_back(id);
        return nullptr;
    });
    clip->setSoundSource([&](const std::string& id, double volume) -> std::shared_ptr<TimelineSound> {
        played.emplace_back(id, volume);
        return nullptr;
    });
    clip->gotoAndStop(5);
    EXPECT_TRUE(hooked.empty());
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].first, "chime");
    EXPECT_EQ(played[0].second, 0.5);
}

namespace {

struct Sounds : Clip {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::vector<std::shared_ptr<rttest::RecordedSound>> started;
    void SetUp() override {
        Clip::SetUp();
        MovieClip::setSoundHook([this](MovieClip&, const std::string& id, double volume) {
            auto s = std::make_shared<rttest::RecordedSound>();
            s->id = id;
            s->volume = volume;
            started.push_back(s);
            return s;
        });
    }
};

} // namespace

TEST_F(Sounds, AFrameSoundWaitsForTheStage) {
    struct Case {
        std::string what;
        std::function<void(MovieClip&)> offStage; // after frame 5 (the chime) was entered off the stage
        bool heardOnStage;
    };
    const std::vector<Case> cases = {
        {"reaching the stage starts it", [](MovieClip&) {}, true},
        {"a stop first drops it", [](MovieClip& c) { c.stop(); }, false},
        {"moving on first drops it", [](MovieClip& c) { c.gotoAndStop(1); }, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        started.clear();
        auto clip = make();
        clip->gotoAndStop(5);
        c.offStage(*clip);
        EXPECT_TRUE(started.empty()) << "nothing is heard off the stage";
        stage->addChild(clip);
        EXPECT_EQ(started.size(), c.heardOnStage ? 1u : 0u);
        stage->removeChild(clip);
    }
    // Asked to play, a clip off the stage starts the sound it holds.
    started.clear();
    auto clip = make();
    clip->gotoAndStop(5);
    clip->play();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]->id, "chime");
}

TEST_F(Sounds, ASoundBelongsToItsClip) {
    auto clip = make();
    stage->addChild(clip);
    clip->gotoAndStop(5);
    ASSERT_EQ(started.size(), 1u);
    auto chime = started[0];
    EXPECT_EQ(chime->volume, 1);
    clip->setSoundVolume(0.5);
    EXPECT_EQ(chime->volume, 0.5);
    clip->gotoAndStop(1); // moving on does not cut it short
    EXPECT_FALSE(chime->stopped);
    clip->stop();
    EXPECT_TRUE(chime->stopped);

    clip->gotoAndStop(5);
    ASSERT_EQ(started.size(), 2u);
    stage->removeChild(clip);
    EXPECT_TRUE(started[1]->stopped) << "leaving the stage stops it";

    // A muted clip stays silent, also inside a clip that is not; and the volume
    // of a clip reaches the sounds of the clips inside it.
    auto holder = std::make_shared<MovieClip>();
    holder->addChild(clip);
    stage->addChild(holder);
    clip->setSoundVolume(0);
    clip->gotoAndStop(1);
    clip->gotoAndStop(5);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[2]->volume, 0);
    clip->setSoundVolume(0.8);
    holder->setSoundVolume(0.5);
    EXPECT_DOUBLE_EQ(started[2]->volume, 0.4);
    holder->stop(); // the holder's own sounds only
    EXPECT_FALSE(started[2]->stopped);
    stage->removeChild(holder);
    EXPECT_TRUE(started[2]->stopped);
}

namespace {

// Two timeline keys over six frames:
//   "all" on every frame; "k" on frames 1-2 and 4-5 (two runs), not 3 or 6.
std::shared_ptr<Timeline> twoRuns(Factory& factory) {
    auto tl = std::make_shared<Timeline>();
    tl->frames.resize(6);
    for (int f : {1, 2, 3, 4, 5, 6}) {
        auto& kids = tl->frames[std::size_t(f) - 1].children;
        kids.push_back(factory.place("all", "all"));
        if (f != 3 && f != 6) kids.push_back(factory.place("k", "k"));
    }
    return tl;
}

} // namespace

// Whether a child is the same object on two frames depends on the frames
// alone, never on whether the playhead played or jumped between them.
TEST_F(Clip, OneObjectPerRunOfFramesHoweverThePlayheadMoves) {
    struct Case {
        std::string what;
        int from;
        std::vector<int> moves; // a frame to jump to, or 0 for one frame played on the stage
        int to;
        bool sameK;
    };
    const std::vector<Case> cases = {
        {"played across the gap", 2, {0, 0}, 4, false},
        {"jumped across the gap", 1, {4}, 4, false},
        {"jumped within a run", 4, {5, 4}, 4, true},
        {"played within a run", 1, {0}, 2, true},
        {"jumped back to the start", 2, {1}, 1, true},
        {"played round from the last frame", 5, {0, 0}, 1, false}, // 5, 6, then 1
        {"jumped from the second run to the first", 5, {1}, 1, false},
    };
    auto stage = std::make_shared<Stage>();
    stage->attachToLoop();
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto clip = std::make_shared<MovieClip>(twoRuns(factory));
        stage->addChild(clip);
        clip->gotoAndStop(c.from);
        auto k = clip->getChildByName("k"), all = clip->getChildByName("all");
        ASSERT_TRUE(k && all);
        for (int m : c.moves) {
            if (m) {
                clip->gotoAndStop(m);
            } else {
                clip->play();
                loop.stepFrames(1);
                clip->stop();
            }
        }
        ASSERT_EQ(clip->currentFrame(), c.to);
        EXPECT_EQ(clip->getChildByName("k") == k, c.sameK);
        EXPECT_EQ(clip->getChildByName("all"), all) << "a child on every frame is never rebuilt";
        EXPECT_EQ(names(*clip), "all,k");
        stage->removeChild(clip);
    }
}

// The game puts backgrounds and figures under a clip's art: code children
// keep their places against the timeline's across frame changes.
TEST_F(Clip, CodeChildrenKeepTheirPlaceAgainstTheTimelines) {
    // 1 [a]  2 [b, c]  3 []  4 [d]  5 [e, d]  6 [d, e]
    auto tl = std::make_shared<Timeline>();
    tl->frames.resize(6);
    tl->frames[0].children = {factory.place("a", "a")};
    tl->frames[1].children = {factory.place("b", "b"), factory.place("c", "c")};
    tl->frames[3].children = {factory.place("d", "d")};
    tl->frames[4].children = {factory.place("e", "e"), factory.place("d", "d")};
    tl->frames[5].children = {factory.place("d", "d"), factory.place("e", "e")};
    auto clip = std::make_shared<MovieClip>(tl);
    auto under = std::make_shared<Sprite>(), over = std::make_shared<Sprite>();
    under->setName("under");
    over->setName("over");
    clip->addChildAt(under, 0);
    clip->addChild(over);
    EXPECT_EQ(names(*clip), "under,a,over");
    const std::vector<std::string> expected = {
        "under,b,c,over",  // 2: all new, where the timeline's children were
        "under,over",      // 3: none
        "under,d,over",    // 4: back where they last were
        "under,e,d,over",  // 5: a new one below the one that stays
        "under,d,e,over",  // 6: the frame's own order among its children
    };
    for (int f = 2; f <= 6; ++f) {
        clip->gotoAndStop(f);
        EXPECT_EQ(names(*clip), expected[std::size_t(f) - 2]) << "frame " << f;
    }
    // A code child between two timeline children stays between them.
    auto mid = std::make_shared<Sprite>();
    mid->setName("mid");
    clip->addChildAt(mid, 2);
    clip->gotoAndStop(5);
    EXPECT_EQ(names(*clip), "under,e,mid,d,over");
}

TEST_F(Clip, NestedClipsStartOnTheirFirstFrame) {
    // The outer clip shows an inner three-frame clip from its frame 2 on.
    auto inner = std::make_shared<Timeline>();
    inner->frames.resize(3);
    auto outer = std::make_shared<Timeline>();
    outer->frames.resize(3);
    std::shared_ptr<MovieClip> made;
    FramePlacement p;
    p.key = "inner";
    p.name = "inner";
    p.create = [&]() -> DisplayObjectPtr { return made = std::make_shared<MovieClip>(inner); };
    outer->frames[1].children = {p};
    outer->frames[2].children = {p};
    outer->frames[2].actions = {act(Kind::Stop)};

    auto stage = std::make_shared<Stage>();
    stage->attachToLoop();
    auto clip = std::make_shared<MovieClip>(outer);
    int innerLeft = 0;
    stage->addChild(clip);
    loop.stepFrames(1);
    ASSERT_TRUE(made);
    made->addEventListener(Event::REMOVED_FROM_STAGE, [&](Event&) { ++innerLeft; });
    EXPECT_TRUE(made->onStage());
    EXPECT_EQ(made->currentFrame(), 1); // placed by this very step
    loop.stepFrames(2);
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_EQ(made->currentFrame(), 3); // plays on while its parent is stopped
    clip->gotoAndStop(1);
    EXPECT_EQ(innerLeft, 1);
    EXPECT_EQ(made->parent(), nullptr);
}
