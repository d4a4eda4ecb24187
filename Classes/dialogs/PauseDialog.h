#pragma once

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"

// The pause pop-up of the game board: continue, restart, back to the menu, how to play, or
// close (which continues). The board stays deactivated, its clock stopped, while it shows.
class PauseDialog : public Dialog {
public:
    static constexpr int kContinueButton = ButtonTag::Continue;
    static constexpr int kMenuButton = ButtonTag::BackToMenu;
    static constexpr int kRestartButton = ButtonTag::PlayAgain;
    static constexpr int kCloseButton = ButtonTag::Close;
    static constexpr int kHowToPlayButton = ButtonTag::HowToPlay;

    static PauseDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom*) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
    // The game ended under this pop-up (pause pressed while the last pair turned): it closes at
    // once, even in the middle of its show, and hands nothing back to the board.
    void closeForGameEnd();

    engine::Node* getPanel() const { return _panel; }

private:
    PauseDialog() = default;
    void addTextButton(int tag, int textId, float fy);

    engine::Node* _panel = nullptr;
};
