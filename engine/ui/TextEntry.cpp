/*
 * Filters typed text into a bounded string and reports edits through callbacks. Platform edits
 * arrive as custom events while the node is entered, and apply turns each into the same calls that
 * on-screen buttons can make directly. Entering registers the listener and starts text input;
 * exiting undoes both.
 */
#include "engine/ui/TextEntry.h"

#include <cctype>

#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/TextInput.h"

namespace engine::ui {

TextEntry* TextEntry::create(std::string alphabet, int maxLength) {
    auto* entry = new TextEntry();
    entry->_alphabet = std::move(alphabet);
    // A negative limit becomes 0, which makes isFull true at once, so nothing is accepted.
    entry->_maxLength = maxLength < 0 ? 0 : maxLength;
    entry->autorelease();
    return entry;
}

void TextEntry::setText(const std::string& text) {
    _text.clear();
    insertText(text);
    if (onChanged)
        onChanged(_text);
}

bool TextEntry::insertText(const std::string& text) {
    bool lowerCase = false;
    for (char c : _alphabet)
        lowerCase = lowerCase || std::islower(static_cast<unsigned char>(c));
    bool added = false;
    for (char c : text) {
        if (isFull())
            break;
        const unsigned char u = static_cast<unsigned char>(c);
        // Every byte of a multi-byte UTF-8 character is 0x80 or above, so the whole character is
        // dropped, not split.
        if (u >= 0x80)
            continue;
        // Folding comes before the lookup: with alphabet "ABC", typing "a1b" adds "AB".
        const char typed = lowerCase ? c : static_cast<char>(std::toupper(u));
        if (_alphabet.find(typed) == std::string::npos)
            continue;
        _text.push_back(typed);
        added = true;
    }
    if (added && onChanged)
        onChanged(_text);
    return added;
}

bool TextEntry::deleteBackward() {
    if (_text.empty())
        return false;
    // Removing one byte removes one character, since insertText stores only ASCII.
    _text.pop_back();
    if (onChanged)
        onChanged(_text);
    return true;
}

void TextEntry::submit() {
    if (onSubmit)
        onSubmit(_text);
}

void TextEntry::apply(const TextInputEdit& edit) {
    switch (edit.kind) {
        case TextInputEdit::Kind::Insert:
            insertText(edit.text);
            break;
        case TextInputEdit::Kind::DeleteBackward:
            deleteBackward();
            break;
        case TextInputEdit::Kind::Submit:
            submit();
            break;
    }
}

void TextEntry::onEnter() {
    Node::onEnter();
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!_listener) {
        _listener = EventListenerCustom::create(kTextInputEvent, [this](EventCustom* event) {
            // An event without user data is ignored.
            if (const auto* edit = static_cast<const TextInputEdit*>(event->getUserData()))
                apply(*edit);
        });
        dispatcher->addEventListenerWithSceneGraphPriority(_listener, this);
    }
    startTextInput();
}

void TextEntry::onExit() {
    stopTextInput();
    if (_listener) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
        // Clearing the pointer lets the next onEnter register a new listener.
        _listener = nullptr;
    }
    Node::onExit();
}

}  // namespace engine::ui
