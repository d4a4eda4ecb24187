/*
 * Simulates an emitter's particles on the CPU and draws them as one batch of textured squares. A
 * description or a plain particle count sets up the emitter; after that, update creates particles,
 * ages them and drops the dead, and draw turns the living into vertices. Each particle gets its
 * random start values and per-second rates of change once, at birth, so a frame step is mostly
 * addition. Live particles sit packed in _particles in no fixed order. The batch node at the end
 * only holds a shared texture and a capacity.
 */
#include "engine/scene/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/base/RandomHelper.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
float toRadians(float degrees) {
    return degrees * kPi / 180.f;
}

// Uniform in [-1, 1).
float randomMinus1To1() {
    return RandomHelper::random_real(-1.f, 1.f);
}

float clampUnit(float v) {
    return std::clamp(v, 0.f, 1.f);
}

// Logs a problem with a description once per file name.
void logOnce(const std::string& file, const char* what) {
    // The key joins file and message, so two different problems in one file are both reported,
    // while an emitter created again and again does not flood the log.
    static std::set<std::string> reported;
    if (reported.insert(file + "\n" + what).second) {
        std::fprintf(stderr, "particles: %s: %s\n", file.c_str(), what);
    }
}

// A description is data: every number is brought into the range the emitter can work with
// before it is converted, so a negative, huge or infinite value overflows no conversion and
// spreads no infinity through the particles. A missing key or NaN reads as the fallback.
constexpr double kLargestMagnitude = 1e6;
constexpr int kMostParticles = 10000;

// The fallback for a missing key passes through the clamp as well, so it has to lie inside the
// given range.
float number(const ValueMap& d, const char* key, float fallback = 0.f,
             double lowest = -kLargestMagnitude, double highest = kLargestMagnitude) {
    const Value& v = d.at(key);
    const double x = v.isNull() ? fallback : v.asDouble();
    if (std::isnan(x))
        return fallback;
    return static_cast<float>(std::clamp(x, lowest, highest));
}

// The fraction is cut off, so 1.9 reads as 1. The value travels through a float, which is exact
// for whole numbers up to 16777216, well above the limits used here.
int integer(const ValueMap& d, const char* key, int fallback, int lowest, int highest) {
    return static_cast<int>(number(d, key, static_cast<float>(fallback), lowest, highest));
}

// Joins the prefix with the channel name, as in startColorRed. A missing channel reads as 0, alpha
// included, so a description without alpha gives transparent particles.
Color4F colour(const ValueMap& d, const char* prefix) {
    const std::string p(prefix);
    auto part = [&](const char* name) { return number(d, (p + name).c_str(), 0.f, 0.0, 1.0); };
    return Color4F(part("Red"), part("Green"), part("Blue"), part("Alpha"));
}

// Keeps the trailing slash so that a file name can be appended directly: fx/fire.plist gives fx/.
// A bare file name gives an empty string.
std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// ---- creation ----

ParticleSystem::ParticleSystem() = default;

// Balances the reference that setTexture holds.
ParticleSystem::~ParticleSystem() {
    if (_texture)
        _texture->release();
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return ParticleSystemQuad::create(plistFile);
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles) {
    return ParticleSystemQuad::createWithTotalParticles(numberOfParticles);
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    const ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(plistFile);
    if (dict.empty()) {
        logOnce(plistFile, "missing or not a property list");
        return nullptr;
    }
    auto* ps = new ParticleSystemQuad();
    // Set before the init call, which names the file in its messages.
    ps->_plistFile = plistFile;
    if (!ps->initWithDictionary(dict, directoryOf(plistFile))) {
        // The object has not been autoreleased yet, so this function is its only owner and deletes
        // it directly.
        delete ps;
        return nullptr;
    }
    ps->autorelease();
    return ps;
}

ParticleSystemQuad* ParticleSystemQuad::create(const ValueMap& dictionary) {
    auto* ps = new ParticleSystemQuad();
    if (!ps->initWithDictionary(dictionary, "")) {
        delete ps;
        return nullptr;
    }
    ps->autorelease();
    return ps;
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    auto* ps = new ParticleSystemQuad();
    if (!ps->initWithTotalParticles(numberOfParticles)) {
        delete ps;
        return nullptr;
    }
    ps->autorelease();
    return ps;
}

