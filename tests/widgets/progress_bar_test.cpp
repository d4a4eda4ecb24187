/*
 * Checks a progress bar through its child nodes: fillShare turns the fill's scale into a share of
 * the frame width, and caption reads the label. The tests build bars with create, change values,
 * redraw, and try missing pictures and a zero target. Expected shares are 0.92 times current over
 * target, so a full bar that starts at 4 % ends at 96 % of the frame.
 */
#include "WidgetFixture.h"
#include "engine/scene/Label.h"
#include "widgets/ProgressBar.h"

namespace {

using ProgressBarTest = WidgetFixture;

float fillShare(const ProgressBar* bar) {
    const engine::Sprite* fill = bar->getFill();
    // getContentSize leaves out the node's own scale, so scale X is multiplied in to get the drawn
    // width.
    return fill->getContentSize().width * fill->getScaleX() / bar->getContentSize().width;
}

std::string caption(const ProgressBar* bar) {
    auto* label = dynamic_cast<engine::Label*>(bar->getChildByTag(ProgressBar::kCaptionTag));
    // Null covers both a missing child and one that is not a Label.
    return label ? label->getString() : "<none>";
}

TEST_F(ProgressBarTest, FillFollowsTheRatioAndTheCaptionShowsBothValues) {
    ProgressBar* bar = ProgressBar::create("progress_bar.png", "images/achievementsload.png", 50,
                                           100, "fonts/credits.fnt", 0.5f);
    ASSERT_NE(bar, nullptr);
    scene->addChild(bar);
    EXPECT_NEAR(fillShare(bar), 0.46f, 1e-5f);
    EXPECT_EQ(caption(bar), "50/100");
    EXPECT_FLOAT_EQ(bar->getChildByTag(ProgressBar::kCaptionTag)->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(bar->getFill()->getScaleY(), 1.f);
    // The fill starts at 4 % of the frame, anchored at its middle-left.
    EXPECT_NEAR(bar->getFill()->getPositionX(), 0.04f * bar->getContentSize().width, 1e-4f);
    EXPECT_EQ(bar->getFill()->getAnchorPoint(), engine::Vec2(0.f, 0.5f));

    struct Case {
        int current, target;
        float share;
        const char* text;
    };
    for (const Case& c : {Case{0, 100, 0.f, "0/100"}, Case{100, 100, 0.92f, "100/100"},
                          Case{1, 3, 0.92f / 3.f, "1/3"}, Case{7, 7, 0.92f, "7/7"}}) {
        // On the first pass this is "50/100"; it must survive both setters until redraw.
        const std::string before = caption(bar);
        bar->setCurrentValue(c.current);
        bar->setTargetValue(c.target);
        EXPECT_EQ(caption(bar), before) << "setters must not redraw";
        bar->redraw();
        EXPECT_NEAR(fillShare(bar), c.share, 1e-5f) << c.text;
        EXPECT_EQ(caption(bar), c.text);
    }
}

TEST_F(ProgressBarTest, SheetFramesWithoutCaptionAndMissingPictures) {
    ProgressBar* bar = ProgressBar::create("btnbg1off", "coinmini", 3, 4, "", 1.f, false);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getChildByTag(ProgressBar::kCaptionTag), nullptr);
    // 3 / 4 of 0.92 is 0.69.
    EXPECT_NEAR(fillShare(bar), 0.69f, 1e-5f);

    EXPECT_EQ(ProgressBar::create("nosuchframe", "coinmini", 1, 2, "", 1.f, false), nullptr);
    EXPECT_EQ(ProgressBar::create("btnbg1off", "nosuch.png", 1, 2, "", 1.f, false), nullptr);
    // An empty font name just leaves out the caption, but a named font that is missing makes
    // create fail.
    EXPECT_EQ(ProgressBar::create("btnbg1off", "coinmini", 1, 2, "fonts/none.fnt"), nullptr);
}

TEST_F(ProgressBarTest, AZeroTargetDrawsAnEmptyFill) {
    ProgressBar* bar = ProgressBar::create("btnbg1off", "coinmini", 5, 0, "fonts/credits.fnt");
    ASSERT_NE(bar, nullptr);
    // Compared exactly, since dividing 5 by 0 would give no usable scale.
    EXPECT_EQ(fillShare(bar), 0.f);
    EXPECT_EQ(caption(bar), "5/0");
}

}  // namespace
