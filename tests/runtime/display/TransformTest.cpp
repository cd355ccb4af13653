// Transforms, bounds across spaces, size setters, masks and shape hits.
#include "rt/core/Loop.h"
#include "rt/display/Sprite.h"
#include "rt/display/Stage.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

using namespace rt;

namespace {

std::shared_ptr<Sprite> box(double x, double y, double w, double h) {
    auto s = std::make_shared<Sprite>();
    s->graphics().beginFill(0x336699);
    s->graphics().drawRect(x, y, w, h);
    return s;
}

void expectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-9);
}

void expectPoint(Point p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

} // namespace

// A quarter-turned parent at (100, 50) holding a child mirrored in x at x = 10
// whose content is the rectangle (0, 0, 20, 10).
struct TurnedAndMirrored : ::testing::Test {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::shared_ptr<Sprite> parent = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> child = box(0, 0, 20, 10);
    std::shared_ptr<Sprite> other = std::make_shared<Sprite>();

    void SetUp() override {
        stage->addChild(parent);
        parent->setX(100);
        parent->setY(50);
        parent->setRotation(90);
        parent->addChild(child);
        child->setX(10);
        child->setScaleX(-1);
        stage->addChild(other);
        other->setX(80);
        other->setY(30);
        other->setScaleX(2);
        other->setScaleY(2);
    }
};

TEST_F(TurnedAndMirrored, BoundsInEverySpace) {
    // Mirrored about x = 10: x in [-10, 10], y in [0, 10].
    expectRect(child->getBounds(parent.get()), -10, 0, 20, 10);
    expectRect(parent->getBounds(parent.get()), -10, 0, 20, 10);
    expectRect(parent->getBounds(nullptr), -10, 0, 20, 10);
    // The quarter turn sends (x, y) to (100 - y, 50 + x).
    expectRect(child->getBounds(stage.get()), 90, 40, 10, 20);
    expectRect(parent->getBounds(stage.get()), 90, 40, 10, 20);
    // Back into the child: its own content box.
    expectRect(child->getBounds(child.get()), 0, 0, 20, 10);
    expectRect(parent->getBounds(child.get()), 0, 0, 20, 10);
    // Into a sibling at (80, 30) scaled by 2.
    expectRect(child->getBounds(other.get()), 5, 5, 5, 10);
    // Size in the parent's space.
    EXPECT_NEAR(parent->width(), 10, 1e-9);
    EXPECT_NEAR(parent->height(), 20, 1e-9);
    EXPECT_NEAR(child->width(), 20, 1e-9);
}

TEST_F(TurnedAndMirrored, PointsBetweenSpaces) {
    // Child (0, 0) is parent (10, 0), which the turn puts at stage (100, 60).
    expectPoint(child->localToGlobal({0, 0}), 100, 60);
    // Child (20, 10): parent (-10, 10), stage (90, 40).
    expectPoint(child->localToGlobal({20, 10}), 90, 40);
    expectPoint(child->globalToLocal({90, 40}), 20, 10);
    expectPoint(child->globalToLocal(child->localToGlobal({3.5, -7})), 3.5, -7);
}

TEST_F(TurnedAndMirrored, MouseFollowsTheStagePointer) {
    stage->pointerMove(90, 40);
    EXPECT_NEAR(child->mouseX(), 20, 1e-9);
    EXPECT_NEAR(child->mouseY(), 10, 1e-9);
    EXPECT_NEAR(other->mouseX(), 5, 1e-9);
    EXPECT_NEAR(other->mouseY(), 5, 1e-9);
}

TEST(DisplayTransform, RotationIsNormalised) {
    struct Case {
        double in, out;
    };
    for (auto c : std::vector<Case>{{270, -90}, {-180, 180}, {540, 180}, {190, -170}, {180, 180}, {-190, 170}, {45, 45},
                                    {-720, 0}}) {
        Sprite s;
        s.setRotation(c.in);
        EXPECT_NEAR(s.rotation(), c.out, 1e-9) << "from " << c.in;
    }
}

TEST(DisplayTransform, BadNumbersLeaveTheObjectAsItWas) {
    const double nan = std::nan(""), inf = INFINITY;
    Sprite s;
    s.setX(3);
    s.setScaleY(2);
    s.setRotation(30);
    s.setX(nan);
    s.setY(inf);
    s.setScaleX(nan);
    s.setScaleY(-inf);
    s.setRotation(nan);
    s.setAlpha(nan);
    s.setWidth(nan);
    s.setMatrix({nan, 0, 0, 1, 0, 0});
    EXPECT_EQ(s.x(), 3);
    EXPECT_EQ(s.y(), 0);
    EXPECT_EQ(s.scaleX(), 1);
    EXPECT_EQ(s.scaleY(), 2);
    EXPECT_NEAR(s.rotation(), 30, 1e-9);
    EXPECT_EQ(s.alpha(), 1);
    // Alpha stays within [0, 1].
    s.setAlpha(1.7);
    EXPECT_EQ(s.alpha(), 1);
    s.setAlpha(-0.2);
    EXPECT_EQ(s.alpha(), 0);
}