// A count of 0 or less fails, and the create functions then return null.
bool ParticleSystem::initWithTotalParticles(int numberOfParticles) {
    if (numberOfParticles <= 0)
        return false;
    _totalParticles = numberOfParticles;
    // The limit applies only to the memory set aside in advance; the vector still grows if more
    // particles are allowed.
    _particles.reserve(static_cast<std::size_t>(std::min(numberOfParticles, 10000)));
    _isActive = true;
    _emitterMode = Mode::GRAVITY;
    _positionType = PositionType::FREE;
    _blendFunc = BlendFunc{770, 771};
    return true;
}

bool ParticleSystem::initWithDictionary(const ValueMap& d, const std::string& dirname) {
    const std::string name = _plistFile.empty() ? std::string("(dictionary)") : _plistFile;
    const int maxParticles = integer(d, "maxParticles", 0, 0, kMostParticles);
    // Runs before the other keys are read because it resets mode, position type and blend factors
    // to defaults that the description then overrides. Counts above 10000 are cut to 10000, and
    // negative ones become 0 and fail here.
    if (!initWithTotalParticles(maxParticles)) {
        logOnce(name, "maxParticles must be above 0");
        return false;
    }
    _angle = number(d, "angle");
    _angleVar = number(d, "angleVariance");
    _duration = number(d, "duration", DURATION_INFINITY);
    _blendFunc.src = static_cast<unsigned>(integer(d, "blendFuncSource", 770, 0, 0xFFFF));
    _blendFunc.dst = static_cast<unsigned>(integer(d, "blendFuncDestination", 771, 0, 0xFFFF));

    _startColor = colour(d, "startColor");
    _startColorVar = colour(d, "startColorVariance");
    _endColor = colour(d, "finishColor");
    _endColorVar = colour(d, "finishColorVariance");

    _startSize = number(d, "startParticleSize");
    _startSizeVar = number(d, "startParticleSizeVariance");
    _endSize = number(d, "finishParticleSize");
    _endSizeVar = number(d, "finishParticleSizeVariance");

    setPosition(number(d, "sourcePositionx"), number(d, "sourcePositiony"));
    _posVar = Vec2(number(d, "sourcePositionVariancex"), number(d, "sourcePositionVariancey"));

    _startSpin = number(d, "rotationStart");
    _startSpinVar = number(d, "rotationStartVariance");
    _endSpin = number(d, "rotationEnd");
    _endSpinVar = number(d, "rotationEndVariance");

    // The range is one wider than the valid values on either side, so a wrong value stays wrong
    // after clamping: 7 becomes 2 and is refused instead of turning into a valid mode.
    const int type = integer(d, "emitterType", 0, -1, 2);
    if (type != 0 && type != 1) {
        logOnce(name, "emitterType must be 0 (gravity) or 1 (radius)");
        return false;
    }
    _emitterMode = type == 0 ? Mode::GRAVITY : Mode::RADIUS;
    if (d.count("positionType")) {
        // Values outside 0 to 2 stay free, as any other unknown type.
        const int pt = integer(d, "positionType", 0, -1, 3);
        _positionType = pt == 1 ? PositionType::RELATIVE
                                : (pt == 2 ? PositionType::GROUPED : PositionType::FREE);
    }
    // Only the sign counts. The result is a factor of 1 or -1 for vertical movement, and a missing
    // key gives 1.
    _yCoordFlipped =
        d.count("yCoordFlipped") ? (number(d, "yCoordFlipped") < 0.f ? -1.f : 1.f) : 1.f;

    // The keys of just one mode are read; the fields of the other keep their defaults, and the
    // simulation does not use them.
    if (_emitterMode == Mode::GRAVITY) {
        _gravity = Vec2(number(d, "gravityx"), number(d, "gravityy"));
        _speed = number(d, "speed");
        _speedVar = number(d, "speedVariance");
        _radialAccel = number(d, "radialAcceleration");
        _radialAccelVar = number(d, "radialAccelVariance");
        _tangentialAccel = number(d, "tangentialAcceleration");
        _tangentialAccelVar = number(d, "tangentialAccelVariance");
        _rotationIsDir = d.at("rotationIsDir").asBool();
    } else {
        _startRadius = number(d, "maxRadius");
        _startRadiusVar = number(d, "maxRadiusVariance");
        _endRadius = number(d, "minRadius");
        _endRadiusVar = number(d, "minRadiusVariance");
        _rotatePerSecond = number(d, "rotatePerSecond");
        _rotatePerSecondVar = number(d, "rotatePerSecondVariance");
    }

    _life = number(d, "particleLifespan");
    _lifeVar = number(d, "particleLifespanVariance");
    // The next step divides by the lifespan, so zero and negative values must stop here.
    if (!(_life > 0.f)) {
        logOnce(name, "particleLifespan must be above 0");
        return false;
    }
    // At this rate births balance deaths when the system is about full: 100 particles living 2
    // seconds need 50 new ones per second.
    _emissionRate = static_cast<float>(_totalParticles) / _life;

    const std::string textureName = d.at("textureFileName").asString();
    if (!textureName.empty()) {
        // A relative name is tried next to the description file first and then as written, while
        // an absolute path is tried once. A texture that cannot be found is logged but does not
        // make the setup fail.
        const std::string path = textureName.front() == '/' ? textureName : dirname + textureName;
        Texture2D* texture = TextureCache::getInstance()->addImage(path);
        if (!texture && path != textureName) {
            texture = TextureCache::getInstance()->addImage(textureName);
        }
        if (texture) {
            setTexture(texture);
        } else {
            logOnce(name, "texture not found; particles are drawn as plain squares");
        }
    } else if (!d.at("textureImageData").isNull()) {
        logOnce(name, "embedded texture data is not read; name a texture file instead");
    }
    return true;
}

