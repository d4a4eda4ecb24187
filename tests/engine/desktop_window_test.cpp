// The desktop window (SDL's dummy video driver): the portrait game is centred in a window of any
// shape with the letterbox colour in the bars, a mouse point lands on the design point under it
// in every shape and in fullscreen, fullscreen and the window's size are kept for the next start,
// the window refuses to shrink below a third of the game, the wheel scrolls the list under the
// pointer and the pointer's button shows that it is under it.

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Director.h"
#include "engine/base/ViewResize.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/Harness.h"
#include "tests/ui/UiTestPictures.h"

using namespace engine;

namespace {

constexpr int kFrameW = 540, kFrameH = 960;

// Runs an empty scene in a window of the frame 540 x 960 and records the world points of the
// touches the mouse makes.
class DesktopWindowTest : public testsupport::EngineFixture {
protected:
    class EmptyScene : public ApplicationDelegate {
    public:
        bool applicationDidFinishLaunching() override {
            Director::getInstance()->runWithScene(Scene::create());
            return true;
        }
    };

    void SetUp() override {
        EngineFixture::SetUp();
        app = std::make_unique<DesktopApplication>(&delegate);
    }
    void TearDown() override {
        if (listener)
            Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        Director::getInstance()->setRenderer(nullptr);
        app.reset();
        EngineFixture::TearDown();
    }

    void start() {
        ASSERT_TRUE(app->startWindowed("test", kFrameW, kFrameH));
        testsupport::advanceFrames(1);
        listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch* t, Event*) {
            touched.push_back(t->getLocation());
            return true;
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener,
                                                                                         1);
    }
    void resize(int w, int h) {
        SDL_SetWindowSize(app->getWindow(), w, h);
        testsupport::advanceFrames(1);  // the renderer maps the new size at its next frame
    }
    // A click at a window point: the world point the game saw.
    Vec2 clickAt(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        app->handleEvent(e);
        e.type = SDL_MOUSEBUTTONUP;
        app->handleEvent(e);
        return touched.empty() ? Vec2(-1.f, -1.f) : touched.back();
    }

    EmptyScene delegate;
    std::unique_ptr<DesktopApplication> app;
    EventListenerTouchOneByOne* listener = nullptr;
    std::vector<Vec2> touched;
};

TEST_F(DesktopWindowTest, MousePointsLandOnTheDesignPointUnderThemInEveryWindowShape) {
    start();
    struct Case {
        int w, h;
    };
    // Same shape, landscape, small, wide and tall: the game is as large as it fits, centred.
    for (const Case c :
         {Case{540, 960}, Case{1600, 900}, Case{400, 500}, Case{1000, 400}, Case{300, 1000}}) {
        resize(c.w, c.h);
        int w = 0, h = 0;
        SDL_GetWindowSize(app->getWindow(), &w, &h);
        ASSERT_EQ(w, c.w);
        const float scale = std::min(float(w) / kFrameW, float(h) / kFrameH);
        const float left = (w - kFrameW * scale) / 2.f, top = (h - kFrameH * scale) / 2.f;
        auto expectAt = [&](float fx, float fy) {
            const Vec2 world = clickAt(static_cast<int>(std::lround(left + fx * kFrameW * scale)),
                                       static_cast<int>(std::lround(top + fy * kFrameH * scale)));
            // Window rows grow downwards, design points upwards; a pixel of rounding is allowed.
            EXPECT_NEAR(world.x, fx * kFrameW, 1.5f / scale) << c.w << "x" << c.h;
            EXPECT_NEAR(world.y, (1.f - fy) * kFrameH, 1.5f / scale) << c.w << "x" << c.h;
        };
        expectAt(0.5f, 0.5f);
        expectAt(0.f, 0.f);
        expectAt(1.f, 1.f);
        expectAt(0.25f, 0.9f);
    }
}

