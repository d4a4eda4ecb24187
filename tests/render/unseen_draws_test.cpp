#include <gtest/gtest.h>

#include <functional>

#include "PixelCanvas.h"
#include "engine/render/Renderer.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace rendertest;

namespace {

class UnseenDraws : public testsupport::EngineFixture {
protected:
    static Texture2D* white() {
        return makeTexture(10, 10, [](int, int) { return kWhite; });
    }
    // Draw calls a null renderer is asked for when the root is drawn once.
    static long drawCallsFor(Node* root) {
        NullRenderer renderer;
        root->visit(&renderer, AffineTransform::identity());
        return renderer.drawCalls;
    }
    PixelCanvas canvas;
};

struct InvisibleCase {
    const char* name;
    std::function<Node*()> make;
};

}  // namespace

TEST_F(UnseenDraws, NodesThatCannotBeSeenIssueNoDraw) {
    const InvisibleCase cases[] = {
        {"colour layer of opacity 0",
         [] { return LayerColor::create(Color4B(255, 0, 0, 0), 50, 50); }},
        {"gradient whose both ends are transparent",
         [] { return LayerGradient::create(Color4B(255, 0, 0, 0), Color4B(0, 0, 255, 0)); }},
        {"sprites under a cascading parent of opacity 0",
         [] {
             Node* parent = Node::create();
             parent->setCascadeOpacityEnabled(true);
             parent->addChild(Sprite::createWithTexture(white()));
             parent->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 20, 20));
             parent->setOpacity(0);
             return parent;
         }},
        {"draw node of opacity 0",
         [] {
             DrawNode* d = DrawNode::create();
             d->drawSolidRect(Vec2(0, 0), Vec2(20, 20), Color4F(1, 0, 0, 1));
             d->setOpacity(0);
             return d;
         }},
    };
    for (const InvisibleCase& c : cases) {
        Node* node = c.make();
        ASSERT_NE(node, nullptr) << c.name;
        EXPECT_EQ(drawCallsFor(node), 0) << c.name;
    }
    // The same layer at the least opacity draws.
    EXPECT_EQ(drawCallsFor(LayerColor::create(Color4B(255, 0, 0, 1), 50, 50)), 1);
}

TEST_F(UnseenDraws, GeometryOutsideTheViewOrTransparentChangesNoPixelAndNoBatch) {
    Texture2D* tex = white();
    Node* root = Node::create();
    Sprite* left = Sprite::createWithTexture(tex);
    left->setPosition(20, 50);
    root->addChild(left);
    // Off the canvas (100 x 100), transparent by colour, and inside a clip that shuts it out:
    // none of them may split the batch of the two visible sprites around them.
    Sprite* away = Sprite::createWithTexture(makeTexture(4, 4, [](int, int) { return kRed; }));
    away->setPosition(300, 50);
    root->addChild(away);
    DrawNode* clear = DrawNode::create();
    clear->drawSolidRect(Vec2(0, 0), Vec2(100, 100), Color4F(1, 0, 0, 0));
    root->addChild(clear);
    Sprite* right = Sprite::createWithTexture(tex);
    right->setPosition(80, 50);
    root->addChild(right);
    canvas.render(root);
    EXPECT_EQ(canvas.renderer()->getLastFrameDrawCalls(), 1);
    EXPECT_EQ(canvas.litBounds(), Rect(15, 45, 70, 10));
    EXPECT_EQ(canvas.at(50, 50), kBlack);

    // Partly inside still draws, and only the visible part is lit.
    away->setPosition(99, 50);
    canvas.render(root);
    EXPECT_EQ(canvas.renderer()->getLastFrameDrawCalls(), 3);
    EXPECT_EQ(canvas.at(98, 50), kRed);

    // Nothing visible at all: no geometry call.
    Node* offView = Node::create();
    offView->setPosition(-500, -500);
    offView->addChild(Sprite::createWithTexture(tex));
    offView->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 100, 100));
    canvas.render(offView);
    EXPECT_EQ(canvas.renderer()->getLastFrameDrawCalls(), 0);
    EXPECT_EQ(canvas.litBounds(), Rect());
}