// ---- settings ----

void ParticleSystem::setTotalParticles(int total) {
    _totalParticles = std::max(total, 0);
    if (static_cast<int>(_particles.size()) > _totalParticles) {
        _particles.resize(static_cast<std::size_t>(_totalParticles));
    }
}

void ParticleSystem::setTexture(Texture2D* texture) {
    assignRetained(_texture, texture);
}

void ParticleSystem::setBlendAdditive(bool additive) {
    _blendFunc = additive ? BlendFunc{770, 1} : BlendFunc{770, 771};
}

// ---- emission ----

void ParticleSystem::stopSystem() {
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0.f;
}

// Starts over with no particles, also after stopSystem or a finished duration.
void ParticleSystem::resetSystem() {
    _isActive = true;
    _elapsed = 0.f;
    _emitCounter = 0.f;
    _particles.clear();
}

// Tells how far an emitter's movement should leave particles behind. FREE tracks the position in
// the world, RELATIVE only the movement inside the parent, and GROUPED reports a constant, so its
// particles travel with the node. The value is stored at birth and compared with the current one
// in draw.
Vec2 ParticleSystem::emitterPositionNow() const {
    switch (_positionType) {
        case PositionType::FREE:
            return convertToWorldSpace(Vec2::ZERO);
        case PositionType::RELATIVE:
            return _position;
        case PositionType::GROUPED:
            break;
    }
    return Vec2::ZERO;
}

void ParticleSystem::addParticle() {
    if (isFull())
        return;
    _particles.emplace_back();
    initParticle(_particles.back());
}

// Fills in one new particle. A variance v spreads a value evenly from base - v up to base + v, and
// every property draws its own random number.
void ParticleSystem::initParticle(Particle& p) {
    p.timeToLive = std::max(0.f, _life + _lifeVar * randomMinus1To1());
    // Used only as a divisor. A particle with no lifetime would otherwise divide by zero below; it
    // still dies on its first step, since timeToLive itself stays 0.
    const float ttl = p.timeToLive > 0.f ? p.timeToLive : 1.f;

    p.pos = Vec2(_sourcePosition.x + _posVar.x * randomMinus1To1(),
                 _sourcePosition.y + _posVar.y * randomMinus1To1());

    auto vary = [](const Color4F& base, const Color4F& var) {
        return Color4F(clampUnit(base.r + var.r * randomMinus1To1()),
                       clampUnit(base.g + var.g * randomMinus1To1()),
                       clampUnit(base.b + var.b * randomMinus1To1()),
                       clampUnit(base.a + var.a * randomMinus1To1()));
    };
    const Color4F start = vary(_startColor, _startColorVar);
    const Color4F end = vary(_endColor, _endColorVar);
    p.color = start;
    // Changes are stored per second, so update only multiplies by dt. A size going from 10 to 30
    // over 2 seconds, for example, gets a delta of 10.
    p.deltaColor = Color4F((end.r - start.r) / ttl, (end.g - start.g) / ttl,
                           (end.b - start.b) / ttl, (end.a - start.a) / ttl);

    const float startSize = std::max(0.f, _startSize + _startSizeVar * randomMinus1To1());
    p.size = startSize;
    // This marker value means the size stays constant, so a random end size is not drawn.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        p.deltaSize = 0.f;
    } else {
        const float endSize = std::max(0.f, _endSize + _endSizeVar * randomMinus1To1());
        p.deltaSize = (endSize - startSize) / ttl;
    }

    const float startSpin = _startSpin + _startSpinVar * randomMinus1To1();
    const float endSpin = _endSpin + _endSpinVar * randomMinus1To1();
    p.rotation = startSpin;
    p.deltaRotation = (endSpin - startSpin) / ttl;

    p.startPos = emitterPositionNow();

    const float a = toRadians(_angle + _angleVar * randomMinus1To1());
    if (_emitterMode == Mode::GRAVITY) {
        const float s = _speed + _speedVar * randomMinus1To1();
        p.dir = Vec2(std::cos(a), std::sin(a)) * s;
        p.radialAccel = _radialAccel + _radialAccelVar * randomMinus1To1();
        p.tangentialAccel = _tangentialAccel + _tangentialAccelVar * randomMinus1To1();
        // The picture is turned to face the direction of flight. atan2 counts counterclockwise
        // while rotation counts clockwise, hence the minus: flying straight up gives -90. This
        // replaces the start spin, but the change in spin still applies, and later turns of the
        // path are not followed.
        if (_rotationIsDir)
            p.rotation = -std::atan2(p.dir.y, p.dir.x) * 180.f / kPi;
    } else {
        const float startRadius = _startRadius + _startRadiusVar * randomMinus1To1();
        p.radius = startRadius;
        if (_endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
            p.deltaRadius = 0.f;
        } else {
            const float endRadius = _endRadius + _endRadiusVar * randomMinus1To1();
            p.deltaRadius = (endRadius - startRadius) / ttl;
        }
        p.angle = a;
        // Despite the field's name the stored value is in radians per second, matching p.angle,
        // which is in radians too.
        p.degreesPerSecond = toRadians(_rotatePerSecond + _rotatePerSecondVar * randomMinus1To1());
    }
}

