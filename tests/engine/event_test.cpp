/*
 * Checks who hears an event, in what order, and what changes when handlers claim, swallow, stop or
 * edit the listener list. The fixture starts a scene and fetches the director's dispatcher;
 * addTouchNode then hangs logging listeners on nodes of that scene. Simulated touches and custom
 * events go through the dispatcher, and the tests compare the calls recorded by the handlers with
 * the expected sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "tests/support/Harness.h"

using namespace engine;
using testsupport::touchBegin;
using testsupport::touchEnd;
using testsupport::touchMove;

namespace {

class EventTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The scene must be running before nodes are added, because a listener on a node outside
        // the running scene stays paused.
        scene = runScene();
        dispatcher = Director::getInstance()->getEventDispatcher();
    }

    // A full-screen node with a touch listener that logs its name for every phase.
    Node* addTouchNode(Node* parent, const std::string& name, int z, bool claim, bool swallow) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The return value is the claim: true keeps the listener on this touch for its later
        // phases. The name is captured by value because the handler outlives this call.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ":ended"); };
        dispatcher->addEventListenerWithSceneGraphPriority(l, n);
        return n;
    }

    Scene* scene = nullptr;
    EventDispatcher* dispatcher = nullptr;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(EventTest, SceneGraphListenersAreAskedFrontMostFirst) {
    // Equal z-orders: the later sibling is drawn on top and asked first.
    addTouchNode(scene, "a", 0, false, false);
    addTouchNode(scene, "b", 0, false, false);
    Node* c = addTouchNode(scene, "c", -1, false, false);
    Node* parent = addTouchNode(scene, "parent", 0, false, false);
    addTouchNode(parent, "behind-parent", -1, false, false);
    addTouchNode(parent, "child", 0, false, false);
    touchBegin(Vec2(10, 10));
    // Asking order is drawing order reversed. The scene draws c, a, b, then behind-parent, parent,
    // child, since a child with negative z goes under its own parent.
    EXPECT_EQ(log, (std::vector<std::string>{"child:began", "parent:began", "behind-parent:began",
                                             "b:began", "a:began", "c:began"}));

    // Re-stacking moves c to the front of its siblings of the new order.
    log.clear();
    c->setLocalZOrder(0);
    touchBegin(Vec2(10, 10), 2);
    EXPECT_EQ(log.front(), "c:began");
}

// The node middle returns false, so it sees the beginning but no move or end, while front and back
// both claim and hear all three phases.
TEST_F(EventTest, ClaimedTouchesGoOnlyToClaimersAndSwallowingHidesTheBeginning) {
    addTouchNode(scene, "back", 0, true, false);
    addTouchNode(scene, "middle", 0, false, false);
    addTouchNode(scene, "front", 0, true, false);
    touchBegin(Vec2(5, 5));
    touchMove(Vec2(6, 6));
    touchEnd(Vec2(6, 6));
    EXPECT_EQ(log,
              (std::vector<std::string>{"front:began", "middle:began", "back:began", "front:moved",
                                        "back:moved", "front:ended", "back:ended"}));

    log.clear();
    // Added last with equal z, the swallower is asked first; having claimed, it keeps the touch
    // from the three nodes behind it.
    addTouchNode(scene, "swallower", 0, true, true);
    touchBegin(Vec2(5, 5), 3);
    touchEnd(Vec2(5, 5), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"swallower:began", "swallower:ended"}));
}

// Swallowing depends on the claim: front returns false, so its swallow flag has no effect and back
// is asked next.
TEST_F(EventTest, ANonClaimingSwallowerDoesNotHideTheTouch) {
    addTouchNode(scene, "back", 0, true, false);
    addTouchNode(scene, "front", 0, false, true);
    touchBegin(Vec2(1, 1));
    touchEnd(Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"front:began", "back:began", "back:ended"}));
}

TEST_F(EventTest, NothingIsDeliveredWhileTheDispatcherIsOff) {
    addTouchNode(scene, "node", 0, true, false);
    int custom = 0;
    dispatcher->addCustomEventListener("_notification", [&](EventCustom*) { ++custom; });
    dispatcher->setEnabled(false);
    touchBegin(Vec2(1, 1));
    touchEnd(Vec2(1, 1));
    dispatcher->dispatchCustomEvent("_notification");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(custom, 0);
    dispatcher->setEnabled(true);
    dispatcher->dispatchCustomEvent("_notification");
    // Events sent while the dispatcher was off are dropped, not queued, and "other" does not match
    // the registered name, so the count ends at 1.
    dispatcher->dispatchCustomEvent("other");
    EXPECT_EQ(custom, 1);
}

TEST_F(EventTest, PlainListenersOnHiddenNodesAreStillAsked) {
    Node* hidden = addTouchNode(scene, "hidden", 0, true, false);
    hidden->setVisible(false);
    Node* parent = Node::create();
    parent->setVisible(false);
    scene->addChild(parent);
    addTouchNode(parent, "under-hidden", 0, false, false);
    touchBegin(Vec2(1, 1));
    // Hidden nodes keep their place in the asking order: parent was added after hidden with the
    // same z, so its child comes first.
    EXPECT_EQ(log, (std::vector<std::string>{"under-hidden:began", "hidden:began"}));
}

TEST_F(EventTest, FixedPrioritiesSurroundTheSceneGraph) {
    addTouchNode(scene, "graph", 0, false, false);
    // Negative priorities come before the scene graph and positive ones after it, each group
    // ascending. The registration order differs from the expected one, so ignoring the priorities
    // would fail the test.
    for (int priority : {5, -3, 1, -10}) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, priority](Touch*, Event*) {
            log.push_back(std::to_string(priority));
            return false;
        };
        dispatcher->addEventListenerWithFixedPriority(l, priority);
    }
    touchBegin(Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"-10", "-3", "graph:began", "1", "5"}));
}

TEST_F(EventTest, DisabledPausedAndRemovedListenersAreSkipped) {
    Node* a = addTouchNode(scene, "a", 0, false, false);
    Node* b = addTouchNode(scene, "b", 0, false, false);
    Node* c = addTouchNode(scene, "c", 0, false, false);
    dispatcher->pauseEventListenersForTarget(a);
    dispatcher->removeEventListenersForTarget(b);
    touchBegin(Vec2(1, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"c:began"}));
    log.clear();
    dispatcher->resumeEventListenersForTarget(a);
    c->removeFromParent();  // cleanup takes its listener away
    touchBegin(Vec2(1, 1), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:began"}));

    // A node outside the running scene has its listener paused until it enters.
    log.clear();
    Node* later = Node::create();
    later->retain();
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [this](Touch*, Event*) {
        log.push_back("later");
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(l, later);
    touchBegin(Vec2(1, 1), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"a:began"}));
    scene->addChild(later);
    // Entering the scene lifts the pause, but the enabled flag is a separate switch, so the
    // listener stays silent until it is set again.
    l->setEnabled(false);
    touchBegin(Vec2(1, 1), 4);
    EXPECT_EQ(log, (std::vector<std::string>{"a:began", "a:began"}));
    l->setEnabled(true);
    touchBegin(Vec2(1, 1), 5);
    EXPECT_EQ(log.back(), "a:began");
    EXPECT_EQ(log[log.size() - 2], "later");
    later->release();
}

TEST_F(EventTest, HandlersMayAddAndRemoveListenersDuringDispatch) {
    std::vector<std::string> calls;
    // Captured by reference, since the listener it will point to is registered after the first
    // handler; it is read once the dispatch runs.
    EventListenerCustom* second = nullptr;
    dispatcher->addCustomEventListener("e", [&](EventCustom*) {
        calls.push_back("first");
        dispatcher->removeEventListener(second);  // removed before its turn: not called
        dispatcher->addCustomEventListener("e", [&](EventCustom*) { calls.push_back("added"); });
    });
    second =
        dispatcher->addCustomEventListener("e", [&](EventCustom*) { calls.push_back("second"); });
    dispatcher->addCustomEventListener("e", [&](EventCustom* ev) {
        calls.push_back("third");
        ev->stopPropagation();
    });
    dispatcher->addCustomEventListener("e", [&](EventCustom*) { calls.push_back("fourth"); });
    dispatcher->dispatchCustomEvent("e");
    // The listener "added" is left out because it joined while this dispatch was under way, and
    // "fourth" because "third" stops the event.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    calls.clear();
    dispatcher->dispatchCustomEvent("e");
    // The listener added during the first dispatch joins the second; stop still applies.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    dispatcher->removeCustomEventListeners("e");
    EXPECT_EQ(dispatcher->getListenerCount(), 0u);
}

TEST_F(EventTest, AHandlerRemovingItsOwnNodeMidTouchIsSafe) {
    Node* n = addTouchNode(scene, "victim", 0, true, false);
    auto* l = EventListenerTouchOneByOne::create();
    // This listener sits on front, which has z 1 and is asked first. It takes victim out of the
    // tree before victim's turn, so the log stays empty; by claiming, it is also the one due the
    // touch's end.
    l->onTouchBegan = [n](Touch*, Event*) {
        n->removeFromParent();
        return true;
    };
    Node* front = Node::create();
    scene->addChild(front, 1);
    dispatcher->addEventListenerWithSceneGraphPriority(l, front);
    touchBegin(Vec2(1, 1));
    touchEnd(Vec2(1, 1));
    EXPECT_TRUE(log.empty());
}
