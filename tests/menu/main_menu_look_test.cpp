/*
 * Boots the game offline, waits until the main menu is shown, and checks by geometry that its
 * buttons, counter bar and logo lie inside a 1080 by 1920 screen without overlapping. It then
 * draws the scene offscreen twice, first with the set list and then with the mode list, and saves
 * both as PNG files. The pictures are not compared with a reference, so a menu that merely looks
 * wrong still passes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/DialogTags.h"
#include "dialogs/MainDialog.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "tests/support/GameApp.h"
#include "tests/support/SceneShot.h"

using testsupport::advance;

namespace {

class MainMenuLookTest : public testsupport::GameFixture {
protected:
    MainDialog* menu() const {
        return dynamic_cast<MainDialog*>(holder()->getChildByTag(DialogTag::MainDialog));
    }
    // A node's bounding box in screen points.
    static engine::Rect worldBox(const engine::Node* node) {
        const engine::Size& size = node->getContentSize();
        // The rectangle starts at the node's own origin; position and scale come in through the
        // transform alone.
        return node->getNodeToWorldTransform().applyToRect(
            engine::Rect(0.f, 0.f, size.width, size.height));
    }
    // Renders the running scene in software and saves it to path, or to the writable directory.
    void render(const char* path, const std::string& fallbackName) {
        auto renderer = testsupport::drawOffscreen(scene());
        // A fatal assertion leaves only this helper, so the test body goes on after a failed draw.
        ASSERT_NE(renderer, nullptr);
        const std::string file = path ? path : writableDir() + fallbackName;
        EXPECT_TRUE(renderer->savePNG(file)) << file;
    }
};

}  // namespace

TEST_F(MainMenuLookTest, TheMenuRendersWithItsPiecesApartAndOnScreen) {
    boot();
    advance(0.2f);
    // Failing the loading screen's network check sends the start down the offline path.
    ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
    advance(4.f);
    ASSERT_NE(menu(), nullptr);
    ASSERT_EQ(menu()->getState(), DialogState::Show);

    const engine::Rect screen(0.f, 0.f, 1080.f, 1920.f);
    const int buttons[] = {MainDialog::kStoreButton,    MainDialog::kGameServiceButton,
                           MainDialog::kProfileButton,  MainDialog::kGiftButton,
                           MainDialog::kSettingsButton, MainDialog::kAchievementsButton,
                           MainDialog::kMessagesButton};
    std::vector<std::pair<std::string, engine::Rect>> pieces;
    for (int tag : buttons) {
        engine::Node* button = menu()->getChildByTag(tag);
        ASSERT_NE(button, nullptr) << tag;
        pieces.emplace_back(std::to_string(tag), worldBox(button));
    }
    pieces.emplace_back("counters", worldBox(menu()->getChildByTag(MainDialog::kCounterBarTag)));
    pieces.emplace_back("logo", worldBox(menu()->getChildByName("logo")));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const engine::Rect& a = pieces[i].second;
        EXPECT_GE(a.getMinX(), screen.getMinX()) << pieces[i].first;
        EXPECT_LE(a.getMaxX(), screen.getMaxX()) << pieces[i].first;
        EXPECT_GE(a.getMinY(), screen.getMinY()) << pieces[i].first;
        EXPECT_LE(a.getMaxY(), screen.getMaxY()) << pieces[i].first;
        // Starting at i + 1 tests a pair once and spares a piece from meeting itself: nine pieces
        // give 36 pairs.
        for (std::size_t j = i + 1; j < pieces.size(); ++j)
            EXPECT_FALSE(a.intersectsRect(pieces[j].second))
                << pieces[i].first << " overlaps " << pieces[j].first;
    }

    render(std::getenv("PAWPAIRS_MENU_SHOT"), "main_menu.png");

    // The game modes of a chosen set, with their energy costs.
    menu()->swapSetsModes(false);
    // Gives the swap time to play before the picture is taken.
    advance(0.6f);
    render(std::getenv("PAWPAIRS_MENU_MODES_SHOT"), "main_menu_modes.png");
}
