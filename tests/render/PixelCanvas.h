/*
 * Lets a test draw a node tree in software and check the resulting pixels. A picture from
 * makeTexture goes into a tree, render draws one frame of it and copies the frame into a buffer,
 * and at and litBounds read that copy, so a render has to come first. savePng and writeFile put a
 * test's input files on disk.
 */
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/GLView.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "tests/support/Harness.h"

namespace rendertest {

struct RGBA {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
inline std::ostream& operator<<(std::ostream& os, const RGBA& c) {
    // The casts make the channels print as numbers; a uint8_t would stream as a character.
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

constexpr RGBA kBlack{0, 0, 0, 255};
constexpr RGBA kRed{255, 0, 0, 255};
constexpr RGBA kGreen{0, 255, 0, 255};
constexpr RGBA kBlue{0, 0, 255, 255};
constexpr RGBA kWhite{255, 255, 255, 255};

// A small software-rendered target whose design space is its pixels: world (x, y) is the
// pixel whose lower-left corner is (x, y), counted from the bottom.
class PixelCanvas {
public:
    explicit PixelCanvas(int width = 100, int height = 100)
        : _view(engine::Size(float(width), float(height))),
          _renderer(engine::SdlRenderer::createSoftware(width, height)) {
        _renderer->setView(&_view);
        _renderer->setClearColor(engine::Color4B(0, 0, 0, 255));
    }

    void render(engine::Node* root) {
        _renderer->beginFrame();
        root->visit(_renderer.get(), engine::AffineTransform::identity());
        _renderer->endFrame();
        int w = 0, h = 0;
        // Frames drawn directly through renderer() leave this copy as it was until the next
        // render.
        _renderer->readPixels(_pixels, w, h);
        _width = w;
        _height = h;
    }

    RGBA at(int x, int y) const {
        // The buffer starts with the top row, so y is flipped: in a frame 100 high, y = 0 reads
        // row 99. x and y must lie inside the frame.
        const int row = _height - 1 - y;
        const uint8_t* p = &_pixels[(static_cast<std::size_t>(row) * _width + x) * 4];
        return RGBA{p[0], p[1], p[2], p[3]};
    }
    // The bounding box (in world pixels) of pixels that differ from black.
    engine::Rect litBounds() const {
        int x0 = _width, y0 = _height, x1 = -1, y1 = -1;
        for (int y = 0; y < _height; ++y) {
            for (int x = 0; x < _width; ++x) {
                if (at(x, y) == kBlack)
                    continue;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
        // x1 is still -1 when no pixel differed from black, which gives an empty rectangle.
        // Otherwise both ends count: lit columns 11 to 16 give a width of 6.
        if (x1 < 0)
            return engine::Rect();
        return engine::Rect(float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1));
    }
    engine::SdlRenderer* renderer() { return _renderer.get(); }

private:
    // Declared before the renderer, which is given its address, so it is destroyed after it.
    engine::GLView _view;
    std::unique_ptr<engine::SdlRenderer> _renderer;
    std::vector<uint8_t> _pixels;
    int _width = 0, _height = 0;
};

// A picture filled by a function of (x, y from the top).
template <typename F>
engine::Texture2D* makeTexture(int w, int h, F color) {
    std::vector<uint8_t> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            RGBA c = color(x, y);
            uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return engine::Texture2D::createWithRGBA(px.data(), w, h);
}

inline bool savePng(engine::Texture2D* t, const std::string& path) {
    // IMG_SavePNG returns 0 on success.
    return IMG_SavePNG(t->getSurface(), path.c_str()) == 0;
}

inline void writeFile(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the file can be read on return.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace rendertest
