// The app's life on a phone: sent to the background (or minimised on the desktop) a running
// board pauses with its clock and everything is saved at once; back again, no second of the
// clock has gone; ended by the system, nothing is lost; a renderer that lost its textures draws
// the next frame as before.

#include <SDL.h>

#include <vector>

#include "BoardFixture.h"
#include "dialogs/PauseDialog.h"
#include "economy/CoinsManager.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "framework/ZUNUserData.h"

using testsupport::advance;

namespace {

SDL_Event appEvent(Uint32 type, Uint8 windowEvent = 0) {
    SDL_Event e{};
    e.type = type;
    e.window.event = windowEvent;
    return e;
}

struct BackgroundCase {
    const char* name;
    Uint32 goAway, comeBack;
    Uint8 goAwayWindow = 0, comeBackWindow = 0;
};

class BackgroundTest : public BoardFixture, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundTest, ARunningBoardPausesSavesAndComesBackWithoutALostSecond) {
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);
    ASSERT_NE(board, nullptr);
    advance(2.5f);
    const int timeLeft = board->getTimeLeft();
    ASSERT_GT(timeLeft, 0);
    // Coins earned but not yet written: going away must write them.
    CoinsManager* coins = CoinsManager::getInstance();
    const int earned = coins->getCoins() + 37;
    coins->addCoins(37);

    engine::DesktopApplication app(&delegate());
    app.handleEvent(appEvent(GetParam().goAway, GetParam().goAwayWindow));
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    ZUNUserData::getInstance()->reload();  // what a restarted app would read
    EXPECT_EQ(coins->getCoins(), earned);

    advance(30.f);  // the app sleeps; frames that come anyway change nothing
    EXPECT_EQ(board->getTimeLeft(), timeLeft);
    app.handleEvent(appEvent(GetParam().comeBack, GetParam().comeBackWindow));
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
    advance(1.5f);
    auto* pause = dynamic_cast<PauseDialog*>(holder()->getChildByTag(DialogTag::PauseDialog));
    ASSERT_NE(pause, nullptr) << "the board came back without its pause";
    advance(5.f);
    EXPECT_EQ(board->getTimeLeft(), timeLeft) << "the clock ran while the player was away";

    // The player continues: the clock goes on from where it stood.
    testsupport::tap(testsupport::findByTag(pause, PauseDialog::kContinueButton));
    advance(4.f);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::PauseDialog), nullptr);
    EXPECT_LT(board->getTimeLeft(), timeLeft);
    EXPECT_GE(board->getTimeLeft(), timeLeft - 4);
}

INSTANTIATE_TEST_SUITE_P(
    Events, BackgroundTest,
    ::testing::Values(BackgroundCase{"PhoneBackground", SDL_APP_WILLENTERBACKGROUND,
                                     SDL_APP_DIDENTERFOREGROUND},
                      BackgroundCase{"DesktopMinimise", SDL_WINDOWEVENT, SDL_WINDOWEVENT,
                                     SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}),
    [](const auto& info) { return std::string(info.param.name); });

class LifecycleTest : public BoardFixture {};

TEST_F(LifecycleTest, TheSystemEndingTheAppLosesNothing) {
    startOffline();
    CoinsManager* coins = CoinsManager::getInstance();
    const int earned = coins->getCoins() + 11;
    coins->addCoins(11);
    engine::DesktopApplication app(&delegate());
    app.handleEvent(appEvent(SDL_APP_TERMINATING));
    ZUNUserData::getInstance()->reload();
    EXPECT_EQ(coins->getCoins(), earned);
}

TEST_F(LifecycleTest, ABoardAlreadyPausedOrEndedIsLeftAsItIs) {
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);
    ASSERT_NE(board, nullptr);
    advance(1.f);
    EXPECT_TRUE(board->pauseForBackground());
    advance(1.5f);
    EXPECT_FALSE(board->pauseForBackground()) << "a second pause over the first";
}

TEST_F(LifecycleTest, ARendererThatLostItsTexturesDrawsTheNextFrameAsBefore) {
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);
    ASSERT_NE(board, nullptr);
    // A label drawn with an outline font is a picture made in memory, not read from a file.
    engine::Label* label = engine::Label::createWithSystemFont("Paws 宠 짝", "AvenirNext-Bold", 60);
    ASSERT_NE(label, nullptr);
    label->setPosition(engine::Vec2(540.f, 300.f));
    scene()->addChild(label, 100);
    advance(0.1f);

    auto renderer = engine::SdlRenderer::createSoftware(540, 960);
    ASSERT_NE(renderer, nullptr);
    engine::GLView view(engine::Size(540.f, 960.f));
    renderer->setView(&view);
    auto draw = [&] {
        renderer->beginFrame();
        scene()->visit(renderer.get(), engine::AffineTransform::identity());
        renderer->endFrame();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        EXPECT_TRUE(renderer->readPixels(rgba, w, h));
        return rgba;
    };
    const std::vector<uint8_t> before = draw();
    EXPECT_GT(engine::Texture2D::pixelBytesHeld().inRenderers, 0u);

    renderer->recoverFromReset(true);
    EXPECT_EQ(engine::Texture2D::pixelBytesHeld().inRenderers, 0u) << "a lost texture was kept";
    const std::vector<uint8_t> after = draw();
    EXPECT_TRUE(after == before) << "the frame after the reset differs";
    renderer->recoverFromReset(false);  // only the targets: nothing to remake
    EXPECT_TRUE(draw() == before);
    renderer->setView(nullptr);
}

}  // namespace
