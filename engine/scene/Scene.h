#pragma once

#include "engine/scene/Node.h"

namespace engine {

// The root of what is shown; as large as the window.
class Scene : public Node {
public:
    static Scene* create();

protected:
    bool init() override;
};

// A full-window container; positioned by its bottom-left corner.
class Layer : public Node {
public:
    static Layer* create();

protected:
    bool init() override;
};

// A layer filled with one colour (its alpha is the node's opacity).
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    bool initWithColor(const Color4B& color, float width, float height);
    // Colours of the corners: bottom-left, bottom-right, top-left, top-right.
    virtual void cornerColors(Color4B out[4]) const;
};

// A layer filled with a gradient from a start colour to an end colour along a direction vector
// (default downwards: start at the top, end at the bottom).
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);
    void setStartColor(const Color3B& c) { _start = Color4B(c, _start.a); }
    void setEndColor(const Color3B& c) { _end = Color4B(c, _end.a); }
    Color3B getStartColor() const { return Color3B(_start.r, _start.g, _start.b); }
    Color3B getEndColor() const { return Color3B(_end.r, _end.g, _end.b); }
    void setStartOpacity(uint8_t o) { _start.a = o; }
    void setEndOpacity(uint8_t o) { _end.a = o; }
    void setVector(const Vec2& v) { _vector = v; }
    const Vec2& getVector() const { return _vector; }

protected:
    void cornerColors(Color4B out[4]) const override;

private:
    Color4B _start, _end;
    Vec2 _vector{0.f, -1.f};
};

}  // namespace engine
