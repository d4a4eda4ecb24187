// The player's side of the daily board: one scored try a day whatever the clock does, the
// streak of days played in a row, and the text the result shares.

#include <gtest/gtest.h>

#include <string>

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
        {"the real next day, used up while only the device's clock is known", 20813, false},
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

// A waiting result survives a restart (it is stored) and goes only once an answer is final:
// taken, or refused by the backend's own verified answer. Server errors, a gateway's page, too
// many requests, no connection and answers that do not verify leave it waiting.
TEST_F(DailyPendingTest, AWaitingResultStaysUntilTheBackendTakesOrRefusesIt) {
    DailySubmission out;
    EXPECT_FALSE(loadPendingDailySubmission(out));
    DailySubmission submission;
    submission.day = 20811;
    submission.play = {18, 3, 65, 2, 1, 0};
    struct Answer {
        const char* what;
        int code;
        std::string body;
        bool verified;
        DailySubmitOutcome outcome;
    };
    const Answer answers[] = {
        {"no connection", -117, "", false, DailySubmitOutcome::Retry},
        {"timed out", -118, "", false, DailySubmitOutcome::Retry},
        {"maintenance", -503, "", false, DailySubmitOutcome::Retry},
        {"hash mismatch", -1, "", false, DailySubmitOutcome::Retry},
        {"500", -115, R"({"error":-500,"message":"storage failure"})", true,
         DailySubmitOutcome::Retry},
        {"502 from a gateway", -115, "<html>Bad Gateway</html>", false, DailySubmitOutcome::Retry},
        {"429", -115, R"({"error":-429})", true, DailySubmitOutcome::Retry},
        {"a refusal that does not verify", -115, R"({"error":-400})", false,
         DailySubmitOutcome::Retry},
        {"refused as impossible", -115, R"({"error":-400,"message":"fewer moves than pairs"})",
         true, DailySubmitOutcome::Refused},
        {"refused: another result of the day", -115, R"({"error":-409})", true,
         DailySubmitOutcome::Refused},
        {"taken", 0, R"({"error":0,"data":{"place":1,"players":1}})", true,
         DailySubmitOutcome::Taken},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.what);
        savePendingDailySubmission(submission);
        const DailySubmitOutcome outcome =
            dailySubmitOutcome(answer.code, answer.body, answer.verified);
        EXPECT_EQ(outcome, answer.outcome);
        settlePendingDailySubmission(outcome);
        const bool kept = answer.outcome == DailySubmitOutcome::Retry;
        ASSERT_EQ(loadPendingDailySubmission(out), kept);
        if (kept) {
            EXPECT_EQ(out.day, 20811);
            EXPECT_EQ(out.play.moves, 18);
            EXPECT_EQ(out.play.badMatches, 3);
            EXPECT_EQ(out.play.timePlayed, 65);
            EXPECT_EQ(out.play.doubleFlips, 2);
            EXPECT_EQ(out.play.tripleFlips, 1);
        }
    }
}

TEST(DailyTries, RetriesWaitLongerEachTimeAndEndAnHourAfterTheDay) {
    const int waits[][2] = {{1, 5}, {2, 10}, {3, 20}, {4, 40}, {6, 160}, {7, 300}, {50, 300}};
    for (const auto& w : waits)
        EXPECT_EQ(dailyRetryWait(w[0]), w[1]) << w[0];
    const int64_t nextMidnight = (20811 + 1) * int64_t{86400};
    EXPECT_TRUE(dailySubmissionOpen(20811, 20811 * int64_t{86400}));
    EXPECT_TRUE(dailySubmissionOpen(20811, nextMidnight + 3599));
    EXPECT_FALSE(dailySubmissionOpen(20811, nextMidnight + 3600));
}

// A try scored offline with the clock set ahead blocks the days up to it only while the
// backend's day is unknown; once it is known, a scored day later than it is not trusted.
TEST_F(DailyPendingTest, AScoredDayAheadOfTheBackendsDayIsNotTrusted) {
    EXPECT_TRUE(claimStoredScoredTry(20820, -1));      // offline, the clock ahead
    EXPECT_FALSE(claimStoredScoredTry(20813, -1));     // still offline: the device's word
    EXPECT_TRUE(claimStoredScoredTry(20813, 20813));   // online: today is the backend's
    EXPECT_FALSE(claimStoredScoredTry(20813, 20813));  // and only once
    EXPECT_EQ(loadDailyTryRecord().lastScoredDay, 20813);
    // A day the backend already has is kept as it was.
    EXPECT_FALSE(claimStoredScoredTry(20812, 20813));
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

TEST(DailyShareText, TheMemoryGradeFollowsTheStarsAndTheOtherLinesStay) {
    DailyShare share;
    share.date = "2026-12-24";
    share.stars = 3;
    share.moves = 16;
    share.seconds = 83;
    share.turns = {false, true, true};
    share.streak = 2;
    const std::string without = dailyShareText(share);
    const struct {
        int grade;
        std::string line;
    } cases[] = {{87, "🧠 87\n"}, {0, "🧠 0\n"}, {100, "🧠 100\n"}, {140, "🧠 100\n"}};
    for (const auto& c : cases) {
        share.grade = c.grade;
        const std::string text = dailyShareText(share);
        EXPECT_EQ(text,
                  "Paw Pairs 2026-12-24\n"
                  "⭐⭐⭐ 🃏 16 ⏱️ 01:23\n" +
                      c.line +
                      "⬜🟩🟩\n"
                      "🔥 2")
            << c.grade;
        // Taking the grade's line out gives the text without a grade.
        std::string rest = text;
        rest.erase(rest.find(c.line), c.line.size());
        EXPECT_EQ(rest, without) << c.grade;
    }
}

TEST(DailyShareText, StarsStayWithinThreeAndNoTurnsGiveNoGrid) {
    DailyShare share;
    share.date = "2026-01-01";
    share.stars = 5;
    share.streak = 1;
    EXPECT_EQ(dailyShareText(share), "Paw Pairs 2026-01-01\n⭐⭐⭐ 🃏 0 ⏱️ 00:00\n🔥 1");
}

}  // namespace
