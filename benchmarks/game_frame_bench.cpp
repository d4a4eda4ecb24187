// Frames of the real game while cards flip on a 5 x 6 board, drawn by a real renderer ("gl":
// off-screen OpenGL ES 2 on Mesa; "software"), beside SDL alone replaying the same frames'
// geometry calls. Counters: heap allocations per frame (all frames, and the steady ones
// without a tap), geometry calls per frame and screens of pixels blended per frame. The ratio
// of GameFrame to RawReplay time is the engine's overhead over SDL.
//
//   game_frame_bench [--benchmark_filter=...]   (SDL_AUDIODRIVER=dummy is set here)
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "GameSession.h"
#include "tests/support/AllocationCounter.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::SdlRenderer;

// Turns up a card and, 0.6 s later, one of another face; both turn back, and it starts again.
// A player who never finds a pair keeps the board as it is: every frame is alike.
class Player {
public:
    static constexpr int kCycle = 102;  // 1.7 s
    static constexpr int kSecondTap = 36;

    // Taps when the frame about to run is a tap frame; true if it tapped.
    bool beforeFrame(bench::GameSession& game) {
        const int at = _frame++ % kCycle;
        if (at == 0) {
            _first = game.cardOtherThan(-1, false);
            game.tapCard(_first);
            return true;
        }
        if (at == kSecondTap) {
            game.tapCard(game.cardOtherThan(_first, false));
            return true;
        }
        return false;
    }

private:
    int _frame = 0;
    int _first = -1;
};

struct Session {
    std::string kind;
    std::unique_ptr<SdlRenderer> renderer;
    bench::GameSession game;
    Player player;
    bool ready = false;
};

std::unique_ptr<Session>& current() {
    static std::unique_ptr<Session> session;
    return session;
}

// The game on a board with the renderer of this kind; the session of another kind ends first.
Session* sessionFor(const std::string& kind) {
    auto& s = current();
    if (s && s->kind == kind)
        return s->ready ? s.get() : nullptr;
    if (s) {
        s->game.close();
        s.reset();
    }
    s = std::make_unique<Session>();
    s->kind = kind;
    s->renderer = bench::makeRenderer(kind);
    if (!s->renderer)
        return nullptr;
    // Every frame drawn, as the replay beside it draws every frame.
    s->renderer->setSkipUnchangedFrames(false);
    s->ready = s->game.open(s->renderer.get()) && s->game.startGame();
    if (!s->ready)
        return nullptr;
    // A few cycles first so that every picture and list the frames use exists.
    for (int i = 0; i < 2 * Player::kCycle; ++i) {
        s->player.beforeFrame(s->game);
        s->game.frame();
    }
    return s.get();
}

void BM_GameFrame(benchmark::State& state, const char* kind) {
    Session* s = sessionFor(kind);
    if (!s) {
        state.SkipWithError("cannot boot the game with this renderer");
        return;
    }
    long allocations = 0, steadyAllocations = 0, steadyMax = 0;
    long frames = 0, steadyFrames = 0, steadyAllocating = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool tapped = s->player.beforeFrame(s->game);
        testsupport::AllocationCounter counter;
        s->game.frame();
        const long n = counter.count();
        bench::finishDrawing(s->renderer.get());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        allocations += n;
        ++frames;
        if (!tapped) {
            steadyAllocations += n;
            steadyMax = std::max(steadyMax, n);
            ++steadyFrames;
            steadyAllocating += n > 0 ? 1 : 0;
        }
    }
    state.counters["allocs_per_frame"] = double(allocations) / std::max(1L, frames);
    state.counters["allocs_steady"] = double(steadyAllocations) / std::max(1L, steadyFrames);
    state.counters["allocs_steady_max"] = double(steadyMax);
    // Frames without a tap that still allocate: those in which the game itself changes
    // something (a pair turns back, the clock's text changes once a second).
    state.counters["allocating_steady_frames"] = double(steadyAllocating);
}

