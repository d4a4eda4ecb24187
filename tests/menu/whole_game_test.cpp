#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "dialogs/WinDialog.h"
#include "economy/CoinsManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SdlRenderer.h"
#include "tests/support/GameApp.h"
#include "tests/support/MenuPlay.h"
#include "tests/support/SceneShot.h"
#include "tests/support/ZipFolder.h"

using testsupport::advance;

namespace {

// A player's whole round: start offline, pick a set and a mode in the menu, find every pair on
// the board, watch the result and go back to the menu.
class WholeGameTest : public testsupport::GameFixture {
protected:
    engine::Node* dialog(int tag) const { return holder()->getChildByTag(tag); }
    MainDialog* menu() const { return dynamic_cast<MainDialog*>(dialog(DialogTag::MainDialog)); }

    // Plays the round and keeps a picture of the fresh board and of the counted-up result.
    void playRound(std::vector<std::vector<uint8_t>>& shots) {
        boot();
        srand48(2024);  // the same deal whenever the round runs
        advance(0.2f);
        ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
        advance(3.5f);
        ASSERT_NE(menu(), nullptr);
        EXPECT_EQ(dialog(DialogTag::LoadingDialog), nullptr);

        CoinsManager* cm = CoinsManager::getInstance();
        const int coinsBefore = cm->getCoins();
        const int energyBefore = cm->getEnergy();
        testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getSetsPanel(), "0"));
        advance(0.6f);
        testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc11"));
        auto* board = dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(cm->getEnergy(), energyBefore - MainDialog::getModeCost(1, 1));
        advance(1.5f);  // the board slides in
        shots.push_back(picture());

        // Every pair, one after the other, as a player who remembers everything.
        const int pairs = testsupport::findEveryPair(board);
        EXPECT_EQ(pairs, 6);  // a 3 x 4 board

        advance(1.f);
        auto* result = dynamic_cast<WinDialog*>(dialog(DialogTag::WinDialog));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getResult().badMatches, 0);
        advance(8.f);  // the tally counts everything up
        EXPECT_EQ(result->getStarsShown(), 3);
        EXPECT_GT(cm->getCoins(), coinsBefore);
        EXPECT_GT(cm->getTrophies(), 0);
        // The best score of set 0, plain 3 x 4.
        EXPECT_GT(engine::UserDefault::getInstance()->getIntegerForKey("011", 0), 0);
        shots.push_back(picture());

        testsupport::tap(testsupport::findByTag(result, ButtonTag::BackToMenu));
        advance(2.f);
        EXPECT_EQ(dialog(DialogTag::WinDialog), nullptr);
        EXPECT_EQ(dialog(DialogTag::GameDialog), nullptr);
        ASSERT_NE(menu(), nullptr);
        EXPECT_TRUE(menu()->isVisible());
    }

    std::vector<uint8_t> picture() const {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        auto renderer = testsupport::drawOffscreen(scene(), 540, 960);
        if (!renderer || !renderer->readPixels(rgba, w, h))
            ADD_FAILURE() << "no off-screen picture";
        return rgba;
    }
};

}  // namespace

TEST_F(WholeGameTest, APlayerFindsEveryPairAndReturnsToTheMenu) {
    std::vector<std::vector<uint8_t>> shots;
    playRound(shots);
}

TEST_F(WholeGameTest, ARoundFromTheZippedPackagePlaysAndLooksAsFromTheFolder) {
    // A phone's assets are inside its app package, a zip archive: the same round from an archive
    // of Resources/ (with the folder out of reach) plays the same and draws the same pixels.
    std::vector<std::vector<uint8_t>> fromFolder, fromArchive;
    playRound(fromFolder);
    ASSERT_FALSE(HasFatalFailure());
    const std::string archive = (std::filesystem::temp_directory_path() /
                                 ("pawpairs-package-" + std::to_string(::getpid()) + ".zip"))
                                    .string();
    std::string error;
    ASSERT_TRUE(testsupport::zipFolder(PAWPAIRS_SOURCE_DIR "Resources", archive, false, error))
        << error;
    TearDown();
    SetUp();
    engine::FileUtils::getInstance()->setResourceRoot(archive);
    ASSERT_EQ(engine::FileUtils::getInstance()->getResourceRoot(), archive + "/");
    playRound(fromArchive);
    std::remove(archive.c_str());
    ASSERT_EQ(fromArchive.size(), 2u);
    ASSERT_EQ(fromFolder.size(), 2u);
    EXPECT_TRUE(fromArchive[0] == fromFolder[0]) << "the board differs";
    EXPECT_TRUE(fromArchive[1] == fromFolder[1]) << "the result differs";
}
