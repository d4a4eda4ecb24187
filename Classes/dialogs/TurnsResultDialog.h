#pragma once

#include <vector>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "game/TurnRules.h"

// The result of turns on one device: the players ranked by pairs (equal pairs share a place),
// each with their picture, name, pairs, misses and the award of their place; play again or back
// to the menu. Nothing is booked: turns cost no energy and pay no coins.
class TurnsResultDialog : public Dialog {
public:
    static constexpr int kPlayAgainButton = ButtonTag::PlayAgain;
    static constexpr int kMenuButton = ButtonTag::BackToMenu;
    static constexpr const char* kLineName = "turns_result_line";

    static TurnsResultDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    void setResult(const TurnRules& turns) { _turns = turns; }
    const TurnRules& getTurns() const { return _turns; }
    engine::Node* getPanel() const { return _panel; }

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom*) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

private:
    TurnsResultDialog() = default;
    void addLines();

    TurnRules _turns;
    engine::Node* _panel = nullptr;
};
