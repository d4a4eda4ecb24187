#pragma once

#include <string>

namespace engine::ui {
class Button;
}

// What a button that shows only a picture does, in the player's language, by the button's tag
// (the menu's icons, pause, back and close); empty for a button with a caption or without a
// name in the table.
std::string accessibleNameOf(const engine::ui::Button* button);
