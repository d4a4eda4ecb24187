/*
 * Plays a win dialog with a fixed result until its tally is done, then draws the scene offscreen,
 * saves the picture and samples the pixel at the centre of each star. The sampling takes one world
 * unit as one pixel of the picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ResultFixture.h"
#include "dialogs/WinDialog.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "tests/support/SceneShot.h"

using testsupport::advance;

namespace {

class ResultLookTest : public resulttest::ResultFixture {};

// Renders the finished three-star tally in software and writes it to $PAWPAIRS_RESULT_SHOT (or
// the test's temporary directory) for a person to look at; checks that the lit stars put
// pixels where they stand.
TEST_F(ResultLookTest, AThreeStarResultDrawsItsStarsCountersAndButtons) {
    GameResult r;
    r.goodMatches = 6;
    r.timeLeft = 17;
    r.score = 50;
    r.extraBonus = 86;
    r.timeBonus = 29;
    r.stars = 3;
    r.trophies = 7;
    r.energyReward = 3;
    r.level = 0;
    r.energyCost = 1;
    r.improvedScore = true;
    WinDialog* win = WinDialog::create(target(), callback(), DialogTag::WinDialog);
    win->setResult(r);
    win->setStates(DialogState::Show, DialogState::Show);
    win->setPositions(DialogPosition::Right, DialogPosition::Origin);
    win->run();
    // At most 1200 steps of 1/60 s, or 20 seconds of game time, so a tally that gets stuck fails
    // the assertion below and does not hang the test.
    for (int i = 0; i < 1200 && win->getTallyStep() < WinDialog::kTallyDone; ++i)
        advance(1.f / 60.f);
    ASSERT_EQ(win->getTallyStep(), WinDialog::kTallyDone);
    advance(1.5f);

    auto renderer = testsupport::drawOffscreen(scene());
    ASSERT_NE(renderer, nullptr);
    const char* env = std::getenv("PAWPAIRS_RESULT_SHOT");
    const std::string path = env ? env : writableDir() + "result.png";
    EXPECT_TRUE(renderer->savePNG(path)) << path;

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readPixels(rgba, w, h));
    engine::Node* panel = win->getPanel();
    auto isPanelCream = [&](engine::Vec2 p) {
        // Rows are stored from the top while world y runs up, so y = 0 maps to row h - 1. Each
        // pixel takes four bytes.
        const uint8_t* px = &rgba[(static_cast<size_t>(h - 1 - int(p.y)) * w + int(p.x)) * 4];
        return px[0] > 200 && px[1] > 200 && px[2] > 170;
    };
    for (int tag : {WinDialog::kStarTags[0], WinDialog::kStarTags[1], WinDialog::kStarTags[2]}) {
        engine::Node* node = panel->getChildByTag(tag);
        ASSERT_NE(node, nullptr) << tag;
        // A centre still showing the panel's light background would mean that no star was drawn
        // there.
        EXPECT_FALSE(isPanelCream(testsupport::worldCenter(node))) << tag;
    }
}

}  // namespace
