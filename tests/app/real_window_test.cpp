// The game in a real X window (an Xvfb server of the test's own) under a real mouse: xdotool
// moves the X pointer and turns the wheel, X delivers the events to SDL as to any window, and
// the lists of the main menu scroll under the pointer. Skips where Xvfb or xdotool is missing.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "HelloWorld.h"
#include "dialogs/DialogTags.h"
#include "dialogs/MainDialog.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Director.h"
#include "engine/base/ViewResize.h"
#include "engine/events/EventDispatcher.h"
#include "engine/platform/DesktopApplication.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ScrollView.h"
#include "framework/ZUNApplicationData.h"
#include "framework/ZUNUserData.h"
#include "gfxextensions/ZunNode.h"
#include "tests/support/FakePlatformSide.h"
#include "tests/support/Harness.h"

// SDL's X11 video starts D-Bus for input methods, and libdbus keeps a buffer for the process's
// life; nothing of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so";
}

namespace {

constexpr int kFrameW = 540, kFrameH = 960;

bool onPath(const char* program) {
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Starts Xvfb on a free display and keeps its name (":N"). The display is picked from this
// process's id and tried upwards, so test runs side by side take different ones; a display is
// ready once its socket exists.
struct XServer {
    pid_t pid = -1;
    std::string display;

    bool start() {
        const int first = 300 + static_cast<int>(getpid() % 500);
        for (int n = first; n < first + 40; ++n) {
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (access(lock.c_str(), F_OK) == 0 || access(socket.c_str(), F_OK) == 0)
                continue;
            const std::string name = ":" + std::to_string(n);
            pid = fork();
            if (pid == 0) {
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
                       "tcp", static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid < 0)
                return false;
            for (int wait = 0; wait < 100; ++wait) {
                if (access(socket.c_str(), F_OK) == 0) {
                    display = name;
                    return true;
                }
                if (waitpid(pid, nullptr, WNOHANG) == pid)
                    break;  // it ended (the display was taken meanwhile): try the next
                usleep(50 * 1000);
            }
            stop();
        }
        return false;
    }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    ~XServer() { stop(); }
};

class RealWindowTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        if (!onPath("Xvfb") || !onPath("xdotool"))
            GTEST_SKIP() << "Xvfb or xdotool is not installed";
        EngineFixture::SetUp();
        ASSERT_TRUE(_x.start()) << "Xvfb did not start";
        setenv("DISPLAY", _x.display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);  // the quickest on a server without a GPU
        engine::FileUtils::getInstance()->setResourceRoot(PAWPAIRS_SOURCE_DIR "Resources/");
        _platform = std::make_unique<testsupport::FakePlatformSide>();
        engine::AudioEngine::setBackend(std::make_unique<engine::RecordingAudioBackend>());
        _delegate = std::make_unique<AppDelegate>(PAWPAIRS_SOURCE_DIR "config/dev.json");
        _app = std::make_unique<engine::DesktopApplication>(_delegate.get());
        ASSERT_TRUE(_app->startWindowed("Paw Pairs", kFrameW, kFrameH));
        // The window at the game's own size, so a window point is a design point.
        SDL_SetWindowSize(_app->getWindow(), kFrameW, kFrameH);
        ZUNUserData::getInstance()->reload();
        ZUNApplicationData::getInstance()->reload();
        run(0.3f);
    }
    void TearDown() override {
        engine::Director::getInstance()->reset();
        _app.reset();
        _platform.reset();
        engine::AudioEngine::setBackend(nullptr);
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::FileUtils::getInstance()->setResourceRoot("");
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_RENDER_DRIVER");
        EngineFixture::TearDown();
    }

    // Runs the game for a while: what X delivered goes through the desktop loop's handling.
    void run(float seconds) {
        for (float t = 0.f; t < seconds; t += testsupport::kFrame) {
            SDL_Event e;
            while (SDL_PollEvent(&e))
                _app->handleEvent(e);
            _platform->respond("_net_check_urlloading", -117);  // an offline start
            _platform->respond("_net_check_urlmain", -117);
            testsupport::advanceFrames(1);
        }
    }

    // The pointer to a design point of the window, then wheel clicks (X buttons 4 up, 5 down,
    // 6 left, 7 right), as a mouse would.
    void turnWheelAt(const engine::Vec2& world, int button, int clicks) {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(_app->getWindow(), &wx, &wy);
        const int x = wx + static_cast<int>(world.x);
        const int y = wy + static_cast<int>(kFrameH - world.y);
        const std::string command = "DISPLAY=" + _x.display + " xdotool mousemove " +
                                    std::to_string(x) + " " + std::to_string(y) +
                                    " click --repeat " + std::to_string(clicks) + " --delay 30 " +
                                    std::to_string(button);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        run(0.6f);
    }

