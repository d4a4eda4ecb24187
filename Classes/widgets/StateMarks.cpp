/*
 * Draws small round state marks and attaches them to nodes, at most one per node when they are
 * placed through put(). A mark is found again by its shared name, and its tag tells the kind. This
 * lets put() leave a fitting mark alone and replace a different one, with no record kept outside
 * the node tree.
 */
#include "widgets/StateMarks.h"

#include "engine/scene/DrawNode.h"

namespace StateMarks {

namespace {

const engine::Color4F kRim(0.2f, 0.13f, 0.09f, 1.f);
const engine::Color4F kDisc(1.f, 0.98f, 0.93f, 1.f);
const engine::Color4F kTickInk(0.f, 0.45f, 0.12f, 1.f);
const engine::Color4F kCrossInk(0.72f, 0.05f, 0.05f, 1.f);
const engine::Color4F kLockInk(0.25f, 0.22f, 0.2f, 1.f);

// The node's tag says which kind it draws.
int tagOf(Kind kind) {
    // Gives 9100 for Tick, 9101 for Cross and 9102 for Lock. A new kind also needs a case in
    // create() and a place in the list that kindOf() walks.
    return 9100 + static_cast<int>(kind);
}

}  // namespace

engine::Node* create(Kind kind, float diameter) {
    auto* mark = engine::DrawNode::create();
    const float r = diameter / 2.f;
    const engine::Vec2 c(0.f, 0.f);
    mark->drawSolidCircle(c, r, 0.f, 32, kRim);
    // Later shapes cover earlier ones, so the smaller disc leaves a rim of 0.16 r. A diameter of
    // 100 gives r = 50, a disc of 42 and a rim of 8.
    mark->drawSolidCircle(c, r * 0.84f, 0.f, 32, kDisc);
    const float line = r * 0.14f;
    switch (kind) {
        case Kind::Tick:
            // The two strokes share the point (-0.1 r, -0.34 r). For r = 50 the tick runs from
            // (-21, 0) down to (-5, -17) and up to (22, 18).
            mark->drawSegment(engine::Vec2(-r * 0.42f, 0.f), engine::Vec2(-r * 0.1f, -r * 0.34f),
                              line, kTickInk);
            mark->drawSegment(engine::Vec2(-r * 0.1f, -r * 0.34f),
                              engine::Vec2(r * 0.44f, r * 0.36f), line, kTickInk);
            break;
        case Kind::Cross:
            mark->drawSegment(engine::Vec2(-r * 0.36f, -r * 0.36f),
                              engine::Vec2(r * 0.36f, r * 0.36f), line, kCrossInk);
            mark->drawSegment(engine::Vec2(-r * 0.36f, r * 0.36f),
                              engine::Vec2(r * 0.36f, -r * 0.36f), line, kCrossInk);
            break;
        case Kind::Lock:
            // A shackle over a body.
            mark->drawSolidCircle(engine::Vec2(0.f, r * 0.12f), r * 0.3f, 0.f, 24, kLockInk);
            // A light disc inside the dark one leaves a ring. The body drawn next hides the ring
            // below 0.1 r, so just the arch shows, and the last small disc makes the keyhole.
            mark->drawSolidCircle(engine::Vec2(0.f, r * 0.12f), r * 0.17f, 0.f, 24, kDisc);
            mark->drawSolidRect(engine::Vec2(-r * 0.38f, -r * 0.45f),
                                engine::Vec2(r * 0.38f, r * 0.1f), kLockInk);
            mark->drawSolidCircle(engine::Vec2(0.f, -r * 0.17f), r * 0.08f, 0.f, 12, kDisc);
            break;
    }
    mark->setTag(tagOf(kind));
    mark->setName(kName);
    return mark;
}

void put(engine::Node* node, Kind kind, float diameter, float fx, float fy) {
    if (!node)
        return;
    Kind current;
    // The old mark keeps its size and place as well: a second call with the same kind but another
    // diameter or position changes nothing.
    if (kindOf(node, current) && current == kind)
        return;
    remove(node);
    engine::Node* mark = create(kind, diameter);
    const engine::Size size = node->getContentSize();
    mark->setPosition(size.width * fx, size.height * fy);
    node->addChild(mark, 10, kName);
    // kindOf() goes by the tag, so it is set once more after the child has been added by name.
    mark->setTag(tagOf(kind));
}

void remove(engine::Node* node) {
    if (!node)
        return;
    // The lookup gives one child at a time, so the loop goes on until none of that name is left.
    while (engine::Node* old = node->getChildByName(kName))
        old->removeFromParent();
}

bool kindOf(const engine::Node* node, Kind& kind) {
    const engine::Node* mark = node ? node->getChildByName(kName) : nullptr;
    if (!mark)
        return false;
    for (Kind k : {Kind::Tick, Kind::Cross, Kind::Lock}) {
        if (mark->getTag() == tagOf(k)) {
            kind = k;
            return true;
        }
    }
    // A child with the right name but a foreign tag also ends here, and kind is left as the caller
    // had it. put() then removes that child and adds a proper mark.
    return false;
}

}  // namespace StateMarks
