#pragma once

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"
#include "framework/ZUNInterface.h"

namespace engine {
class Node;
}  // namespace engine

// The operator's messages from the application record: cards with an optional picture, a
// title, a text and an optional link button. Opening it marks every message as seen.
class MessageDialog : public Dialog, public ZUNGuiDelegate {
public:
    static constexpr int kListPage = PageTag::MessageList;

    static MessageDialog* create(engine::Ref* target, DialogCallback callback, int tag) {
        return finishCreate(new MessageDialog(), target, callback, tag);
    }

    // The number of shown messages not seen yet; needs no dialog.
    static int getUnreadedCount();

    void setShowContent(int page) { _showContent = page; }
    void showContent(int page);
    void swapToContent();

    // Builds the message list (and marks every message as seen).
    void refreshCoinsStore();
    void refreshPayStore() {}

    void onEnter() override;
    void updateme(float dt) override;
    void preShowHideHandler(DialogState::Type) override {}
    void postShowHideHandler(DialogState::Type state) override;
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
    void onNotification(engine::EventCustom*) override {}
    void onDialogButtonClick(const char*, int, const char*) override {}

    engine::Node* getContent() const { return _content; }

protected:
    MessageDialog() = default;

private:
    engine::Node* _content = nullptr;
    int _showContent = kListPage;
};
