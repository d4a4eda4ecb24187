#pragma once

#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/math/Color.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

// The two OpenGL-style blend factors a particle description names (770/1 additive, 770/771
// alpha). Only "adds light" (destination factor 1) and "covers" (anything else) are drawn.
struct BlendFunc {
    unsigned src = 770;  // source alpha
    unsigned dst = 771;  // one minus source alpha
};

// An emitter of textured square particles, updated every frame while it is in the running
// scene. Particles are born at emissionRate per second (totalParticles / life when read from a
// description) up to totalParticles alive at once, around the source position within the
// position variance, and live `life` seconds. Gravity mode: a start direction (angle) and speed,
// pulled by gravity and by radial and tangential acceleration. Radius mode: particles turn
// around the source at rotatePerSecond degrees while their radius goes from the start radius to
// the end radius. Colours, sizes and spins go from their start values to their end values over a
// particle's life; every "variance" is a uniform spread of +/- that amount, drawn from the
// engine's random engine. With a duration (not -1) the emitter stops after that many seconds;
// the particles alive then finish their lives, and with auto-remove on the system removes itself
// from its parent once the last one is gone.
class ParticleSystem : public Node {
public:
    enum class Mode { GRAVITY, RADIUS };
    // FREE: particles stay where they were born in the world when the emitter moves. RELATIVE:
    // they stay in the parent's space. GROUPED: they move with the emitter.
    enum class PositionType { FREE, RELATIVE, GROUPED };
    static constexpr float DURATION_INFINITY = -1.f;
    static constexpr float START_SIZE_EQUAL_TO_END_SIZE = -1.f;
    static constexpr float START_RADIUS_EQUAL_TO_END_RADIUS = -1.f;

