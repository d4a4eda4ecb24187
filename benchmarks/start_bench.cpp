// The game's start as a player meets it: from the process start to the main menu answering
// input, with the frame loop fed real frame times (as the desktop loop does) and a real renderer
// drawing every frame. Beside it the scripted delays in virtual time: the clock at the menu in
// the same run, and the start again in exact 1/60 s steps. Counters: those, the time beyond the
// script, the time before the launch (process start, renderer), the longest frame and the
// frames over 33 ms (each listed on stderr).
//
//   start_bench [--renderer=gl|software|none]   (one start per process; run it several times)
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "GameSession.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds since this process started, from the kernel's record of its start.
double secondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22 (start time in clock ticks since boot) follows the ")" closing the name.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22 && rest >> field; ++i) {
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return now.tv_sec + now.tv_nsec * 1e-9 - started;
}

struct StartRun {
    double wallToMenu = 0.0;     // process start to the menu answering
    double virtualToMenu = 0.0;  // the clock at that moment
    double longestFrame = 0.0;
    double longestFrameAt = 0.0;  // virtual time of the longest frame
    int slowFrames = 0;           // over 33 ms
    int frames = 0;
};

// Frames as the desktop loop runs them: each advances the clock by the real time since the last
// (limited to 0.25 s), is drawn before the next and starts at most 1/60 s after the one
// before; the network check is answered as soon as it is asked.
bool runRealTime(bench::GameSession& game, engine::SdlRenderer* renderer, StartRun& run) {
    engine::Director* director = engine::Director::getInstance();
    auto last = Clock::now();
    bool answered = false;
    while (!game.menuAnswers()) {
        if (director->getTotalTime() > 30.0)
            return false;
        const auto now = Clock::now();
        const float dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.f, 0.25f);
        last = now;
        const auto frameStart = Clock::now();
        director->mainLoop(dt);
        // A frame counts as done once drawn, as when it is shown; it also keeps the driver
        // from queueing frames without end.
        if (renderer)
            bench::finishDrawing(renderer);
        if (!answered)
            answered = game.answerNetworkCheck();
        const double spent = std::chrono::duration<double>(Clock::now() - frameStart).count();
        if (spent > run.longestFrame) {
            run.longestFrame = spent;
            run.longestFrameAt = director->getTotalTime();
        }
        if (spent > 0.033) {
            ++run.slowFrames;
            std::fprintf(stderr, "slow frame: %.1f ms ending at %.3f s of the clock\n",
                         spent * 1000.0, director->getTotalTime());
        }
        ++run.frames;
        // The desktop loop runs at most 60 frames a second while the window is new (and a
        // frame that changes nothing costs almost nothing, so an unpaced loop would spin).
        if (spent < 1.0 / 60.0)
            std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / 60.0 - spent));
    }
    run.virtualToMenu = director->getTotalTime();
    return true;
}

// The same start in exact 1/60 s steps: how long the scripted delays take at that frame rate
// (their length depends a little on the frame times: each delay ends in the first frame at
// which it has elapsed).
double scriptedTime(bench::GameSession& game) {
    engine::Director* director = engine::Director::getInstance();
    bool answered = false;
    while (!game.menuAnswers() && director->getTotalTime() < 30.0) {
        game.frame();
        if (!answered)
            answered = game.answerNetworkCheck();
    }
    return director->getTotalTime();
}

void BM_StartToMenu(benchmark::State& state, const std::string& kind) {
    for (auto _ : state) {
        const double beforeRenderer = secondsSinceProcessStart();
        // "none" draws nothing: the start's own work alone (for profiling).
        auto renderer = bench::makeRenderer(kind);
        if (!renderer && kind != "none") {
            state.SkipWithError("no renderer of this kind");
            return;
        }
        StartRun run;
        {
            bench::GameSession game;
            // The launch (settings, records, the first scene) is part of the start; the boot
            // steps one frame, counted with the others.
            const double beforeLaunch = secondsSinceProcessStart();
            state.counters["to_renderer_s"] = beforeRenderer;
            state.counters["to_launch_s"] = beforeLaunch;
            const auto launchStart = Clock::now();
            if (!game.open(renderer.get())) {
                state.SkipWithError("the game did not boot");
                return;
            }
            const double launch = std::chrono::duration<double>(Clock::now() - launchStart).count();
            run.longestFrame = launch;
            run.slowFrames = launch > 0.033 ? 1 : 0;
            std::fprintf(stderr, "launch and first frame: %.1f ms\n", launch * 1000.0);
            if (!runRealTime(game, renderer.get(), run)) {
                state.SkipWithError("the menu never answered");
                return;
            }
            run.wallToMenu = secondsSinceProcessStart();
            game.close();
        }
        double scripted = 0.0;
        {
            bench::GameSession game;
            game.open(nullptr);
            scripted = scriptedTime(game);
            game.close();
        }
        state.SetIterationTime(run.wallToMenu);
        // The scripted delays as this run played them (the clock at the menu) and as exact
        // 1/60 s steps play them; the time beyond is what the start costs on top.
        state.counters["script_clock_s"] = run.virtualToMenu;
        state.counters["beyond_script_s"] = run.wallToMenu - run.virtualToMenu;
        // The same against the script at 60 Hz: long frames advance the clock by their real
        // time, so the first figure does not show them; this one does.
        state.counters["beyond_60hz_script_s"] = run.wallToMenu - scripted;
        state.counters["script_60hz_s"] = scripted;
        state.counters["longest_frame_ms"] = run.longestFrame * 1000.0;
        state.counters["longest_frame_at_s"] = run.longestFrameAt;
        state.counters["frames_over_33ms"] = run.slowFrames;
        state.counters["frames"] = run.frames;
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runOncePerProcess(argc, argv, "StartToMenu", BM_StartToMenu, true);
}
