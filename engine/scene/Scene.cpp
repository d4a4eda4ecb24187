/*
 * Builds the window-sized nodes that hold a scene's content, and draws plain and gradient layers
 * as one untextured quad. The create functions allocate a node, run its initialiser and hand both
 * the node and the result to autoreleasedOrNull. LayerColor::draw asks the virtual cornerColors
 * for one colour per corner, so a gradient replaces only that step and shares the size checks,
 * transform and draw call.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Autorelease.h"
#include "engine/base/Director.h"
#include "engine/render/Renderer.h"

namespace engine {

Scene* Scene::create() {
    auto* s = new Scene();
    return autoreleasedOrNull(s, s->init());
}

bool Scene::init() {
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer* Layer::create() {
    auto* l = new Layer();
    return autoreleasedOrNull(l, l->init());
}

bool Layer::init() {
    _ignoreAnchorPointForPosition = true;
    _anchorPoint = Vec2::ANCHOR_MIDDLE;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

LayerColor* LayerColor::create() {
    return create(Color4B(0, 0, 0, 0));
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    return autoreleasedOrNull(l, l->initWithColor(color, width, height));
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    Layer::init();
    // Layer::init has just sized the node to the window, so the requested size must be set after
    // it.
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::cornerColors(Color4B out[4]) const {
    for (int i = 0; i < 4; ++i)
        out[i] = Color4B(_displayedColor, _displayedOpacity);
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& t) {
    if (!renderer || _contentSize.width <= 0.f || _contentSize.height <= 0.f)
        return;
    Color4B colors[4];
    cornerColors(colors);
    if (colors[0].a == 0 && colors[1].a == 0 && colors[2].a == 0 && colors[3].a == 0)
        return;  // fully transparent: no draw, no pixels
    const float w = _contentSize.width, h = _contentSize.height;
    // Listed in the order cornerColors uses, because positions and colours are paired by index.
    const Vec2 local[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    Vertex2D quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i].position = t.apply(local[i]);
        quad[i].texCoord = Vec2::ZERO;
        quad[i].color = colors[i];
    }
    renderer->drawQuad(nullptr, quad);
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end) {
    return create(start, end, Vec2(0.f, -1.f));
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& vector) {
    auto* l = new LayerGradient();
    Size win = Director::getInstance()->getWinSize();
    // White at full opacity is the neutral tint: cornerColors multiplies the gradient by displayed
    // colour and opacity over 255.
    bool ok = l->initWithColor(Color4B(255, 255, 255, 255), win.width, win.height);
    l->_start = start;
    l->_end = end;
    l->_vector = vector;
    return autoreleasedOrNull(l, ok);
}

void LayerGradient::cornerColors(Color4B out[4]) const {
    // Each corner's share of the end colour follows its projection on the direction vector.
    float len = _vector.length();
    // A zero-length vector has no direction, so it falls back to straight down instead of dividing
    // by zero.
    Vec2 u = len > 0.f ? _vector / len : Vec2(0.f, -1.f);
    const Vec2 corners[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // The largest projection a corner can have, so dividing by it makes p span exactly -1 to 1.
    // For (0, -1) reach is 1: the top corners get p = -1 and f = 0, the bottom ones f = 1. For (1,
    // 1) the bottom-left gets 0, the top-right 1 and the other two 0.5.
    const float reach = std::fabs(u.x) + std::fabs(u.y);
    for (int i = 0; i < 4; ++i) {
        float p = (corners[i].x * u.x + corners[i].y * u.y) / (reach > 0.f ? reach : 1.f);
        float f = std::clamp((p + 1.f) / 2.f, 0.f, 1.f);  // 0 = start, 1 = end
        auto mix = [f](uint8_t a, uint8_t b) {
            // The subtraction is done in int, so a falling channel works: 200 to 100 at f = 0.5
            // gives 150.
            return static_cast<uint8_t>(std::lround(a + (b - a) * f));
        };
        uint8_t alpha = mix(_start.a, _end.a);
        // The tint is applied after mixing, with integer division: a mixed 200 under a displayed
        // 128 becomes 100.
        out[i] = Color4B(static_cast<uint8_t>(mix(_start.r, _end.r) * _displayedColor.r / 255),
                         static_cast<uint8_t>(mix(_start.g, _end.g) * _displayedColor.g / 255),
                         static_cast<uint8_t>(mix(_start.b, _end.b) * _displayedColor.b / 255),
                         static_cast<uint8_t>(alpha * _displayedOpacity / 255));
    }
}

}  // namespace engine
