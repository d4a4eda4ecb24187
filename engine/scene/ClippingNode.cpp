/*
 * Limits the drawing of a subtree to a rectangle taken from a separate stencil node. visit
 * combines the stencil's local bounds with the transforms, pushes the result on the renderer,
 * draws through Node::visit and pops it. The stencil is retained but not added as a child, so this
 * class passes enter and exit on to it.
 */
#include "engine/scene/ClippingNode.h"

#include <cstdio>

#include "engine/render/Renderer.h"

namespace engine {

ClippingNode* ClippingNode::create() {
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* c = new ClippingNode();
    c->init();
    c->setStencil(stencil);
    c->autorelease();
    return c;
}

ClippingNode::~ClippingNode() {
    if (_stencil)
        _stencil->release();
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == _stencil)
        return;
    // The old stencil must leave before assignRetained, which may drop the last reference to it.
    if (_stencil && _running)
        _stencil->onExit();
    assignRetained(_stencil, stencil);
    if (_stencil && _running)
        _stencil->onEnter();
}

void ClippingNode::setInverted(bool inverted) {
    if (inverted) {
        std::fprintf(stderr, "engine: inverted clipping is not drawn; the clip stays plain\n");
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (_stencil)
        _stencil->onEnter();
}

void ClippingNode::onExit() {
    if (_stencil)
        _stencil->onExit();
    Node::onExit();
}

namespace {
// The stencil's drawn area in its own space: a DrawNode's shapes, else its content box.
bool stencilLocalBounds(const Node* stencil, Rect& out) {
    // A DrawNode without shapes reports no bounds; its content size is not used instead.
    if (auto* draw = dynamic_cast<const DrawNode*>(stencil))
        return draw->getDrawnBounds(out);
    const Size& s = stencil->getContentSize();
    if (s.width <= 0.f || s.height <= 0.f)
        return false;
    out = Rect(0.f, 0.f, s.width, s.height);
    return true;
}
}  // namespace

bool ClippingNode::getClippingRect(const AffineTransform& world, Rect& out) const {
    if (!_stencil)
        return false;
    Rect local;
    // A stencil that draws nothing lets nothing through.
    if (!stencilLocalBounds(_stencil, local))
        local = Rect(0.f, 0.f, 0.f, 0.f);
    // The stencil's own transform applies first, then this node's. With an identity world, a 100 x
    // 50 stencil moved by (10, 20) clips to x 10 to 110 and y 20 to 70.
    const AffineTransform stencilToWorld = _stencil->getNodeToParentTransform().concat(world);
    out = stencilToWorld.applyToRect(local);
    return true;
}

bool ClippingNode::getWorldClippingRect(Rect& out) const {
    return getClippingRect(getNodeToWorldTransform(), out);
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!_visible)
        return;
    // Used for the clip only; Node::visit below is still given the parent's transform.
    const AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    Rect clip;
    if (!getClippingRect(world, clip)) {
        Node::visit(renderer, parentTransform);
        return;
    }
    // Nothing inside an empty stencil shows; skip the subtree.
    if (clip.size.width <= 0.f || clip.size.height <= 0.f || !renderer)
        return;
    renderer->pushClipRect(clip);
    Node::visit(renderer, parentTransform);
    renderer->popClipRect();
}

}  // namespace engine
