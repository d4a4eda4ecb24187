#pragma once

// The desktop's alert drawn by the game itself over the running scene, in the pop-ups' look: a
// dimmed screen, the theme's panel, the title, the message wrapped to the panel's width and one
// button per label in a row (the last one, the primary, in green). A click on a button, Enter
// (the last button) or Escape (the first) reports the button's zero-based index once and
// removes the alert; Left, Right and Tab move a highlight over the buttons and Space presses
// the highlighted one. While it is up, no touch or key reaches what lies beneath; it takes its
// touches and keys even while input is switched off, and of two alerts only the one on top
// hears the keys.

#include <functional>
#include <string>
#include <vector>

#include "engine/events/Event.h"
#include "engine/scene/Scene.h"

namespace engine {
class DrawNode;
class EventListenerKeyboard;
class Label;
class Scale9Sprite;
class Scene;
namespace ui {
class Button;
}
}  // namespace engine

class InGameAlert : public engine::LayerColor {
public:
    using Choice = std::function<void(int buttonIndex)>;

    // Tag and z-order of the alert in the scene: above every dialog.
    static constexpr int kTag = 77001;
    static constexpr int kZOrder = 100000;
    static constexpr int kButtonTagBase = 77100;  // button i has tag kButtonTagBase + i

    // Shows the alert on the scene, or returns null (nothing shown) when the game's panel or
    // button pictures are not loaded yet; the caller then falls back to the system's box.
    static InGameAlert* show(engine::Scene* scene, const std::string& title,
                             const std::string& message, const std::vector<std::string>& buttons,
                             Choice choice);

    void onEnter() override;
    void onExit() override;

    // Reports the button and removes the alert; later calls do nothing.
    void choose(int buttonIndex);
    void onKeyPressed(engine::EventKeyboard::KeyCode key);
    // Whether no other alert lies above this one.
    bool isTopAlert() const;

    engine::Scale9Sprite* getPanel() const { return _panel; }
    engine::Label* getTitleLabel() const { return _title; }
    engine::Label* getMessageLabel() const { return _message; }
    const std::vector<engine::ui::Button*>& getButtons() const { return _buttons; }
    int getHighlighted() const { return _highlighted; }

private:
    InGameAlert() = default;
    bool build(const std::string& title, const std::string& message,
               const std::vector<std::string>& labels, Choice choice);
    void highlight(int index);

    Choice _choice;
    bool _chosen = false;
    engine::Scale9Sprite* _panel = nullptr;
    engine::Label* _title = nullptr;
    engine::Label* _message = nullptr;
    std::vector<engine::ui::Button*> _buttons;
    engine::DrawNode* _ring = nullptr;
    int _highlighted = -1;
    engine::EventListenerKeyboard* _keys = nullptr;  // retained
};
