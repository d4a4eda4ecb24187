#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class EventListenerCustom;
}

namespace engine::ui {

// One edit of typed text, as the platform's text input delivers it: characters typed, the
// character before the caret taken away (Backspace), or the text handed in (Return).
struct TextInputEdit {
    enum class Kind { Insert, DeleteBackward, Submit };
    Kind kind = Kind::Insert;
    std::string text;  // UTF-8, for Insert
};

// The custom event that carries a TextInputEdit (its user data) to the text entries listening.
inline constexpr const char* kTextInputEvent = "engine_text_input";

// A line of text typed from the keyboard or put in by buttons of the game's own (a letter pad):
// only characters of its alphabet are taken, letters in upper case when the alphabet has no
// lower-case ones, up to a number of characters. While it is in the running scene it asks the
// platform for text input and takes the edits of kTextInputEvent; it draws nothing itself, so
// the screen shows its text the way it likes. Text is ASCII-only: other characters are dropped.
class TextEntry : public Node {
public:
    static TextEntry* create(std::string alphabet, int maxLength);

    const std::string& getText() const { return _text; }
    // Keeps the characters of `text` the entry takes, up to its length.
    void setText(const std::string& text);
    // Adds what the entry takes of `text`; true when a character was added.
    bool insertText(const std::string& text);
    // Takes away the last character; false when there was none.
    bool deleteBackward();
    // Hands the text to onSubmit.
    void submit();
    bool isFull() const { return static_cast<int>(_text.size()) >= _maxLength; }

    // Called after every change, and when the text is handed in.
    std::function<void(const std::string&)> onChanged;
    std::function<void(const std::string&)> onSubmit;

    void onEnter() override;
    void onExit() override;

private:
    TextEntry() = default;
    void apply(const TextInputEdit& edit);

    std::string _alphabet;
    int _maxLength = 0;
    std::string _text;
    EventListenerCustom* _listener = nullptr;
};

}  // namespace engine::ui
