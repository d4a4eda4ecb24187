#pragma once

#include <string>

#include "dialogs/Dialog.h"
#include "dialogs/DialogTags.h"

namespace engine {
class Node;
namespace ui {
class TextEntry;
}
}  // namespace engine

// The pop-up over a turns board where a person types their name: a line holding the current
// name, typed letters of any language, Backspace, Return or "OK" keeps it (tidied, and kept for
// the next game; an empty one brings back "Player n"), Escape, the close button or "Cancel"
// keeps the old one. The board's turn bar shows the new name at once.
class TurnNameDialog : public Dialog {
public:
    static constexpr int kTitleTag = 1;
    static constexpr int kFieldTag = 2;
    static constexpr int kFieldLabelTag = 1;
    static constexpr int kHintTag = 3;
    static constexpr int kOkButton = ButtonTag::TurnNameOk;
    static constexpr int kCancelButton = ButtonTag::TurnNameCancel;
    static constexpr int kCloseButton = ButtonTag::Close;

    static TurnNameDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    // The seat whose name is edited and the name it starts with.
    void setSeat(int seat, const std::string& name);
    // The text as typed so far.
    std::string getTyped() const;
    engine::Node* getPanel() const { return _panel; }

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom*) override {}
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

private:
    TurnNameDialog() = default;

    void buildPanel();
    void buildButtons();
    void showTyped(const std::string& text);
    void save();
    void close();

    engine::Node* _panel = nullptr;
    engine::ui::TextEntry* _entry = nullptr;
    int _seat = 0;
    std::string _name;
    bool _closing = false;
};
