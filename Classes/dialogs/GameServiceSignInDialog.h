#pragma once

#include "dialogs/Dialog.h"
#include "framework/ZUNInterface.h"

namespace engine {
class Node;
}

// The pop-up that shows whether the player is signed in to the platform game service and offers
// the sign-in button. After a successful sign-in it follows the bind and the upload of the user
// record through their notifications and closes itself two seconds after the upload ended.
class GameServiceSignInDialog : public Dialog, public ZUNGuiDelegate {
public:
    // Tags of the panel's views, their texts and the internal close-after-sync trigger.
    static constexpr int kSignInViewTag = 21051;
    static constexpr int kSignedInViewTag = 21052;
    static constexpr int kPendingViewTag = 21053;
    static constexpr int kSignInTextTag = 21061;
    static constexpr int kSignedInTextTag = 21062;
    static constexpr int kPendingTextTag = 21063;
    static constexpr int kCloseAfterSyncTag = 11;

    static GameServiceSignInDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    // Copies the signed-in player's id and name into the user record; marks a changed id for
    // a rebind. Does nothing unless the platform reports the player signed in.
    static void checkGameServiceId();

    // Shows the view of a sign-in state: 0 not signed in, 1 signed in, 2 pending. Other values
    // and calls before the content is complete change nothing.
    void updateText(int state);
    // Sizes the panel to what the state's view shows: its text, and the button if it has one.
    void fitPanel(int state);
    void processDialogCalls(engine::Ref* sender);

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
    void onNotification(engine::EventCustom* event) override;

    void onDialogButtonClick(const char* tag, int buttonIndex, const char* text) override;

    bool isContentComplete() const { return _contentComplete; }
    engine::Node* getSignedInView() const { return _signedInView; }
    engine::Node* getSignInView() const { return _signInView; }
    engine::Node* getPendingView() const { return _pendingView; }

protected:
    GameServiceSignInDialog() = default;
    bool init() override;

private:
    void closeUp();

    engine::Node* _signedInView = nullptr;
    engine::Node* _signInView = nullptr;
    engine::Node* _pendingView = nullptr;
    bool _contentComplete = false;
    // Where the sign-in chain stands: after a sign-in the bind, then the upload, then closing.
    enum class Chain { None, Binding, Uploading, Done };
    Chain _chain = Chain::None;
};
