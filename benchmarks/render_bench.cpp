// Frame cost of 30, 300 and 3000 transformed sprites from one sheet at 1080 x 1920 off-screen,
// beside a raw baseline that submits the same quads to SDL in one geometry call. Both finish
// the frame by reading one pixel back, so the GPU work is counted.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

using namespace engine;

namespace {

constexpr int kWidth = 1080, kHeight = 1920;

// Holds the view, renderer and sheet that both benchmarks share, so they draw with the same SDL
// renderer and the same texture.
struct Bench {
    GLView view{Size(kWidth, kHeight)};
    std::unique_ptr<SdlRenderer> renderer;
    Texture2D* sheet = nullptr;

    Bench() {
        // Must come before the video subsystem starts, as the driver is chosen then. The 0 keeps a
        // value already set in the environment. The render hint likewise has to precede the
        // creation of the renderer.
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        renderer = SdlRenderer::createOffscreen(kWidth, kHeight, true);
        renderer->setView(&view);
        Director::getInstance()->setOpenGLView(&view);
        // A 256 x 256 sheet of sixteen 64 x 64 frames.
        std::vector<uint8_t> pixels(256 * 256 * 4);
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 256; ++x) {
                uint8_t* p = &pixels[(y * 256 + x) * 4];
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y);
                p[2] = static_cast<uint8_t>((x ^ y) & 0xff);
                p[3] = 255;
            }
        }
        sheet = Texture2D::createWithRGBA(pixels.data(), 256, 256);
        // This reference keeps the sheet alive between benchmarks; the destructor gives it back.
        // The destructor's body runs before the members are destroyed, so the renderer still
        // exists at that moment.
        sheet->retain();
    }
    ~Bench() { sheet->release(); }

    void finishFrame() {
        uint32_t pixel = 0;
        SDL_Rect one{0, 0, 1, 1};
        // The area is one RGBA32 pixel, so a row is 4 bytes, exactly the size of the variable.
        SDL_RenderReadPixels(renderer->getSDLRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
        benchmark::DoNotOptimize(pixel);
    }
};

// Built on the first call and reused afterwards. Both benchmarks call it before their loops, so
// the setup is not timed.
Bench& bench() {
    static Bench b;
    return b;
}

// Spreads the sprites over the screen without random numbers, alike in both benchmarks: i = 30
// lands at 1110 % 1080 = 30 and 2730 % 1920 = 810.
Vec2 placeOf(int i) {
    return Vec2(static_cast<float>((i * 37) % kWidth), static_cast<float>((i * 91) % kHeight));
}

void BM_EngineSprites(benchmark::State& state) {
    Bench& b = bench();
    const int count = static_cast<int>(state.range(0));
    Scene* scene = Scene::create();
    scene->retain();
    for (int i = 0; i < count; ++i) {
        // Walks through the sixteen frames of the sheet: i = 5 takes the one at 64, 64, and i = 16
        // starts again at 0, 0.
        SpriteFrame* frame =
            SpriteFrame::create(b.sheet, Rect((i % 4) * 64.f, ((i / 4) % 4) * 64.f, 64, 64));
        Sprite* s = Sprite::createWithSpriteFrame(frame);
        s->setPosition(placeOf(i));
        s->setRotation(static_cast<float>(i % 360));
        s->setScale(0.8f + 0.01f * static_cast<float>(i % 40));
        // Opacity runs from 155 to 254, so no sprite is fully opaque and each one needs blending.
        s->setOpacity(static_cast<uint8_t>(155 + i % 100));
        scene->addChild(s);
    }
    for (auto _ : state) {
        b.renderer->beginFrame();
        scene->visit(b.renderer.get(), AffineTransform::identity());
        b.renderer->endFrame();
        b.finishFrame();
    }
    state.counters["draw_calls"] = b.renderer->getLastFrameDrawCalls();
    scene->release();
}

// Computes all corners before the loop, so only clearing, submitting and finishing are timed. The
// engine's visit, in contrast, walks the scene in every pass.
void BM_RawSdlQuads(benchmark::State& state) {
    Bench& b = bench();
    const int count = static_cast<int>(state.range(0));
    SDL_Renderer* sdl = b.renderer->getSDLRenderer();
    SDL_Texture* native = b.sheet->getNativeTexture(sdl, true);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (int i = 0; i < count; ++i) {
        const Vec2 c = placeOf(i);
        const float angle = static_cast<float>(i % 360) * 3.14159265f / 180.f;
        const float scale = 0.8f + 0.01f * static_cast<float>(i % 40);
        // A frame is a quarter of the sheet wide and high: i = 5 gives 0.25, 0.25, the same frame
        // as the 64, 64 of the sprites.
        const float u0 = (i % 4) * 0.25f, v0 = ((i / 4) % 4) * 0.25f;
        const Vec2 corners[4] = {{-32, -32}, {32, -32}, {-32, 32}, {32, 32}};
        const int base = static_cast<int>(vertices.size());
        for (int k = 0; k < 4; ++k) {
            const float x = corners[k].x * scale, y = corners[k].y * scale;
            // Turns clockwise with y pointing up: at 90 degrees the corner 32, 32 goes to 32, -32.
            const float rx = std::cos(angle) * x + std::sin(angle) * y + c.x;
            const float ry = -std::sin(angle) * x + std::cos(angle) * y + c.y;
            SDL_Vertex v;
            // The places count y upwards while SDL counts it downwards, so 810 becomes 1110. For
            // the same reason the upper corners, those with bit 2 of k, take the smaller v below.
            v.position = SDL_FPoint{rx, kHeight - ry};
            v.tex_coord = SDL_FPoint{u0 + (k & 1 ? 0.25f : 0.f), v0 + (k & 2 ? 0.f : 0.25f)};
            v.color = SDL_Color{255, 255, 255, static_cast<Uint8>(155 + i % 100)};
            vertices.push_back(v);
        }
        // Two triangles share the diagonal between corners 1 and 2, so a quad needs 4 vertices and
        // 6 indices; 3000 quads make 12000 and 18000.
        for (int k : {0, 1, 2, 2, 1, 3})
            indices.push_back(base + k);
    }
    SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderGeometry(sdl, native, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
        b.finishFrame();
    }
}

BENCHMARK(BM_EngineSprites)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSdlQuads)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