// Area of a triangle inside a rectangle (Sutherland-Hodgman clipping, then the shoelace sum).
double clippedArea(const SDL_FPoint tri[3], float x0, float y0, float x1, float y1) {
    std::vector<SDL_FPoint> poly(tri, tri + 3), next;
    auto clip = [&](auto inside, auto cross) {
        next.clear();
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const SDL_FPoint a = poly[i], b = poly[(i + 1) % poly.size()];
            const bool ina = inside(a), inb = inside(b);
            if (ina)
                next.push_back(a);
            if (ina != inb)
                next.push_back(cross(a, b));
        }
        poly.swap(next);
    };
    auto atX = [](SDL_FPoint a, SDL_FPoint b, float x) {
        const float t = (x - a.x) / (b.x - a.x);
        return SDL_FPoint{x, a.y + t * (b.y - a.y)};
    };
    auto atY = [](SDL_FPoint a, SDL_FPoint b, float y) {
        const float t = (y - a.y) / (b.y - a.y);
        return SDL_FPoint{a.x + t * (b.x - a.x), y};
    };
    clip([&](SDL_FPoint p) { return p.x >= x0; },
         [&](SDL_FPoint a, SDL_FPoint b) { return atX(a, b, x0); });
    clip([&](SDL_FPoint p) { return p.x <= x1; },
         [&](SDL_FPoint a, SDL_FPoint b) { return atX(a, b, x1); });
    clip([&](SDL_FPoint p) { return p.y >= y0; },
         [&](SDL_FPoint a, SDL_FPoint b) { return atY(a, b, y0); });
    clip([&](SDL_FPoint p) { return p.y <= y1; },
         [&](SDL_FPoint a, SDL_FPoint b) { return atY(a, b, y1); });
    double area = 0.0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const SDL_FPoint a = poly[i], b = poly[(i + 1) % poly.size()];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::fabs(area) / 2.0;
}

double pixelsCovered(const std::vector<SdlRenderer::RecordedCall>& calls) {
    double pixels = 0.0;
    for (const auto& c : calls) {
        const auto* v = reinterpret_cast<const SDL_Vertex*>(c.vertices.data());
        for (std::size_t i = 0; i + 2 < c.indices.size(); i += 3) {
            const SDL_FPoint tri[3] = {v[c.indices[i]].position, v[c.indices[i + 1]].position,
                                       v[c.indices[i + 2]].position};
            pixels += clippedArea(tri, float(c.clipX), float(c.clipY), float(c.clipX + c.clipW),
                                  float(c.clipY + c.clipH));
        }
    }
    return pixels;
}

// The calls of one frame, straight through SDL: clear, then each call with its clip and blend.
void replay(SdlRenderer* r, const std::vector<SdlRenderer::RecordedCall>& calls) {
    SDL_Renderer* sdl = r->getSDLRenderer();
    SDL_RenderSetClipRect(sdl, nullptr);
    const engine::Color4B& clear = r->getClearColor();
    SDL_SetRenderDrawColor(sdl, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(sdl);
    for (const auto& c : calls) {
        const SDL_Rect clip{c.clipX, c.clipY, c.clipW, c.clipH};
        SDL_RenderSetClipRect(sdl, &clip);
        const SDL_BlendMode blend = c.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (c.texture)
            SDL_SetTextureBlendMode(c.texture, blend);
        else
            SDL_SetRenderDrawBlendMode(sdl, blend);
        SDL_RenderGeometry(sdl, c.texture, reinterpret_cast<const SDL_Vertex*>(c.vertices.data()),
                           static_cast<int>(c.vertices.size() / sizeof(SDL_Vertex)),
                           c.indices.data(), static_cast<int>(c.indices.size()));
    }
}

void BM_RawReplay(benchmark::State& state, const char* kind) {
    Session* s = sessionFor(kind);
    if (!s) {
        state.SkipWithError("cannot boot the game with this renderer");
        return;
    }
    std::vector<SdlRenderer::RecordedCall> calls;
    double pixels = 0.0, drawCalls = 0.0;
    long frames = 0;
    for (auto _ : state) {
        // The game draws (and is recorded) untimed; then SDL alone draws the same calls.
        calls.clear();
        s->renderer->setRecording(&calls);
        s->player.beforeFrame(s->game);
        s->game.frame();
        s->renderer->setRecording(nullptr);
        bench::finishDrawing(s->renderer.get());
        const auto start = Clock::now();
        replay(s->renderer.get(), calls);
        bench::finishDrawing(s->renderer.get());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        pixels += pixelsCovered(calls);
        drawCalls += static_cast<double>(calls.size());
        ++frames;
    }
    const double n = static_cast<double>(std::max(1L, frames));
    state.counters["screens_blended"] = pixels / n / (double(bench::kWidth) * bench::kHeight);
    state.counters["draw_calls"] = drawCalls / n;
}

}  // namespace

int main(int argc, char** argv) {
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    for (const char* kind : {"gl", "software"}) {
        // Fixed frame counts: two and a half flip cycles per repetition.
        benchmark::RegisterBenchmark((std::string("GameFrame/") + kind).c_str(), BM_GameFrame, kind)
            ->UseManualTime()
            ->Iterations(255)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("RawReplay/") + kind).c_str(), BM_RawReplay, kind)
            ->UseManualTime()
            ->Iterations(255)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    if (current()) {
        current()->game.close();
        current().reset();
    }
    benchmark::Shutdown();
    return 0;
}
