#pragma once

#include <string>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "game/ChallengeRules.h"
#include "game/GameRecord.h"
#include "game/GameResult.h"
#include "game/MemoryReview.h"

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine

class LabelCounter;

// The result pop-up: tallies score, extra bonus and time bonus into a total with counting
// labels, shows the statistics, the stars, the trophies and the energy given back, and offers
// the way back to the menu or another game of the same mode (which spends its energy).
class WinDialog : public Dialog {
public:
    static constexpr int kMessageTag = 4;
    static constexpr int kCaptionTag = 1;
    static constexpr int kValueTag = 2;
    static constexpr int kTotalTag = 3;
    static constexpr int kGlowTag = 42;
    // Frames a second the glow's endless turn needs.
    static constexpr float kGlowFrameRate = 15.f;
    static constexpr int kStarTags[3] = {10, 20, 30};
    static constexpr int kStampTag = 43;
    static constexpr int kStatsTag = 44;
    static constexpr int kSetIconTag = 45;
    static constexpr int kRewardTag = 66;
    static constexpr int kStarReasonTag = 67;
    static constexpr int kGradeTag = 46;       // the memory grade beside the stars
    static constexpr int kMemoryPageTag = 47;  // the second page: what the player forgot
    // Children of the memory page.
    static constexpr int kSlipsTag = 1;
    static constexpr int kFirstSightTag = 2;
    static constexpr int kRuleTag = 3;
    static constexpr int kMiniBoardTag = 4;  // a card per tag - 1000 + kMiniCardTag
    static constexpr int kMiniCardTag = 100;
    static constexpr int kForgottenCountTag = 1;  // on a mini card: how often it was forgotten
    static constexpr int kResultPageButton = ButtonTag::ResultPage;
    static constexpr int kMemoryPageButton = ButtonTag::MemoryPage;
    static constexpr int kMenuButton = ButtonTag::BackToMenu;
    static constexpr int kAgainButton = ButtonTag::PlayAgain;
    static constexpr int kChallengeButton = ButtonTag::ChallengeFriend;
    static constexpr int kWinBatchTag = 8011;
    static constexpr int kWinEffectTag = 8001;
    static constexpr int kStarBatchTag = 8012;
    static constexpr int kStarEffectTags[3] = {8002, 8003, 8004};
    // The tally is complete at this stage.
    static constexpr int kTallyDone = 11;

    static WinDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    // The board's record of the finished game.
    void setResult(const GameResult& result) { _result = result; }
    const GameResult& getResult() const { return _result; }
    // The finished game's record and what it says about the player's memory.
    void setMemoryReview(const GameRecord& record, const MemoryReview& review) {
        _record = record;
        _review = review;
    }
    const MemoryReview& getMemoryReview() const { return _review; }
    // Whether the game may be offered to a friend as a challenge, with its board (set, mode,
    // size, seed) and what it reports; "Challenge a friend" then makes one.
    void setChallengeOffer(bool offered, const ChallengeBoard& board, const DailyPlay& play) {
        _challengeOffered = offered;
        _challengeBoard = board;
        _challengePlay = play;
    }

    // Shows the score page (false) or the memory page (true) at once.
    void showMemoryPage(bool memory);
    bool isMemoryPageShown() const { return _memoryShown; }

    // Advances the tally by one stage.
    void updateScores(float dt);

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom*) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

    // Read access for callers and tests.
    int getTallyStep() const { return _tallyStep; }
    int getTallyTotal() const { return _tallyTotal; }
    int getStarsShown() const { return _starsShown; }
    engine::Node* getPanel() const { return _panel; }

private:
    WinDialog() = default;

    void buildPanel();
    void buildMessageAndStars();
    void buildCounters();
    void buildButtons();
    void showSetIcon();
    bool hasMemoryPage() const;
    void buildPageTabs();
    void buildGrade();
    void buildMemoryPage();
    void buildMiniBoard(engine::Node* page);
    // Hides what belongs to the page not shown (the tally adds to the score page as it runs).
    void applyPage();
    // Stage helpers of the tally.
    void showTallyPart(int textId, int value);
    void hideTallyPart(bool withGlow);
    void showTotalCaption();
    void showStatistics();
    void lightStar(int index);
    void showRewards();
    // The line under the counters: why the stars are what they are.
    std::string starReasonText() const;
    void stopEffects();
    void closeSelf();
    void openChallengeCode();

    GameResult _result;
    GameRecord _record;
    MemoryReview _review;
    bool _challengeOffered = false;
    ChallengeBoard _challengeBoard;
    DailyPlay _challengePlay;
    bool _memoryShown = false;
    int _tallyStep = -1;
    int _tallyTotal = 0;
    int _starsShown = 0;
    engine::Node* _panel = nullptr;
    engine::Label* _message = nullptr;
    engine::Label* _caption = nullptr;
    LabelCounter* _value = nullptr;
    LabelCounter* _total = nullptr;
    engine::Sprite* _glow = nullptr;
};
