// The engine's text entry: what it takes of typed text, and how SDL's text input and keys reach
// it while it is in the running scene.

#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/base/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/TextInput.h"
#include "engine/scene/Scene.h"
#include "engine/ui/TextEntry.h"
#include "tests/support/Harness.h"

namespace {

using Edit = engine::ui::TextInputEdit;

SDL_Event typed(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    return e;
}

SDL_Event keyDown(SDL_Keycode sym, Uint16 mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// The engine with its autorelease pool, drained at the end of every frame.
class TextEntryTest : public testsupport::EngineFixture {};

TEST_F(TextEntryTest, TakesOnlyItsAlphabetInUpperCaseUpToItsLength) {
    struct Case {
        const char* typed;
        const char* text;
    };
    const Case cases[] = {
        {"acd", "ACD"},              // letters in upper case
        {"a0o1c", "AC"},             // characters outside the alphabet are dropped
        {"A-C D", "ACD"},            // so are dashes and spaces
        {"ACDEFGHJKM", "ACDEFGHJ"},  // no more than eight
        {"\xc3\xa4"
         "A",
         "A"},  // non-ASCII bytes are dropped whole
        {"", ""},
    };
    for (const Case& c : cases) {
        engine::ui::TextEntry* entry = engine::ui::TextEntry::create("ACDEFGHJKM", 8);
        entry->insertText(c.typed);
        EXPECT_EQ(entry->getText(), c.text) << c.typed;
    }
    engine::ui::TextEntry* entry = engine::ui::TextEntry::create("ACD", 3);
    std::vector<std::string> changes;
    entry->onChanged = [&](const std::string& text) { changes.push_back(text); };
    EXPECT_FALSE(entry->deleteBackward());
    EXPECT_TRUE(entry->insertText("ca"));
    EXPECT_FALSE(entry->insertText("x"));
    EXPECT_TRUE(entry->deleteBackward());
    EXPECT_EQ(changes, (std::vector<std::string>{"CA", "C"}));
}

TEST_F(TextEntryTest, SdlTextAndKeysAreEditsOnlyWhileTextInputIsOn) {
    EXPECT_FALSE(engine::SdlInput::translateText(typed("a"), false));
    EXPECT_FALSE(engine::SdlInput::translateText(keyDown(SDLK_BACKSPACE), false));
    EXPECT_FALSE(engine::SdlInput::translateText(keyDown(SDLK_RETURN), false));
    auto insert = engine::SdlInput::translateText(typed("k"), true);
    ASSERT_TRUE(insert);
    EXPECT_EQ(insert->kind, Edit::Kind::Insert);
    EXPECT_EQ(insert->text, "k");
    EXPECT_EQ(engine::SdlInput::translateText(keyDown(SDLK_BACKSPACE), true)->kind,
              Edit::Kind::DeleteBackward);
    EXPECT_EQ(engine::SdlInput::translateText(keyDown(SDLK_RETURN), true)->kind,
              Edit::Kind::Submit);
    EXPECT_EQ(engine::SdlInput::translateText(keyDown(SDLK_KP_ENTER), true)->kind,
              Edit::Kind::Submit);
    // Alt+Enter stays the window's, arrows stay key presses.
    EXPECT_FALSE(engine::SdlInput::translateText(keyDown(SDLK_RETURN, KMOD_ALT), true));
    EXPECT_FALSE(engine::SdlInput::translateText(keyDown(SDLK_LEFT), true));
}

TEST_F(TextEntryTest, AnEntryInTheRunningSceneTakesTypingAndReturnAndLetsGoWhenItLeaves) {
    engine::Scene* scene = runScene();
    engine::ui::TextEntry* entry = engine::ui::TextEntry::create("ACDEFGHJ", 8);
    entry->retain();
    std::string submitted = "-";
    entry->onSubmit = [&](const std::string& text) { submitted = text; };
    // Return presses the focused button while nothing asks for text.
    EXPECT_FALSE(engine::isTextInputOn());
    scene->addChild(entry);
    EXPECT_TRUE(engine::isTextInputOn());
    engine::SdlInput input;
    input.handleEvent(typed("ac"));
    input.handleEvent(typed("x"));
    input.handleEvent(keyDown(SDLK_BACKSPACE));
    input.handleEvent(typed("d"));
    input.handleEvent(keyDown(SDLK_RETURN));
    EXPECT_EQ(entry->getText(), "AD");
    EXPECT_EQ(submitted, "AD");
    entry->removeFromParent();
    EXPECT_FALSE(engine::isTextInputOn());
    // Once it has left, typing reaches nobody.
    input.handleEvent(typed("c"));
    EXPECT_EQ(entry->getText(), "AD");
    entry->release();
}

}  // namespace
