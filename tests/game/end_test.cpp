/*
 * Plays boards to their end and checks what follows: the result figures, the saved progress, the
 * logged event, the result dialog, the refund for an unplayable board and a second game. The tests
 * tap cards through the fixture and step time by hand with advance(), so the delay between the
 * last match and the dialog is itself part of what is checked. The board's GameResult is the
 * common source: its score and two bonuses make the total that the stored values are compared
 * with.
 */
#include <rapidjson/document.h>

#include "BoardFixture.h"
#include "dialogs/WinDialog.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"

using testsupport::advance;

namespace {

using EndTest = BoardFixture;

TEST_F(EndTest, TheLastPairEndsTheGameBooksItAndHandsTheResultToTheResultDialog) {
    startOffline();
    // An earlier score of 10 under this key gives the game something to beat. The run earns at
    // least 150, so improvedScore comes out true; with no stored score it stays false, as a later
    // test shows.
    engine::UserDefault::getInstance()->setIntegerForKey("011", 10);
    UserProgressManager* progress = UserProgressManager::getInstance();
    // The progress values are read before the game because the game adds to them; the checks below
    // compare differences, not fixed totals.
    const int coins = progress->getProgressValue(21);
    const int played = progress->getProgressValue(19);
    const int trophies = progress->getProgressValue(20);
    const int energy = progress->getProgressValue(22);

    GameDialog* board = openBoard(0, 1, 1);  // 6 pairs, plain
    for (int i = 0; i < 5; ++i)
        matchOnePair(board);
    EXPECT_FALSE(board->isGameEnded());
    // The last pair is tapped by hand instead of through matchOnePair, so that the moments between
    // the match and the dialog can be checked one by one.
    const int a = firstCardLeft(board);
    tapCard(board, a);
    advance(0.6f);
    // The first card is face up by now. Clearing the calls here makes the sound counts below cover
    // the last match alone.
    audio().clearCalls();
    const size_t children = board->getChildrenCount();
    tapCard(board, partnerOf(board, a));
    // A card turns up in about 0.2 s, so the match falls just inside this step. The dialog is due
    // 0.5 s after it: the next step reaches about 0.45 s, the one after it about 0.55 s.
    advance(0.25f);
    EXPECT_TRUE(board->isGameEnded());
    EXPECT_EQ(board->getChildrenCount(), children);  // the final double shows no banner
    EXPECT_EQ(effectsPlayed(55004), 0u);
    const int clock = board->getTimeLeft();
    EXPECT_EQ(holder()->getChildByTag(DialogTag::WinDialog), nullptr);
    advance(0.4f);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::WinDialog), nullptr);
    advance(0.1f);  // the result follows half a second after the last match
    auto* win = dynamic_cast<WinDialog*>(holder()->getChildByTag(DialogTag::WinDialog));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(effectsPlayed(55003), 1u);

    const GameResult& r = board->getResult();
    EXPECT_EQ(r.goodMatches, 6);
    EXPECT_EQ(r.badMatches, 0);
    EXPECT_EQ(r.moves, 6);
    // Six matches in a row count as single, double, triple, quadruple, then single and double
    // again: the streak starts over after the fourth. That gives two doubles, one triple and one
    // quadruple.
    EXPECT_EQ(r.doubleFlips, 2);
    EXPECT_EQ(r.tripleFlips, 1);
    EXPECT_EQ(r.quadroFlips, 1);
    // The clock runs on until the result is worked out half a second later.
    EXPECT_TRUE(r.timeLeft == clock || r.timeLeft == clock - 1) << r.timeLeft << " " << clock;
    EXPECT_GT(r.timeLeft, 0);
    EXPECT_EQ(r.outcomeFlags, 1 | 2 | 4);
    EXPECT_EQ(r.score, 5 * 6 + 20);
    // The last three terms follow the streaks: two doubles at 5, one triple at 10 and one
    // quadruple at 20. The sum is 90.
    EXPECT_EQ(r.extraBonus, 50 + 5 * 2 + 10 + 20);
    EXPECT_EQ(r.timeBonus, 10 + r.timeLeft);
    EXPECT_EQ(r.stars, 3);
    EXPECT_EQ(r.trophies, 2);
    EXPECT_EQ(r.energyReward, 1);
    EXPECT_EQ(r.level, 0);
    EXPECT_TRUE(r.improvedScore);
    EXPECT_EQ(win->getResult().score, r.score);
    EXPECT_EQ(win->getResult().timeBonus, r.timeBonus);
    EXPECT_EQ(win->getResult().stars, r.stars);
    EXPECT_TRUE(board->needsReset());
    // The board's own clock is cleared at the end, while the result keeps the seconds that were
    // left; the time bonus and the event below rely on the kept value.
    EXPECT_EQ(board->getTimeLeft(), 0);

    // Score 50, extra bonus 90 and time bonus 10 plus the seconds left: with 30 s left the total
    // is 180.
    const int total = r.score + r.extraBonus + r.timeBonus;
    EXPECT_EQ(progress->getProgressValue(21), coins + total);
    EXPECT_EQ(progress->getProgressValue(19), played + 1);
    EXPECT_EQ(progress->getProgressValue(20), trophies + 2);
    EXPECT_EQ(progress->getProgressValue(22), energy + 1);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("011", 0), total);

    const testsupport::PlatformCall* event = platform().lastCall("logEvent");
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(event->texts.size(), 2u);
    EXPECT_EQ(event->texts[0], "NameAchievedLevel");
    rapidjson::Document params;
    // The event's second text is a JSON object holding the parameters.
    params.Parse(event->texts[1].c_str());
    ASSERT_TRUE(params.IsObject());
    EXPECT_STREQ(params["ParameterNameLevel"].GetString(), "11");
    EXPECT_EQ(params["total_score"].GetInt(), total);
    EXPECT_EQ(params["good_match"].GetInt(), 6);
    EXPECT_EQ(params["reamining_time"].GetInt(), r.timeLeft);
    // The order of the members is checked too: the level has to be the first one.
    EXPECT_STREQ(params.MemberBegin()->name.GetString(), "ParameterNameLevel");
    ASSERT_FALSE(event->numbers.empty());
    EXPECT_EQ(event->numbers.back(), total);

    // The clock has stopped and the pause button no longer reacts.
    advance(3.f);
    EXPECT_EQ(board->getTimeLeft(), 0);
    testsupport::tap(testsupport::findByTagPath(board, {NodeTag::DialogPanel, 20002}));
    advance(1.f);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::PauseDialog), nullptr);
}

