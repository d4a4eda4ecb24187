#pragma once

#include "dialogs/Dialog.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

// The first screen: the theme's logo and a progress bar while the network is checked, the
// records are synchronised (when online) and the shared sprite sheets are loaded; then it reports
// itself ready and hands over to the main menu. Without the packaged tables or sheets it says so
// and stops. It has no buttons and ignores touches.
class LoadingDialog : public Dialog {
public:
    static LoadingDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom* event) override;
    void touchEvent(engine::Ref*, engine::ui::Widget::TouchEventType) override {}

    float getProgressPercent() const { return _progressPercent; }
    bool isOnline() const { return _online; }

protected:
    bool init() override;

private:
    // The next staged update, 0.1 s from now.
    void scheduleUpdate();
    void refreshBar();
    // The tables or a sprite sheet could not be read: tells the player and stops here, so
    // nothing is synchronised or written and the main menu never opens.
    void stopForMissingContent();

    float _progressPercent = 20.f;
    float _progressDuration = 3.2f;
    bool _online = false;
    engine::Sprite* _fill = nullptr;
    engine::Label* _caption = nullptr;
};
