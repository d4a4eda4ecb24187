// The profile's Progress page after real games: two games on the small board are played through
// touches, one with known slips, and the page's plots, newest values and forgotten pets are read
// off it; the tabs and the board sizes are reached by keyboard and controller, and the plots
// rise only when motion is not to be spared.

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "BoardFixture.h"
#include "content/TextIds.h"
#include "content/Translation.h"
#include "dialogs/FocusNavigator.h"
#include "dialogs/ProfileDialog.h"
#include "dialogs/ProgressPage.h"
#include "dialogs/WinDialog.h"
#include "engine/scene/Label.h"
#include "framework/NodeTags.h"
#include "framework/Pref.h"
#include "widgets/LinePlot.h"

using testsupport::advance;

namespace {

class ProgressPageTest : public BoardFixture {
protected:
    // Plays a 3 x 4 game: with `slips`, one first-sight miss and two known slips on a and b
    // first; then every pair. Returns the result's memory grade.
    int playGame(bool slips) {
        GameDialog* board = openBoard(0, 1, 1);
        EXPECT_NE(board, nullptr);
        if (!board)
            return -1;
        if (slips) {
            const int a = firstCardLeft(board);
            const int b = strangerOf(board, a);
            const int partner = partnerOf(board, a);
            for (auto [first, second] : {std::pair{a, b}, {partner, b}, {partner, b}}) {
                tapCard(board, first);
                advance(0.6f);
                tapCard(board, second);
                advance(1.1f);
            }
        }
        while (firstCardLeft(board) != -1)
            matchOnePair(board);
        advance(2.f);
        auto* win = dynamic_cast<WinDialog*>(holder()->getChildByTag(DialogTag::WinDialog));
        EXPECT_NE(win, nullptr);
        const int grade = win ? win->getMemoryReview().grade : -1;
        holder()->removeAllChildren();
        advance(0.1f);
        return grade;
    }

    ProfileDialog* openProfile() {
        auto* profile = ProfileDialog::create(
            mainLayer(), dialogCallback(&HelloWorld::processDialogCalls), DialogTag::ProfileDialog);
        if (!profile)
            return nullptr;
        profile->setShowContent(ProfileDialog::kStatsPage);
        profile->setStates(DialogState::Show, DialogState::Show);
        profile->setPositions(DialogPosition::Right, DialogPosition::Origin);
        profile->run();
        advance(2.f);
        return profile;
    }

    FocusNavigator* focus() {
        return dynamic_cast<FocusNavigator*>(mainLayer()->getChildByTag(NodeTag::FocusNavigator));
    }

    // Moves the focus ring with `next` until it is on `wanted`.
    bool stepTo(engine::Node* wanted, const std::function<void()>& next) {
        FocusNavigator* f = focus();
        for (size_t i = 0; f && i <= f->focusTargets().size() + 1; ++i) {
            if (f->getFocused() == wanted)
                return true;
            next();
            testsupport::advanceFrames(1);
        }
        return false;
    }

    static LinePlot* plot(ProgressPage* page, int tag) {
        engine::Node* row = page->getChildByTag(ProgressPage::kPlotRowTag + tag);
        return row ? dynamic_cast<LinePlot*>(row->getChildByTag(tag)) : nullptr;
    }

