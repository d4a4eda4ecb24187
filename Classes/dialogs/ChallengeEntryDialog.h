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

// The main menu's pop-up for a friend's code: the code's eight places, and a pad of the code's
// characters with a key that takes the last one away and "Play". It takes touches, typing on a
// keyboard (letters and digits, Backspace, Return) and a controller moving over the pad. A
// complete code is looked up at the backend; its board opens, free of energy and coins, or the
// pop-up says why not (no connection, no such code, expired, too many tries).
class ChallengeEntryDialog : public Dialog {
public:
    static constexpr int kTitleTag = 1;
    static constexpr int kStatusTag = 2;
    static constexpr int kPlaceTags = 10;  // the places: 10 .. 17, each holding its character
    static constexpr int kPlaceLabelTag = 1;
    static constexpr int kPadTag = 3;
    static constexpr int kKeyButton = ButtonTag::CodeKey;  // named after its character
    static constexpr int kDeleteButton = ButtonTag::CodeDelete;
    static constexpr int kPlayButton = ButtonTag::CodePlay;
    static constexpr int kCloseButton = ButtonTag::Close;

    static ChallengeEntryDialog* create(engine::Ref* target, DialogCallback callback, int tag);

    // The code as entered so far.
    std::string getCode() const;
    std::string getStatus() const;
    engine::ui::TextEntry* getEntry() const { return _entry; }
    engine::Node* getPanel() const { return _panel; }
    // The key of a character on the pad, or null.
    engine::Node* getKey(char c) const;

    void onEnter() override;
    void updateme(float dt) override;
    void postShowHideHandler(DialogState::Type state) override;
    void preShowHideHandler(DialogState::Type) override {}
    void onNotification(engine::EventCustom* event) override;
    void touchEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

private:
    ChallengeEntryDialog() = default;

    void buildPanel();
    void buildPlaces();
    void buildPad();
    void showCode(const std::string& code);
    void lookUp();
    void onAnswer(int code, const std::string& body);
    void setStatus(const std::string& text);
    void close();

    engine::Node* _panel = nullptr;
    engine::ui::TextEntry* _entry = nullptr;
    bool _waiting = false;
};
