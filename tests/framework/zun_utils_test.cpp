/*
 * Checks the ZunUtils helpers: the device setup that picks an art directory for a window size,
 * node effects and measures, row lookup, skeleton playback, and text and number handling. The
 * scaling tests build small art directories, run the setup and read the outcome back from engine
 * singletons, the stored user defaults and ZunNode's static values. These outlive a single test,
 * so the fixtures reset the resource root and the content scale factor when a test ends. Effects
 * are watched by moving the clock by hand in a running scene, while the text tests need no engine
 * fixture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "framework/ZunUtils.h"
#include "gfxextensions/ZunNode.h"
#include "tests/support/Harness.h"

using engine::Director;
using engine::FileUtils;
using engine::Node;
using engine::Size;
using engine::Value;
using engine::ValueVector;

namespace {

namespace fs = std::filesystem;

// --- Device scaling ---

// A resource root in the test's writable directory holding "images/loading.png" only in the
// chosen art directories; the real search paths and resource root come back afterwards.
class DeviceScalingTest : public testsupport::EngineFixture {
protected:
    // The search paths are saved before they are emptied. With none left over, a picture can only
    // be found in the directories that package() creates under the new root.
    void SetUp() override {
        EngineFixture::SetUp();
        _savedPaths = FileUtils::getInstance()->getSearchPaths();
        _root = writableDir() + "resources/";
        FileUtils::getInstance()->setResourceRoot(_root);
        FileUtils::getInstance()->setSearchPaths({});
    }
    void TearDown() override {
        FileUtils::getInstance()->setResourceRoot("");
        FileUtils::getInstance()->setSearchPaths(_savedPaths);
        // The factor lives on the shared Director and setup() changes it, so a later test would
        // otherwise start with the scale of the last screen tried here.
        Director::getInstance()->setContentScaleFactor(1.f);
        EngineFixture::TearDown();
    }

    // Creates the directories first, because an ofstream does not create missing parents. Each
    // temporary stream closes at the end of its statement, so the file is on disk before setup()
    // looks for it. The content is no real image: these tests depend on the file being there, not
    // on its pixels.
    void package(const std::vector<std::string>& directories) {
        for (const std::string& dir : directories) {
            fs::create_directories(_root + dir + "/images");
            std::ofstream(_root + dir + "/images/loading.png") << "picture";
        }
    }

    // Resizes the window before the scaling runs, since the choice of art follows the frame size.
    // "mydir" is the work directory that later shows up as the last search path.
    void setup(float width, float height, bool landscape = false) {
        Director* director = Director::getInstance();
        director->getOpenGLView()->setFrameSize(Size(width, height));
        ZunUtils::setupDeviceScaling(director, director->getOpenGLView(), landscape, "mydir");
    }

    // Reads the choice from the user defaults, where the setup records it, so a test can name the
    // winner without reaching into ZunUtils.
    std::string chosenName() {
        return engine::UserDefault::getInstance()->getStringForKey("_resolution_name");
    }

    std::string _root;
    std::vector<std::string> _savedPaths;
};

// The expected numbers below follow from portrait art widths of 320, 640, 683, 960 and 1280 for d1
// to d5. A test that wants an entry to lose by absence packages a shorter list.
const std::vector<std::string> kAllDirectories = {"d1", "d2", "d3", "d4", "d5"};

TEST_F(DeviceScalingTest, FullHdPortraitChoosesTheFourthEntry) {
    package(kAllDirectories);
    setup(1080.f, 1920.f);

    EXPECT_EQ(chosenName(), "d4");
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("_resolution_type"), "r4");
    // The d4 art is 960 wide, so its ratio to the window is 960 / 1080 = 0.8889. That is 0.1111
    // away from 1, nearer than d5 with 0.1852 or d3 with 0.3676.
    EXPECT_NEAR(Director::getInstance()->getContentScaleFactor(), 0.888889f, 1e-5f);
    // One design unit per window pixel.
    engine::GLView* view = Director::getInstance()->getOpenGLView();
    EXPECT_EQ(view->getDesignResolutionSize(), Size(1080.f, 1920.f));
    EXPECT_EQ(view->getResolutionPolicy(), engine::ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(ZunNode::getRelativeRect(), engine::Rect(0.f, 0.f, 1080.f, 1920.f));
    // The safe area is the largest 2:3 rectangle centred in the window: 1080 wide gives 1620 high,
    // and the remaining 300 is split into 150 below and 150 above.
    EXPECT_EQ(ZunNode::saferect, engine::Rect(0.f, 150.f, 1080.f, 1620.f));
    // The smaller of 1080 / 640 = 1.6875 and 1920 / 960 = 2 is taken.
    EXPECT_FLOAT_EQ(ZunNode::getPtmScale(), 1.6875f);
    // This scale belongs to the chosen entry, not to the window: 0.234375 for d1, 0.46875 for d2,
    // 0.703125 for d4 and 0.9375 for d5, in step with their widths.
    EXPECT_FLOAT_EQ(ZunNode::getDesignScale(), 0.703125f);
    EXPECT_FLOAT_EQ(ZunNode::getSafeSizeMin(), 1080.f);

    // Writable directory first, then the art, then the work directory; the store is on disk.
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    const std::vector<std::string> expected = {writable, "d4/", writable + "mydir/"};
    EXPECT_EQ(FileUtils::getInstance()->getSearchPaths(), expected);
    std::string stored;
    // Reads the raw file instead of asking UserDefault again, because a getter could answer from
    // memory even if nothing had been written.
    ASSERT_TRUE(FileUtils::getInstance()->readFile(
        engine::UserDefault::getInstance()->getFilePath(), stored));
    EXPECT_NE(stored.find("_resolution_name"), std::string::npos);
    EXPECT_NE(stored.find("d4"), std::string::npos);
}

// The first screen has exactly the size of d2, so nothing is scaled or cut off. The second is
// wider than 2:3, which moves the safe area's margins from top and bottom to the sides.
TEST_F(DeviceScalingTest, ExactFitAndTallScreens) {
    struct Case {
        Size screen;
        const char* name;
        float contentScale;
        engine::Rect safe;
        float ptm;
        float designScale;
    };
    // For 1536 x 2048 the height decides: 1920 / 2048 = 0.9375 is larger than 1280 / 1536 =
    // 0.8333. The safe width is 2048 / 1.5 = 1365.33, which leaves (1536 - 1365.33) / 2 = 85.33 on
    // each side.
    const Case cases[] = {
        {{640.f, 960.f}, "d2", 1.f, {0.f, 0.f, 640.f, 960.f}, 1.f, 0.46875f},
        {{1536.f, 2048.f},
         "d5",
         0.9375f,
         {85.3333f, 0.f, 1365.3334f, 2048.f},
         std::min(1536.f / 640.f, 2048.f / 960.f),
         0.9375f},
    };
    package(kAllDirectories);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setup(c.screen.width, c.screen.height);
        EXPECT_EQ(chosenName(), c.name);
        EXPECT_NEAR(Director::getInstance()->getContentScaleFactor(), c.contentScale, 1e-5f);
        // The rectangle is compared part by part with a tolerance, since thirds such as 85.3333
        // have no exact float value and comparing whole rectangles could fail on rounding.
        EXPECT_NEAR(ZunNode::saferect.origin.x, c.safe.origin.x, 0.01f);
        EXPECT_NEAR(ZunNode::saferect.origin.y, c.safe.origin.y, 0.01f);
        EXPECT_NEAR(ZunNode::saferect.size.width, c.safe.size.width, 0.01f);
        EXPECT_NEAR(ZunNode::saferect.size.height, c.safe.size.height, 0.01f);
        EXPECT_FLOAT_EQ(ZunNode::getPtmScale(), c.ptm);
        EXPECT_FLOAT_EQ(ZunNode::getDesignScale(), c.designScale);
    }
}

// Only entries whose picture exists take part in the choice. On this window d4 would win if
// present, so each case leaves it out and shows which entry comes next.
TEST_F(DeviceScalingTest, MissingDirectoriesAreSkipped) {
    struct Case {
        const char* label;
        std::vector<std::string> packaged;
        const char* expected;
        float contentScale;
    };
    const Case cases[] = {
        // Distances 0.3676 (d3) against 0.7037 (d1), 0.4074 (d2).
        {"without d4 and d5", {"d1", "d2", "d3"}, "d3", 683.f / 1080.f},
        // d5 at distance 0.1852 beats d3 at 0.3676.
        {"without d4", {"d1", "d2", "d3", "d5"}, "d5", 1280.f / 1080.f},
        // The only packaged directory wins even far from a ratio of 1.
        {"only d1", {"d1"}, "d1", 320.f / 1080.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Empties the root between cases. Otherwise d5 from the second case would still be there
        // in the third and win over d1.
        fs::remove_all(_root);
        package(c.packaged);
        setup(1080.f, 1920.f);
        EXPECT_EQ(chosenName(), c.expected);
        EXPECT_NEAR(Director::getInstance()->getContentScaleFactor(), c.contentScale, 1e-5f);
    }
}

// Nothing is packaged here, yet the setup must still end with usable values. It takes d1 and
// computes with d1's own width, 320 / 1080 = 0.2963, instead of leaving the factor at 1.
TEST_F(DeviceScalingTest, NoPackagedDirectoryFallsBackToTheFirstWithItsOwnRatio) {
    setup(1080.f, 1920.f);
    EXPECT_EQ(chosenName(), "d1");
    EXPECT_NEAR(Director::getInstance()->getContentScaleFactor(), 320.f / 1080.f, 1e-5f);
    EXPECT_FLOAT_EQ(ZunNode::getDesignScale(), 0.234375f);
}

// Pins the tie rule: a later entry replaces an earlier one at the same distance, so the larger art
// is scaled down rather than the smaller scaled up.
TEST_F(DeviceScalingTest, EqualDistancesGoToTheLaterEntry) {
    // On 800 x 1200, d2 (ratio 0.8) and d4 (ratio 1.2) are both 0.2 from a perfect fit;
    // d3 (0.854) would beat both, so it is left out.
    package({"d1", "d2", "d4", "d5"});
    setup(800.f, 1200.f);
    EXPECT_EQ(chosenName(), "d4");
    EXPECT_NEAR(Director::getInstance()->getContentScaleFactor(), 1.2f, 1e-5f);
}

// Width and height of the art sizes are swapped along with the screen. The safe area turns too:
// 1080 high gives 1620 wide, with (1920 - 1620) / 2 = 150 at each side.
TEST_F(DeviceScalingTest, LandscapeUsesTheTurnedDesignSizes) {
    package(kAllDirectories);
    setup(1920.f, 1080.f, true);
    EXPECT_EQ(chosenName(), "d4");
    EXPECT_EQ(ZunNode::saferect, engine::Rect(150.f, 0.f, 1620.f, 1080.f));
}

// Cached pictures and frames may belong to art of another size, so the setup has to empty both
// caches. They are filled before the call, since empty caches afterwards would otherwise prove
// nothing.
TEST_F(DeviceScalingTest, CachedPicturesAndFramesAreDropped) {
    package(kAllDirectories);
    const uint8_t pixel[4] = {255, 255, 255, 255};
    engine::Texture2D* texture = engine::Texture2D::createWithRGBA(pixel, 1, 1);
    ASSERT_NE(texture, nullptr);
    engine::TextureCache::getInstance()->addTexture(texture, "probe");
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::create(texture, engine::Rect(0.f, 0.f, 1.f, 1.f)), "probe");
    setup(1080.f, 1920.f);
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("probe"), nullptr);
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->getSpriteFrameCount(), 0u);
}

// --- Effects and measures ---

class ZunUtilsEngineTest : public testsupport::EngineFixture {};

// The wobble is relative to the node's own scale: after 0.2 s it stands at 0.7 * 2 = 1.4. It must
// end exactly on 2 with no action left running, or repeated wobbles would drift away from the
// starting scale.
TEST_F(ZunUtilsEngineTest, ElasticWobleDipsAndReturnsToTheScale) {
    engine::Scene* scene = runScene();
    Node* node = Node::create();
    node->setScale(2.f);
    scene->addChild(node);
    ZunUtils::elasticWoble(node);
    testsupport::advance(0.2f);
    EXPECT_NEAR(node->getScale(), 1.4f, 1e-4f);
    testsupport::advance(1.0f);
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The start value 0.1 is absolute and set at once, before any frame passes. The scale the node had
// before the call, 1.5, is remembered as the target, so it has to be set first.
TEST_F(ZunUtilsEngineTest, ElasticShowGrowsFromATenth) {
    engine::Scene* scene = runScene();
    Node* node = Node::create();
    node->setScale(1.5f);
    scene->addChild(node);
    ZunUtils::elasticShow(node);
    EXPECT_FLOAT_EQ(node->getScale(), 0.1f);
    testsupport::advance(0.5f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.5f);
}

// The last argument picks the rule. For 100 x 50 into 200 x 200 the side ratios are 2 and 4: mode
// 1 takes the smaller so that all fits, mode 2 the larger so that the area is covered, and mode 0
// gives 1.
TEST_F(ZunUtilsEngineTest, AspectRatiosAndNodeScaling) {
    EXPECT_FLOAT_EQ(ZunUtils::getAspectRatio(Size(100.f, 50.f), 200.f, 200.f, 1), 2.f);
    EXPECT_FLOAT_EQ(ZunUtils::getAspectRatio(Size(100.f, 50.f), 200.f, 200.f, 2), 4.f);
    EXPECT_FLOAT_EQ(ZunUtils::getAspectRatio(Size(100.f, 50.f), 200.f, 200.f, 0), 1.f);
    Node* node = Node::create();
    node->setContentSize(Size(100.f, 50.f));
    Node* target = Node::create();
    target->setContentSize(Size(50.f, 50.f));
    ZunUtils::scaleNodeToNode(node, target, 1);
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.5f);
    // The node still has scale 0.5 from the call before. The result 1 shows that the ratios 0.5
    // and 1 come from the unscaled content size; the scaled size of 50 x 25 would have given 2.
    ZunUtils::scaleNodeToNode(node, Size(50.f, 50.f), 2);
    EXPECT_FLOAT_EQ(node->getScale(), 1.f);
}

// Both results mean 270 units a second, that is 1080 / 4. The 960 passed as safe width would give
// 4.5 s for the first distance. The visible rectangle is set first, then the safe one.
TEST_F(ZunUtilsEngineTest, TravelTimeCrossesTheShorterSafeSideInFourSeconds) {
    ZunNode::initWithVisibleRect(engine::Rect(0.f, 0.f, 1080.f, 1920.f));
    ZunNode::initWithSafeRect(engine::Rect(0.f, 0.f, 960.f, 1440.f), 1.f, 1.f);
    EXPECT_FLOAT_EQ(ZunUtils::getTravelTime(1080.f), 4.f);
    EXPECT_FLOAT_EQ(ZunUtils::getTravelTime(270.f), 1.f);
}

// Cells hold text but are matched as numbers, so "2" equals 2. Two rows match and the earlier one
// is returned. No match, a column past the end and a negative column all give an empty row, so
// callers test for empty.
TEST(ZunUtilsRows, FirstRowWhoseKeyCellMatches) {
    const std::vector<ValueVector> rows = {
        {Value("1"), Value("a")},
        {Value("2"), Value("b")},
        {Value("2"), Value("c")},
    };
    EXPECT_EQ(ZunUtils::getValueVectorByValueColumn(rows, 0, 2), rows[1]);
    EXPECT_TRUE(ZunUtils::getValueVectorByValueColumn(rows, 0, 7).empty());
    EXPECT_TRUE(ZunUtils::getValueVectorByValueColumn(rows, 5, 1).empty());
    EXPECT_TRUE(ZunUtils::getValueVectorByValueColumn(rows, -1, 1).empty());
}

// The key column is checked against the length of each row, not just the first. The empty row and
// the one-cell row have no column 1 and must be passed over without being read.
TEST(ZunUtilsRows, RowsShorterThanTheKeyColumnAreSkipped) {
    const std::vector<ValueVector> rows = {
        {},
        {Value("x")},
        {Value("k"), Value("2"), Value("found")},
    };
    const ValueVector match = ZunUtils::getValueVectorByValueColumn(rows, 1, 2);
    ASSERT_EQ(match.size(), 3u);
    EXPECT_EQ(match[2].asString(), "found");
}

// --- Skeletal animation ---

// The packaged skeleton and atlas from the asset sources, in a resource root of the test's own.
class SkeletonTest : public testsupport::EngineFixture {
protected:
    // Copies the real assets so that the tests follow the packaged skeleton. The design scale and
    // content scale factor are set to unequal values here because the skeleton's own scale is
    // their quotient.
    void SetUp() override {
        EngineFixture::SetUp();
        const std::string root = writableDir() + "resources/";
        fs::create_directories(root + "animations");
        for (const char* name : {"child.json", "child.atlas"})
            fs::copy_file(std::string(PAWPAIRS_SOURCE_DIR) + "assets/animations/" + name,
                          root + "animations/" + name);
        FileUtils::getInstance()->setResourceRoot(root);
        ZunNode::designscale = 0.703125f;
        Director::getInstance()->setContentScaleFactor(0.5f);
    }
    void TearDown() override {
        FileUtils::getInstance()->setResourceRoot("");
        Director::getInstance()->setContentScaleFactor(1.f);
        EngineFixture::TearDown();
    }
};

// The skeleton scale is 0.703125 / 0.5 = 1.40625. Mixes are set per direction, so walk to stop and
// stop to walk are checked separately. A missing atlas gives null, which callers have to check.
TEST_F(SkeletonTest, FactorySetsTagTimeScaleSkinAndMixes) {
    engine::SkeletonAnimation* animation =
        ZunUtils::getSkeletonAnimation("animations/child.atlas", "unused", 77);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getTag(), 77);
    EXPECT_FLOAT_EQ(animation->getTimeScale(), 0.9f);
    EXPECT_EQ(animation->getSkin(), "normal");
    EXPECT_FLOAT_EQ(animation->getSkeletonScale(), 0.703125f / 0.5f);
    EXPECT_FLOAT_EQ(animation->getMix("walk", "stop"), 0.2f);
    EXPECT_FLOAT_EQ(animation->getMix("stop", "walk"), 0.2f);
    EXPECT_EQ(animation->getAnimationNames(), (std::vector<std::string>{"walk", "stop"}));
    EXPECT_EQ(animation->getAtlasPage(), "child.png");
    EXPECT_EQ(ZunUtils::getSkeletonAnimation("animations/missing.atlas", "", 1), nullptr);
}

// Both queries look only at the name on track 0: an empty track or "stop" counts as stopped.
// During the mix "stop" is already the current entry, so the answer changes at once and not when
// the blend ends.
TEST_F(SkeletonTest, TrackZeroStateDecidesRunningAndStopped) {
    engine::SkeletonAnimation* animation =
        ZunUtils::getSkeletonAnimation("animations/child.atlas", "", 1);
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(ZunUtils::isAnimationStopped(animation));  // empty track
    EXPECT_FALSE(ZunUtils::isAnimationRunning(animation, "walk"));

    ASSERT_NE(animation->setAnimation(0, "walk", true), nullptr);
    EXPECT_TRUE(ZunUtils::isAnimationRunning(animation, "walk"));
    EXPECT_FALSE(ZunUtils::isAnimationStopped(animation));

    // walk -> stop mixes for 0.2 s of track time, which runs at 0.9 of the clock.
    engine::SkeletonTrackEntry* stop = animation->setAnimation(0, "stop", false);
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->mixingFrom, "walk");
    EXPECT_FLOAT_EQ(stop->mixDuration, 0.2f);
    EXPECT_TRUE(ZunUtils::isAnimationStopped(animation));
    // 0.2 s of clock is 0.18 s of track time, still inside the mix. Another 0.03 s brings it to
    // 0.207 s, past the 0.2 s mix, and the previous animation is let go.
    animation->update(0.2f);
    EXPECT_EQ(animation->getCurrent(0)->mixingFrom, "walk");
    animation->update(0.03f);
    EXPECT_EQ(animation->getCurrent(0)->mixingFrom, "");

    // A finished one-shot animation stays on its track; an unknown name changes nothing.
    animation->update(2.f);
    EXPECT_TRUE(animation->getCurrent(0)->isComplete());
    EXPECT_EQ(animation->setAnimation(0, "jump", false), nullptr);
    EXPECT_TRUE(ZunUtils::isAnimationRunning(animation, "stop"));
    animation->clearTrack(0);
    EXPECT_TRUE(ZunUtils::isAnimationStopped(animation));
    EXPECT_FALSE(animation->setSkin("winter"));
    EXPECT_EQ(animation->getSkin(), "normal");
}

// The first second passes while the animation has no parent and its track stays at 0. After it
// joins the running scene, one second adds 0.9 because of the factory's time scale.
TEST_F(SkeletonTest, TracksAdvanceOnlyInTheRunningScene) {
    engine::Scene* scene = runScene();
    engine::SkeletonAnimation* animation =
        ZunUtils::getSkeletonAnimation("animations/child.atlas", "", 1);
    ASSERT_NE(animation, nullptr);
    animation->retain();  // held across frames, which drain the autorelease pool
    animation->setAnimation(0, "walk", true);
    testsupport::advance(1.f);
    EXPECT_FLOAT_EQ(animation->getCurrent(0)->trackTime, 0.f);
    scene->addChild(animation);
    testsupport::advance(1.f);
    EXPECT_NEAR(animation->getCurrent(0)->trackTime, 0.9f, 1e-4f);
    animation->release();
}

// --- Text and numbers ---

TEST(ZunUtilsText, NumbersToTextAndBack) {
    EXPECT_EQ(ZunUtils::toString(-42), "-42");
    EXPECT_EQ(ZunUtils::toString(4000000000u), "4000000000");
    EXPECT_EQ(ZunUtils::toNumber<int>("123abc"), 123);
    EXPECT_EQ(ZunUtils::toNumber<int>(" -7"), -7);
    EXPECT_EQ(ZunUtils::toNumber<int>("abc"), 0);
    EXPECT_EQ(ZunUtils::toNumber<int>(""), 0);
    EXPECT_FLOAT_EQ(ZunUtils::toNumber<float>("2.5"), 2.5f);
}

// Groups are counted from the right and the minus sign is not a digit, so -100 gets no gap after
// the sign. INT_MIN has no positive counterpart in int, so code that simply negates the value
// would fail on it.
TEST(ZunUtilsText, ThousandsSeparator) {
    const std::pair<int, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1 000"},
        {1234567, "1 234 567"},
        {-100, "-100"},
        {-999, "-999"},
        {-1000, "-1 000"},
        {-1234, "-1 234"},
        {-123456, "-123 456"},
        {INT_MIN, "-2 147 483 648"},
        {INT_MAX, "2 147 483 647"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ZunUtils::toStringWithSeparator(value), expected) << value;
}

TEST(ZunUtilsText, StringFormatOfAnyLength) {
    EXPECT_EQ(ZunUtils::string_format("%d-%s", 7, "x"), "7-x");
    EXPECT_EQ(ZunUtils::string_format("%s", ""), "");
    // Around the first buffer's size and far beyond it.
    for (size_t length : {99u, 100u, 101u, 250u, 100000u}) {
        const std::string long_text(length, 'q');
        const std::string out = ZunUtils::string_format("<%s>", long_text.c_str());
        // The two extra characters are the angle brackets, so a cut at a buffer's edge shows up as
        // a wrong size.
        ASSERT_EQ(out.size(), length + 2) << length;
        EXPECT_EQ(out, "<" + long_text + ">");
    }
}

// Whole hours are dropped: 3725 s is 1 h 2 min 5 s and gives "02:05", and 3600 gives "00:00".
// Negative times count as zero. The output string is overwritten, which is why it starts with old
// text.
TEST(ZunUtilsText, MinutesAndSeconds) {
    const std::pair<int, const char*> cases[] = {
        {3725, "02:05"}, {59, "00:59"}, {3600, "00:00"},
        {3599, "59:59"}, {0, "00:00"},  {-5, "00:00"},
    };
    for (const auto& [seconds, expected] : cases) {
        std::string out = "stale";
        ZunUtils::getTimeMinSecTime(out, seconds);
        EXPECT_EQ(out, expected) << seconds;
    }
    ZunUtils::TimeStrInfo info;
    ZunUtils::getTimeMinSecTimeStrInfo(info, 3725);
    EXPECT_EQ(info.minutesTens, "0");
    EXPECT_EQ(info.minutesUnits, "2");
    EXPECT_EQ(info.secondsTens, "0");
    EXPECT_EQ(info.secondsUnits, "5");
}

// The expected value comes from mktime, so the test holds in any time zone. In std::tm years count
// from 1900 and months from 0, so 2 is March, and -1 lets the library decide about daylight
// saving. Text that lacks a full date and time gives 0.
TEST(ZunUtilsText, SecondsFromLocalTimeText) {
    std::tm parts{};
    parts.tm_year = 2024 - 1900;
    parts.tm_mon = 2;
    parts.tm_mday = 15;
    parts.tm_hour = 13;
    parts.tm_min = 4;
    parts.tm_sec = 5;
    parts.tm_isdst = -1;
    const long long expected = static_cast<long long>(std::mktime(&parts));
    EXPECT_EQ(ZunUtils::getSecondsFromTime("2024-03-15 13:04:05"), expected);
    EXPECT_EQ(ZunUtils::getSecondsFromTime("not a time"), 0);
    EXPECT_EQ(ZunUtils::getSecondsFromTime("2024-03-15"), 0);
    EXPECT_EQ(ZunUtils::getSecondsFromTime(""), 0);

    const std::string now = ZunUtils::getTime();
    ASSERT_EQ(now.size(), 19u);
    EXPECT_NE(ZunUtils::getSecondsFromTime(now), 0);
}

// Counts characters, not bytes, and never splits a sequence: two characters of the first accented
// text are four bytes. The dots come as soon as n characters are reached, even if nothing is left
// to cut.
TEST(ZunUtilsText, CutUtf8) {
    struct Case {
        const char* text;
        int n;
        const char* expected;
    };
    const Case cases[] = {
        {"abcd", 2, "ab..."},
        {"ab", 3, "ab"},
        {"abc", 3, "abc..."},  // exactly n characters still get the dots
        {"", 1, ""},
        {"\xc5\xbe\xc3\xa1k", 2, "\xc5\xbe\xc3\xa1..."},     // two-byte letters
        {"\xe7\x8c\xab\xe7\x8b\x97", 1, "\xe7\x8c\xab..."},  // three-byte letters
        {"\xf0\x9f\x90\xb6\xf0\x9f\x90\xb1", 2, "\xf0\x9f\x90\xb6\xf0\x9f\x90\xb1..."},
        {"a\xe7\x8c", 2, "a\xe7\x8c..."},  // a sequence cut short by the end stays in bounds
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZunUtils::cutStringUtf8(c.text, c.n), c.expected) << c.text << " " << c.n;
    // A zero byte is walked but not counted.
    const std::string withZero("a\0b", 3);
    EXPECT_EQ(ZunUtils::cutStringUtf8(withZero, 2), withZero + "...");
}

// Pins the edges: a name without a dot is its own extension, padding goes in front and does not
// shorten longer text, and a suffix longer than the text is no match.
TEST(ZunUtilsText, SmallStringHelpers) {
    EXPECT_TRUE(ZunUtils::containString("kitten", "tt"));
    EXPECT_FALSE(ZunUtils::containString("kitten", "dog"));
    EXPECT_EQ(ZunUtils::getStringContains({"cat", "dog", "doge"}, "dog"), "dog");
    EXPECT_EQ(ZunUtils::getStringContains({"cat"}, "dog"), "");
    EXPECT_EQ(ZunUtils::getExt("a.b.png"), "png");
    EXPECT_EQ(ZunUtils::getExt("noext"), "noext");
    EXPECT_EQ(ZunUtils::padstring("7", 3, '0'), "007");
    EXPECT_EQ(ZunUtils::padstring("1234", 3, '0'), "1234");
    EXPECT_TRUE(ZunUtils::stringEndWith("sheet.plist", ".plist"));
    EXPECT_FALSE(ZunUtils::stringEndWith("st", "list"));
    EXPECT_TRUE(ZunUtils::isValueInVector(3, std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(ZunUtils::isValueInVector(std::string("x"), std::vector<std::string>{"y"}));
}

// The search goes on behind the inserted text. With "a" replaced by "ba" it would otherwise find
// the new "a" again and never finish.
TEST(ZunUtilsText, ReplaceDoesNotRescanTheReplacement) {
    std::string text = "a.b.c";
    ZunUtils::replaceStringInPlace(text, ".", "..");
    EXPECT_EQ(text, "a..b..c");
    text = "aaa";
    ZunUtils::replaceStringInPlace(text, "a", "ba");
    EXPECT_EQ(text, "bababa");
    text = "same";
    ZunUtils::replaceStringInPlace(text, "", "x");  // nothing to look for: unchanged
    EXPECT_EQ(text, "same");
}

// Splitting appends to the vector, drops empty pieces and treats each delimiter character as a
// separator of its own. Name floats are read after the underscore, with 0 for a piece that is no
// number. Trimming works in place and returns the same string.
TEST(ZunUtilsText, SplitTrimAndNameFloats) {
    std::vector<std::string> pieces{"kept"};
    ZunUtils::stringSplitBy("a,,b,", ",", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"kept", "a", "b"}));
    pieces.clear();
    ZunUtils::stringSplitBy("x y;z", " ;", pieces);
    EXPECT_EQ(pieces, (std::vector<std::string>{"x", "y", "z"}));

    std::vector<float> floats;
    ZunUtils::parseNameFloats("pos_0.5,x,2", floats);
    EXPECT_EQ(floats, (std::vector<float>{0.5f, 0.f, 2.f}));
    floats.clear();
    ZunUtils::parseNameFloats("plain", floats);
    EXPECT_TRUE(floats.empty());

    std::string text = "  a b  ";
    EXPECT_EQ(&ZunUtils::trim(text, " "), &text);
    EXPECT_EQ(text, "a b");
    text = "xxyxx";
    EXPECT_EQ(ZunUtils::trim(text, "x"), "y");
    text = "    ";
    EXPECT_EQ(ZunUtils::trim(text, " "), "");
}

}  // namespace