TEST_F(DesktopWindowTest, TheBarsTakeTheLetterboxColourAndTheGameItsOwn) {
    start();
    resize(1200, 600);
    SdlRenderer* renderer = app->getSdlRenderer();
    ASSERT_NE(renderer, nullptr);
    renderer->setLetterboxColor(Color4B(200, 100, 50, 255));
    renderer->setClearColor(Color4B(10, 20, 30, 255));
    renderer->beginFrame();
    renderer->endFrame();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readPixels(rgba, w, h));
    ASSERT_GT(w, 0);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        return Color4B(p[0], p[1], p[2], p[3]);
    };
    EXPECT_EQ(pixel(5, h / 2), Color4B(200, 100, 50, 255));      // left bar
    EXPECT_EQ(pixel(w - 5, h / 2), Color4B(200, 100, 50, 255));  // right bar
    EXPECT_EQ(pixel(w / 2, h / 2), Color4B(10, 20, 30, 255));    // the game, centred
}

TEST_F(DesktopWindowTest, FullscreenAndTheWindowSizeAreKeptForTheNextStart) {
    start();
    resize(700, 800);
    EXPECT_FALSE(app->isFullscreen());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F11;
    app->handleEvent(key);
    EXPECT_TRUE(app->isFullscreen());
    EXPECT_TRUE(UserDefault::getInstance()->getBoolForKey(DesktopApplication::kFullscreenKey));
    // Mouse points still land where they should in the desktop-sized window.
    int w = 0, h = 0;
    SDL_GetWindowSize(app->getWindow(), &w, &h);
    testsupport::advanceFrames(1);
    const Vec2 centre = clickAt(w / 2, h / 2);
    EXPECT_NEAR(centre.x, kFrameW / 2.f, 2.f);
    EXPECT_NEAR(centre.y, kFrameH / 2.f, 2.f);

    // Alt+Enter goes back; the window's own size was kept, not the desktop's.
    key.key.keysym.sym = SDLK_RETURN;
    key.key.keysym.mod = KMOD_LALT;
    app->handleEvent(key);
    EXPECT_FALSE(app->isFullscreen());
    EXPECT_FALSE(UserDefault::getInstance()->getBoolForKey(DesktopApplication::kFullscreenKey));
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resize(640, 700);
    app->handleEvent(resized);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(DesktopApplication::kWindowWidthKey),
              640);
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(DesktopApplication::kWindowHeightKey),
              700);

    // The next start opens the window as it was left: at its size, then fullscreen.
    auto restart = [&] {
        Director::getInstance()->setRenderer(nullptr);
        app = std::make_unique<DesktopApplication>(&delegate);
        return app->openWindow("again", kFrameW, kFrameH);
    };
    ASSERT_TRUE(restart());
    EXPECT_FALSE(app->isFullscreen());
    SDL_GetWindowSize(app->getWindow(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 700);
    app->toggleFullscreen();
    ASSERT_TRUE(restart());
    EXPECT_TRUE(app->isFullscreen());
    // Fullscreen sizes are the desktop's, never kept as the window's.
    EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey(DesktopApplication::kWindowWidthKey),
              640);
}

// A window the player left wider than tall starts the game in a frame of its shape, as high as
// the portrait frame is wide, so the game lays out for landscape; a portrait window keeps the
// portrait frame.
TEST_F(DesktopWindowTest, AWindowLeftWiderThanTallStartsTheGameInALandscapeFrame) {
    UserDefault::getInstance()->setIntegerForKey(DesktopApplication::kWindowWidthKey, 800);
    UserDefault::getInstance()->setIntegerForKey(DesktopApplication::kWindowHeightKey, 450);
    start();
    const Size visible = Director::getInstance()->getVisibleSize();
    EXPECT_FLOAT_EQ(visible.width, 960.f);
    EXPECT_FLOAT_EQ(visible.height, 540.f);
    // Mouse points land on the game as in a portrait frame: the window's middle is the frame's.
    const Vec2 centre = clickAt(400, 225);
    EXPECT_NEAR(centre.x, 480.f, 2.f);
    EXPECT_NEAR(centre.y, 270.f, 2.f);
}

