#pragma once

#include <string>
#include <vector>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "game/ChallengeCalls.h"
#include "game/GameResult.h"

namespace engine {
class Label;
class Node;
}  // namespace engine

// What the board hands to the challenge's result: the board, the scored counters, what goes to
// the backend and whether this was the code's try on this device.
struct ChallengeResult {
    ChallengeBoard board;
    GameResult result;
    DailyPlay play;
    bool scored = false;
};

// The result pop-up of a friend challenge's game: the code, the stars, and every result of the
// challenge best first (the creator's and the friends'), the player's own line marked. The try
// is sent to the backend, which scores it itself; a later game of the code only shows the
// results. Without a connection it says so and offers to send again.
class ChallengeResultDialog : public Dialog {
public:
    static constexpr int kTitleTag = 1;
    static constexpr int kCodeTag = 2;
    static constexpr int kStatusTag = 3;
    static constexpr int kStarTags[3] = {10, 20, 30};
    static constexpr int kRows = 6;
    static constexpr int kRowTags[kRows] = {40, 41, 42, 43, 44, 45};
    static constexpr int kOwnMarkTag = 50;  // the band behind the player's own line
    static constexpr int kMenuButton = ButtonTag::BackToMenu;
    static constexpr int kRetryButton = ButtonTag::CodePlay;

    static ChallengeResultDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    void setChallengeResult(const ChallengeResult& challenge) { _challenge = challenge; }
    const ChallengeResult& getChallengeResult() const { return _challenge; }
    // The rows as shown ("1. Ann  230  0:10"); empty until the backend answered.
    std::vector<std::string> getRows() const;
    // The index of the player's own row among getRows(); -1 when none is shown.
    int getOwnRow() const { return _ownRow; }
    std::string getStatus() const;
    engine::Node* getPanel() const { return _panel; }

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom* event) override;
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

private:
    ChallengeResultDialog() = default;

    void buildPanel();
    void buildHeader();
    void buildRows();
    void buildButtons();
    void send();
    void onAnswer(int code, const std::string& body);
    void showRows(const ChallengeAnswer& answer);
    void setStatus(const std::string& text);
    void backToMenu();

    ChallengeResult _challenge;
    engine::Node* _panel = nullptr;
    bool _waiting = false;
    int _ownRow = -1;
};
