/*
 * Tests particle systems from description to draw call. A test writes a plist file into the
 * fixture's writable directory, loads it through ParticleSystemQuad::create, and checks the values
 * read or the particles left after simulated time. Tests that look at particles add the system to
 * the running scene first and then advance the clock, because births, ageing and removal are
 * checked as they happen over frames. Drawing is checked separately, by passing a recording
 * renderer straight to draw. Refused descriptions show up as a null result from create.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Scene.h"
#include "tests/support/Harness.h"

using namespace engine;
using testsupport::advance;
using testsupport::advanceFrames;

namespace {

// Writes a particle description with the usual keys; overrides replace or add keys.
void writeDescription(const std::string& path,
                      const std::map<std::string, std::string>& overrides) {
    // The defaults describe an emitter whose particles stand still: speed and gravity are zero.
    // With 100 particles living 1 s each, 100 are born per second, a figure many of the expected
    // counts below rest on.
    std::map<std::string, std::string> keys = {{"maxParticles", "100"},
                                               {"angle", "90"},
                                               {"angleVariance", "0"},
                                               {"duration", "-1"},
                                               {"blendFuncSource", "770"},
                                               {"blendFuncDestination", "1"},
                                               {"startColorRed", "1"},
                                               {"startColorGreen", "0.5"},
                                               {"startColorBlue", "0.25"},
                                               {"startColorAlpha", "1"},
                                               {"finishColorRed", "1"},
                                               {"finishColorGreen", "1"},
                                               {"finishColorBlue", "1"},
                                               {"finishColorAlpha", "0"},
                                               {"startParticleSize", "20"},
                                               {"finishParticleSize", "4"},
                                               {"sourcePositionx", "0"},
                                               {"sourcePositiony", "0"},
                                               {"sourcePositionVariancex", "0"},
                                               {"sourcePositionVariancey", "0"},
                                               {"emitterType", "0"},
                                               {"gravityx", "0"},
                                               {"gravityy", "0"},
                                               {"speed", "0"},
                                               {"particleLifespan", "1"},
                                               {"particleLifespanVariance", "0"},
                                               {"textureFileName", "spark.png"}};
    // Indexing the map inserts as well as replaces, so an override may name a key that has no
    // default, such as maxRadius or positionType.
    for (const auto& [k, v] : overrides)
        keys[k] = v;
    // The stream closes when the function returns, so the file is complete before the caller loads
    // it.
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    // The map is sorted, so keys reach the file in alphabetical order, whatever order they were
    // listed in.
    for (const auto& [k, v] : keys) {
        if (v.empty())
            continue;  // an empty override removes the key
        // Only the texture name is written as a string. Whole numbers such as maxParticles also go
        // out as reals, and values like "inf" or "nan" are written just as the test gave them.
        const bool text = k == "textureFileName";
        out << "<key>" << k << "</key>" << (text ? "<string>" : "<real>") << v
            << (text ? "</string>" : "</real>") << "\n";
    }
    out << "</dict></plist>\n";
}

// Records the blend mode in force at each draw.
class BlendRecorder : public NullRenderer {
public:
    void drawTriangles(const Texture2D* t, const Vertex2D* v, int vc, const int* i,
                       int ic) override {
        // Forwarding to the base class keeps its own triangles count going, which the draw test
        // reads beside the fields recorded here.
        NullRenderer::drawTriangles(t, v, vc, i, ic);
        modes.push_back(getBlendMode());
        lastTexture = t;
        lastVertexCount = vc;
    }
    // One entry is added per draw call, so the size also tells how many calls were made.
    std::vector<BlendMode> modes;
    // Not owned, and only compared with the system's texture.
    const Texture2D* lastTexture = nullptr;
    int lastVertexCount = 0;
};

class ParticleTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, since the scene and the writable directory are asked of it
        // right after.
        EngineFixture::SetUp();
        scene = runScene();
        // The trailing slash lets file names be appended directly.
        dir = writableDir() + "particles/";
        std::filesystem::create_directories(dir);
        // A 4 x 4 white picture next to the descriptions.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        // With all bits set, each of the four channels is full whatever their byte order, so no
        // colour mapping is needed.
        SDL_FillRect(s, nullptr, 0xffffffff);
        IMG_SavePNG(s, (dir + "spark.png").c_str());
        SDL_FreeSurface(s);
    }

    // Writes a new numbered file per call (effect1.plist, effect2.plist and so on), so several
    // systems in one test never share a description. The result of create is passed on unchanged,
    // including null for a refused description.
    ParticleSystemQuad* make(const std::map<std::string, std::string>& overrides = {}) {
        const std::string path = dir + "effect" + std::to_string(++files) + ".plist";
        writeDescription(path, overrides);
        return ParticleSystemQuad::create(path);
    }

    Scene* scene = nullptr;
    std::string dir;
    int files = 0;
};

TEST_F(ParticleTest, ReadsTheDescription) {
    ParticleSystemQuad* ps = make({{"sourcePositionx", "30"}, {"sourcePositiony", "40"}});
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getTotalParticles(), 100);
    // 100 particles over a life of 1 s give 100 per second.
    EXPECT_FLOAT_EQ(ps->getEmissionRate(), 100.f) << "maxParticles / lifespan";
    EXPECT_FLOAT_EQ(ps->getDuration(), -1.f);
    // The source position of the description ends up as the position of the node itself.
    EXPECT_EQ(ps->getPosition(), Vec2(30.f, 40.f));
    EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_TRUE(ps->isBlendAdditive());
    EXPECT_FLOAT_EQ(ps->getStartColor().g, 0.5f);
    EXPECT_FLOAT_EQ(ps->getEndSize(), 4.f);
    ASSERT_NE(ps->getTexture(), nullptr) << "texture named relative to the description";
    EXPECT_EQ(ps->getTexture()->getPixelsWide(), 4);
    EXPECT_TRUE(ps->isActive());
}

TEST_F(ParticleTest, MissingOrMalformedDescriptionsGiveNull) {
    EXPECT_EQ(ParticleSystemQuad::create(dir + "absent.plist"), nullptr);
    // The temporary stream is closed at the end of this statement, so the cut-off text is on disk
    // before create reads it.
    std::ofstream(dir + "garbage.plist") << "<plist><dict><key>maxParticles";
    EXPECT_EQ(ParticleSystemQuad::create(dir + "garbage.plist"), nullptr);
    // These three files are well-formed but describe nothing that can run: no particles, an
    // emitter type that is refused, and a zero life, which would divide by zero in the emission
    // rate.
    EXPECT_EQ(make({{"maxParticles", "0"}}), nullptr);
    EXPECT_EQ(make({{"emitterType", "5"}}), nullptr);
    EXPECT_EQ(make({{"particleLifespan", "0"}}), nullptr);
    // A missing texture still gives a system (drawn as plain squares).
    ParticleSystemQuad* plain = make({{"textureFileName", "nothing.png"}});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTexture(), nullptr);
}

// Every number of a description is brought into its range before it is used: huge, negative,
// infinite and NaN values neither wrap in a conversion nor reach the particles.
TEST_F(ParticleTest, NumbersOutOfRangeAreClampedToWhatTheEmitterCanUse) {
    // 1e30 does not fit an int, and converting it directly would be undefined behaviour, so it has
    // to be limited to 10000 while it is still a floating-point number.
    ParticleSystemQuad* many = make({{"maxParticles", "1e30"}});
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->getTotalParticles(), 10000);
    // Unlike a huge count, these leave no usable number of particles, so the description is
    // refused just as it is for a plain 0.
    for (const char* bad : {"-5", "-inf", "nan"})
        EXPECT_EQ(make({{"maxParticles", bad}}), nullptr) << bad;
    // An emitter type out of range must not wrap round or be clamped into one of the valid modes 0
    // and 1.
    for (const char* bad : {"inf", "-inf", "1e30"})
        EXPECT_EQ(make({{"emitterType", bad}}), nullptr) << bad;

    ParticleSystemQuad* blend =
        make({{"blendFuncSource", "-1"}, {"blendFuncDestination", "inf"}, {"positionType", "inf"}});
    ASSERT_NE(blend, nullptr);
    // The two ends of the range for blend factors: -1 comes out as 0 and infinity as 0xFFFF.
    EXPECT_EQ(blend->getBlendFunc().src, 0u);
    EXPECT_EQ(blend->getBlendFunc().dst, 0xFFFFu);
    EXPECT_EQ(blend->getPositionType(), ParticleSystem::PositionType::FREE);
    // The rate is the total divided by the life. An infinite life would make it 100 / inf = 0 and
    // nothing would be born, so the life must be brought down to a finite value first.
    ParticleSystemQuad* forever = make({{"particleLifespan", "inf"}});
    ASSERT_NE(forever, nullptr);
    EXPECT_TRUE(std::isfinite(forever->getLife()));
    EXPECT_GT(forever->getEmissionRate(), 0.f);

    // NaN needs care of its own: each ordered comparison with it is false, so a plain minimum and
    // maximum check can let it through. Here the angle has to come out as 0.
    ParticleSystemQuad* wild = make({{"speed", "inf"},
                                     {"sourcePositionVariancex", "-inf"},
                                     {"startParticleSize", "inf"},
                                     {"startColorRed", "7"},
                                     {"angle", "nan"}});
    ASSERT_NE(wild, nullptr);
    EXPECT_FLOAT_EQ(wild->getStartColor().r, 1.f);
    EXPECT_FLOAT_EQ(wild->getAngle(), 0.f);
    scene->addChild(wild);
    advanceFrames(10);
    // Without a living particle the loop below would pass without checking anything.
    ASSERT_GT(wild->getParticleCount(), 0);
    for (const auto& p : wild->getParticles()) {
        EXPECT_TRUE(std::isfinite(p.pos.x) && std::isfinite(p.pos.y));
        EXPECT_TRUE(std::isfinite(p.size));
    }
}

TEST_F(ParticleTest, EmitsAtItsRateUpToItsTotal) {
    ParticleSystemQuad* ps = make();
    scene->addChild(ps);
    EXPECT_EQ(ps->getParticleCount(), 0);
    advance(0.5f);
    // 0.5 s at 100 births per second gives 50; the margin of one allows for a birth that falls on
    // a frame boundary.
    EXPECT_NEAR(ps->getParticleCount(), 50, 1);
    advance(2.f);
    // Each lives 1 s and 100 are born per second: the system stays at (about) its total.
    EXPECT_LE(ps->getParticleCount(), 100);
    EXPECT_GE(ps->getParticleCount(), 98);
    // Lowering the total cuts the living particles down at once, from about 100 to 10. The frames
    // that follow show that emission keeps to the new limit too.
    ps->setTotalParticles(10);
    EXPECT_EQ(ps->getParticleCount(), 10);
    for (int frame = 0; frame < 30; ++frame) {
        advanceFrames(1);
        EXPECT_LE(ps->getParticleCount(), 10) << "never above the new total";
    }
}

TEST_F(ParticleTest, DurationEndsEmissionAndAutoRemoveTakesItAwayAfterTheLastParticle) {
    // Emission ends at 0.5 s and a particle lives 0.25 s. At 0.4 s the system still emits; at 0.6
    // s it has stopped, but particles born after 0.35 s are alive; the last dies by about 0.75 s,
    // so none is left at 0.9 s.
    for (bool autoRemove : {true, false}) {
        SCOPED_TRACE(autoRemove ? "auto-remove" : "kept");
        ParticleSystemQuad* ps = make({{"duration", "0.5"}, {"particleLifespan", "0.25"}});
        // The test's own reference keeps the system valid after the scene has dropped it, because
        // its count and parent are read afterwards. The release at the end of the loop body
        // balances it.
        ps->retain();
        ps->setAutoRemoveOnFinish(autoRemove);
        scene->addChild(ps);
        advance(0.4f);
        EXPECT_TRUE(ps->isActive());
        EXPECT_GT(ps->getParticleCount(), 0);
        advance(0.2f);
        EXPECT_FALSE(ps->isActive()) << "duration over";
        EXPECT_GT(ps->getParticleCount(), 0) << "the last ones still live";
        advance(0.3f);
        EXPECT_EQ(ps->getParticleCount(), 0);
        EXPECT_EQ(ps->getParent() == nullptr, autoRemove);
        // Takes the kept system out of the scene before the next pass; the auto-removed one has no
        // parent by now.
        ps->removeFromParent();
        ps->release();
    }
}

TEST_F(ParticleTest, StopSystemEndsEmissionAndResetStartsAgain) {
    ParticleSystemQuad* ps = make();
    scene->addChild(ps);
    advance(0.3f);
    const int alive = ps->getParticleCount();
    ps->stopSystem();
    EXPECT_FALSE(ps->isActive());
    // With emission stopped the count can only stay or fall.
    advance(0.2f);
    EXPECT_LE(ps->getParticleCount(), alive);
    // 1.2 s have now passed since the stop, longer than the 1 s life of a particle.
    advance(1.f);
    EXPECT_EQ(ps->getParticleCount(), 0);
    EXPECT_EQ(ps->getParent(), scene) << "no auto-remove asked";
    ps->resetSystem();
    EXPECT_TRUE(ps->isActive());
    advance(0.2f);
    EXPECT_GT(ps->getParticleCount(), 0);
}

TEST_F(ParticleTest, ParticlesAreBornWithinThePositionVariance) {
    ParticleSystemQuad* ps = make();
    // A variance reaches to both sides of the centre, so 10 allows x from -10 to 10. Speed and
    // gravity are zero, so particles stay where they were born and a later look still shows their
    // birth places.
    ps->setPosVar(Vec2(10.f, 3.f));
    ps->setPositionType(ParticleSystem::PositionType::GROUPED);
    scene->addChild(ps);
    advanceFrames(1);
    advance(0.3f);
    ASSERT_GT(ps->getParticleCount(), 10);
    float widest = 0.f;
    for (const auto& p : ps->getParticles()) {
        EXPECT_LE(std::fabs(p.pos.x), 10.f);
        EXPECT_LE(std::fabs(p.pos.y), 3.f);
        widest = std::max(widest, std::fabs(p.pos.x));
    }
    EXPECT_GT(widest, 3.f) << "spread over the variance, not only the centre";
}

TEST_F(ParticleTest, GravityAndRadiusModesMoveParticlesTheirWay) {
    // Gravity: launched upwards at 100 points/s and pulled down at 200 points/s^2.
    ParticleSystemQuad* g = make(
        {{"speed", "100"}, {"gravityy", "-200"}, {"maxParticles", "1"}, {"particleLifespan", "2"}});
    scene->addChild(g);
    advanceFrames(1);
    // One particle over a life of 2 s means 0.5 births per second, so the first may take many
    // frames. Waiting for it makes the flight time below start close to its birth.
    while (g->getParticleCount() == 0)
        advanceFrames(1);
    advance(0.5f);
    ASSERT_EQ(g->getParticleCount(), 1);
    const Vec2 pos = g->getParticles()[0].pos;
    EXPECT_NEAR(pos.x, 0.f, 0.01f);
    // 100 * 0.5 - 0.5 * 200 * 0.25 = 50 - 25 = 25. The tolerance of 2 leaves room for stepwise
    // integration and for the particle's age when the wait ended.
    EXPECT_NEAR(pos.y, 100.f * 0.5f - 0.5f * 200.f * 0.25f, 2.f);

    // Radius: circling at a fixed radius of 50.
    ParticleSystemQuad* r = make({{"emitterType", "1"},
                                  {"maxRadius", "50"},
                                  {"minRadius", "50"},
                                  {"rotatePerSecond", "180"},
                                  {"particleLifespan", "2"}});
    scene->addChild(r);
    advance(0.5f);
    ASSERT_GT(r->getParticleCount(), 0);
    // The source position is the origin, so the length of a position is its distance from the
    // emitter. Half a second at 180 degrees per second turns particles by up to 90 degrees without
    // changing it.
    for (const auto& p : r->getParticles())
        EXPECT_NEAR(p.pos.length(), 50.f, 0.01f);
}

TEST_F(ParticleTest, DrawsOneQuadPerParticleInItsBlendModeAndRestoresIt) {
    ParticleSystemQuad* ps = make();
    scene->addChild(ps);
    advance(0.2f);
    BlendRecorder renderer;
    ps->draw(&renderer, AffineTransform::identity());
    ASSERT_EQ(renderer.modes.size(), 1u) << "one call for the whole system";
    EXPECT_EQ(renderer.modes[0], BlendMode::Additive);
    // The blend mode is renderer state that outlives the call, so leaving it additive would change
    // whatever is drawn next.
    EXPECT_EQ(renderer.getBlendMode(), BlendMode::Alpha);
    // A quad has four vertices and two triangles: 20 particles would give 80 vertices and 40
    // triangles.
    EXPECT_EQ(renderer.lastVertexCount, ps->getParticleCount() * 4);
    EXPECT_EQ(renderer.triangles, ps->getParticleCount() * 2);
    EXPECT_EQ(renderer.lastTexture, ps->getTexture());
    ps->setBlendAdditive(false);
    ps->draw(&renderer, AffineTransform::identity());
    EXPECT_EQ(renderer.modes[1], BlendMode::Alpha);
}

TEST_F(ParticleTest, BatchNodeParentsSystemsAndKeepsTheirTexture) {
    ParticleSystemQuad* ps = make();
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(ps->getTexture(), 500);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getTexture(), ps->getTexture());
    EXPECT_EQ(batch->getCapacity(), 500);
    scene->addChild(batch);
    // The tag lets the test look for the system later through the batch node, without using a
    // pointer that may have gone stale after the removal.
    batch->addChild(ps, 0, 8001);
    ps->setAutoRemoveOnFinish(true);
    advance(0.2f);
    EXPECT_GT(ps->getParticleCount(), 0);
    ps->stopSystem();
    // Longer than the 1 s life, so the last particle is gone and auto-removal has taken effect.
    advance(1.1f);
    EXPECT_EQ(batch->getChildByTag(8001), nullptr) << "the finished system removed itself";
    // A batch node is refused when its picture is missing, whereas a system loaded from a
    // description is still created without one.
    EXPECT_EQ(ParticleBatchNode::create(dir + "absent.png"), nullptr);
    EXPECT_NE(ParticleBatchNode::create(dir + "spark.png"), nullptr);
}

}  // namespace
