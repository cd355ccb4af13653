// Child lists, lookups, and the added/removed events with listeners that
// change the tree while they run.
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

std::string names(const DisplayObjectContainer& c) {
    std::string out;
    for (auto& k : c.children()) out += (out.empty() ? "" : ",") + k->name();
    return out;
}

// Records the four tree events heard by the given objects as
// "<type> <listener> <target>".
struct TreeLog {
    std::vector<std::string> lines;
    void watch(const std::shared_ptr<DisplayObject>& o) {
        for (auto* type : {&Event::ADDED, &Event::REMOVED, &Event::ADDED_TO_STAGE, &Event::REMOVED_FROM_STAGE}) {
            DisplayObject* raw = o.get();
            o->addEventListener(*type, [this, raw](Event& e) {
                lines.push_back(e.type() + " " + raw->name() + " " + e.targetAs<DisplayObject>()->name());
            });
        }
    }
};

} // namespace

TEST(ContainerChildren, OrderAndMoves) {
    auto p = named("p");
    auto a = named("a"), b = named("b"), c = named("c"), d = named("d");
    p->addChild(a);
    p->addChild(b);
    p->addChild(c);
    p->addChildAt(d, 1);
    EXPECT_EQ(names(*p), "a,d,b,c");
    p->setChildIndex(a, 3);
    EXPECT_EQ(names(*p), "d,b,c,a");
    p->addChild(b); // an own child goes to the top
    EXPECT_EQ(names(*p), "d,c,a,b");
    p->addChildAt(b, 0);
    EXPECT_EQ(names(*p), "b,d,c,a");
    p->swapChildren(b, a);
    EXPECT_EQ(names(*p), "a,d,c,b");
    EXPECT_EQ(p->removeChildAt(1), d);
    EXPECT_EQ(d->parent(), nullptr);
    EXPECT_EQ(names(*p), "a,c,b");
    EXPECT_EQ(p->getChildIndex(c.get()), 1);
    EXPECT_EQ(p->getChildIndex(d.get()), -1);
    EXPECT_EQ(p->getChildAt(2), b);
    EXPECT_EQ(p->getChildAt(3), nullptr);
    EXPECT_EQ(p->getChildAt(-1), nullptr);
    EXPECT_EQ(p->removeChild(d), nullptr); // not a child: nothing happens
    EXPECT_EQ(p->numChildren(), 3);

    // Adding to another parent moves it, with one removal and one addition.
    auto q = named("q");
    TreeLog log;
    log.watch(c);
    q->addChild(c);
    EXPECT_EQ(names(*p), "a,b");
    EXPECT_EQ(c->parent(), q.get());
    EXPECT_EQ(log.lines, (std::vector<std::string>{"removed c c", "added c c"}));
    EXPECT_TRUE(q->contains(c.get()));
    EXPECT_FALSE(p->contains(c.get()));
    EXPECT_TRUE(p->contains(p.get()));

    p->removeChildren();
    EXPECT_EQ(p->numChildren(), 0);
    EXPECT_EQ(a->parent(), nullptr);
    p->removeChildren(); // nothing left: still fine
}

TEST(ContainerChildren, BadArgumentsAreClearErrors) {
    auto p = named("p"), kid = named("kid"), loose = named("loose");
    p->addChild(kid);
    EXPECT_THROW(p->addChild(p), std::invalid_argument);
    EXPECT_THROW(kid->addChild(p), std::invalid_argument); // an ancestor
    EXPECT_THROW(p->addChild(nullptr), std::invalid_argument);
    EXPECT_THROW(p->addChild(std::make_shared<Stage>()), std::invalid_argument);
    EXPECT_THROW(p->addChildAt(loose, 2), std::out_of_range);
    EXPECT_THROW(p->addChildAt(loose, -1), std::out_of_range);
    EXPECT_THROW(p->removeChildAt(1), std::out_of_range);
    EXPECT_THROW(p->setChildIndex(loose, 0), std::invalid_argument);
    EXPECT_THROW(p->setChildIndex(kid, 1), std::out_of_range);
    EXPECT_THROW(p->swapChildren(kid, loose), std::invalid_argument);
    EXPECT_THROW(p->removeChildren(1, 0), std::out_of_range);
    // Nothing was changed by the refused calls.
    EXPECT_EQ(names(*p), "kid");
    EXPECT_EQ(loose->parent(), nullptr);
    EXPECT_EQ(p->parent(), nullptr);
}

TEST(ContainerLookup, ByNameAndDottedPath) {
    auto root = named("root");
    auto view = named("view"), ui = named("model_ui"), btn = named("enter_look_btn"), twin = named("view");
    root->addChild(view);
    root->addChild(twin);
    view->addChild(ui);
    ui->addChild(btn);
    auto leaf = std::make_shared<Shape>();
    leaf->setName("leaf");
    ui->addChild(leaf);
    struct Case {
        std::string path;
        std::shared_ptr<DisplayObject> expected;
    };
    const std::vector<Case> cases = {
        {"view", view}, // the first of two with that name
        {"view.model_ui", ui},
        {"view.model_ui.enter_look_btn", btn},
        {"view.model_ui.leaf", leaf},
        {"view.model_ui.leaf.deeper", nullptr}, // a Shape holds no children
        {"view.nothing", nullptr},
        {"view..model_ui", nullptr},
        {"", nullptr},
        {".view", nullptr},
        {"view.", nullptr},
    };
    for (auto& c : cases) EXPECT_EQ(root->getChildByPath(c.path), c.expected) << "'" << c.path << "'";
    EXPECT_EQ(root->child<Sprite>("view.model_ui.enter_look_btn"), btn);
    EXPECT_EQ(root->child<Shape>("view.model_ui.enter_look_btn"), nullptr);
}

