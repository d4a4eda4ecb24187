#pragma once

#include "engine/scene/DrawNode.h"
#include "engine/scene/Node.h"

namespace engine {

// Shows its children only inside its stencil: the world-space bounding rectangle of what the
// stencil node draws (a DrawNode rectangle or polygon, placed in the clipping node's space).
// Clips nest: a clip inside another shows the overlap. Without a stencil nothing is cut; a
// stencil that draws nothing lets nothing through.
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    void setStencil(Node* stencil);
    Node* getStencil() const { return _stencil; }
    // Only the plain form (children shown inside the stencil) is drawn; an inverted clip is
    // refused with a log line and stays plain.
    void setInverted(bool inverted);
    bool isInverted() const { return false; }
    // Accepted for compatibility: rectangle stencils are opaque everywhere.
    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
    float getAlphaThreshold() const { return _alphaThreshold; }

    // The clip in world space for a node-to-world transform of this node; false without a
    // stencil, an empty rectangle for a stencil that draws nothing.
    bool getClippingRect(const AffineTransform& worldTransform, Rect& out) const;
    // The same for the node where it stands now; used by widgets to hit-test through clips.
    bool getWorldClippingRect(Rect& out) const;

    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;
    std::string describe() const override { return "ClippingNode"; }

protected:
    ClippingNode() = default;

private:
    Node* _stencil = nullptr;
    float _alphaThreshold = 1.f;
};

}  // namespace engine
