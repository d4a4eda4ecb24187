/*
 * Checks the static layout arithmetic of ZunNode against two references: the safe rectangle, which
 * is the design rectangle fitted into the visible one, and the parent's size. The rectangles are
 * state shared by all calls, so the visible one is set before the safe one is fitted into it, and
 * a test that needs other values sets them first. Expected values are written out as numbers, so
 * an origin wrongly added or left out shows.
 */
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "gfxextensions/ZunNode.h"
#include "tests/support/Harness.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

// The rectangles are static and outlive a test, so the visible one is set again before each; the
// safe one is set only by the tests that use it.
class ZunNodeTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // A visible origin that differs from zero shows where it must not be added.
        ZunNode::initWithVisibleRect(Rect(10.f, 20.f, 1080.f, 1920.f));
    }
};

// A screen size and a design rectangle with the safe rectangle they give; minSafe is the shorter
// side of that rectangle.
struct SafeCase {
    const char* name;
    Size visible;
    Rect design;
    Rect expected;
    float minSafe;
};

TEST_F(ZunNodeTest, SafeRectIsFittedAndCentredWithoutTheOrigins) {
    const SafeCase cases[] = {
        // Same aspect as the screen: the whole screen, origin (0, 0).
        {"same aspect", {640.f, 960.f}, {0.f, 0.f, 320.f, 480.f}, {0.f, 0.f, 640.f, 960.f}, 640.f},
        // Wider than the screen: fitted to the width, centred vertically.
        {"wider",
         {1080.f, 1920.f},
         {0.f, 0.f, 960.f, 1440.f},
         {0.f, 150.f, 1080.f, 1620.f},
         1080.f},
        // Taller than the screen: fitted to the height, centred horizontally.
        {"taller",
         {1536.f, 2048.f},
         {0.f, 0.f, 1280.f, 1920.f},
         {1536.f / 2.f - 1365.3334f / 2.f, 0.f, 1365.3334f, 2048.f},
         1365.3334f},
        // The incoming origin is overwritten.
        {"origin ignored",
         {1080.f, 1920.f},
         {77.f, 88.f, 960.f, 1440.f},
         {0.f, 150.f, 1080.f, 1620.f},
         1080.f},
    };
    for (const SafeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the safe rectangle, which is fitted to this size. In the "wider" case
        // the scale is min(1080 / 960, 1920 / 1440) = 1.125, so the height is 1440 * 1.125 = 1620
        // and y is (1920 - 1620) / 2 = 150; neither 5 nor 7 enters the result.
        ZunNode::initWithVisibleRect(Rect(5.f, 7.f, c.visible.width, c.visible.height));
        ZunNode::initWithSafeRect(c.design, 1.25f, 0.5f);
        const Rect safe = ZunNode::saferect;
        EXPECT_NEAR(safe.origin.x, c.expected.origin.x, 0.01f);
        EXPECT_NEAR(safe.origin.y, c.expected.origin.y, 0.01f);
        EXPECT_NEAR(safe.size.width, c.expected.size.width, 0.01f);
        EXPECT_NEAR(safe.size.height, c.expected.size.height, 0.01f);
        EXPECT_NEAR(ZunNode::getSafeSizeMin(), c.minSafe, 0.01f);
        EXPECT_FLOAT_EQ(ZunNode::getPtmScale(), 1.25f);
        EXPECT_FLOAT_EQ(ZunNode::getDesignScale(), 0.5f);
    }
}