void ParticleSystem::onEnter() {
    // The base call comes first because it marks the node as running; the update scheduled after
    // it therefore starts unpaused.
    Node::onEnter();
    scheduleUpdate();
}

// Creates the new particles first, so they are moved and aged by dt in the same call. Emission is
// skipped once the system has stopped, but the living particles go on.
void ParticleSystem::update(float dt) {
    if (_isActive && _emissionRate > 0.f) {
        // Seconds between two births. At 50 per second this is 0.02, so a frame of 0.05 creates
        // two particles and carries the remaining 0.01 over to the next one.
        const float rate = 1.f / _emissionRate;
        // No time is saved up while the system is full; otherwise a burst would follow as soon as
        // places came free.
        if (!isFull())
            _emitCounter += dt;
        while (!isFull() && _emitCounter > rate) {
            addParticle();
            _emitCounter -= rate;
        }
        _elapsed += dt;
        // An endless emitter skips this test. A timed one stops creating particles once more time
        // than its duration has passed.
        if (_duration != DURATION_INFINITY && _duration < _elapsed)
            stopSystem();
    }

    for (std::size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.f) {
            // Order among particles does not matter: the last one takes the dead one's place.
            p = _particles.back();
            _particles.pop_back();
            // The index stays put, because the particle just moved into this slot has not been
            // stepped yet.
            continue;
        }
        if (_emitterMode == Mode::GRAVITY) {
            Vec2 radial;
            // A particle exactly at the origin has no outward direction, and dividing by its
            // length would be a division by zero.
            if (p.pos.x != 0.f || p.pos.y != 0.f) {
                const float len = p.pos.length();
                radial = p.pos / len;
            }
            // The outward direction turned a quarter counterclockwise: (1, 0) gives (0, 1). It has
            // to be taken before radial is scaled, or the radial acceleration would leak into it.
            Vec2 tangential(-radial.y, radial.x);
            radial = radial * p.radialAccel;
            tangential = tangential * p.tangentialAccel;
            p.dir += (radial + tangential + _gravity) * dt;
            const Vec2 step = p.dir * dt;
            // The flip touches only the movement. The velocity itself stays unflipped, so forces
            // add up the same way in both cases.
            p.pos += Vec2(step.x, step.y * _yCoordFlipped);
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            // In radius mode the position comes from angle and radius alone, so the start
            // position's variance is overwritten. The minus signs put the particle opposite its
            // angle: angle 0 with radius 50 gives (-50, 0).
            p.pos =
                Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius * _yCoordFlipped);
        }
        // Rounding or a long last step can push a channel slightly outside 0 to 1; draw clamps it
        // before use.
        p.color = Color4F(p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                          p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt);
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Emission must have ended as well, since an active emitter may have no particles for a moment
    // between births.
    if (_particles.empty() && !_isActive && _isAutoRemoveOnFinish && _parent) {
        unscheduleUpdate();
        // Stay alive until the frame ends: this call is running inside our own update.
        retain();
        removeFromParentAndCleanup(true);
        // Balances the retain above, but only later, so the object is still valid when this
        // function returns.
        autorelease();
    }
}

