#pragma once

#include "dialogs/Dialog.h"

// The full-screen busy indicator: dims the screen, turns a bone and keeps all input off while it
// is visible. Hiding it turns input back on.
class ActivityIndicatorDialog : public Dialog {
public:
    static constexpr int kBoneTag = 10;

    static ActivityIndicatorDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    void onEnter() override;
    void updateme(float dt) override;
    void preShowHideHandler(DialogState::Type state) override;
    void postShowHideHandler(DialogState::Type state) override;
    void touchEvent(engine::Ref*, engine::ui::Widget::TouchEventType) override {}
    void onNotification(engine::EventCustom*) override {}

protected:
    ActivityIndicatorDialog() = default;
};
