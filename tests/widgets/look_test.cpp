/*
 * Draws a scene full of buttons, counters and progress bars with the software renderer and checks
 * its pixels. The widgets are placed on a plain background, one button is held down, and the clock
 * runs for a second so that counts and springs come to rest. The scene is then visited for one
 * frame, saved as a PNG and read back. Each widget passes if the pixel at its centre differs from
 * the background, so the check finds missing widgets, not wrong looks.
 */
#include <cstdlib>
#include <string>

#include "WidgetFixture.h"
#include "engine/base/GLView.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "widgets/LabelCounter.h"
#include "widgets/ProgressBar.h"
#include "widgets/UiButton.h"

using engine::Vec2;
using engine::ui::TextureResType;

namespace {

using WidgetLookTest = WidgetFixture;

// Renders a few buttons (normal, pressed, grey, picture-only), counters and bars in software
// and writes the picture to $PAWPAIRS_WIDGET_SHOT (or the test's temporary directory) so that
// a person can look at it; checks that each widget put pixels where it stands.
TEST_F(WidgetLookTest, ButtonsCountersAndBarsDrawWhereTheyStand) {
    const float ptm = ZunNode::getPtmScale();
    auto* background = engine::LayerColor::create(engine::Color4B(250, 240, 222, 255));
    background->setContentSize(engine::Size(1080.f, 1920.f));
    scene->addChild(background, -1);

    auto addCaptioned = [&](const char* title, float y) {
        WobleButton* b = createUiButton("btnbg1off", "btnbgbw", "btnbgbw", TextureResType::PLIST,
                                        nullptr, 1, title, "fonts/button.fnt", 32.f * ptm);
        b->setContentSize(engine::Size(ZunNode::getWidthSafe(0.6f), ZunNode::getHeightSafe(0.08f)));
        b->setPosition(Vec2(540.f, y));
        scene->addChild(b);
        return b;
    };
    WobleButton* play = addCaptioned("Play", 1700.f);
    WobleButton* held = addCaptioned("Pressed", 1520.f);
    WobleButton* grey = addCaptioned("Grey", 1340.f);
    setGrayButton(grey, true);
    WobleButton* close =
        createUiButton("btnclose1off", "", "", TextureResType::PLIST, nullptr, 2, "", "", 0.f);
    // This button has no caption and shows just its picture, drawn whole instead of being
    // stretched in nine parts.
    close->setScale9Enabled(false);
    close->setPosition(Vec2(940.f, 1800.f));
    scene->addChild(close);

    LabelCounter* coins = LabelCounter::createWithBMFont("fonts/store.fnt", "0");
    ASSERT_NE(coins, nullptr);
    coins->setPosition(Vec2(300.f, 1100.f));
    scene->addChild(coins);
    // The step is 1234567 / 5 = 246913 with 2 left over, so the count takes six ticks, 0.3 s, and
    // is over within the second that follows.
    coins->animateFromZeroTo(1234567);
    LabelCounter* energy = LabelCounter::createWithBMFont("fonts/credits.fnt", "0");
    energy->setPosition(Vec2(300.f, 980.f));
    scene->addChild(energy);
    energy->setCurrentCount(-4500);
    // Setting the count does not change the text by itself, so without this call the label would
    // still show "0".
    energy->redraw();

    ProgressBar* half = ProgressBar::create("progress_bar.png", "images/achievementsload.png", 50,
                                            100, "fonts/credits.fnt");
    ASSERT_NE(half, nullptr);
    half->setPosition(Vec2(540.f, 800.f));
    scene->addChild(half);
    ProgressBar* full = ProgressBar::create("progress_bar.png", "images/achievementsload.png", 7, 7,
                                            "fonts/credits.fnt");
    full->setPosition(Vec2(540.f, 650.f));
    scene->addChild(full);

    // The finger stays down until the end of the test, so that the frame shows this button in its
    // pressed state.
    testsupport::touchBegin(testsupport::worldCenter(held), 9);
    testsupport::advance(1.f);
    EXPECT_EQ(coins->getString(), "1 234 567");

    engine::GLView view(engine::Size(1080.f, 1920.f));
    auto renderer = engine::SdlRenderer::createSoftware(1080, 1920);
    ASSERT_NE(renderer, nullptr);
    // The renderer is given the view's address. The view is declared first and is therefore
    // destroyed after the renderer.
    renderer->setView(&view);
    renderer->setClearColor(engine::Color4B(0, 0, 0, 255));
    renderer->beginFrame();
    scene->visit(renderer.get(), engine::AffineTransform::identity());
    renderer->endFrame();

    // The variable replaces the whole path, file name included; without it the picture goes to the
    // test's writable directory.
    const char* env = std::getenv("PAWPAIRS_WIDGET_SHOT");
    const std::string path = env ? env : writableDir() + "widgets.png";
    EXPECT_TRUE(renderer->savePNG(path)) << path;

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readPixels(rgba, w, h));
    const engine::Color4B cream(250, 240, 222, 255);
    auto differsFromBackground = [&](Vec2 p) {
        // Scene y runs upwards while pixel rows run downwards, hence h - 1 - y. For (540, 1700) in
        // a 1080 x 1920 picture the row is 219 and the offset (219 * 1080 + 540) * 4 = 948240. The
        // vector, w and h are captured by reference and must have been filled by readPixels.
        const uint8_t* px = &rgba[(static_cast<size_t>(h - 1 - int(p.y)) * w + int(p.x)) * 4];
        return px[0] != cream.r || px[1] != cream.g || px[2] != cream.b;
    };
    for (engine::Node* n :
         std::initializer_list<engine::Node*>{play, held, grey, close, coins, energy, half, full}) {
        // On failure the start of the node's dump, cut to 80 characters, tells which widget left
        // no pixels.
        EXPECT_TRUE(differsFromBackground(testsupport::worldCenter(n)))
            << testsupport::dumpTree(n).substr(0, 80);
    }
    testsupport::touchEnd(testsupport::worldCenter(held), 9);
}

}  // namespace