TEST(DesktopWindowFrame, APortraitFrameTakesTheShapeOfAWindowWiderThanTall) {
    struct Case {
        int frameW, frameH, winW, winH;
        Size frame;
    };
    for (const Case& c : {Case{1080, 1920, 1600, 900, Size(1920.f, 1080.f)},
                          Case{1080, 1920, 1280, 800, Size(1728.f, 1080.f)},
                          Case{1080, 1920, 600, 1000, Size(1080.f, 1920.f)},  // portrait
                          Case{1080, 1920, 900, 900, Size(1080.f, 1920.f)},   // square
                          Case{1920, 1080, 1600, 900, Size(1920.f, 1080.f)},  // asked landscape
                          Case{1080, 1920, 0, 0, Size(1080.f, 1920.f)}}) {
        const Size frame = DesktopApplication::frameForWindow(c.frameW, c.frameH, c.winW, c.winH);
        EXPECT_FLOAT_EQ(frame.width, c.frame.width) << c.winW << "x" << c.winH;
        EXPECT_FLOAT_EQ(frame.height, c.frame.height) << c.winW << "x" << c.winH;
    }
}

TEST_F(DesktopWindowTest, TheWindowNeverShrinksBelowAThirdOfTheGame) {
    start();
    int minW = 0, minH = 0;
    SDL_GetWindowMinimumSize(app->getWindow(), &minW, &minH);
    EXPECT_EQ(minW, kFrameW / 3);
    EXPECT_EQ(minH, kFrameH / 3);
    resize(50, 50);
    int w = 0, h = 0;
    SDL_GetWindowSize(app->getWindow(), &w, &h);
    EXPECT_GE(w, kFrameW / 3);
    EXPECT_GE(h, kFrameH / 3);
}

TEST_F(DesktopWindowTest, TheWheelScrollsTheListUnderThePointerAndHoverMarksTheButton) {
    start();
    resize(kFrameW, kFrameH);
    uitest::addButtonFrames();
    Scene* scene = Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    auto* list = ui::ScrollView::create();
    list->setDirection(ui::ScrollView::Direction::VERTICAL);
    list->setContentSize(Size(200.f, 400.f));
    list->setInnerContainerSize(Size(200.f, 1600.f));
    list->setPosition(Vec2(100.f, 100.f));
    scene->addChild(list);
    auto* button =
        ui::Button::create("test_normal.png", "test_pressed.png", "", ui::TextureResType::PLIST);
    button->setPosition(Vec2(400.f, 800.f));
    scene->addChild(button);
    testsupport::advanceFrames(1);

    // Window and world agree at the frame's own size; design y grows upwards.
    auto windowPoint = [](const Vec2& world) {
        return std::pair<int, int>(static_cast<int>(world.x), static_cast<int>(kFrameH - world.y));
    };
    auto turnWheelAt = [&](const Vec2& world, int steps) {
        const auto [x, y] = windowPoint(world);
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = steps;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        app->handleEvent(e);
    };
    const float top = list->getInnerContainerPosition().y;  // the list starts at its top
    turnWheelAt(Vec2(200.f, 300.f), -2);                    // towards the player: down the list
    EXPECT_NEAR(list->getInnerContainerPosition().y, top + 2 * 0.125f * 400.f, 0.01f);
    turnWheelAt(Vec2(200.f, 300.f), 5);  // back up, stopping at the top
    EXPECT_NEAR(list->getInnerContainerPosition().y, top, 0.01f);
    turnWheelAt(Vec2(450.f, 300.f), -2);  // beside the list: nothing scrolls
    EXPECT_NEAR(list->getInnerContainerPosition().y, top, 0.01f);

    // A see-through colour layer over the whole screen (a screen's fade layer at rest) covers
    // nothing; once it shows (a pop-up's shade) the list beneath it is out of reach.
    auto* cover = LayerColor::create(Color4B(0, 0, 0, 0));
    scene->addChild(cover, 100);
    turnWheelAt(Vec2(200.f, 300.f), -2);
    EXPECT_NEAR(list->getInnerContainerPosition().y, top + 2 * 0.125f * 400.f, 0.01f);
    cover->setOpacity(120);
    turnWheelAt(Vec2(200.f, 300.f), -2);
    EXPECT_NEAR(list->getInnerContainerPosition().y, top + 2 * 0.125f * 400.f, 0.01f);
    cover->removeFromParent();

    auto moveTo = [&](const Vec2& world) {
        const auto [x, y] = windowPoint(world);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        app->handleEvent(e);
    };
    moveTo(Vec2(400.f, 800.f));
    EXPECT_TRUE(button->isHovered());
    EXPECT_GT(button->getRendererNormal()->getScaleX(), 1.f);
    moveTo(Vec2(20.f, 20.f));
    EXPECT_FALSE(button->isHovered());
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.f);
}

}  // namespace

