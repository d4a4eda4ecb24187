#pragma once

#include "dialogs/Dialog.h"

// The pop-up of the three-day gift cycle: three day buttons, a take button that claims the day
// that is due, and a rotating star shine at the claimed day before the pop-up closes itself.
class GiftDialog : public Dialog {
public:
    static GiftDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    // Sets the day buttons, the take button and the main menu's gift button from the cycle.
    void updateTaskButton();
    // Plays the claim animation at a day button, then closes the dialog.
    void setStarPosition(engine::Node* button);

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom*) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

private:
    void claimDay(engine::Node* button);
};
