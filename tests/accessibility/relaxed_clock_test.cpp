#include <gtest/gtest.h>

#include <algorithm>

#include "dialogs/WinDialog.h"
#include "engine/scene/Label.h"
#include "framework/Pref.h"
#include "game/GameResult.h"
#include "tests/game/BoardFixture.h"

using testsupport::advance;

namespace {

// The same flawless 3 x 4 game, once on the usual clock and once on the relaxed one.
class RelaxedClockTest : public BoardFixture, public ::testing::WithParamInterface<bool> {};

std::string clockText(GameDialog* board) {
    engine::Node* bar = board->getChildByTag(1);
    engine::Node* icon = bar ? bar->getChildByTag(3) : nullptr;
    auto* label = icon ? dynamic_cast<engine::Label*>(icon->getChildByTag(1)) : nullptr;
    return label ? label->getString() : "";
}

}  // namespace

TEST_P(RelaxedClockTest, TheRelaxedClockNeitherCountsNorPaysAndTheResultSaysSo) {
    const bool relaxed = GetParam();
    Pref::getInstance()->setRelaxedClock(relaxed);
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);
    ASSERT_NE(board, nullptr);
    const int limit = board->getResult().timeLimit;
    ASSERT_GT(limit, 0);

    // Long past the time limit, the board still plays.
    advance(static_cast<float>(limit) + 20.f);
    if (relaxed) {
        EXPECT_EQ(board->getTimeLeft(), limit);
        EXPECT_EQ(clockText(board), "Relaxed");
    } else {
        EXPECT_LT(board->getTimeLeft(), 0);
    }
    EXPECT_FALSE(board->isGameEnded());
    for (int i = 0; i < 6; ++i)
        matchOnePair(board);
    advance(1.f);
    auto* win = dynamic_cast<WinDialog*>(holder()->getChildByTag(DialogTag::WinDialog));
    ASSERT_NE(win, nullptr);
    const GameResult& result = win->getResult();
    EXPECT_EQ(result.relaxedClock, relaxed);
    EXPECT_EQ(result.timeBonus, 0);  // ran out, or relaxed: no bonus either way
    EXPECT_EQ(result.outcomeFlags & OutcomeFlag::TimeLeft, 0);
    EXPECT_EQ(result.outcomeFlags & OutcomeFlag::NoBadMatch, OutcomeFlag::NoBadMatch);
    EXPECT_GT(result.score, 0);  // coins as usual

    advance(9.f);
    // The statistics row: the watch says "Relaxed" instead of seconds.
    std::vector<std::string> texts = testsupport::visibleTexts(win);
    const bool saysRelaxed = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("Relaxed") != std::string::npos;
    });
    EXPECT_EQ(saysRelaxed, relaxed);
}

// With time left over the usual clock pays its bonus and a star; the relaxed one never does.
TEST_P(RelaxedClockTest, AQuickGamePaysTheTimeBonusOnlyOnTheUsualClock) {
    const bool relaxed = GetParam();
    Pref::getInstance()->setRelaxedClock(relaxed);
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);
    ASSERT_NE(board, nullptr);
    for (int i = 0; i < 6; ++i)
        matchOnePair(board);
    advance(1.f);
    auto* win = dynamic_cast<WinDialog*>(holder()->getChildByTag(DialogTag::WinDialog));
    ASSERT_NE(win, nullptr);
    const GameResult& result = win->getResult();
    if (relaxed) {
        EXPECT_EQ(result.timeBonus, 0);
        EXPECT_EQ(result.outcomeFlags & OutcomeFlag::TimeLeft, 0);
    } else {
        EXPECT_GT(result.timeBonus, 0);
        EXPECT_EQ(result.outcomeFlags & OutcomeFlag::TimeLeft, OutcomeFlag::TimeLeft);
    }
}

INSTANTIATE_TEST_SUITE_P(Clock, RelaxedClockTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Relaxed" : "Usual"; });
