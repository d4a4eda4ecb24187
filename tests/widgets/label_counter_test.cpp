/*
 * Checks a label that counts towards a number in ticks of 0.05 s. The test sets a start value,
 * calls animate and moves the clock, while tickTexts collects the text after each tick. On arrival
 * the counter calls its owner back and, if armed, bounces its parent once, so the fixture gives it
 * a parent node of its own to observe. The later tests cover retargeting, overlapping bounces,
 * removal during a count, and shrinking to a maximum width.
 */
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "widgets/LabelCounter.h"

using testsupport::advance;

namespace {

// Derives from Node so that it can be passed as the callback's target; keeps the argument of each
// call, so the calls can also be counted.
class CallbackOwner : public engine::Node {
public:
    void arrived(float value) { calls.push_back(value); }
    std::vector<float> calls;
};

class LabelCounterTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        parent = engine::Node::create();
        scene->addChild(parent);
        counter = LabelCounter::createWithBMFont("fonts/button.fnt", "start");
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use counter
        // without checking it.
        ASSERT_NE(counter, nullptr);
        parent->addChild(counter);
    }
    // The texts shown after each 0.05 s tick until the counter stops (at most 20 ticks). The
    // first tick is checked not to come early.
    std::vector<std::string> tickTexts() {
        std::vector<std::string> texts;
        const std::string before = counter->getString();
        // The two advances add up to 0.051 s, just past the first tick. The spare 0.001 s keeps
        // every later 0.05 s step slightly beyond its tick, so each step sees exactly one.
        advance(0.04f);
        EXPECT_EQ(counter->getString(), before) << "a tick came before 0.05 s";
        advance(0.011f);
        texts.push_back(counter->getString());
        for (int i = 0; i < 20 && counter->isCounting(); ++i) {
            advance(0.05f);
            texts.push_back(counter->getString());
        }
        return texts;
    }

    engine::Node* parent = nullptr;
    LabelCounter* counter = nullptr;
};

// One count from a start to a target, with the text expected after each tick; the last text is the
// target itself.
struct CountCase {
    int from;
    int to;
    std::vector<std::string> ticks;
};

TEST_F(LabelCounterTest, CountsInAboutFiveStepsToTheExactValue) {
    // The step is a fifth of the distance, rounded towards zero but at least 1 in size. From 0 to
    // -1234 it is -246: five ticks reach -1230 and a sixth stops at -1234 instead of overshooting.
    // From 10 to 7, 3 / 5 gives 0, so it moves by 1.
    const std::vector<CountCase> cases = {
        {0, 1000, {"200", "400", "600", "800", "1 000"}},
        {10, 7, {"9", "8", "7"}},
        {0, -1234, {"-246", "-492", "-738", "-984", "-1 230", "-1 234"}},
        {-5, 5, {"-3", "-1", "1", "3", "5"}},
        {1000000,
         1000009,
         {"1 000 001", "1 000 002", "1 000 003", "1 000 004", "1 000 005", "1 000 006", "1 000 007",
          "1 000 008", "1 000 009"}},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        counter->setCurrentCount(c.from);
        EXPECT_TRUE(counter->animate(c.to));
        EXPECT_EQ(tickTexts(), c.ticks);
        EXPECT_FALSE(counter->isCounting());
        EXPECT_EQ(counter->getCurrentCount(), c.to);
        advance(0.5f);
        EXPECT_EQ(counter->getString(), c.ticks.back()) << "the counter moved after arriving";
    }
}

TEST_F(LabelCounterTest, FromZeroRestartsAtZeroAndANewTargetRecomputesTheStep) {
    // The 700 must leave no trace: counting restarts at 0 with a step of 50 / 5 = 10.
    counter->setCurrentCount(700);
    counter->animateFromZeroTo(50);
    EXPECT_EQ(tickTexts(), (std::vector<std::string>{"10", "20", "30", "40", "50"}));

    // Retargeting mid-count cancels the old tick: only one tick per 0.05 s.
    counter->animate(550);
    // From 50 to 550 the step is 100, so the first tick shows 150.
    advance(0.051f);
    EXPECT_EQ(counter->getString(), "150");
    counter->animate(152);
    // Now 2 remain, and 2 / 5 gives 0, which is raised to 1. With the old step the next text would
    // have been 250.
    EXPECT_EQ(counter->getCountStep(), 1);
    advance(0.05f);
    EXPECT_EQ(counter->getString(), "151");
}

