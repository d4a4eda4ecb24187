#pragma once

#include <string>
#include <vector>

#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

namespace uitest {

// Registers a plain picture of one colour as a sprite frame under name (width x height pixels).
inline void addFrame(const std::string& name, int width, int height, uint8_t r, uint8_t g,
                     uint8_t b) {
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    engine::Texture2D* texture = engine::Texture2D::createWithRGBA(pixels.data(), width, height);
    engine::SpriteFrame* frame =
        engine::SpriteFrame::create(texture, engine::Rect(0.f, 0.f, width, height));
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
}

// The three button pictures the tests use: 100 x 40 each.
inline void addButtonFrames() {
    addFrame("test_normal.png", 100, 40, 200, 80, 60);
    addFrame("test_pressed.png", 100, 40, 150, 60, 40);
    addFrame("test_disabled.png", 100, 40, 120, 120, 120);
}

}  // namespace uitest