TEST(DisplayTransform, MatrixRoundTrip) {
    struct Case {
        std::string what;
        Matrix m;
    };
    const std::vector<Case> cases = {
        {"turned and scaled", Matrix::translation(5, 6) * Matrix::rotationDeg(30) * Matrix::scaling(2, 3)},
        {"mirrored in x", Matrix::translation(-4, 0) * Matrix::scaling(-1, 1)},
        {"mirrored and turned", Matrix::rotationDeg(-120) * Matrix::scaling(1.5, -0.5)},
        // Skew: the y axis leans apart from the x axis.
        {"skewed", {1, 0, 0.5, 1, 0, 0}},
        {"skewed both ways", {1, 0.25, 0.5, 1, 3, 4}},
        {"skewed, mirrored and turned", Matrix::rotationDeg(40) * Matrix{-2, 0, 0.7, 1.5, 0, 0}},
        {"skewed until the axes meet", {1, 0, 1, 0, 0, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sprite s;
        s.setMatrix(c.m);
        Matrix back = s.matrix();
        EXPECT_NEAR(back.a, c.m.a, 1e-9);
        EXPECT_NEAR(back.b, c.m.b, 1e-9);
        EXPECT_NEAR(back.c, c.m.c, 1e-9);
        EXPECT_NEAR(back.d, c.m.d, 1e-9);
        EXPECT_NEAR(back.tx, c.m.tx, 1e-9);
        EXPECT_NEAR(back.ty, c.m.ty, 1e-9);
    }
    Sprite s;
    s.setMatrix(Matrix::translation(5, 6) * Matrix::rotationDeg(30) * Matrix::scaling(2, 3));
    EXPECT_NEAR(s.x(), 5, 1e-9);
    EXPECT_NEAR(s.rotation(), 30, 1e-9);
    EXPECT_NEAR(s.scaleX(), 2, 1e-9);
    EXPECT_NEAR(s.scaleY(), 3, 1e-9);
    // [1, 0, 0.5, 1]: x and y axes of length 1 and about 1.118, the y axis
    // leaning 26.565 degrees (atan 0.5) towards -x; (0, 10) lands on (5, 10).
    Sprite sk;
    sk.setMatrix({1, 0, 0.5, 1, 0, 0});
    EXPECT_NEAR(sk.scaleX(), 1, 1e-9);
    EXPECT_NEAR(sk.scaleY(), std::sqrt(1.25), 1e-9);
    EXPECT_NEAR(sk.rotation(), 0, 1e-9);
    EXPECT_NEAR(sk.matrix().apply({0, 10}).x, 5, 1e-9);
    sk.setRotation(90); // turns both axes, the lean between them stays
    Matrix turned = sk.matrix();
    EXPECT_NEAR(turned.a, 0, 1e-9);
    EXPECT_NEAR(turned.b, 1, 1e-9);
    EXPECT_NEAR(turned.c, -1, 1e-9);
    EXPECT_NEAR(turned.d, 0.5, 1e-9);
    // A mirror reads back as the negative scaleX it was placed with, not as a turn by 180.
    struct Mirror { Matrix m; double scaleX, scaleY, rotation; };
    const Mirror mirrors[] = {
        {{-1, 0, 0, 1, 0, 0}, -1, 1, 0},
        {{-2, 0, 0, 3, 0, 0}, -2, 3, 0},
        {{0, -1, -1, 0, 0, 0}, -1, 1, 90}, // scaleX -1 turned a quarter: a = 0, b = -1, c = -1, d = 0
    };
    for (const auto& c : mirrors) {
        Sprite m;
        m.setMatrix(c.m);
        EXPECT_NEAR(m.scaleX(), c.scaleX, 1e-9);
        EXPECT_NEAR(m.scaleY(), c.scaleY, 1e-9);
        EXPECT_NEAR(m.rotation(), c.rotation, 1e-9);
    }
}

TEST(DisplaySize, SettersRescale) {
    struct Case {
        std::string what;
        double rotation, scaleX;
        bool setWidth;
        double value;
        double expectScaleX, expectScaleY, expectWidth, expectHeight;
    };
    // Content 50 x 20 at (0, 0).
    const std::vector<Case> cases = {
        {"width doubles x", 0, 1, true, 100, 2, 1, 100, 20},
        {"height halves y", 0, 1, false, 10, 1, 0.5, 50, 10},
        {"mirror is kept", 0, -1, true, 100, -2, 1, 100, 20},
        // Turned a quarter, the width across comes from the content's height.
        {"quarter turn width", 90, 1, true, 40, 1, 2, 40, 50},
        {"quarter turn height", 90, 1, false, 25, 0.5, 1, 20, 25},
        {"negative clamps to zero", 0, 1, true, -5, 0, 1, 0, 20},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = box(0, 0, 50, 20);
        s->setRotation(c.rotation);
        s->setScaleX(c.scaleX);
        if (c.setWidth) s->setWidth(c.value);
        else s->setHeight(c.value);
        EXPECT_NEAR(s->scaleX(), c.expectScaleX, 1e-9);
        EXPECT_NEAR(s->scaleY(), c.expectScaleY, 1e-9);
        EXPECT_NEAR(s->width(), c.expectWidth, 1e-9);
        EXPECT_NEAR(s->height(), c.expectHeight, 1e-9);
    }
}

TEST(DisplaySize, ContainerSizeComesFromChildren) {
    auto holder = std::make_shared<Sprite>();
    auto a = box(0, 0, 10, 10);
    auto b = box(0, 0, 10, 10);
    b->setX(30);
    b->setY(20);
    holder->addChild(a);
    holder->addChild(b);
    EXPECT_NEAR(holder->width(), 40, 1e-9);
    EXPECT_NEAR(holder->height(), 30, 1e-9);
    holder->setWidth(80);
    EXPECT_NEAR(holder->scaleX(), 2, 1e-9);
    expectRect(b->getBounds(nullptr), 0, 0, 10, 10);
    // Nothing to scale: the setter leaves an empty sprite as it is.
    auto empty = std::make_shared<Sprite>();
    empty->setWidth(100);
    EXPECT_EQ(empty->scaleX(), 1);
    EXPECT_EQ(empty->width(), 0);
}

TEST(DisplayMask, ClipsBoundsAndHits) {
    auto stage = std::make_shared<Stage>();
    auto art = box(0, 0, 100, 100);
    auto clip = box(0, 0, 50, 50);
    clip->setX(25);
    stage->addChild(art);
    stage->addChild(clip);
    art->setMask(clip);
    EXPECT_TRUE(clip->isMask());
    EXPECT_EQ(clip->maskOwner(), art.get());
    expectRect(art->getBounds(stage.get()), 25, 0, 50, 50);
    EXPECT_FALSE(art->hitTestPoint(10, 10, true));
    EXPECT_TRUE(art->hitTestPoint(30, 10, true));
    // The mask takes no pointer itself, and the clipped part lets it through.
    EXPECT_EQ(stage->hitTarget(30, 10), art);
    EXPECT_EQ(stage->hitTarget(10, 10), nullptr);
    // The stage's size holds the masked art, not the mask.
    expectRect(stage->getBounds(stage.get()), 25, 0, 50, 50);
    art->setMask(nullptr);
    EXPECT_FALSE(clip->isMask());
    EXPECT_TRUE(art->hitTestPoint(10, 10, true));
}

TEST(DisplayMask, NoMaskingByItselfOrAnAncestor) {
    auto outer = box(0, 0, 10, 10);
    auto inner = box(0, 0, 5, 5);
    outer->addChild(inner);
    inner->setMask(outer);
    inner->setMask(inner);
    EXPECT_EQ(inner->mask(), nullptr);
    // Two objects masking each other would keep each other alive and make bounds go round.
    auto a = box(0, 0, 10, 10), b = box(5, 5, 10, 10), c = box(0, 0, 8, 8);
    a->setMask(b);
    b->setMask(a);
    EXPECT_EQ(b->mask(), nullptr);
    b->setMask(c);
    c->setMask(a); // a -> b -> c -> a
    EXPECT_EQ(c->mask(), nullptr);
    expectRect(a->getBounds(nullptr), 5, 5, 3, 3); // a, clipped by b, itself clipped by c
}

TEST(DisplayHitTestPoint, ShapeOrBox) {
    auto stage = std::make_shared<Stage>();
    auto oval = std::make_shared<Sprite>();
    oval->graphics().beginFill(0);
    oval->graphics().drawEllipse(0, 0, 100, 50);
    oval->setX(100);
    stage->addChild(oval);
    // (105, 5) is in the box but outside the ellipse.
    EXPECT_FALSE(oval->hitTestPoint(105, 5, true));
    EXPECT_TRUE(oval->hitTestPoint(105, 5, false));
    EXPECT_TRUE(oval->hitTestPoint(150, 25, true));
    // Visibility does not matter here; children count.
    oval->setVisible(false);
    EXPECT_TRUE(oval->hitTestPoint(150, 25, true));
    auto dot = box(0, 0, 4, 4);
    dot->setX(200);
    oval->addChild(dot);
    EXPECT_TRUE(oval->hitTestPoint(302, 2, true));
    // A zero scale leaves nothing to hit.
    oval->setScaleX(0);
    EXPECT_FALSE(oval->hitTestPoint(100, 25, true));
}