    struct Particle {
        Vec2 pos;       // relative to the emitter's position at birth (see PositionType)
        Vec2 startPos;  // the emitter's position at birth (world or parent space)
        Color4F color;
        Color4F deltaColor;
        float size = 0.f, deltaSize = 0.f;
        float rotation = 0.f, deltaRotation = 0.f;
        float timeToLive = 0.f;
        // Gravity mode.
        Vec2 dir;
        float radialAccel = 0.f, tangentialAccel = 0.f;
        // Radius mode.
        float angle = 0.f, degreesPerSecond = 0.f, radius = 0.f, deltaRadius = 0.f;
    };

    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int numberOfParticles);
    ~ParticleSystem() override;

    // Reads a description (the keys of the usual particle designer format); false when a
    // required key is missing or the values make no emitter. The texture is named relative to
    // the folder of the description's file (`dirname`).
    bool initWithDictionary(const ValueMap& dictionary, const std::string& dirname);

    // Emission.
    void stopSystem();
    void resetSystem();
    bool isActive() const { return _isActive; }
    int getParticleCount() const { return static_cast<int>(_particles.size()); }
    bool isFull() const { return getParticleCount() >= _totalParticles; }
    void setTotalParticles(int total);
    int getTotalParticles() const { return _totalParticles; }
    void setEmissionRate(float rate) { _emissionRate = rate; }
    float getEmissionRate() const { return _emissionRate; }
    void setDuration(float duration) { _duration = duration; }
    float getDuration() const { return _duration; }
    void setAutoRemoveOnFinish(bool autoRemove) { _isAutoRemoveOnFinish = autoRemove; }
    bool isAutoRemoveOnFinish() const { return _isAutoRemoveOnFinish; }
    const std::vector<Particle>& getParticles() const { return _particles; }

    // Where and how particles are born.
    void setEmitterMode(Mode mode) { _emitterMode = mode; }
    Mode getEmitterMode() const { return _emitterMode; }
    void setPositionType(PositionType type) { _positionType = type; }
    PositionType getPositionType() const { return _positionType; }
    void setSourcePosition(const Vec2& pos) { _sourcePosition = pos; }
    const Vec2& getSourcePosition() const { return _sourcePosition; }
    void setPosVar(const Vec2& var) { _posVar = var; }
    const Vec2& getPosVar() const { return _posVar; }
    void setLife(float life) { _life = life; }
    float getLife() const { return _life; }
    void setLifeVar(float var) { _lifeVar = var; }
    float getLifeVar() const { return _lifeVar; }
    void setAngle(float angle) { _angle = angle; }
    float getAngle() const { return _angle; }
    void setAngleVar(float var) { _angleVar = var; }
    float getAngleVar() const { return _angleVar; }

    // Gravity mode.
    void setGravity(const Vec2& g) { _gravity = g; }
    const Vec2& getGravity() const { return _gravity; }
    void setSpeed(float speed) { _speed = speed; }
    float getSpeed() const { return _speed; }
    void setSpeedVar(float var) { _speedVar = var; }
    float getSpeedVar() const { return _speedVar; }
    void setRadialAccel(float a) { _radialAccel = a; }
    float getRadialAccel() const { return _radialAccel; }
    void setRadialAccelVar(float v) { _radialAccelVar = v; }
    void setTangentialAccel(float a) { _tangentialAccel = a; }
    float getTangentialAccel() const { return _tangentialAccel; }
    void setTangentialAccelVar(float v) { _tangentialAccelVar = v; }
    void setRotationIsDir(bool t) { _rotationIsDir = t; }

    // Radius mode.
    void setStartRadius(float r) { _startRadius = r; }
    float getStartRadius() const { return _startRadius; }
    void setStartRadiusVar(float v) { _startRadiusVar = v; }
    void setEndRadius(float r) { _endRadius = r; }
    float getEndRadius() const { return _endRadius; }
    void setEndRadiusVar(float v) { _endRadiusVar = v; }
    void setRotatePerSecond(float degrees) { _rotatePerSecond = degrees; }
    float getRotatePerSecond() const { return _rotatePerSecond; }
    void setRotatePerSecondVar(float v) { _rotatePerSecondVar = v; }

    // Looks.
    void setStartSize(float size) { _startSize = size; }
    float getStartSize() const { return _startSize; }
    void setStartSizeVar(float var) { _startSizeVar = var; }
    float getStartSizeVar() const { return _startSizeVar; }
    void setEndSize(float size) { _endSize = size; }
    float getEndSize() const { return _endSize; }
    void setEndSizeVar(float var) { _endSizeVar = var; }
    float getEndSizeVar() const { return _endSizeVar; }
    void setStartColor(const Color4F& c) { _startColor = c; }
    const Color4F& getStartColor() const { return _startColor; }
    void setStartColorVar(const Color4F& c) { _startColorVar = c; }
    void setEndColor(const Color4F& c) { _endColor = c; }
    const Color4F& getEndColor() const { return _endColor; }
    void setEndColorVar(const Color4F& c) { _endColorVar = c; }
    void setStartSpin(float degrees) { _startSpin = degrees; }
    void setStartSpinVar(float v) { _startSpinVar = v; }
    void setEndSpin(float degrees) { _endSpin = degrees; }
    void setEndSpinVar(float v) { _endSpinVar = v; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }
    void setBlendFunc(const BlendFunc& f) { _blendFunc = f; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendAdditive(bool additive);
    bool isBlendAdditive() const { return _blendFunc.dst == 1; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform) override;
    std::string describe() const override;

protected:
    ParticleSystem();
    bool initWithTotalParticles(int numberOfParticles);
    void addParticle();
    void initParticle(Particle& p);
    Vec2 emitterPositionNow() const;

    std::vector<Particle> _particles;
    int _totalParticles = 0;
    float _emissionRate = 0.f;
    float _emitCounter = 0.f;
    float _elapsed = 0.f;
    float _duration = DURATION_INFINITY;
    bool _isActive = true;
    bool _isAutoRemoveOnFinish = false;

    Mode _emitterMode = Mode::GRAVITY;
    PositionType _positionType = PositionType::FREE;
    Vec2 _sourcePosition;
    Vec2 _posVar;
    float _life = 0.f, _lifeVar = 0.f;
    float _angle = 0.f, _angleVar = 0.f;
    float _yCoordFlipped = 1.f;

    Vec2 _gravity;
    float _speed = 0.f, _speedVar = 0.f;
    float _radialAccel = 0.f, _radialAccelVar = 0.f;
    float _tangentialAccel = 0.f, _tangentialAccelVar = 0.f;
    bool _rotationIsDir = false;

    float _startRadius = 0.f, _startRadiusVar = 0.f;
    float _endRadius = 0.f, _endRadiusVar = 0.f;
    float _rotatePerSecond = 0.f, _rotatePerSecondVar = 0.f;

    float _startSize = 0.f, _startSizeVar = 0.f;
    float _endSize = 0.f, _endSizeVar = 0.f;
    Color4F _startColor, _startColorVar{0.f, 0.f, 0.f, 0.f};
    Color4F _endColor, _endColorVar{0.f, 0.f, 0.f, 0.f};
    float _startSpin = 0.f, _startSpinVar = 0.f;
    float _endSpin = 0.f, _endSpinVar = 0.f;

    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc;
    std::string _plistFile;

    // Drawing scratch, kept between frames.
    std::vector<Vertex2D> _vertices;
    std::vector<int> _indices;
};

// The particle system drawn as one textured quad per particle.
class ParticleSystemQuad : public ParticleSystem {
public:
    // Null (logged once per name) when the description is missing or malformed.
    static ParticleSystemQuad* create(const std::string& plistFile);
    static ParticleSystemQuad* create(const ValueMap& dictionary);
    static ParticleSystemQuad* createWithTotalParticles(int numberOfParticles);

protected:
    ParticleSystemQuad() = default;
};

// A parent for particle systems that share one picture. Its children draw as they would
// anywhere else; it keeps the texture and the capacity callers ask for.
class ParticleBatchNode : public Node {
public:
    static constexpr int kDefaultCapacity = 500;
    // Null (logged) when the picture is missing.
    static ParticleBatchNode* create(const std::string& textureFile,
                                     int capacity = kDefaultCapacity);
    static ParticleBatchNode* createWithTexture(Texture2D* texture,
                                                int capacity = kDefaultCapacity);
    ~ParticleBatchNode() override;

    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    int getCapacity() const { return _capacity; }
    std::string describe() const override { return "ParticleBatchNode"; }

protected:
    ParticleBatchNode() = default;

private:
    Texture2D* _texture = nullptr;
    int _capacity = kDefaultCapacity;
};

}  // namespace engine
