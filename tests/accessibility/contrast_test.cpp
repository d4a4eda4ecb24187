/*
 * Walks the menu, its screens, the settings pages, a board, the pause and the result, and checks
 * the label contrast of whichever dialog is in front at each stop. checkFront() passes the front
 * dialog to the probe, reports its failing labels together and adds to a running count. That count
 * is tested at the end, since a walk that read no labels would report no failures either.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "dialogs/SettingsDialog.h"
#include "tests/accessibility/ContrastProbe.h"
#include "tests/keyboard/KeyboardFixture.h"

using testsupport::advance;

namespace {

class ContrastTest : public KeyboardFixture {
protected:
    // A missing dialog fails the test but leaves only this helper, so the walk goes on to the next
    // screen.
    void checkFront(const std::string& where) {
        Dialog* front = navigator()->frontDialog();
        ASSERT_NE(front, nullptr) << where;
        std::ostringstream failing;
        int read = 0;
        for (const ContrastProbe::Reading& r : probe.read(scene(), front)) {
            // Below 8 changed pixels the probe leaves both ratios at 0, which passes() would
            // reject.
            if (r.inkPixels < 8)
                continue;  // hidden behind something else
            ++read;
            if (!r.passes())
                failing << " '" << r.text << "' (" << r.againstPicture << ", " << r.fillToOutline
                        << ")";
        }
        labelsRead += read;
        EXPECT_EQ(failing.str(), "") << where;
    }

    ContrastProbe probe;
    int labelsRead = 0;
};

}  // namespace

// Every label of every dialog, sampled from the drawn pixels, reads at 4.5:1 or more.
TEST_F(ContrastTest, EveryLabelReadsAgainstThePictureUnderIt) {
    bootToMenu();
    checkFront("main menu");
    for (const MenuScreen& screen : menuScreens())
        visitFromMenu(screen, [&] { checkFront(screen.name); });
    visitSettingsPages([&](int page) { checkFront("settings page " + std::to_string(page)); });

    testsupport::tap(testsupport::findByName(menu()->getSetsPanel(), "0"));
    advance(0.8f);
    testsupport::tap(testsupport::findByName(menu()->getModesPanel(), "dfc11"));
    advance(2.f);
    ASSERT_NE(dialog(DialogTag::GameDialog), nullptr);
    checkFront("board");
    testsupport::pressKey(SDLK_ESCAPE);
    advance(1.5f);
    checkFront("pause");
    testsupport::pressKey(SDLK_ESCAPE);
    advance(1.5f);

    // The result, once its tally has shown everything.
    auto* board = dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
    // The board is needed as a GameDialog here, because matchEveryPair() plays it to the end.
    ASSERT_NE(board, nullptr);
    matchEveryPair(board);
    advance(10.f);
    ASSERT_NE(dialog(DialogTag::WinDialog), nullptr);
    checkFront("result");
    EXPECT_GT(labelsRead, 60);  // the walk saw the screens' texts, not a blank scene
}
