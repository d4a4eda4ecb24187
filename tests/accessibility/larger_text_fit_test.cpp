/*
 * Opens the menu screens and settings pages in each language with larger text on, and compares the
 * drawn size of every button caption with its button. checkFront() appends each spill to one
 * stream, which must still be empty at the end, so a single run lists all offending captions with
 * their language and screen.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "content/Translation.h"
#include "engine/ui/Button.h"
#include "framework/Pref.h"
#include "tests/keyboard/KeyboardFixture.h"

namespace {

// With larger text on, every caption of every screen stays inside its button, in every
// language: a caption that would spill is drawn smaller until it fits.
class LargerTextFitTest : public KeyboardFixture {
protected:
    // Spans the box from two opposite corners. The min and abs keep the size positive when a
    // negative scale swaps them: x at 300 and 100 gives origin 100 and width 200.
    static engine::Rect worldBox(const engine::Node* n) {
        const engine::Size s = n->getContentSize();
        const engine::Vec2 a = n->convertToWorldSpace(engine::Vec2(0.f, 0.f));
        const engine::Vec2 b = n->convertToWorldSpace(engine::Vec2(s.width, s.height));
        return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                            std::abs(b.y - a.y));
    }

    void checkFront(const std::string& where) {
        for (engine::Node* target : navigator()->focusTargets()) {
            auto* button = dynamic_cast<engine::ui::Button*>(target);
            if (!button || !button->getTitleLabel())
                continue;
            // The settings draw a spilling caption by a fitted copy of it.
            engine::Node* title = button->getChildByName("fitted_caption");
            // A hidden copy is not what the player sees, so the button's own label is measured
            // then.
            if (!title || !title->isVisible())
                title = button->getTitleLabel();
            const engine::Rect text = worldBox(title), frame = worldBox(button);
            // A caption exactly as large as its button passes; 210 wide on a 200 wide button is a
            // spill.
            if (text.size.width > frame.size.width || text.size.height > frame.size.height)
                spills << " " << where << ": '" << button->getTitleText() << "'";
        }
    }

    std::ostringstream spills;
};

}  // namespace

TEST_F(LargerTextFitTest, NoCaptionSpillsFromItsButtonInAnyLanguage) {
    Pref::getInstance()->setLargerText(true);
    bootToMenu();
    for (int language = 0; language < Translation::kLanguageCount; ++language) {
        Translation::setLanguage(language);
        const std::string code = Translation::getLanguageIso();
        for (const MenuScreen& screen : menuScreens())
            visitFromMenu(screen, [&] { checkFront(code + " " + screen.name); });
        visitSettingsPages(
            [&](int page) { checkFront(code + " settings " + std::to_string(page)); });
    }
    EXPECT_EQ(spills.str(), "");
}
