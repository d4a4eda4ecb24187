#pragma once

#include <string>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "game/ChallengeRules.h"
#include "game/DailyRules.h"

namespace engine {
class Node;
}  // namespace engine

// The pop-up of "Challenge a friend": it asks the backend to keep the finished game's board
// with its result, then shows the code big and clear, copies it with a short invitation to the
// clipboard and says so. Without a connection, or when the backend refuses, it says that
// instead; the game's result stays, and the button can be tapped again.
class ChallengeCodeDialog : public Dialog {
public:
    static constexpr int kTitleTag = 1;
    static constexpr int kCodeTag = 2;
    static constexpr int kStatusTag = 3;
    static constexpr int kCodeBandTag = 4;
    static constexpr int kCloseButton = ButtonTag::Close;

    static ChallengeCodeDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    // The board of the finished game and what it reports.
    void setChallenge(const ChallengeBoard& board, const DailyPlay& play) {
        _board = board;
        _play = play;
    }
    // The code the backend gave; empty until then.
    const std::string& getCode() const { return _code; }
    std::string getStatus() const;
    engine::Node* getPanel() const { return _panel; }

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom* event) override;
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

private:
    ChallengeCodeDialog() = default;

    void build();
    void send();
    void onAnswer(int code, const std::string& body);
    void setStatus(const std::string& text);

    ChallengeBoard _board;
    DailyPlay _play;
    std::string _code;
    engine::Node* _panel = nullptr;
    bool _waiting = false;
};
