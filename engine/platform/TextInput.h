#pragma once

// The platform's text input: while it is on, typed characters arrive as text edits (and Return
// and Backspace as edits too) instead of only as key presses. Off unless a text entry asks.
namespace engine {

void startTextInput();
void stopTextInput();
bool isTextInputOn();

}  // namespace engine
