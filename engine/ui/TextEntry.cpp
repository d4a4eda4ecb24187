#include "engine/ui/TextEntry.h"

#include <cctype>

#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/TextInput.h"

namespace engine::ui {

namespace {
// The length of the well-formed UTF-8 character starting at `at`, or 0 when the bytes there
// are not one (a stray continuation byte, a cut or overlong sequence, a surrogate).
std::size_t utf8Length(const std::string& text, std::size_t at) {
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned minimum = 0, code = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2, minimum = 0x80, code = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, minimum = 0x800, code = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, minimum = 0x10000, code = lead & 0x07;
    else
        return 0;
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}
}  // namespace

TextEntry* TextEntry::create(std::string alphabet, int maxLength) {
    auto* entry = new TextEntry();
    entry->_alphabet = std::move(alphabet);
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

int TextEntry::length() const {
    int count = 0;
    for (char c : _text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

bool TextEntry::insertText(const std::string& text) {
    if (_alphabet.empty()) {
        bool added = false;
        for (std::size_t at = 0; at < text.size() && !isFull();) {
            const std::size_t length = utf8Length(text, at);
            const unsigned char lead = static_cast<unsigned char>(text[at]);
            // Control characters (tabs, line breaks, delete) are not text of a line.
            if (length > 0 && lead >= 0x20 && lead != 0x7F) {
                _text.append(text, at, length);
                added = true;
            }
            at += length > 0 ? length : 1;
        }
        if (added && onChanged)
            onChanged(_text);
        return added;
    }
    bool lowerCase = false;
    for (char c : _alphabet)
        lowerCase = lowerCase || std::islower(static_cast<unsigned char>(c));
    bool added = false;
    for (char c : text) {
        if (isFull())
            break;
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80)
            continue;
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
    // The whole last character, with its continuation bytes.
    std::size_t end = _text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(_text[end]) & 0xC0) == 0x80)
        --end;
    _text.erase(end);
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
        _listener = nullptr;
    }
    Node::onExit();
}

}  // namespace engine::ui