// Pause pressed while the last pair turns: the game's end closes the pause pop-up, so the
// result opens over the board alone, and leaving to the menu leaves no shade behind.
TEST_F(EndTest, PausePressedWhileTheLastPairTurnsLeavesNoPausePopUpOrShadeBehind) {
    startOffline();
    // Counts the shades by their tag among the holder's direct children, so a shade left over from
    // a closed pop-up shows up as one too many.
    auto shades = [this] {
        int n = 0;
        for (engine::Node* child : holder()->getChildren())
            n += child->getTag() == NodeTag::PopUpShade ? 1 : 0;
        return n;
    };
    GameDialog* board = openBoard(0, 1, 1);
    for (int i = 0; i < 5; ++i)
        matchOnePair(board);
    const int a = firstCardLeft(board);
    tapCard(board, a);
    advance(0.6f);
    tapCard(board, partnerOf(board, a));
    // No time passes between the two taps, so the last card is still turning when the pause button
    // is pressed.
    testsupport::tap(testsupport::findByTagPath(board, {NodeTag::DialogPanel, 20002}));
    advance(3.f);
    auto* win = dynamic_cast<WinDialog*>(holder()->getChildByTag(DialogTag::WinDialog));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::PauseDialog), nullptr);
    // The one shade left belongs to the result dialog.
    EXPECT_EQ(shades(), 1);

    testsupport::tap(win->getPanel()->getChildByTag(WinDialog::kMenuButton));
    advance(2.f);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::WinDialog), nullptr);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::GameDialog), nullptr);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::PauseDialog), nullptr);
    EXPECT_EQ(shades(), 0);
}