TEST(ContainerLifetime, ChildOutlivesItsParent) {
    auto kid = named("kid");
    {
        auto p = named("p");
        p->addChild(kid);
    }
    EXPECT_EQ(kid->parent(), nullptr);
    EXPECT_EQ(kid->parentPtr(), nullptr);
}

TEST(ContainerEvents, OrderOnAndOffTheStage) {
    auto stage = std::make_shared<Stage>();
    stage->setName("stage");
    auto box = named("box"), kid = named("kid"), grandkid = named("grandkid");
    box->addChild(kid);
    kid->addChild(grandkid);
    TreeLog log;
    log.watch(stage);
    log.watch(box);
    log.watch(kid);
    log.watch(grandkid);
    bool stageSeenWhileLeaving = false;
    grandkid->addEventListener(Event::REMOVED_FROM_STAGE,
                               [&](Event&) { stageSeenWhileLeaving = grandkid->stage() == stage.get(); });

    stage->addChild(box);
    // ADDED bubbles from the box to the stage; ADDED_TO_STAGE goes to every object below, parents first.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"added box box", "added stage box", "addedToStage box box",
                                                   "addedToStage kid kid", "addedToStage grandkid grandkid"}));
    log.lines.clear();
    stage->removeChild(box);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"removed box box", "removed stage box", "removedFromStage box box",
                                                   "removedFromStage kid kid",
                                                   "removedFromStage grandkid grandkid"}));
    EXPECT_TRUE(stageSeenWhileLeaving);
    EXPECT_FALSE(grandkid->onStage());

    // Off the stage only ADDED / REMOVED happen.
    log.lines.clear();
    auto extra = named("extra");
    log.watch(extra);
    kid->addChild(extra);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"added extra extra", "added kid extra", "added box extra"}));
}

TEST(ContainerEvents, ListenersThatChangeTheTree) {
    // A removal listener that removes the same child again.
    {
        auto p = named("p"), k = named("k");
        p->addChild(k);
        int heard = 0;
        k->addEventListener(Event::REMOVED, [&](Event&) {
            ++heard;
            p->removeChild(k);
        });
        EXPECT_EQ(p->removeChild(k), k);
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(p->numChildren(), 0);
        EXPECT_EQ(k->parent(), nullptr);
    }
    // A removal listener that moves the child elsewhere: it ends up there.
    {
        auto p = named("p"), q = named("q"), k = named("k");
        p->addChild(k);
        k->addEventListener(Event::REMOVED, [&, once = true](Event&) mutable {
            if (once) once = false, q->addChild(k);
        });
        p->removeChild(k);
        EXPECT_EQ(k->parent(), q.get());
        EXPECT_EQ(p->numChildren(), 0);
        EXPECT_EQ(names(*q), "k");
    }
    // While the box comes onto the stage, its first child removes the second
    // and adds a newcomer: the removed one hears nothing of the stage, the
    // newcomer hears it once.
    {
        auto stage = std::make_shared<Stage>();
        auto box = named("box"), first = named("first"), second = named("second"), newcomer = named("newcomer");
        box->addChild(first);
        box->addChild(second);
        int secondOn = 0, newcomerOn = 0;
        second->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { ++secondOn; });
        newcomer->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) { ++newcomerOn; });
        first->addEventListener(Event::ADDED_TO_STAGE, [&](Event&) {
            box->removeChild(second);
            box->addChild(newcomer);
        });
        stage->addChild(box);
        EXPECT_EQ(secondOn, 0);
        EXPECT_EQ(newcomerOn, 1);
        EXPECT_EQ(names(*box), "first,newcomer");
    }
    // A removal listener that turns the new parent into the child's own
    // descendant: the move is refused instead of making a loop.
    {
        auto p = named("p"), q = named("q"), k = named("k");
        p->addChild(k);
        k->addEventListener(Event::REMOVED, [&](Event&) { k->addChild(q); });
        EXPECT_THROW(q->addChild(k), std::invalid_argument);
        EXPECT_EQ(q->parent(), k.get());
        EXPECT_EQ(q->numChildren(), 0);
        EXPECT_EQ(k->parent(), nullptr);
    }
    // Removing a range while each removal removes the next child as well.
    {
        auto p = named("p");
        std::vector<std::shared_ptr<Sprite>> kids;
        for (int i = 0; i < 5; ++i) kids.push_back(named("k" + std::to_string(i)));
        for (auto& k : kids) p->addChild(k);
        for (int i = 0; i + 1 < 5; ++i) {
            auto next = kids[i + 1];
            kids[i]->addEventListener(Event::REMOVED, [p, next](Event&) { p->removeChild(next); });
        }
        p->removeChildren(0, 2);
        EXPECT_EQ(p->numChildren(), 0);
        for (auto& k : kids) EXPECT_EQ(k->parent(), nullptr);
    }
    // A child dropped by its last holder inside its own removal listener.
    {
        auto p = named("p");
        std::weak_ptr<DisplayObject> gone;
        {
            auto k = named("k");
            gone = k;
            p->addChild(k);
            k->addEventListener(Event::REMOVED_FROM_STAGE, [](Event&) {});
        }
        gone.lock()->addEventListener(Event::REMOVED, [&](Event&) { p->removeChildren(); });
        p->removeChildAt(0);
        EXPECT_TRUE(gone.expired());
    }
}