TEST_F(ZunNodeTest, SafeOperationsUseTheSafeRectangle) {
    ZunNode::initWithVisibleRect(Rect(0.f, 0.f, 1080.f, 1920.f));
    ZunNode::initWithSafeRect(Rect(0.f, 0.f, 960.f, 1440.f), 1.f, 1.f);  // (0, 150, 1080, 1620)
    // Positions add the safe origin, sizes do not: y at 1 is 150 + 1620 = 1770, while half the
    // height is 810.
    EXPECT_FLOAT_EQ(ZunNode::getPositionXsafe(0.5f), 540.f);
    EXPECT_FLOAT_EQ(ZunNode::getPositionYsafe(0.f), 150.f);
    EXPECT_FLOAT_EQ(ZunNode::getPositionYsafe(1.f), 1770.f);
    EXPECT_FLOAT_EQ(ZunNode::getWidthSafe(0.25f), 270.f);
    EXPECT_FLOAT_EQ(ZunNode::getHeightSafe(0.5f), 810.f);

    Node* node = Node::create();
    node->setContentSize(Size(540.f, 405.f));
    // Safe placement is absolute: a parent does not change it.
    Node* parent = Node::create();
    parent->setContentSize(Size(200.f, 100.f));
    parent->addChild(node);
    ZunNode::setPositionSafe(node, 0.5f, 0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(540.f, 960.f));
    ZunNode::setPositionSafe(node, Vec2(0.f, 1.f));
    EXPECT_EQ(node->getPosition(), Vec2(0.f, 1770.f));
    // The way back takes the origin off before dividing: (555 - 150) / 1620 = 0.25.
    node->setPosition(270.f, 555.f);
    EXPECT_FLOAT_EQ(ZunNode::getRelPositionXsafe(node), 0.25f);
    EXPECT_FLOAT_EQ(ZunNode::getRelPositionYsafe(node), 0.25f);
    EXPECT_EQ(ZunNode::getRelPositionSafe(node), Vec2(0.25f, 0.25f));
    EXPECT_FLOAT_EQ(ZunNode::getRelWidthSafe(node), 0.5f);
    EXPECT_FLOAT_EQ(ZunNode::getRelHeightSafe(node), 0.25f);
}

TEST_F(ZunNodeTest, RelativeMeansTheParentOrTheVisibleSizeWithoutOne) {
    Node* lone = Node::create();
    // Half of SetUp's 1080 is 540; with its origin added it would be 550.
    EXPECT_FLOAT_EQ(ZunNode::getPositionXrelative(lone, 0.5f), 540.f);  // no origin added
    EXPECT_FLOAT_EQ(ZunNode::getPositionYrelative(lone, 0.5f), 960.f);

    Node* parent = Node::create();
    parent->setContentSize(Size(200.f, 400.f));
    Node* child = Node::create();
    child->setContentSize(Size(50.f, 100.f));
    parent->addChild(child);
    EXPECT_FLOAT_EQ(ZunNode::getPositionXrelative(child, 0.5f), 100.f);
    EXPECT_EQ(ZunNode::getPositionRelative(child, 0.25f, 0.75f), Vec2(50.f, 300.f));

    ZunNode::setPositionRelative(child, 0.5f, 0.25f);
    EXPECT_EQ(child->getPosition(), Vec2(100.f, 100.f));
    ZunNode::setPositionRelative(child, Vec2(1.f, 1.f));
    EXPECT_EQ(child->getPosition(), Vec2(200.f, 400.f));
    ZunNode::setPositionXrelative(child, 0.1f);
    EXPECT_EQ(child->getPosition(), Vec2(20.f, 400.f));  // y untouched
    ZunNode::setPositionYrelative(child, 0.5f);
    EXPECT_EQ(child->getPosition(), Vec2(20.f, 200.f));  // x untouched

    EXPECT_FLOAT_EQ(ZunNode::getRelPositionXrelative(child), 0.1f);
    EXPECT_FLOAT_EQ(ZunNode::getRelPositionYrelative(child), 0.5f);
    // The child's 50 x 100 in the parent's 200 x 400 is a quarter both ways.
    EXPECT_FLOAT_EQ(ZunNode::getRelWidthRelative(child), 0.25f);
    EXPECT_FLOAT_EQ(ZunNode::getRelHeightRelative(child), 0.25f);
}

TEST_F(ZunNodeTest, SomeRelativeOperationsAlwaysUseTheVisibleSize) {
    Node* parent = Node::create();
    parent->setContentSize(Size(200.f, 400.f));
    Node* child = Node::create();
    parent->addChild(child);
    // Chosen so that the two readings differ: 108 / 1080 and 192 / 1920 are both 0.1, whereas the
    // parent's size would give 0.54 and 0.48.
    child->setPosition(108.f, 192.f);
    // Divided by the visible size, not by the parent's.
    EXPECT_EQ(ZunNode::getRelPositionRelative(child), Vec2(0.1f, 0.1f));
    EXPECT_FLOAT_EQ(ZunNode::getWidthRelative(0.5f), 540.f);
    EXPECT_FLOAT_EQ(ZunNode::getHeightRelative(0.5f), 960.f);
    const Rect copy = ZunNode::getRelativeRect();
    // Unlike the positions and sizes, the rectangle comes back with its origin.
    EXPECT_EQ(copy, Rect(10.f, 20.f, 1080.f, 1920.f));
}

}  // namespace