// ---- drawing ----

void ParticleSystem::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!renderer || _particles.empty() || getDisplayedOpacity() == 0)
        return;
    const Vec2 now = emitterPositionNow();
    const float opacity = getDisplayedOpacity() / 255.f;
    const Color3B tint = getDisplayedColor();
    // Clearing keeps the allocated memory, so the buffers are reused from frame to frame.
    _vertices.clear();
    _indices.clear();
    _vertices.reserve(_particles.size() * 4);
    _indices.reserve(_particles.size() * 6);
    // Texture corners (origin top-left) for bottom-left, bottom-right, top-left, top-right.
    const Vec2 uv[4] = {Vec2(0.f, 1.f), Vec2(1.f, 1.f), Vec2(0.f, 0.f), Vec2(1.f, 0.f)};
    const Vec2 corner[4] = {Vec2(-0.5f, -0.5f), Vec2(0.5f, -0.5f), Vec2(-0.5f, 0.5f),
                            Vec2(0.5f, 0.5f)};
    for (const Particle& p : _particles) {
        // Particles born elsewhere keep their place when the emitter has moved since.
        const Vec2 centre =
            _positionType == PositionType::GROUPED ? p.pos : p.pos - (now - p.startPos);
        // The node's displayed colour tints the particle, and its displayed opacity scales only
        // the alpha.
        const Color4B c =
            Color4F(clampUnit(p.color.r) * tint.r / 255.f, clampUnit(p.color.g) * tint.g / 255.f,
                    clampUnit(p.color.b) * tint.b / 255.f, clampUnit(p.color.a) * opacity)
                .toColor4B();
        const float r = -toRadians(p.rotation);  // degrees clockwise
        const float cr = std::cos(r), sr = std::sin(r);
        const int base = static_cast<int>(_vertices.size());
        for (int k = 0; k < 4; ++k) {
            // The corners lie half a unit from the centre, so a size of 10 reaches from -5 to 5
            // and the square turns about its middle.
            const Vec2 o = corner[k] * p.size;
            const Vec2 local(centre.x + o.x * cr - o.y * sr, centre.y + o.x * sr + o.y * cr);
            _vertices.push_back(Vertex2D{transform.apply(local), uv[k], c});
        }
        // Two triangles share the diagonal between corners 1 and 2. The base shifts them to this
        // particle's own vertices: the second particle uses 4, 5, 6 and 6, 5, 7.
        for (int k : {0, 1, 2, 2, 1, 3})
            _indices.push_back(base + k);
    }
    // The renderer's blend mode is shared state, so it is put back after the draw for whatever is
    // drawn next.
    const BlendMode before = renderer->getBlendMode();
    renderer->setBlendMode(isBlendAdditive() ? BlendMode::Additive : BlendMode::Alpha);
    renderer->drawTriangles(_texture, _vertices.data(), static_cast<int>(_vertices.size()),
                            _indices.data(), static_cast<int>(_indices.size()));
    renderer->setBlendMode(before);
}

std::string ParticleSystem::describe() const {
    return "ParticleSystem " + (_plistFile.empty() ? std::string("(code)") : _plistFile) + " " +
           std::to_string(_particles.size()) + "/" + std::to_string(_totalParticles);
}

// ---- batch node ----

ParticleBatchNode::~ParticleBatchNode() {
    if (_texture)
        _texture->release();
}

// Returns null, after one log message per file, when the picture cannot be loaded.
ParticleBatchNode* ParticleBatchNode::create(const std::string& textureFile, int capacity) {
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) {
        logOnce(textureFile, "batch node picture not found");
        return nullptr;
    }
    return createWithTexture(texture, capacity);
}

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    auto* node = new ParticleBatchNode();
    node->setTexture(texture);
    // A capacity of 0 or less selects the default.
    node->_capacity = capacity > 0 ? capacity : kDefaultCapacity;
    node->autorelease();
    return node;
}

// The node holds a reference to its texture until another one is set or the node is destroyed.
void ParticleBatchNode::setTexture(Texture2D* texture) {
    assignRetained(_texture, texture);
}

}  // namespace engine
