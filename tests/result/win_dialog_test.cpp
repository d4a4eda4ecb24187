/*
 * Drives the result dialog with hand-made game results and checks its tally, stars, texts and
 * buttons. A test takes the full-score result, changes the fields it is about and hands it to the
 * show helper, which opens the dialog in the holder. The tests then move the clock on, often until
 * the tally reaches a numbered stage, and read counters, sprites and labels from the panel by tag.
 * Stages have to be awaited in rising order, because waiting for one already passed returns at
 * once. Energy, language and the message table are shared outside the dialog, so tests set them
 * before it opens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "ResultFixture.h"
#include "content/GameData.h"
#include "content/SndProcessor.h"
#include "content/Translation.h"
#include "dialogs/GameDialog.h"
#include "dialogs/WinDialog.h"
#include "economy/CoinsManager.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "framework/ZunUtils.h"
#include "widgets/LabelCounter.h"

using testsupport::advance;

namespace {

class WinDialogTest : public resulttest::ResultFixture {
protected:
    // The three score parts add up to the final total: 50 + 86 + 29 = 165. Tests that change a
    // part must change the totals they expect.
    static GameResult threeStarResult() {
        GameResult r;
        r.goodMatches = 6;
        r.badMatches = 0;
        r.timeLeft = 17;
        r.score = 50;
        r.extraBonus = 86;
        r.timeBonus = 29;
        r.stars = 3;
        r.trophies = 7;
        r.energyReward = 3;
        r.level = 0;
        r.energyCost = 1;
        return r;
    }

    // The result is handed over before run(), so the dialog already has its numbers when it
    // starts.
    WinDialog* show(const GameResult& result) {
        WinDialog* win = WinDialog::create(target(), callback(), DialogTag::WinDialog);
        win->setResult(result);
        win->setStates(DialogState::Show, DialogState::Show);
        win->setPositions(DialogPosition::Right, DialogPosition::Origin);
        win->run();
        return win;
    }
    // Looks the dialog up afresh on each call, so it gives null once the dialog has left the
    // holder. The helpers that read the panel dereference it unchecked and need the dialog still
    // open.
    WinDialog* win() const {
        return dynamic_cast<WinDialog*>(holder()->getChildByTag(DialogTag::WinDialog));
    }
    LabelCounter* counter(int tag) const {
        return dynamic_cast<LabelCounter*>(win()->getPanel()->getChildByTag(tag));
    }
    // A star counts as lit when its sprite holds the very frame object cached under "star"; a
    // missing sprite reads as unlit.
    bool starLit(int index) const {
        auto* place = dynamic_cast<engine::Sprite*>(
            win()->getPanel()->getChildByTag(WinDialog::kStarTags[index]));
        return place && place->getSpriteFrame() ==
                            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("star");
    }
    // Advances frame by frame until the tally reaches the stage (at most 20 s); the seconds taken.
    float runUntilStage(int stage) {
        float waited = 0.f;
        // Ends when the stage is reached, the dialog is gone or 20 s have passed, so a tally that
        // stalls shows as a result of about 20 instead of a hang.
        while (win() && win()->getTallyStep() < stage && waited < 20.f) {
            advance(1.f / 60.f);
            waited += 1.f / 60.f;
        }
        return waited;
    }
    // Matches by substring, so a directory or extension around the sound's name in the recorded
    // path does not matter.
    int effectPlays(int soundId) {
        int n = 0;
        for (const auto& call : audio().calls())
            if (call.op == engine::AudioCall::Op::PlayEffect &&
                call.path.find(getSndName(soundId)) != std::string::npos)
                ++n;
        return n;
    }
};

TEST_F(WinDialogTest, TheTallyCountsEachPartIntoTheTotalThenShowsStarsAndRewards) {
    show(threeStarResult());
    ASSERT_EQ(runUntilStage(1) < 20.f, true);
    // The fixture records notifications from its set-up on, so exactly one sync request has gone
    // out by the first stage.
    EXPECT_EQ(std::count(notifications.begin(), notifications.end(), NotificationName::ForceSync),
              1);
    // Stage 1 starts on the total's arrival at the score.
    runUntilStage(2);
    // At stage 2 the score is in the total and the value counter stands at 0 for the next part.
    EXPECT_EQ(counter(WinDialog::kTotalTag)->getCurrentCount(), 50);
    EXPECT_EQ(counter(WinDialog::kValueTag)->getCurrentCount(), 0);
    runUntilStage(4);
    // By stage 4 the extra bonus has joined the score, giving 136; the time bonus of 29 is still
    // to come.
    EXPECT_EQ(counter(WinDialog::kTotalTag)->getCurrentCount(), 50 + 86);
    EXPECT_TRUE(win()->getPanel()->getChildByTag(WinDialog::kGlowTag)->isVisible());
    runUntilStage(6);
    EXPECT_EQ(counter(WinDialog::kTotalTag)->getCurrentCount(), 165);
    runUntilStage(WinDialog::kTallyDone);
    advance(2.f);
    EXPECT_EQ(counter(WinDialog::kTotalTag)->getString(), "165");
    EXPECT_EQ(win()->getTallyTotal(), 165);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(starLit(i)) << i;
    EXPECT_EQ(effectPlays(55010), 1);
    EXPECT_EQ(effectPlays(55011), 1);
    EXPECT_EQ(effectPlays(55012), 1);

    // The message comes from the three-star column of the message table.
    std::set<std::string> column;
    // Column 3 belongs to three stars; shorter rows have no such cell and are passed over.
    for (const auto& row : GameData::kqWinText)
        if (row.size() > 3)
            column.insert(row[3].asString());
    auto* message =
        dynamic_cast<engine::Label*>(win()->getPanel()->getChildByTag(WinDialog::kMessageTag));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(column.count(message->getString())) << message->getString();

    // Collected as a set, so the order of the panel's children does not matter: 7 trophies and 3
    // energy.
    std::set<std::string> rewards;
    for (engine::Node* child : win()->getPanel()->getChildren())
        if (child->getTag() == WinDialog::kRewardTag)
            rewards.insert(dynamic_cast<engine::Label*>(child)->getString());
    EXPECT_EQ(rewards, (std::set<std::string>{"7 ", "+3 "}));
    EXPECT_FLOAT_EQ(counter(WinDialog::kTotalTag)->getScale(), 1.1f);
}

// From the first star to the rewards: one 0.396 s wait per further star, then 0.33 s.
TEST_F(WinDialogTest, StarsWaitOnlyForTheStarsThereAre) {
    for (int stars : {0, 1, 3}) {
        SCOPED_TRACE(stars);
        GameResult r = threeStarResult();
        r.stars = stars;
        show(r);
        // The time up to the first star is thrown away; the next call counts from zero and
        // measures just the stretch under test.
        runUntilStage(8);
        const float waited = runUntilStage(WinDialog::kTallyDone);
        // Zero or one star gives 0.33 s, three give 0.33 + 2 x 0.396 = 1.122 s. The tolerance of
        // 0.05 s is three frames of the stepping loop.
        const float expected = 0.33f + (stars > 1 ? (stars - 1) * 0.396f : 0.f);
        EXPECT_NEAR(waited, expected, 0.05f);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(starLit(i), i < stars) << i;
        // The next round opens a dialog under the same tag, so this one must be gone for the
        // lookup to find the new one.
        win()->removeFromParent();
        advance(0.1f);
    }
}

TEST_F(WinDialogTest, AnEmptyMessageTableLeavesTheMessageEmpty) {
    // Emptied before the dialog opens, so there is no row to pick a message from.
    GameData::kqWinText.clear();
    show(threeStarResult());
    runUntilStage(2);
    auto* message =
        dynamic_cast<engine::Label*>(win()->getPanel()->getChildByTag(WinDialog::kMessageTag));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getString(), "");
}

TEST_F(WinDialogTest, AnImprovedScoreGetsTheStamp) {
    GameResult r = threeStarResult();
    r.improvedScore = true;
    show(r);
    runUntilStage(3);
    EXPECT_NE(win()->getPanel()->getChildByTag(WinDialog::kStampTag), nullptr);
}

TEST_F(WinDialogTest, PlayAgainIsGreyWithoutEnoughEnergy) {
    // Drains whatever the player has, so the single unit added below leaves exactly 1 against a
    // cost of 2.
    CoinsManager::getInstance()->substractEnergy(CoinsManager::getInstance()->getEnergy());
    GameResult r = threeStarResult();
    r.energyCost = 2;
    CoinsManager::getInstance()->addEnergy(1);
    show(r);
    advance(2.f);
    auto* again = dynamic_cast<engine::ui::Button*>(
        win()->getPanel()->getChildByTag(WinDialog::kAgainButton));
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isBright());
    // Tapping the grey button must change nothing: the energy stays at 1 and the dialog stays
    // open.
    testsupport::tap(again);
    advance(1.f);
    EXPECT_EQ(CoinsManager::getInstance()->getEnergy(), 1);
    EXPECT_NE(win(), nullptr);
}

TEST_F(WinDialogTest, PlayAgainSpendsTheEnergyAndResetsTheBoard) {
    auto* board = GameDialog::create(target(), callback(), DialogTag::GameDialog);
    board->setGameSettings(0, 1, 1, 1);
    // Cleared first, so a set flag at the end can come only from what follows.
    board->setNeedReset(false);
    const int energy = CoinsManager::getInstance()->getEnergy();
    ASSERT_GE(energy, 1);
    show(threeStarResult());
    runUntilStage(WinDialog::kTallyDone);
    advance(1.f);
    testsupport::tap(win()->getPanel()->getChildByTag(WinDialog::kAgainButton));
    // Energy and reset flag are checked straight after the tap, before any time passes; the
    // closing of the dialog needs the 2 s below.
    EXPECT_EQ(CoinsManager::getInstance()->getEnergy(), energy - 1);
    EXPECT_TRUE(board->needsReset());
    advance(2.f);
    EXPECT_EQ(win(), nullptr);
    // The same board object must still be in the holder, shown again and not replaced by a new
    // one.
    EXPECT_EQ(holder()->getChildByTag(DialogTag::GameDialog), board);
    EXPECT_EQ(board->getState(), DialogState::Show);
}

TEST_F(WinDialogTest, MenuClosesTheResultAndTheBoardAndShowsTheMenu) {
    Dialog* menu = menuDialog();
    auto* board = GameDialog::create(target(), callback(), DialogTag::GameDialog);
    board->setGameSettings(0, 1, 1, 1);
    const int energy = CoinsManager::getInstance()->getEnergy();
    show(threeStarResult());
    advance(2.f);
    testsupport::tap(win()->getPanel()->getChildByTag(WinDialog::kMenuButton));
    advance(2.f);
    EXPECT_EQ(win(), nullptr);
    EXPECT_EQ(holder()->getChildByTag(DialogTag::GameDialog), nullptr);
    EXPECT_EQ(menu->getState(), DialogState::Show);
    EXPECT_TRUE(menu->isVisible());
    // Going back to the menu costs no energy.
    EXPECT_EQ(CoinsManager::getInstance()->getEnergy(), energy);
}

}  // namespace

namespace {

// The message in the player's language: a Czech one-star result shows one of the Czech cheers
// of that column (the emoticon row reads the same everywhere).
TEST_F(WinDialogTest, TheMessageIsInThePlayersLanguage) {
    // The language is global, so it is chosen before the dialog opens and put back to 0 at the
    // end.
    Translation::setLanguage(1);
    GameResult r = threeStarResult();
    r.stars = 1;
    show(r);
    runUntilStage(2);
    auto* message =
        dynamic_cast<engine::Label*>(win()->getPanel()->getChildByTag(WinDialog::kMessageTag));
    ASSERT_NE(message, nullptr);
    const std::set<std::string> czech = {"Dobře!", "Ano!", "Fajn!", ":)"};
    EXPECT_TRUE(czech.count(message->getString())) << message->getString();
    Translation::setLanguage(0);
}

}  // namespace

namespace {

// Adds nothing to the fixture; it gives the test below a suite name of its own.
class WinDialogReasonTest : public WinDialogTest {};

}  // namespace

// Under the counters the result says in one line why the stars are what they are, in the
// player's language, inside the panel.
TEST_F(WinDialogReasonTest, OneLineSaysWhyTheStarsAreWhatTheyAre) {
    GameResult twoStars = threeStarResult();
    twoStars.modeColumn = 1;  // 3 x 4 plain: two stars up to 50 misses per 100 pairs
    // With 6 good matches, 50 misses per 100 pairs allow 3. The expected line is therefore filled
    // with 3 allowed and 5 made.
    twoStars.badMatches = 5;
    twoStars.stars = 2;
    GameResult relaxed = threeStarResult();
    relaxed.modeColumn = 1;
    relaxed.relaxedClock = true;
    relaxed.timeBonus = 0;
    relaxed.stars = 2;
    const struct {
        GameResult result;
        std::string line;
    } cases[] = {
        {threeStarResult(), Translation::text(127)},
        {twoStars, ZunUtils::string_format(Translation::text(124), 3, 5)},
        {relaxed, Translation::text(126)},
    };
    for (const auto& c : cases) {
        show(c.result);
        runUntilStage(WinDialog::kTallyDone);
        advance(0.5f);
        auto* line = dynamic_cast<engine::Label*>(
            win()->getPanel()->getChildByTag(WinDialog::kStarReasonTag));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->getString(), c.line);
        // Both boxes are in world coordinates, so they compare directly; only the left and right
        // edges are checked.
        const engine::Rect box = testsupport::worldBox(line);
        const engine::Rect panel = testsupport::worldBox(win()->getPanel());
        EXPECT_GE(box.getMinX(), panel.getMinX());
        EXPECT_LE(box.getMaxX(), panel.getMaxX());
        win()->removeFromParent();
        advance(0.1f);
    }
}
