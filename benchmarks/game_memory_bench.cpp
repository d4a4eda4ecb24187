// Peak resident memory of the real game at 1080 x 1920 (d4 art) through a scripted 5 x 6 game:
// the start, the menu, every pair found, the result counted up and back to the menu, drawn by a
// real renderer every frame. One renderer per process, since the peak is the process's.
// The peak is split into the game's own share and the graphics driver's (see HeapOwners.h):
// the game's own is the peak of the heap its side holds plus the resident code and data of the
// program and its non-driver libraries; the rest of the peak is the driver's (its heap, its
// libraries, its threads' stacks and generated code) and the allocator's own (block headers,
// free space it keeps). driver_heap_peak_mb is what driver code itself holds at most.
//
//   game_memory_bench [--renderer=gl|software]
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <fstream>
#include <string>

#include "GameSession.h"
#include "HeapOwners.h"
#include "engine/render/Texture2D.h"

namespace {

// A field of /proc/self/status in kB ("VmHWM": the peak resident set, "VmRSS": the current).
double statusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stod(line.substr(field.size() + 1));
    }
    return 0.0;
}

void frames(bench::GameSession& game, engine::SdlRenderer* renderer, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.f + 0.5f); ++i) {
        game.frame();
        bench::finishDrawing(renderer);
    }
}

void BM_PeakMemory(benchmark::State& state, const std::string& kind) {
    for (auto _ : state) {
        auto renderer = bench::makeRenderer(kind);
        if (!renderer) {
            state.SkipWithError("no renderer of this kind");
            return;
        }
        // Resident memory along the way: the renderer alone, the booted game, the board.
        state.counters["rss_renderer_mb"] = statusKilobytes("VmRSS") / 1024.0;
        bench::GameSession game;
        const bool booted = game.open(renderer.get());
        state.counters["rss_boot_mb"] = statusKilobytes("VmRSS") / 1024.0;
        if (!booted || !game.startGame()) {
            state.SkipWithError("the game did not reach the board");
            return;
        }
        state.counters["rss_board_mb"] = statusKilobytes("VmRSS") / 1024.0;
        // Every pair, one after the other, as a player who remembers everything.
        int pairs = 0;
        for (int first = game.cardOtherThan(-1, false); first != -1;
             first = game.cardOtherThan(-1, false)) {
            game.tapCard(first);
            frames(game, renderer.get(), 0.6f);
            game.tapCard(game.cardOtherThan(first, true));
            frames(game, renderer.get(), 1.1f);
            ++pairs;
        }
        frames(game, renderer.get(), 9.f);  // the result is counted up
        const double peak = statusKilobytes("VmHWM");
        const double now = statusKilobytes("VmRSS");
        const engine::Texture2D::PixelBytes held = engine::Texture2D::pixelBytesHeld();
        const bench::HeapShare heap = bench::heapShare();
        const bench::MappedShare mapped = bench::mappedShare();
        game.close();
        state.counters["pairs"] = pairs;
        state.counters["peak_rss_mb"] = peak / 1024.0;
        state.counters["rss_at_result_mb"] = now / 1024.0;
        // What the pictures hold at the result: decoded in memory, and the renderer's copies.
        state.counters["pictures"] = held.pictures;
        state.counters["pictures_in_memory_mb"] = held.inMemory / 1048576.0;
        state.counters["pictures_in_renderer_mb"] = held.inRenderers / 1048576.0;
        if (heap.available) {
            const double own = heap.gamePeakMb + mapped.otherMb;
            state.counters["game_own_mb"] = own;
            state.counters["driver_and_rest_mb"] = peak / 1024.0 - own;
            state.counters["game_heap_peak_mb"] = heap.gamePeakMb;
            state.counters["driver_heap_peak_mb"] = heap.driverPeakMb;
            state.counters["game_code_mb"] = mapped.otherMb;
            state.counters["driver_code_mb"] = mapped.driverMb;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench::runOncePerProcess(argc, argv, "PeakMemory", BM_PeakMemory, false);
}
