#pragma once

#include <string>
#include <vector>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "game/DailyRules.h"
#include "game/GameResult.h"
#include "game/ProgressSeries.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

// What the board hands to the daily result: the day's board, the scored counters, whether this
// was the day's scored try, the seconds played, the turns and the streak.
struct DailyResult {
    DailyBoard board;
    GameResult result;
    bool scored = false;
    int timePlayed = 0;
    std::vector<bool> turns;
    int streak = 0;
    int grade = -1;                       // the memory grade; below 0 when the game has no record
    std::vector<ForgottenPet> forgotten;  // most often first
};

// The result pop-up of a daily game: the day's date, the stars with the memory grade beside
// them, moves and time, the streak of days played in a row, the pets forgotten and the day's
// place. A scored try is sent to the backend, which scores
// it itself and answers with the place; the day's first results are shown below. "Share" copies a
// spoiler-free text of the result to the clipboard; a practice game has no place and nothing to
// share.
class DailyResultDialog : public Dialog {
public:
    static constexpr int kTitleTag = 1;
    static constexpr int kDateTag = 2;
    static constexpr int kStatusTag = 3;
    static constexpr int kStreakTag = 4;
    static constexpr int kCopiedTag = 5;
    static constexpr int kMovesTag = 6;
    static constexpr int kTimeTag = 7;
    static constexpr int kPracticeTag = 8;
    static constexpr int kStarTags[3] = {10, 20, 30};
    // The day's first results, one row each.
    static constexpr int kRankingRows = 3;
    static constexpr int kRankingRowTags[kRankingRows] = {40, 41, 42};
    static constexpr int kGradeTag = 50;      // beside the stars: caption (1) over number (2)
    static constexpr int kForgottenTag = 51;  // the pets forgotten: caption (1), pictures (10 + i)
    static constexpr int kForgottenCaptionTag = 1;
    static constexpr int kForgottenPetTag = 10;
    static constexpr int kShareButton = ButtonTag::Share;
    static constexpr int kMenuButton = ButtonTag::BackToMenu;

    static DailyResultDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    void setDailyResult(const DailyResult& daily) { _daily = daily; }
    const DailyResult& getDailyResult() const { return _daily; }
    // The text the share button copies.
    std::string getShareText() const;
    // The rows of the day's ranking as shown ("1. Ben 470"); empty until the backend answered.
    std::vector<std::string> getRankingRows() const;
    // The place and the number of players of the day; 0 until the backend has answered.
    int getPlace() const { return _place; }
    int getPlayers() const { return _players; }
    engine::Node* getPanel() const { return _panel; }

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom* event) override;
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

private:
    DailyResultDialog() = default;

    void buildPanel();
    void buildHeader();
    void buildStatistics();
    void buildMemory();
    void buildButtons();
    void submit();
    void requestRanking();
    void onSubmitAnswer(int code, const std::string& body);
    void onRankingAnswer(int code, const std::string& body);
    void setStatus(const std::string& text);
    void share();
    void backToMenu();

    DailyResult _daily;
    engine::Node* _panel = nullptr;
    bool _submitted = false;
    bool _rankingAsked = false;
    int _place = 0;
    int _players = 0;
};