    // The window's own loop (events, the settled resize, a frame) for `seconds` of real time.
    void loop(float seconds) {
        const Uint64 start = SDL_GetPerformanceCounter();
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        while ((SDL_GetPerformanceCounter() - start) / frequency < seconds) {
            _platform->respond("_net_check_urlloading", -117);
            _platform->respond("_net_check_urlmain", -117);
            _app->runFrame();
            SDL_Delay(10);
        }
    }

    engine::Node* mainMenu() const {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        auto* layer =
            scene ? dynamic_cast<HelloWorld*>(scene->getChildByTag(NodeTag::MainLayer)) : nullptr;
        return layer ? layer->getDialogHolder()->getChildByTag(DialogTag::MainDialog) : nullptr;
    }

    static engine::ui::ScrollView* firstList(engine::Node* node,
                                             engine::ui::ScrollView::Direction direction) {
        if (auto* list = dynamic_cast<engine::ui::ScrollView*>(node);
            list && list->isVisible() && list->getDirection() == direction)
            return list;
        for (engine::Node* child : node->getChildren()) {
            if (engine::ui::ScrollView* found = firstList(child, direction))
                return found;
        }
        return nullptr;
    }

    XServer _x;
    std::unique_ptr<testsupport::FakePlatformSide> _platform;
    std::unique_ptr<AppDelegate> _delegate;
    std::unique_ptr<engine::DesktopApplication> _app;
};

}  // namespace

TEST_F(RealWindowTest, TheWheelScrollsTheSetCarouselUnderTheRealPointerBothWays) {
    for (int i = 0; i < 40 && !mainMenu(); ++i)
        run(0.25f);
    ASSERT_NE(mainMenu(), nullptr) << "the main menu did not come up";
    run(1.5f);  // its show transition
    engine::ui::ScrollView* carousel =
        firstList(mainMenu(), engine::ui::ScrollView::Direction::HORIZONTAL);
    ASSERT_NE(carousel, nullptr);
    const engine::Vec2 at = testsupport::worldCenter(carousel);
    const float start = carousel->getInnerContainerPosition().x;

    turnWheelAt(at, 5, 3);  // the usual wheel, towards the player: later sets
    const float afterDown = carousel->getInnerContainerPosition().x;
    EXPECT_LT(afterDown, start - 1.f);
    turnWheelAt(at, 4, 3);  // and back
    EXPECT_GT(carousel->getInnerContainerPosition().x, afterDown + 1.f);

    const float beforeRight = carousel->getInnerContainerPosition().x;
    turnWheelAt(at, 7, 3);  // a sideways turn to the right: the row moves left
    EXPECT_LT(carousel->getInnerContainerPosition().x, beforeRight - 1.f);

    // Away from the list the wheel moves nothing.
    const float still = carousel->getInnerContainerPosition().x;
    turnWheelAt(engine::Vec2(at.x, kFrameH - 20.f), 5, 3);
    EXPECT_EQ(carousel->getInnerContainerPosition().x, still);
}

// The window dragged wider than tall, as a window manager resizes it (X resizes the window in
// steps and SDL hears each): the game lays the menu out across the window once the size has
// settled, and the sets run across the whole width.
TEST_F(RealWindowTest, AWindowDraggedWiderThanTallLaysTheMenuOutAcrossItOnce) {
    for (int i = 0; i < 40 && !mainMenu(); ++i)
        run(0.25f);
    ASSERT_NE(mainMenu(), nullptr) << "the main menu did not come up";
    run(1.5f);
    ASSERT_FALSE(ZunNode::isLandscape());
    int told = 0;
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    engine::EventListenerCustom* heard = events->addCustomEventListener(
        engine::kViewResizedEvent, [&told](engine::EventCustom*) { ++told; });

    // One drag: four sizes in a row, before the game looks at its events again.
    const std::string drag = "DISPLAY=" + _x.display +
                             " xdotool search --name 'Paw Pairs' windowsize --sync %1 700 720"
                             " windowsize --sync %1 900 720 windowsize --sync %1 1100 720"
                             " windowsize --sync %1 1280 720";
    ASSERT_EQ(std::system(drag.c_str()), 0) << drag;
    loop(1.2f);
    EXPECT_EQ(told, 1);
    int w = 0, h = 0;
    SDL_GetWindowSize(_app->getWindow(), &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    ASSERT_TRUE(ZunNode::isLandscape());
    const engine::Size frame = engine::Director::getInstance()->getOpenGLView()->getFrameSize();
    EXPECT_FLOAT_EQ(frame.width, 960.f);
    EXPECT_FLOAT_EQ(frame.height, 540.f);
    auto* menu = dynamic_cast<MainDialog*>(mainMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_NEAR(testsupport::worldBox(menu->getSetsPanel()).size.width,
                ZunNode::getRelativeRect().size.width, 1.f);
    events->removeEventListener(heard);
}
