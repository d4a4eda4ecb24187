#pragma once

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"

// How the game is played and scored, in a pop-up opened from the main menu and from the pause
// pop-up: one row per rule (the pairs, the misses, the clock, the stars, the rewards, each mode
// and the daily board), each with the picture the game shows for it. The rows scroll under a
// finger, the wheel and the arrows; the close button, Escape and controller B take it away.
class HowToPlayDialog : public Dialog {
public:
    static constexpr int kCloseButton = ButtonTag::Close;
    static constexpr int kTitleTag = 25070;

    static HowToPlayDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    // Opens the page over the dialog `over`, which is deactivated beneath it and active again
    // when it closes. Returns the page, or null when it could not be made.
    static HowToPlayDialog* openOver(Dialog* over);

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom*) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

    engine::Node* getPanel() const { return _panel; }

private:
    HowToPlayDialog() = default;
    void addTitle();
    void addRules();

    engine::Node* _panel = nullptr;
};
