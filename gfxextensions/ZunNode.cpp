/*
 * Converts between fractions and node coordinates, using the two shared rectangles or the size of
 * a node's parent. The set-up calls fill the rectangles, and the placing and measuring methods
 * read them afterwards, so nodes placed earlier do not follow a later change. The safe methods add
 * the safe rectangle's origin, while the relative ones scale by a size alone.
 */
#include "gfxextensions/ZunNode.h"

#include <algorithm>

#include "engine/scene/Node.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

Rect ZunNode::visiblerect;
Rect ZunNode::saferect;
float ZunNode::ptmscale = 1.f;
float ZunNode::designscale = 1.f;
float ZunNode::minsafesize = 0.f;
float ZunNode::maxsafesize = 0.f;

void ZunNode::initWithVisibleRect(const Rect& rect) {
    visiblerect = rect;
}

void ZunNode::initWithSafeRect(const Rect& rect, float ptm, float design) {
    saferect = rect;
    ptmscale = ptm;
    designscale = design;
    // The smaller ratio lets both sides fit. A visible size of 1920 x 1080 and a rect of 1024 x
    // 768 give 1.875 and 1.40625, so the safe size is 1440 x 1080, its origin (240, 0) and
    // minsafesize 1080.
    const float fit = std::min(visiblerect.size.width / rect.size.width,
                               visiblerect.size.height / rect.size.height);
    saferect.size.width = fit * rect.size.width;
    saferect.size.height = fit * rect.size.height;
    saferect.origin.x = (visiblerect.size.width - saferect.size.width) * 0.5f;
    saferect.origin.y = (visiblerect.size.height - saferect.size.height) * 0.5f;
    minsafesize = std::min(saferect.size.width, saferect.size.height);
}

// 0 is the left edge and 1 the right; values outside that range land beyond the safe rectangle.
// With an origin of 240 and a width of 1440, 0.25 gives 600.
float ZunNode::getPositionXsafe(float f) {
    return saferect.origin.x + f * saferect.size.width;
}

float ZunNode::getPositionYsafe(float f) {
    return saferect.origin.y + f * saferect.size.height;
}

Vec2 ZunNode::getPositionSafe(float fx, float fy) {
    return Vec2(getPositionXsafe(fx), getPositionYsafe(fy));
}

void ZunNode::setPositionSafe(Node* node, float fx, float fy) {
    // The result is stored as the node's own position without any conversion, so it matches the
    // screen only when the parent's space lines up with it.
    node->setPosition(getPositionSafe(fx, fy));
}

void ZunNode::setPositionSafe(Node* node, const Vec2& fractions) {
    setPositionSafe(node, fractions.x, fractions.y);
}

void ZunNode::fitWidth(engine::Node* node, float maxWidth) {
    if (!node || maxWidth <= 0.f)
        return;
    const float width = node->getContentSize().width * node->getScaleX();
    // A content width of 400 at scale 1.5 takes 600; for a maxWidth of 300 the scale becomes 1.5 *
    // 300 / 600 = 0.75, which gives exactly 300.
    if (width > maxWidth)
        node->setScale(node->getScaleX() * maxWidth / width);
}

float ZunNode::getWidthSafe(float f) {
    return f * saferect.size.width;
}

float ZunNode::getHeightSafe(float f) {
    return f * saferect.size.height;
}

// The inverse of getPositionXsafe: the origin comes off before the division, so 600 in that
// example gives 0.25 again.
float ZunNode::getRelPositionXsafe(const Node* node) {
    return (node->getPositionX() - saferect.origin.x) / saferect.size.width;
}

float ZunNode::getRelPositionYsafe(const Node* node) {
    return (node->getPositionY() - saferect.origin.y) / saferect.size.height;
}

Vec2 ZunNode::getRelPositionSafe(const Node* node) {
    return Vec2(getRelPositionXsafe(node), getRelPositionYsafe(node));
}

float ZunNode::getRelWidthSafe(const Node* node) {
    // Uses the content size alone; the node's scale does not count.
    return node->getContentSize().width / saferect.size.width;
}

float ZunNode::getRelHeightSafe(const Node* node) {
    return node->getContentSize().height / saferect.size.height;
}

// Looked up on every call, so a node must be attached to its parent before it is placed by
// fractions. Moving it to another parent later does not place it again.
Size ZunNode::referenceSize(const Node* node) {
    const Node* parent = node->getParent();
    return parent ? parent->getContentSize() : visiblerect.size;
}

float ZunNode::getPositionXrelative(const Node* node, float f) {
    return f * referenceSize(node).width;
}

float ZunNode::getPositionYrelative(const Node* node, float f) {
    return f * referenceSize(node).height;
}

Vec2 ZunNode::getPositionRelative(const Node* node, float fx, float fy) {
    const Size reference = referenceSize(node);
    return Vec2(fx * reference.width, fy * reference.height);
}

void ZunNode::setPositionXrelative(Node* node, float f) {
    node->setPositionX(getPositionXrelative(node, f));
}

void ZunNode::setPositionYrelative(Node* node, float f) {
    node->setPositionY(getPositionYrelative(node, f));
}

void ZunNode::setPositionRelative(Node* node, float fx, float fy) {
    node->setPosition(getPositionRelative(node, fx, fy));
}

void ZunNode::setPositionRelative(Node* node, const Vec2& fractions) {
    setPositionRelative(node, fractions.x, fractions.y);
}

float ZunNode::getRelPositionXrelative(const Node* node) {
    return node->getPositionX() / referenceSize(node).width;
}

float ZunNode::getRelPositionYrelative(const Node* node) {
    return node->getPositionY() / referenceSize(node).height;
}

float ZunNode::getRelWidthRelative(const Node* node) {
    return node->getContentSize().width / referenceSize(node).width;
}

float ZunNode::getRelHeightRelative(const Node* node) {
    return node->getContentSize().height / referenceSize(node).height;
}

// Since this divides by the visible size, it gives back the fractions passed to
// setPositionRelative only when the node's reference has that same size.
Vec2 ZunNode::getRelPositionRelative(const Node* node) {
    return Vec2(node->getPositionX() / visiblerect.size.width,
                node->getPositionY() / visiblerect.size.height);
}

float ZunNode::getWidthRelative(float f) {
    return f * visiblerect.size.width;
}

float ZunNode::getHeightRelative(float f) {
    return f * visiblerect.size.height;
}
