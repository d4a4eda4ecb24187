/*
 * Checks the scene tree: drawing order, child lookup, transforms, inherited opacity and colour,
 * enter and exit hooks, and reference counting. DrawProbe logs its id when drawn, and LifeProbe
 * logs when it enters, exits and is destroyed. Created nodes start out owned by the autorelease
 * pool, which drains at the end of a frame, so a node that must survive advanceFrames needs
 * another owner, such as a parent or a retain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "tests/support/Harness.h"

using namespace engine;
using testsupport::advanceFrames;

namespace {

// Records the order in which nodes are drawn.
class DrawProbe : public Node {
public:
    static DrawProbe* create(std::vector<int>* log, int id) {
        auto* n = new DrawProbe();
        n->_log = log;
        n->_id = id;
        n->autorelease();
        return n;
    }
    void draw(Renderer*, const AffineTransform&) override { _log->push_back(_id); }

private:
    std::vector<int>* _log = nullptr;
    int _id = 0;
};

// Counts enter and exit hooks and whether the object still exists.
class LifeProbe : public Node {
public:
    static LifeProbe* create(std::vector<std::string>* log, const std::string& name) {
        auto* n = new LifeProbe();
        n->_log = log;
        n->setName(name);
        n->autorelease();
        return n;
    }
    // This body runs before Node's destructor lets go of the children, so a parent logs its
    // deletion ahead of theirs.
    ~LifeProbe() override { _log->push_back(getName() + ":deleted"); }
    void onEnter() override {
        // The base hook goes first and enters the children, which is why a child logs before its
        // parent.
        Node::onEnter();
        _log->push_back(getName() + ":enter");
    }
    void onExit() override {
        Node::onExit();
        _log->push_back(getName() + ":exit");
    }

private:
    std::vector<std::string>* _log = nullptr;
};

class NodeTest : public testsupport::EngineFixture {};

// The log must be the vector the probes were created with, since they write through their own
// pointer to it. It is cleared first and returned as a copy, so each result holds a single
// traversal.
std::vector<int> drawOrder(Node* root, std::vector<int>& log) {
    log.clear();
    NullRenderer renderer;
    root->visit(&renderer, AffineTransform::identity());
    return log;
}

}  // namespace

TEST_F(NodeTest, DrawOrderFollowsZThenArrivalAndRestacksOnChange) {
    std::vector<int> log;
    Node* root = DrawProbe::create(&log, 0);
    root->retain();
    // id: z-order
    const std::vector<std::pair<int, int>> children = {{1, 0}, {2, -1}, {3, 0},
                                                       {4, 2}, {5, -1}, {6, 0}};
    std::vector<DrawProbe*> nodes;
    for (auto [id, z] : children) {
        DrawProbe* n = DrawProbe::create(&log, id);
        root->addChild(n, z);
        nodes.push_back(n);
    }
    // Negative z draws before the parent, the rest after it, and ties keep the order of arrival: 2
    // and 5 (z -1), the root 0, then 1, 3 and 6 (z 0), then 4 (z 2).
    EXPECT_EQ(drawOrder(root, log), (std::vector<int>{2, 5, 0, 1, 3, 6, 4}));

    // Same z: nothing moves. Different z: re-stacked after the siblings of the new order.
    nodes[0]->setLocalZOrder(0);
    EXPECT_EQ(drawOrder(root, log), (std::vector<int>{2, 5, 0, 1, 3, 6, 4}));
    // nodes[1] holds id 2, as the ids start at 1. Moving from z -1 to 0 places it after 6, the
    // last sibling there.
    nodes[1]->setLocalZOrder(0);
    EXPECT_EQ(drawOrder(root, log), (std::vector<int>{5, 0, 1, 3, 6, 2, 4}));
    // Going to 5 and back loses the old place: id 1 is now the latest arrival at z 0 and draws
    // after 2.
    nodes[0]->setLocalZOrder(5);
    nodes[0]->setLocalZOrder(0);
    EXPECT_EQ(drawOrder(root, log), (std::vector<int>{5, 0, 3, 6, 2, 1, 4}));

    // Hidden nodes draw nothing, neither themselves nor their children.
    nodes[3]->setVisible(false);
    EXPECT_EQ(drawOrder(root, log), (std::vector<int>{5, 0, 3, 6, 2, 1}));
    root->release();
}

TEST_F(NodeTest, LookupByTagAndNameFindsTheFirstMatch) {
    Node* root = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    root->addChild(a, 0, 7);
    root->addChild(b, 0, 7);
    a->setName("same");
    b->setName("same");
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByName("same"), a);
    EXPECT_EQ(root->getChildByTag(8), nullptr);
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildByTag(7), b);
}

TEST_F(NodeTest, TransformsAndBoundingBoxes) {
    struct Case {
        const char* what;
        Vec2 anchor;
        bool ignoreAnchor;
        float scaleX, scaleY, rotation;
        Rect expectedBox;
    };
    const Case cases[] = {
        {"anchor middle", {0.5f, 0.5f}, false, 1, 1, 0, Rect(50, 180, 100, 40)},
        {"anchor bottom-left", {0, 0}, false, 1, 1, 0, Rect(100, 200, 100, 40)},
        {"ignore anchor", {0.5f, 0.5f}, true, 1, 1, 0, Rect(100, 200, 100, 40)},
        {"scaled around anchor", {0.5f, 0.5f}, false, 2, 0.5f, 0, Rect(0, 190, 200, 20)},
        {"rotated 90 clockwise", {0.5f, 0.5f}, false, 1, 1, 90, Rect(80, 150, 40, 100)},
    };
    // The anchor is the point that lands on (100, 200). From the middle of 100x40 the corner is
    // (100 - 50, 200 - 20) = (50, 180); scaled by 2 and 0.5 the size is 200x20 and the corner (100
    // - 100, 200 - 10) = (0, 190). Turned by 90 degrees, width and height swap, giving (100 - 20,
    // 200 - 50) = (80, 150).
    for (const Case& c : cases) {
        Node* n = Node::create();
        n->setContentSize(Size(100, 40));
        n->setAnchorPoint(c.anchor);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        n->setPosition(100, 200);
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        Rect box = n->getBoundingBox();
        EXPECT_NEAR(box.origin.x, c.expectedBox.origin.x, 1e-3) << c.what;
        EXPECT_NEAR(box.origin.y, c.expectedBox.origin.y, 1e-3) << c.what;
        EXPECT_NEAR(box.size.width, c.expectedBox.size.width, 1e-3) << c.what;
        EXPECT_NEAR(box.size.height, c.expectedBox.size.height, 1e-3) << c.what;
    }

    // Clockwise: the node's right edge points down after 90 degrees.
    Node* parent = Node::create();
    parent->setPosition(10, 20);
    parent->setScale(2.f);
    Node* child = Node::create();
    child->setPosition(5, 5);
    child->setRotation(90);
    parent->addChild(child);
    // Rotation turns (1, 0) into (0, -1), the child's position makes it (5, 4), the parent's scale
    // (10, 8) and the parent's position (20, 28).
    Vec2 world = child->convertToWorldSpace(Vec2(1, 0));
    EXPECT_NEAR(world.x, 20.f, 1e-4);
    EXPECT_NEAR(world.y, 28.f, 1e-4);
    Vec2 back = child->convertToNodeSpace(world);
    EXPECT_NEAR(back.x, 1.f, 1e-4);
    EXPECT_NEAR(back.y, 0.f, 1e-4);

    // The orbit factor scales horizontally around the anchor; -1 mirrors.
    Node* card = Node::create();
    card->setContentSize(Size(100, 100));
    card->setAnchorPoint(Vec2(0.5f, 0.5f));
    card->setOrbitScaleX(-1.f);
    // The point lies 50 to the right of the anchor, so mirroring puts it 50 to the left; the
    // anchor itself sits at x = 0, as no position was set.
    Vec2 right = card->convertToWorldSpace(Vec2(100, 50));
    EXPECT_NEAR(right.x, -50.f, 1e-4);
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);

    parent->setCascadeOpacityEnabled(true);
    // Switching the cascade on reaches existing children at once. Displayed is own times the
    // parent's displayed over 255, here 255 * 128 / 255 = 128.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // the child itself does not cascade
    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    EXPECT_EQ(child->getOpacity(), 128);
    // 128 * 128 / 255 is about 64.25, kept as 64; the child's own value stays at 128.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);

    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

TEST_F(NodeTest, EnterAndExitHooksFollowTheRunningScene) {
    std::vector<std::string> log;
    Scene* scene = runScene();
    LifeProbe* a = LifeProbe::create(&log, "a");
    LifeProbe* b = LifeProbe::create(&log, "b");
    a->addChild(b);
    EXPECT_TRUE(log.empty());
    scene->addChild(a);  // a running parent: enters at once, children first
    EXPECT_EQ(log, (std::vector<std::string>{"b:enter", "a:enter"}));
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());

    log.clear();
    a->removeFromParent();
    EXPECT_EQ(log, (std::vector<std::string>{"b:exit", "a:exit"}));
    EXPECT_FALSE(a->isRunning());
    // The pool still held the creation reference; it goes at the end of the frame.
    advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b:exit", "a:exit", "a:deleted", "b:deleted"}));
}

TEST_F(NodeTest, AutoreleasedObjectNeverAddedIsFreedAtFrameEnd) {
    std::vector<std::string> log;
    LifeProbe::create(&log, "orphan");
    LifeProbe* kept = LifeProbe::create(&log, "kept");
    // The pool owns the creation reference and this adds a second. The frame's end takes the
    // pool's away, which deletes orphan but leaves kept with one, so the release below deletes it
    // at once.
    kept->retain();
    EXPECT_TRUE(log.empty());
    advanceFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"orphan:deleted"}));
    kept->release();
    EXPECT_EQ(log.back(), "kept:deleted");
}

TEST_F(NodeTest, AddingANullChildIsRefused) {
    Node* root = Node::create();
    root->addChild(nullptr);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    Node* child = Node::create();
    root->addChild(child);
    Node* other = Node::create();
    other->addChild(child);  // already has a parent
    EXPECT_EQ(child->getParent(), root);
    EXPECT_EQ(other->getChildrenCount(), 0u);
}

TEST_F(NodeTest, UserObjectIsRetainedUntilReplaced) {
    std::vector<std::string> log;
    Node* holder = Node::create();
    // The holder has no parent, so without this reference the pool would delete it during
    // advanceFrames.
    holder->retain();
    holder->setUserObject(LifeProbe::create(&log, "payload"));
    advanceFrames(1);
    EXPECT_TRUE(log.empty());
    // After the frame the holder's reference is the last one on the payload, so replacing the
    // object deletes it within this call.
    holder->setUserObject(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"payload:deleted"}));
    holder->release();
}