// A window on SDL's screenless drivers runs unseen: the game refuses it unless that driver was
// asked for by name (as the tests do), so a start without a display says so and ends.
TEST(DesktopWindowDriver, AScreenlessDriverIsRefusedUnlessAskedFor) {
    struct Case {
        const char* driver;
        const char* requested;
        bool visible;
    } cases[] = {
        {"x11", nullptr, true},           {"wayland", nullptr, true}, {"x11", "x11", true},
        {"offscreen", nullptr, false},    {"dummy", nullptr, false},  {"offscreen", "x11", false},
        {"offscreen", "offscreen", true}, {"dummy", "dummy", true},   {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopApplication::windowIsVisible(c.driver, c.requested), c.visible)
            << (c.driver ? c.driver : "(none)") << " / " << (c.requested ? c.requested : "(unset)");
    }
}

// A drag-resize of the window from portrait to landscape: the game hears of it once, when the
// size has settled, and its view then has a frame of the window's shape; back to portrait, the
// portrait frame again. A window of about the same shape keeps its frame.
TEST_F(DesktopWindowTest, AResizedWindowGivesTheGameOneFrameOfItsShapeOnceTheSizeSettles) {
    start();
    int told = 0;
    EventListenerCustom* heard =
        Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            kViewResizedEvent, [&told](EventCustom*) { ++told; });
    const auto settle = [this] {
        SDL_Delay(static_cast<Uint32>(DesktopApplication::kResizeSettleSeconds * 1000.0) + 100);
        app->runFrame();
    };
    const Uint64 dragStart = SDL_GetPerformanceCounter();
    for (int width : {700, 900, 1100, 1280}) {
        SDL_SetWindowSize(app->getWindow(), width, 720);
        app->runFrame();
    }
    const double dragSeconds = (SDL_GetPerformanceCounter() - dragStart) /
                               static_cast<double>(SDL_GetPerformanceFrequency());
    if (dragSeconds < DesktopApplication::kResizeSettleSeconds) {
        EXPECT_EQ(told, 0) << "not while the size still changes";
    }
    settle();
    EXPECT_EQ(told, 1);
    EXPECT_FLOAT_EQ(Director::getInstance()->getOpenGLView()->getFrameSize().width, 960.f);
    EXPECT_FLOAT_EQ(Director::getInstance()->getOpenGLView()->getFrameSize().height, 540.f);
    settle();
    EXPECT_EQ(told, 1) << "once";

    SDL_SetWindowSize(app->getWindow(), 1270, 720);  // the same shape, nearly
    app->runFrame();
    settle();
    EXPECT_EQ(told, 1);

    SDL_SetWindowSize(app->getWindow(), 540, 960);
    app->runFrame();
    settle();
    EXPECT_EQ(told, 2);
    EXPECT_FLOAT_EQ(Director::getInstance()->getOpenGLView()->getFrameSize().width, 540.f);
    EXPECT_FLOAT_EQ(Director::getInstance()->getOpenGLView()->getFrameSize().height, 960.f);
    Director::getInstance()->getEventDispatcher()->removeEventListener(heard);
}

TEST(ViewReframe, ANewFrameIsTakenBetweenPortraitAndLandscapeOrForAClearlyOtherShape) {
    struct Case {
        Size current, wanted;
        bool reframe;
    };
    for (const Case& c : {Case{Size(1080, 1920), Size(1920, 1080), true},
                          Case{Size(1920, 1080), Size(1080, 1920), true},
                          Case{Size(1920, 1080), Size(1728, 1080), true},  // 16:9 to 16:10
                          Case{Size(1920, 1080), Size(1900, 1080), false},
                          Case{Size(1080, 1920), Size(1080, 1920), false},
                          Case{Size(1080, 1920), Size(0, 0), false}}) {
        EXPECT_EQ(needsNewFrame(c.current, c.wanted), c.reframe)
            << c.current.width << "x" << c.current.height << " to " << c.wanted.width << "x"
            << c.wanted.height;
    }
}
