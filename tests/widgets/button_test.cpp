/*
 * Checks the buttons made by createUiButton from the factory's settings to the touch events they
 * send. The fixture adds a recording audio backend to the widget scene, and addButton places a
 * button whose handler logs its events. Tests send touches, advance the clock by hand and then
 * read the scales, visibility and running actions of the button's two pictures and its caption.
 * Because time moves only through these calls, the order and length of the advances decide which
 * stage of an animation is measured.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "content/SndProcessor.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "widgets/UiButton.h"

using engine::ui::TextureResType;
using engine::ui::Widget;
using testsupport::advance;
using testsupport::touchBegin;
using testsupport::touchEnd;
using testsupport::touchMove;
using testsupport::worldCenter;

namespace {

class ButtonTest : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        // The pointer is taken before the move, since backend is null afterwards. AudioEngine owns
        // the object from then on and audio merely borrows it, so it must not be used once the
        // backend has been replaced.
        audio = backend.get();
        engine::AudioEngine::setBackend(std::move(backend));
    }
    void TearDown() override {
        engine::AudioEngine::setBackend(nullptr);
        WidgetFixture::TearDown();
    }
    // A captioned two-picture button in the middle of the screen that records its events.
    WobleButton* addButton(const std::string& pressed = "btnbgbw") {
        WobleButton* b = createUiButton(
            "btnbg1off", pressed, "", TextureResType::PLIST,
            [this](engine::Ref*, Widget::TouchEventType type) { events.push_back(type); }, 20101,
            "Play", "fonts/button.fnt", 54.f);
        // Fatal gtest assertions work only in functions returning void, so a helper that returns
        // the button has to use EXPECT.
        EXPECT_NE(b, nullptr);
        b->setPosition(engine::Vec2(540.f, 960.f));
        scene->addChild(b);
        return b;
    }
    // The largest x scale a node reaches while the clock runs for `seconds`.
    static float peakScale(engine::Node* node, float seconds) {
        // Starting from the present scale means the result is never below it. The loop samples
        // after every frame and moves the shared clock on, so checks that follow a call see the
        // scene `seconds` later.
        float peak = node->getScaleX();
        for (float t = 0.f; t < seconds; t += testsupport::kFrame) {
            advance(testsupport::kFrame);
            peak = std::max(peak, node->getScaleX());
        }
        return peak;
    }

    engine::RecordingAudioBackend* audio = nullptr;
    std::vector<Widget::TouchEventType> events;
};

TEST_F(ButtonTest, FactorySetsUpTheButton) {
    WobleButton* b = addButton();
    EXPECT_EQ(b->getTag(), 20101);
    EXPECT_TRUE(b->isScale9Enabled());
    EXPECT_TRUE(b->isTouchEnabled());
    EXPECT_TRUE(b->isPressedActionEnabled());
    // A negative zoom makes a pressed button smaller: it is added to the scale, as 1 - 0.04 = 0.96
    // for the caption in a later test.
    EXPECT_FLOAT_EQ(b->getZoomScale(), -0.04f);
    EXPECT_EQ(b->getBrightStyle(), Widget::BrightStyle::NORMAL);
    EXPECT_EQ(b->getRendererClicked()->getColor(), engine::Color3B(200, 200, 200));
    EXPECT_EQ(b->getRendererNormal()->getColor(), engine::Color3B::WHITE);
    EXPECT_EQ(b->getTitleText(), "Play");

    // Index 0 is the normal picture and 1 the pressed one; an index outside that range gives null
    // instead of failing.
    EXPECT_EQ(b->getVirtualRenderer(0), b->getRendererNormal());
    EXPECT_EQ(b->getVirtualRenderer(1), b->getRendererClicked());
    EXPECT_EQ(b->getVirtualRenderer(2), nullptr);
    EXPECT_EQ(b->getVirtualRenderer(-1), nullptr);

    EXPECT_EQ(b->getIntProperty(), 0);
    EXPECT_EQ(b->getStringProperty(), "");
    b->setIntProperty(7);
    b->setStringProperty("energy_pack");
    EXPECT_EQ(b->getIntProperty(), 7);
    EXPECT_EQ(b->getStringProperty(), "energy_pack");
}

TEST_F(ButtonTest, CaptionOnlyWithTitleAndFontAndSizeOnlyForSystemFonts) {
    // One row per title and font: whether a caption is expected, and whether it uses a bitmap font
    // or a system font.
    struct Case {
        const char* title;
        const char* font;
        bool caption;
        bool bitmap;
    };
    const Case cases[] = {
        {"Play", "fonts/button.fnt", true, true},
        {"Play", "AvenirNext-Bold", true, false},
        {"", "fonts/button.fnt", false, false},
        {"Play", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " / " + c.font);
        WobleButton* b = createUiButton("btnbg1off", "", "", TextureResType::PLIST, nullptr, 1,
                                        c.title, c.font, 40.f);
        ASSERT_NE(b, nullptr);
        engine::Label* label = b->getTitleLabel();
        // Compares presence with expectation in both directions, so an unwanted caption fails as
        // well as a missing one. Rows without a caption stop at the check below.
        ASSERT_EQ(label != nullptr, c.caption);
        if (!label)
            continue;
        EXPECT_EQ(label->getString(), "Play");
        EXPECT_EQ(label->isBMFont(), c.bitmap);
        // The size passed in is looked up for system fonts alone; what it does to a bitmap font is
        // tested after the loop.
        if (!c.bitmap) {
            EXPECT_FLOAT_EQ(label->getSystemFontSize(), 40.f);
        }
    }
    // A bitmap font keeps its own size: fontSize changes nothing.
    WobleButton* small = createUiButton("btnbg1off", "", "", TextureResType::PLIST, nullptr, 1,
                                        "Play", "fonts/button.fnt", 10.f);
    WobleButton* large = createUiButton("btnbg1off", "", "", TextureResType::PLIST, nullptr, 1,
                                        "Play", "fonts/button.fnt", 90.f);
    EXPECT_EQ(small->getTitleLabel()->getContentSize(), large->getTitleLabel()->getContentSize());
    // Two empty labels would also have equal sizes, so the height must be above zero for the
    // comparison to mean anything.
    EXPECT_GT(small->getTitleLabel()->getContentSize().height, 0.f);
}

TEST_F(ButtonTest, PressAndReleaseSpringElasticallyToAbsoluteScales) {
    WobleButton* b = addButton();
    auto* normal = b->getRendererNormal();
    auto* pressed = b->getRendererClicked();
    engine::Label* title = b->getTitleLabel();

    touchBegin(worldCenter(b));
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(pressed->isVisible());
    // Though hidden, the normal picture is rescaled too, and from the pressed picture's fit: that
    // fit with the zoom of -0.04 added.
    EXPECT_FLOAT_EQ(normal->getScaleX(), b->getPressedTextureScaleInSize().x - 0.04f);
    // By 0.8 s the spring has settled. The result is 0.9 itself, not 0.9 times the fit of the
    // picture, and the caption ends at the same value.
    advance(0.8f);
    EXPECT_FLOAT_EQ(pressed->getScaleX(), 0.9f);
    EXPECT_FLOAT_EQ(pressed->getScaleY(), 0.9f);
    EXPECT_FLOAT_EQ(title->getScaleX(), 0.9f);

    touchEnd(worldCenter(b));
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(pressed->isVisible());
    // On release the pressed picture, now hidden, jumps back to its own fit, while the normal one
    // springs to 1 over the following frames.
    EXPECT_FLOAT_EQ(pressed->getScaleX(), b->getPressedTextureScaleInSize().x);
    // An elastic spring passes its target before it settles; a plain zoom would not.
    EXPECT_GT(peakScale(normal, 0.8f), 1.01f);
    // Read 0.8 s after the release, because peakScale above has already moved the clock that far.
    EXPECT_FLOAT_EQ(normal->getScaleX(), 1.f);
    EXPECT_LT(std::abs(title->getScaleX() - 1.f), 0.05f) << "caption far from settled";
    EXPECT_NE(title->getNumberOfRunningActions(), 0u) << "the caption settles over 1.3 s";
    // Adds to the 0.8 s already spent in peakScale: 0.8 + 0.5 = 1.3 s, when the caption has come
    // to rest.
    advance(0.5f);
    EXPECT_FLOAT_EQ(title->getScaleX(), 1.f);
    EXPECT_EQ(title->getOpacity(), 255);
    EXPECT_EQ(events, (std::vector<Widget::TouchEventType>{Widget::TouchEventType::BEGAN,
                                                           Widget::TouchEventType::ENDED}));
}

TEST_F(ButtonTest, WithoutAPressedPictureTheNormalOneShrinksAtOnce) {
    WobleButton* b = addButton("");
    auto* normal = b->getRendererNormal();
    // Saved before the touch as the scale to which the release must return.
    const float fit = b->getNormalTextureScaleInSize().x;
    touchBegin(worldCenter(b));
    EXPECT_FLOAT_EQ(normal->getScaleX(), fit - 0.04f);
    EXPECT_FLOAT_EQ(b->getTitleLabel()->getScaleX(), 0.96f);
    touchEnd(worldCenter(b));
    EXPECT_FLOAT_EQ(normal->getScaleX(), fit);
    EXPECT_FLOAT_EQ(b->getTitleLabel()->getScaleX(), 1.f);
    // With no pressed picture the scales are set directly, so no action may be left running on the
    // picture.
    EXPECT_EQ(normal->getNumberOfRunningActions(), 0u);
}

TEST_F(ButtonTest, TheClickPlaysOnEndedBeforeTheScreenActsAndNotOnARelease_outside) {
    SndProcessor sounds;
    std::vector<std::string> log;
    WobleButton* b = createUiButton(
        "btnbg1off", "btnbgbw", "", TextureResType::PLIST,
        [&](engine::Ref* sender, Widget::TouchEventType type) {
            // The handler is called for every touch event, so it has to pick out ENDED itself;
            // otherwise the press would already click and act.
            if (type != Widget::TouchEventType::ENDED)
                return;
            // The click comes before the log entry, and the entry holds the number of effects
            // played so far. "after 1 click" thus proves the order, where the reverse order would
            // give 0.
            sounds.playClick();
            log.push_back(
                "act " + std::to_string(static_cast<engine::Node*>(sender)->getTag()) + " after " +
                std::to_string(audio->count(engine::AudioCall::Op::PlayEffect)) + " click");
        },
        20003);
    b->setPosition(engine::Vec2(300.f, 300.f));
    scene->addChild(b);

    testsupport::tap(b);
    ASSERT_EQ(log, std::vector<std::string>{"act 20003 after 1 click"});
    const auto clicks = audio->callsOf(engine::AudioCall::Op::PlayEffect);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_NE(clicks[0].path.find(getSndName(kSndButton)), std::string::npos);

    // Dragged off the button before release: cancelled, no click, nothing done.
    touchBegin(worldCenter(b), 4);
    // The button stands at (300, 300), so this point is well outside it. The touch id 4 ties
    // begin, move and end together as one finger.
    touchMove(engine::Vec2(900.f, 1500.f), 4);
    touchEnd(engine::Vec2(900.f, 1500.f), 4);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(audio->count(engine::AudioCall::Op::PlayEffect), 1u);
}

TEST_F(ButtonTest, GreyButtonsAreDisabledUntilMadeBrightAgain) {
    WobleButton* b = addButton();
    setGrayButton(b, true);
    // Greying twice must equal greying once: the single call with false further down has to undo
    // both.
    setGrayButton(b, true);
    EXPECT_FALSE(b->isBright());
    EXPECT_FALSE(b->isEnabled());
    testsupport::tap(b);
    EXPECT_TRUE(events.empty()) << "a grey button took a tap";

    setGrayButton(b, false);
    EXPECT_TRUE(b->isBright());
    EXPECT_TRUE(b->isEnabled());
    testsupport::tap(b);
    // One tap gives two events, BEGAN and ENDED. The list was still empty, as the tap on the grey
    // button added none.
    EXPECT_EQ(events.size(), 2u);

    // Already bright: asking for bright leaves a disabled button disabled.
    b->setEnabled(false);
    b->setBright(true);
    setGrayButton(b, false);
    EXPECT_FALSE(b->isEnabled());
    setGrayButton(nullptr, true);  // no button, no crash
}

}  // namespace
