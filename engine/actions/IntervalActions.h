/*
 * Declares timed actions that change a node's position, scale, rotation, skew, opacity, colour or
 * visibility. A static create takes the duration d first and the goal or change after it;
 * startWithTarget then receives the node and update receives t. The To classes hold an end value
 * and the By classes a change, while start values sit in fields of their own because they depend
 * on the node the action is started on. SkewBy, FadeIn, FadeOut and JumpTo inherit update from
 * their parent class, so they differ from it only in how the action is set up.
 */
#pragma once

#include "engine/actions/Action.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"

namespace engine {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float d, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // The end is absolute, so the distance depends on where the node stands at the start: reaching
    // x = 40 takes +30 from x = 10 but -10 from x = 50.
    Vec2 _end, _start;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _delta, _start;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float scale);
    static ScaleTo* create(float d, float sx, float sy);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // The axes are stored separately because the second create overload accepts different x and y
    // scales.
    float _endX = 1.f, _endY = 1.f, _startX = 1.f, _startY = 1.f;
};

class ScaleBy : public ActionInterval {
public:
    static ScaleBy* create(float d, float scale);
    static ScaleBy* create(float d, float sx, float sy);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _byX = 1.f, _byY = 1.f, _startX = 1.f, _startY = 1.f;
};

// Rotation in degrees, clockwise. RotateTo takes the shorter way round.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float angle);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // The turn is kept apart from the end angle because the two can disagree: from 350 to 10 the
    // shorter way is +20, while plain subtraction gives -340.
    float _end = 0.f, _start = 0.f, _diff = 0.f;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float delta);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _delta = 0.f, _start = 0.f;
};

class SkewTo : public ActionInterval {
public:
    static SkewTo* create(float d, float sx, float sy);
    SkewTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _endX = 0.f, _endY = 0.f, _startX = 0.f, _startY = 0.f, _deltaX = 0.f, _deltaY = 0.f;
};

class SkewBy : public SkewTo {
public:
    static SkewBy* create(float d, float dx, float dy);
    SkewBy* clone() const override;
    // The inherited SkewTo::update does the per-frame work, so the fields it reads must be ready
    // when this returns.
    void startWithTarget(Node* target) override;

private:
    float _byX = 0.f, _byY = 0.f;
};

class FadeTo : public ActionInterval {
public:
    // Opacity is a byte, so a wider argument wraps before the call: 256 arrives as 0.
    static FadeTo* create(float d, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _to = 255, _from = 255;
};

// Runs on FadeTo's startWithTarget and update; clone is overridden so that copying through a
// FadeIn pointer yields a FadeIn pointer.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    FadeIn* clone() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    FadeOut* clone() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B _to, _from;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float d, int16_t dr, int16_t dg, int16_t db);
    TintBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // Signed and wider than a colour channel, so a change can darken as well as brighten. A sum
    // may leave the byte range: 200 plus 100 is 300.
    int16_t _dr = 0, _dg = 0, _db = 0;
    Color3B _from;
};

// Moves along parabolic hops; ends displaced by delta.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float d, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta, _start;
    float _height = 0.f;
    int _jumps = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float d, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    // JumpBy::update works from a displacement, and that is known only once the node's position
    // is, hence this override and the separate absolute _end.
    void startWithTarget(Node* target) override;

private:
    Vec2 _end;
};

// Toggles visibility `times` times over the duration; restores the original visibility on stop.
class Blink : public ActionInterval {
public:
    static Blink* create(float d, int times);
    Blink* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int _times = 1;
    // Kept from start to stop, since an action cut short in a hidden phase would otherwise leave
    // the node invisible.
    bool _originalVisible = true;
};

// A turn around the vertical axis of the screen, seen from the front: drawn as a horizontal scale
// of cos(angle z). Radius and the x angles only matter for a perspective camera and are kept for
// callers that pass them.
class OrbitCamera : public ActionInterval {
public:
    static OrbitCamera* create(float d, float radius, float deltaRadius, float angleZ,
                               float deltaAngleZ, float angleX, float deltaAngleX);
    OrbitCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // With the cosine scale, angle z 0 gives full width, 90 gives 0 and 180 gives -1, a mirrored
    // image.
    float _radius = 0.f, _deltaRadius = 0.f, _angleZ = 0.f, _deltaAngleZ = 0.f, _angleX = 0.f,
          _deltaAngleX = 0.f;
};

}  // namespace engine
