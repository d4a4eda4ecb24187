#pragma once

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"

namespace engine {
class Node;
}  // namespace engine

// The full-screen list of achievements: per achievement the claimed levels, the counter against
// the next target and its rewards; a claim button pays a reached level and moves on to the next.
class AchievementDialog : public Dialog {
public:
    // Tag of the list content, the only content this screen has.
    static constexpr int kListContent = PageTag::AchievementList;

    static AchievementDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    void setShowContent(int content) { _showContent = content; }
    void showContent(int content);
    void swapToContent();

    // Rebuilds the list, keeping its scroll position.
    void refreshCoinsStore();
    // Nothing to refresh: this screen sells nothing.
    void refreshPayStore() {}

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom*) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

    engine::Node* getContent() const { return _content; }
    int getShowContent() const { return _showContent; }

private:
    void claimLevel(engine::Ref* button);
    void animateCounter(int blockTag, int value, bool bounce);

    engine::Node* _content = nullptr;
    int _showContent = kListContent;
};
