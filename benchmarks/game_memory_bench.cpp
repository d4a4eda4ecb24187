// Peak resident memory of the real game at 1080 x 1920 (d4 art) through a scripted 5 x 6 game:
// the start, the menu, every pair found, the result counted up and back to the menu, drawn by a
// real renderer every frame. One renderer per process, since the peak is the process's.
// The peak is split into the game's own share and the graphics driver's (see HeapOwners.h):
// the game's own is the peak of the heap its side holds plus the resident code and data of the
// program and its non-driver libraries; the rest of the peak is the driver's (its heap, its
// libraries, its threads' stacks and generated code) and the allocator's own (block headers,
// free space it keeps). driver_heap_peak_mb is what driver code itself holds at most.
//
//   game_memory_bench [--renderer=gl|software] [--window=WxH] [--photos=N]
//
// --window=1280x1920 gives the largest art (d5). --photos=N plays "My pets" with N photos of
// 4032 x 3024 (a phone camera's 12 megapixels), imported after the start; the peak is then
// reset, so it is the game's with the photos and not the import's (reported on its own).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "GameSession.h"
#include "HeapOwners.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/Texture2D.h"
#include "photos/MyPetsSet.h"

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

struct Options {
    int width = bench::kWidth;
    int height = bench::kHeight;
    int photos = 0;
};
Options g_options;

// Resets the peak to the current resident set (Linux: 5 in clear_refs), and the heap owners' peaks
// to what they hold now.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    bench::resetHeapPeaks();
}

// A camera-sized photo of its own colours, as a JPEG file.
std::string writePhoto(const std::string& folder, int index) {
    const int w = 4032, h = 3024;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2, dy = y - h / 2;
            const bool pet = dx * dx + dy * dy < (h / 3) * (h / 3);
            row[x * 4 + 0] = static_cast<uint8_t>(pet ? 240 - index * 9 : (x * 255 / w));
            row[x * 4 + 1] = static_cast<uint8_t>(pet ? 120 + index * 8 : (y * 255 / h));
            row[x * 4 + 2] = static_cast<uint8_t>(pet ? 60 + index * 11 : 128);
            row[x * 4 + 3] = 255;
        }
    }
    const std::string path = folder + "photo" + std::to_string(index) + ".jpg";
    IMG_SaveJPG(s, path.c_str(), 90);
    SDL_FreeSurface(s);
    return path;
}

void frames(bench::GameSession& game, engine::SdlRenderer* renderer, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.f + 0.5f); ++i) {
        game.frame();
        bench::finishDrawing(renderer);
    }
}

void BM_PeakMemory(benchmark::State& state, const std::string& kind) {
    for (auto _ : state) {
        auto renderer = bench::makeRenderer(kind, g_options.width, g_options.height);
        if (!renderer) {
            state.SkipWithError("no renderer of this kind");
            return;
        }
        // Resident memory along the way: the renderer alone, the booted game, the board.
        state.counters["rss_renderer_mb"] = statusKilobytes("VmRSS") / 1024.0;
        bench::GameSession game;
        const bool booted = game.open(renderer.get(), g_options.width, g_options.height);
        state.counters["rss_boot_mb"] = statusKilobytes("VmRSS") / 1024.0;
        if (booted && g_options.photos > 0) {
            const std::string folder = engine::FileUtils::getInstance()->getWritablePath();
            PhotoLibrary photos = loadMyPets();
            for (int i = 0; i < g_options.photos; ++i) {
                const std::string path = writePhoto(folder, i);
                if (!photos.addPhotoFile(path).ok()) {
                    state.SkipWithError("a photo was refused");
                    return;
                }
                std::remove(path.c_str());
            }
            state.counters["import_peak_rss_mb"] = statusKilobytes("VmHWM") / 1024.0;
            resetPeak();
        } else {
            // The same point of the run for a packaged set.
            resetPeak();
        }
        state.counters["rss_before_game_mb"] = statusKilobytes("VmRSS") / 1024.0;
        const std::string set = g_options.photos > 0 ? std::to_string(kMyPetsSetId) : "0";
        if (!booted || !game.startGame("dfc13", set)) {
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
        // The art class the window chose: 4 for "d4", 5 for "d5".
        const std::string art =
            engine::UserDefault::getInstance()->getStringForKey("_resolution_name", "d0");
        state.counters["art_class"] = art.size() == 2 ? art[1] - '0' : 0;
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
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--window=", 9) == 0)
            std::sscanf(argv[i] + 9, "%dx%d", &g_options.width, &g_options.height);
        else if (std::strncmp(argv[i], "--photos=", 9) == 0)
            g_options.photos = std::atoi(argv[i] + 9);
    }
    return bench::runOncePerProcess(argc, argv, "PeakMemory", BM_PeakMemory, false);
}