// A board whose sheet gives no pair does not stay open empty, never to end: it closes at once
// and gives back the energy the game cost.
TEST_F(EndTest, ABoardWithoutAPairClosesAndGivesTheEnergyBack) {
    startOffline();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    ASSERT_TRUE(files->createDirectory(files->getWritablePath() + "sheets"));
    // The file exists but holds no frames that could be read, so the set has no faces to make a
    // pair from.
    ASSERT_TRUE(files->writeStringToFile("not a property list",
                                         files->getWritablePath() + "sheets/set1.plist"));
    CoinsManager* coins = CoinsManager::getInstance();
    const int energy = coins->getEnergy();
    GameDialog* board = openBoard(1, 1, 1);  // the fixture's game costs 1
    ASSERT_NE(board, nullptr);
    advance(1.f);
    // The check goes through the holder because the board has been removed by now and its pointer
    // must not be used.
    EXPECT_EQ(holder()->getChildByTag(DialogTag::GameDialog), nullptr);
    // The fixture opens the board without taking the energy first, so the refund shows as one more
    // than before.
    EXPECT_EQ(coins->getEnergy(), energy + 1);
}

TEST_F(EndTest, AGameFinishedAfterTheClockRanOutHasNoTimeBonusAndAFirstScoreIsNoImprovement) {
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);
    // One miss is enough to lose the third star and one of the two trophies that a faultless game
    // in time earns.
    missOnce(board);
    advance(40.f);  // past the 35 s limit
    // The board stays playable after the clock reaches zero; all six pairs can still be matched.
    for (int i = 0; i < 6; ++i)
        matchOnePair(board);
    advance(1.f);
    const GameResult& r = board->getResult();
    EXPECT_EQ(r.timeLeft, 0);
    // The fixed 10 points of the time bonus are lost along with the seconds.
    EXPECT_EQ(r.timeBonus, 0);
    EXPECT_EQ(r.outcomeFlags, 4);
    EXPECT_EQ(r.stars, 2);  // 1 bad in 6 good is 17 %, inside the two-star grade
    EXPECT_EQ(r.trophies, 1);
    EXPECT_FALSE(r.improvedScore);
    const int total = r.score + r.extraBonus + r.timeBonus;
    // A first score is stored even though it does not count as an improvement.
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("011", 0), total);
}

TEST_F(EndTest, PlayingAgainLaysOutAFreshBoardOfTheSameSetAndMode) {
    startOffline();
    GameDialog* board = openBoard(0, 1, 1);
    for (int i = 0; i < 6; ++i)
        matchOnePair(board);
    advance(1.f);
    ASSERT_TRUE(board->isGameEnded());
    audio().clearCalls();
    board->setStates(DialogState::Unhide, DialogState::Show);
    board->setPositions(DialogPosition::Current, DialogPosition::Current);
    // The same board object is used again: the reset flag is set before run(), and the finished
    // game is replaced by a new layout.
    board->setNeedReset(true);
    board->run();
    advance(1.f);
    EXPECT_EQ(effectsPlayed(55018), 1u);
    EXPECT_FALSE(board->isGameEnded());
    EXPECT_EQ(board->getCardsLeft(), 12);
    EXPECT_EQ(board->getBoard()->getChildrenCount(), 12u);
    EXPECT_EQ(board->getResult().goodMatches, 0);
    EXPECT_EQ(board->getResult().timeLimit, 35);
    EXPECT_EQ(board->getResult().difficulty, 1);
    EXPECT_EQ(board->getBadMatchAllowance(), 6);
    // One second has passed since run(), so the new clock may show 35 or 34.
    EXPECT_LE(board->getTimeLeft(), 35);
    EXPECT_GE(board->getTimeLeft(), 34);
}

}  // namespace
