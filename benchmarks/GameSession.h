#pragma once

// The real game booted headless through the test harness, drawn by a real SDL renderer, and
// played as a person would: offline start, the main menu, a set and a mode, then cards.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/render/SdlRenderer.h"
#include "engine/ui/ScrollView.h"
#include "tests/support/GameApp.h"

namespace bench {

constexpr int kWidth = 1080, kHeight = 1920;

// "gl": the off-screen video driver with the OpenGL ES 2 renderer (Mesa); "software": the
// software renderer on a surface. Null when the kind is unknown or cannot be made.
inline std::unique_ptr<engine::SdlRenderer> makeRenderer(const std::string& kind,
                                                         int width = kWidth, int height = kHeight) {
    if (kind == "software")
        return engine::SdlRenderer::createSoftware(width, height);
    if (kind != "gl")
        return nullptr;
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench: no video: %s\n", SDL_GetError());
        return nullptr;
    }
    auto r = engine::SdlRenderer::createOffscreen(width, height, true);
    if (r && r->isSoftware()) {
        std::fprintf(stderr, "bench: no OpenGL renderer\n");
        return nullptr;
    }
    return r;
}

// Waits until the renderer has drawn everything it was given (reads one pixel back).
inline void finishDrawing(engine::SdlRenderer* renderer) {
    uint8_t pixel[4];
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer->getSDLRenderer(), &one, SDL_PIXELFORMAT_RGBA32, pixel, 4);
}

class GameSession : public testsupport::GameFixture {
public:
    void TestBody() override {}

    // Boots the game with the renderer drawing every frame, in a window of that size (the
    // resolution class follows from it).
    bool open(engine::Renderer* renderer, int width = kWidth, int height = kHeight) {
        SetUp();
        *engine::Director::getInstance()->getOpenGLView() =
            engine::GLView(engine::Size(static_cast<float>(width), static_cast<float>(height)));
        engine::Director::getInstance()->setRenderer(renderer);
        boot();
        return mainLayer() != nullptr;
    }
    void close() {
        engine::Director::getInstance()->setRenderer(nullptr);
        TearDown();
    }

    void frame() { engine::Director::getInstance()->mainLoop(testsupport::kFrame); }

    // The loading screen asks whether the network is there; the answer is "offline".
    bool answerNetworkCheck() { return platform().respond("_net_check_urlloading", -117); }

    MainDialog* menu() const {
        return dynamic_cast<MainDialog*>(holder()->getChildByTag(DialogTag::MainDialog));
    }
    GameDialog* board() const {
        return dynamic_cast<GameDialog*>(holder()->getChildByTag(DialogTag::GameDialog));
    }
    // The menu is built, shown and takes touches.
    bool menuAnswers() const {
        MainDialog* m = menu();
        return m && m->getBuildStep() == -1 && m->getState() == DialogState::Show &&
               engine::Director::getInstance()->getEventDispatcher()->isEnabled();
    }

    // From the start to a shown board of the mode ("dfc13": plain 5 x 6) of a set (the first).
    bool startGame(const std::string& mode = "dfc13", const std::string& set = "0") {
        testsupport::advance(0.2f);
        if (!answerNetworkCheck())
            return false;
        for (int i = 0; i < 600 && !menuAnswers(); ++i)
            frame();
        if (!menuAnswers())
            return false;
        if (!tapListItem(menu()->getSetsPanel(), set))
            return false;
        testsupport::advance(0.6f);
        if (!tapListItem(menu()->getModesPanel(), mode))
            return false;
        testsupport::advance(1.5f);  // the board slides in
        return board() != nullptr;
    }

    // A card of the board other than `except` whose face differs from it (or any card).
    int cardOtherThan(int except, bool sameFace) const {
        GameDialog* b = board();
        const auto& faces = b->getCardFaces();
        for (int tag : b->getCardTags()) {
            if (tag == except || !b->getCard(tag))
                continue;
            if (except < 0)
                return tag;
            const bool same =
                faces[static_cast<size_t>(tag - 1000)] == faces[static_cast<size_t>(except - 1000)];
            if (same == sameFace)
                return tag;
        }
        return -1;
    }
    void tapCard(int tag) { testsupport::tap(board()->getCard(tag)); }

private:
    // Scrolls the item's list so the item stands mid-screen, then taps it.
    bool tapListItem(engine::Node* panel, const std::string& name) {
        auto* page =
            dynamic_cast<engine::ui::ScrollView*>(panel->getChildByTag(NodeTag::ScrollPage));
        engine::Node* block = page ? page->getChildByName("content") : nullptr;
        engine::Node* item = block ? block->getChildByName(name) : nullptr;
        if (!item)
            return false;
        page->setInnerContainerPosition(
            engine::Vec2(page->getContentSize().width / 2.f - item->getPositionX(),
                         page->getInnerContainerPosition().y));
        testsupport::advance(0.05f);
        testsupport::tap(item);
        testsupport::advance(0.1f);
        return true;
    }
};

// Runs one measurement once, with the renderer named by --renderer= (default "gl"): for what
// belongs to a whole process (its start, its peak memory), one run per process.
inline int runOncePerProcess(int argc, char** argv, const std::string& name,
                             void (*measure)(benchmark::State&, const std::string& renderer),
                             bool manualTime) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string renderer = "gl";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--renderer=", 11) == 0)
            renderer = argv[i] + 11;
    }
    benchmark::Initialize(&argc, argv);
    auto* run = benchmark::RegisterBenchmark(
        (name + "/" + renderer).c_str(),
        [measure, renderer](benchmark::State& state) { measure(state, renderer); });
    run->Iterations(1)->Unit(benchmark::kMillisecond);
    if (manualTime)
        run->UseManualTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