TEST_F(LabelCounterTest, TheSameValueStillTicksOnceRedrawsBouncesAndCallsBack) {
    auto* owner = new CallbackOwner();
    owner->autorelease();
    scene->addChild(owner);
    counter->setUpdateCallback(owner, &CallbackOwner::arrived);
    counter->setCurrentCount(1234);
    counter->setWobleWithParent(true);

    // False means there is no distance to cover, yet a tick is still scheduled. Until it comes,
    // the old text stays and nobody is called.
    EXPECT_FALSE(counter->animate(1234));
    EXPECT_EQ(counter->getString(), "start");
    EXPECT_TRUE(owner->calls.empty());
    advance(0.051f);
    EXPECT_EQ(counter->getString(), "1 234");
    EXPECT_EQ(owner->calls, std::vector<float>{0.f});
    EXPECT_GT(parent->getNumberOfRunningActions(), 0u) << "the armed parent did not bounce";
    EXPECT_FALSE(counter->getWobleWithParent()) << "the bounce stays armed";
    EXPECT_FALSE(counter->isCounting());

    // The next arrival calls back again but, disarmed, does not bounce.
    advance(1.5f);
    EXPECT_EQ(parent->getNumberOfRunningActions(), 0u);
    counter->animate(1240);
    // From 1234 to 1240 the step is 1, so six ticks, or 0.3 s, are enough to arrive.
    advance(1.f);
    EXPECT_EQ(owner->calls.size(), 2u);
    EXPECT_EQ(parent->getNumberOfRunningActions(), 0u);
}

TEST_F(LabelCounterTest, ABounceCutShortLeavesTheParentAtItsOwnScale) {
    // A scale other than 1 shows that the bounce returns to the parent's own scale and not to a
    // fixed one.
    parent->setScale(2.f);
    counter->setWobleWithParent(true);
    counter->animate(10);
    advance(0.3f);  // arrival after five ticks, the bounce has started
    ASSERT_EQ(counter->getCurrentCount(), 10);
    advance(0.15f);
    EXPECT_LT(parent->getScale(), 2.f) << "the parent is not shrinking into its bounce";

    counter->setWobleWithParent(true);
    // Arrives after a single tick, while the parent is still smaller than 2. The second bounce
    // must not take that reduced scale as the one to return to.
    counter->animate(11);
    advance(0.051f);  // second arrival in the middle of the first bounce
    advance(1.5f);
    EXPECT_FLOAT_EQ(parent->getScale(), 2.f);
    EXPECT_EQ(parent->getNumberOfRunningActions(), 0u);
}

TEST_F(LabelCounterTest, NothingCountsOrBouncesOnceRemovedAndAMissingFontGivesNothing) {
    EXPECT_EQ(LabelCounter::createWithBMFont("fonts/missing.fnt", "0"), nullptr);

    counter->animate(100);
    // Comes before the first tick, so the count is cut off at its start. The parent gives up its
    // reference here, which is why only parent is read below.
    counter->removeFromParentAndCleanup(true);
    advance(1.f);  // must not touch the counter's former parent
    EXPECT_EQ(parent->getNumberOfRunningActions(), 0u);
}

}  // namespace

namespace {

TEST_F(LabelCounterTest, ACountWiderThanItsRoomShrinksAndANarrowOneGetsItsSizeBack) {
    counter->setScale(0.8f);
    counter->setCurrentCount(7);
    counter->redraw();
    // The content size does not include the node's scale, so it is multiplied by 0.8 to get the
    // width on screen. The limit is then three such digits wide.
    const float sevenWidth = counter->getContentSize().width * 0.8f;
    counter->setMaxCountWidth(sevenWidth * 3.f);
    EXPECT_FLOAT_EQ(counter->getScale(), 0.8f);  // fits: full size

    // Drawn with its group spaces this takes nine characters, far more than the room for three.
    counter->setCurrentCount(9999999);
    counter->redraw();
    EXPECT_LT(counter->getScale(), 0.8f);
    EXPECT_LE(counter->getContentSize().width * counter->getScaleX(), sevenWidth * 3.f + 0.01f);

    counter->setCurrentCount(7);
    counter->redraw();
    // The size has to return to the 0.8 set at the start, neither to 1 nor to the reduced scale of
    // the long number.
    EXPECT_FLOAT_EQ(counter->getScale(), 0.8f);
}

}  // namespace
