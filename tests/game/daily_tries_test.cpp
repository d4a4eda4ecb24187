// The player's side of the daily board: one scored try a day whatever the clock does, the
// streak of days played in a row, and the text the result shares.

#include <gtest/gtest.h>

#include "game/DailyShareText.h"
#include "game/DailyTries.h"
#include "tests/support/Harness.h"

namespace {

TEST(DailyTries, OneScoredTryADayAlsoWhenTheClockMoves) {
    DailyTryRecord record;
    struct Step {
        const char* what;
        int64_t day;
        bool scored;
    };
    const Step steps[] = {
        {"first try of the day", 20811, true},
        {"second try the same day", 20811, false},
        {"clock moved back a day", 20810, false},
        {"clock moved back a year", 20811 - 365, false},
        {"the next day", 20812, true},
        {"back to the day before", 20811, false},
        {"clock moved forward", 20820, true},
        {"the real next day, now used up", 20813, false},
    };
    for (const Step& step : steps)
        EXPECT_EQ(claimScoredTry(record, step.day), step.scored) << step.what;
    EXPECT_EQ(record.lastScoredDay, 20820);
}

TEST(DailyTries, TheStreakCountsDaysInARow) {
    DailyTryRecord record;
    EXPECT_EQ(streakOn(record, 20811), 0);
    countStreakDay(record, 20811);
    EXPECT_EQ(streakOn(record, 20811), 1);
    countStreakDay(record, 20812);
    countStreakDay(record, 20812);  // a day counts once
    EXPECT_EQ(streakOn(record, 20812), 2);
    EXPECT_EQ(streakOn(record, 20813), 2);  // today not played yet: still standing
    EXPECT_EQ(streakOn(record, 20814), 0);  // a whole day missed
    countStreakDay(record, 20814);
    EXPECT_EQ(record.streak, 1);
}

class DailyPendingTest : public testsupport::EngineFixture {};

// A waiting result survives a restart (it is stored) and goes only once an answer is final.
TEST_F(DailyPendingTest, AWaitingResultStaysUntilTheBackendAnswersIt) {
    DailySubmission out;
    EXPECT_FALSE(loadPendingDailySubmission(out));
    DailySubmission submission;
    submission.day = 20811;
    submission.play = {18, 3, 65, 2, 1, 0};
    struct Answer {
        int code;
        bool kept;
    };
    const Answer answers[] = {{-117, true}, {-118, true},  {-503, true},
                              {-1, true},   {-115, false}, {0, false}};
    for (const Answer& answer : answers) {
        savePendingDailySubmission(submission);
        settlePendingDailySubmission(answer.code);
        ASSERT_EQ(loadPendingDailySubmission(out), answer.kept) << answer.code;
        if (answer.kept) {
            EXPECT_EQ(out.day, 20811);
            EXPECT_EQ(out.play.moves, 18);
            EXPECT_EQ(out.play.badMatches, 3);
            EXPECT_EQ(out.play.timePlayed, 65);
            EXPECT_EQ(out.play.doubleFlips, 2);
            EXPECT_EQ(out.play.tripleFlips, 1);
        }
    }
}

TEST(DailyShareText, AKnownGameGivesItsText) {
    DailyShare share;
    share.date = "2026-12-24";
    share.stars = 2;
    share.moves = 18;
    share.seconds = 65;
    // 15 pairs and 3 misses.
    share.turns = {true, false, true, true,  true, false, true, true, true,
                   true, true,  true, false, true, true,  true, true, true};
    share.streak = 4;
    EXPECT_EQ(dailyShareText(share),
              "Paw Pairs 2026-12-24\n"
              "⭐⭐☆ 🃏 18 ⏱️ 01:05\n"
              "🟩⬜🟩🟩🟩\n"
              "⬜🟩🟩🟩🟩\n"
              "🟩🟩⬜🟩🟩\n"
              "🟩🟩🟩\n"
              "🔥 4");
}

TEST(DailyShareText, StarsStayWithinThreeAndNoTurnsGiveNoGrid) {
    DailyShare share;
    share.date = "2026-01-01";
    share.stars = 5;
    share.streak = 1;
    EXPECT_EQ(dailyShareText(share), "Paw Pairs 2026-01-01\n⭐⭐⭐ 🃏 0 ⏱️ 00:00\n🔥 1");
}

}  // namespace
