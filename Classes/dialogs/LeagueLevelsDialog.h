#pragma once

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"

// An information pop-up of the profile: one picture explaining the league levels under a header
// picture; its close button takes it away.
class LeagueLevelsDialog : public Dialog {
public:
    static constexpr int kCloseButton = ButtonTag::Close;

    static LeagueLevelsDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom*) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

    engine::Node* getPanel() const { return _panel; }

private:
    LeagueLevelsDialog() = default;

    engine::Node* _panel = nullptr;
};