    static std::string text(engine::Node* node) {
        auto* label = dynamic_cast<engine::Label*>(node);
        return label ? label->getString() : "<no label>";
    }
};

TEST_F(ProgressPageTest, PlayedGamesAreReadOffThePlots) {
    startOffline();
    const int slipped = playGame(true);
    const int clean = playGame(false);
    EXPECT_LT(slipped, 100);
    EXPECT_EQ(clean, 100);

    ProfileDialog* profile = openProfile();
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(focus(), nullptr);
    engine::Node* header = profile->getChildByTag(NodeTag::DialogPanel);
    ASSERT_NE(header, nullptr);
    // The keyboard reaches the Progress tab and presses it.
    ASSERT_TRUE(stepTo(header->getChildByTag(ButtonTag::Progress),
                       [] { testsupport::pressKey(SDLK_TAB); }));
    testsupport::pressKey(SDLK_RETURN);
    advance(1.f);
    EXPECT_EQ(profile->getShowContent(), ProfileDialog::kProgressPage);
    EXPECT_TRUE(profile->getProgressContent()->isVisible());
    EXPECT_FALSE(profile->getStatsContent()->isVisible());

    ProgressPage* page = profile->getProgressPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getBoardSize(), 1);  // the board of the newest game
    LinePlot* grades = plot(page, ProgressPage::kGradePlotTag);
    LinePlot* slips = plot(page, ProgressPage::kSlipsPlotTag);
    LinePlot* times = plot(page, ProgressPage::kTimePlotTag);
    ASSERT_NE(grades, nullptr);
    ASSERT_NE(slips, nullptr);
    ASSERT_NE(times, nullptr);
    EXPECT_EQ(grades->getValues(), (std::vector<double>{double(slipped), 100.0}));
    EXPECT_EQ(slips->getValues(), (std::vector<double>{2.0, 0.0}));
    ASSERT_EQ(times->getValues().size(), 2u);
    // The newest values stand beside the titles, written as the game writes them.
    EXPECT_EQ(text(grades->getChildByTag(LinePlot::kLatestTag)), "100");
    EXPECT_EQ(text(slips->getChildByTag(LinePlot::kLatestTag)), "0");
    EXPECT_EQ(text(grades->getChildByTag(LinePlot::kTitleTag)),
              Translation::text(TextId::MemoryGrade));
    // The slips' axis: 0 to 2 in whole steps, the games axis 1 and 2.
    EXPECT_EQ(text(slips->getChildByTag(LinePlot::kValueTicks)), "0");
    EXPECT_EQ(text(slips->getChildByTag(LinePlot::kValueTicks + 2)), "2");
    EXPECT_EQ(slips->getChildByTag(LinePlot::kValueTicks + 3), nullptr);
    EXPECT_EQ(text(slips->getChildByTag(LinePlot::kGameTicks + 1)), "2");
    // The slipping game's dot stands on the top tick, the clean one on the axis.
    const engine::Rect area = slips->getPlotArea();
    EXPECT_NEAR(slips->getPoints()[0].y, area.getMaxY(), 0.5f);
    EXPECT_NEAR(slips->getPoints()[1].y, area.getMinY(), 0.5f);

    // The two forgotten pets, twice each, with their pictures.
    engine::Node* forgotten = page->getChildByTag(ProgressPage::kForgottenTag);
    ASSERT_NE(forgotten, nullptr);
    EXPECT_EQ(text(forgotten->getChildByTag(ProgressPage::kRowTitleTag)),
              Translation::text(TextId::ForgottenMost));
    for (int i = 0; i < 2; ++i) {
        engine::Node* pet = forgotten->getChildByTag(ProgressPage::kPetTag + i);
        ASSERT_NE(pet, nullptr) << i;
        EXPECT_EQ(text(pet->getChildByTag(ProgressPage::kPetCountTag)), "x2") << i;
    }
    EXPECT_EQ(forgotten->getChildByTag(ProgressPage::kPetTag + 2), nullptr);

    // A controller picks the 4 x 5 board: no game there yet, said in one line and no plot.
    ASSERT_TRUE(stepTo(page->getChildByTag(ProgressPage::kFirstSizeButton + 1), [] {
        testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    }));
    testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_A);
    advance(0.2f);
    EXPECT_EQ(page->getBoardSize(), 2);
    EXPECT_EQ(text(page->getChildByTag(ProgressPage::kNoteTag)),
              Translation::text(TextId::NoProgressGames));
    EXPECT_EQ(plot(page, ProgressPage::kGradePlotTag), nullptr);
    EXPECT_EQ(page->getChildByTag(ProgressPage::kForgottenTag), nullptr);
}

TEST_F(ProgressPageTest, ThePlotsRiseOnlyWhenMotionIsNotSpared) {
    startOffline();
    playGame(false);
    for (bool reduce : {false, true}) {
        Pref::getInstance()->setReduceMotion(reduce);
        ProfileDialog* profile = openProfile();
        ASSERT_NE(profile, nullptr);
        profile->showContent(ProfileDialog::kProgressPage);
        profile->refreshProgress();
        // With one game a line says so above the plots, and the one dot stands in the middle.
        ProgressPage* page = profile->getProgressPage();
        EXPECT_EQ(text(page->getChildByTag(ProgressPage::kNoteTag)),
                  Translation::text(TextId::OneProgressGame));
        LinePlot* grades = plot(page, ProgressPage::kGradePlotTag);
        ASSERT_NE(grades, nullptr);
        EXPECT_NEAR(grades->getPoints()[0].x, grades->getPlotArea().getMidX(), 0.5f);
        engine::Node* series = grades->getChildByTag(LinePlot::kSeriesTag);
        ASSERT_NE(series, nullptr);
        if (reduce) {
            EXPECT_EQ(series->getScaleY(), 1.f);
            EXPECT_EQ(series->getNumberOfRunningActions(), 0);
        } else {
            EXPECT_LT(series->getScaleY(), 0.5f);
            EXPECT_EQ(series->getNumberOfRunningActions(), 1);
            advance(LinePlot::kRiseSeconds + 0.1f);
            EXPECT_EQ(series->getScaleY(), 1.f);
        }
        profile->removeFromParent();
        advance(0.1f);
    }
}

}  // namespace
