// What the game costs while nobody touches it: the share of a core the whole process (the
// driver's threads included) uses over a window of real time after a warm-up, in a real window
// (run it under Xvfb), with the desktop frame loop. Three scenes: the main menu with its
// animations, the main menu with reduced motion, and a 5 x 6 board waiting for a tap. Each
// beside the same build drawing every frame (--draw-every-frame), for comparison.
//
//   idle_bench --renderer=gl|software --scene=menu|menu-reduced|board [--draw-every-frame]
//              [--seconds=10] [--warmup=3] [--list-actions]
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"

#include "GameSession.h"
#include "engine/platform/DesktopApplication.h"
#include "framework/Pref.h"

namespace {

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec * 1e-6;
}

double wallSeconds() {
    return SDL_GetPerformanceCounter() / static_cast<double>(SDL_GetPerformanceFrequency());
}

std::string option(int argc, char** argv, const char* name, const char* fallback) {
    const std::size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=')
            return argv[i] + n + 1;
    }
    return fallback;
}

bool flag(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return true;
    }
    return false;
}

// Lists the nodes under root that run actions, with the frame rate each action asks for.
void listActions(engine::Node* node, const std::string& path) {
    const std::string here =
        path + "/" + (node->getName().empty() ? std::to_string(node->getTag()) : node->getName());
    for (engine::Action* a :
         engine::Director::getInstance()->getActionManager()->getRunningActionsInTarget(node)) {
        std::fprintf(stderr, "running: %s %s rate %.1f\n", here.c_str(), typeid(*a).name(),
                     a->getFrameRate());
    }
    for (engine::Node* child : node->getChildren())
        listActions(child, here);
}

}  // namespace

int main(int argc, char** argv) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string kind = option(argc, argv, "--renderer", "gl");
    const std::string sceneName = option(argc, argv, "--scene", "menu");
    const double seconds = std::stod(option(argc, argv, "--seconds", "10"));
    const double warmup = std::stod(option(argc, argv, "--warmup", "3"));
    const bool everyFrame = flag(argc, argv, "--draw-every-frame");
    if (kind == "software")
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    else
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");

    engine::DesktopApplication app(nullptr);
    app.setDrawEveryFrame(everyFrame);
    if (!app.startWindowed("idle_bench", bench::kWidth, bench::kHeight)) {
        std::fprintf(stderr, "idle_bench: no window (run under xvfb-run)\n");
        return 1;
    }
    engine::SdlRenderer* renderer = app.getSdlRenderer();
    bench::GameSession game;
    if (!game.open(renderer)) {
        std::fprintf(stderr, "idle_bench: the game did not boot\n");
        return 1;
    }
    Pref::getInstance()->setReduceMotion(sceneName == "menu-reduced");
    // The scene is reached in exact frames (as a test plays), then left alone.
    bool reached = false;
    if (sceneName == "board") {
        reached = game.startGame();
    } else {
        testsupport::advance(0.2f);
        game.answerNetworkCheck();
        for (int i = 0; i < 600 && !game.menuAnswers(); ++i)
            game.frame();
        reached = game.menuAnswers();
    }
    if (!reached) {
        std::fprintf(stderr, "idle_bench: the scene %s was not reached\n", sceneName.c_str());
        return 1;
    }
    app.runFrames(warmup);
    if (flag(argc, argv, "--list-actions"))
        listActions(engine::Director::getInstance()->getRunningScene(), "");
    const long drawnBefore = renderer->getDrawnFrames();
    const long skippedBefore = renderer->getSkippedFrames();
    const double cpu0 = processCpuSeconds(), wall0 = wallSeconds();
    app.runFrames(seconds);
    const double cpu = processCpuSeconds() - cpu0, wall = wallSeconds() - wall0;
    const long drawn = renderer->getDrawnFrames() - drawnBefore;
    const long skipped = renderer->getSkippedFrames() - skippedBefore;
    std::printf(
        "scene=%s renderer=%s(%s) draw_every_frame=%d core_percent=%.2f drawn_per_s=%.2f "
        "skipped_per_s=%.2f seconds=%.2f\n",
        sceneName.c_str(), kind.c_str(), renderer->getDriverName().c_str(), everyFrame ? 1 : 0,
        100.0 * cpu / wall, drawn / wall, skipped / wall, wall);
    game.close();
    return 0;
}
