// The profile's Ranking page as a player sees it, with the real backend behind the game: the
// player opens the profile from the main menu, taps "Ranking" and reads the rows. Offline the page
// says there is no connection and offers a retry that works once the backend is back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/Translation.h"
#include "dialogs/DialogTags.h"
#include "dialogs/MainDialog.h"
#include "dialogs/ProfileDialog.h"
#include "engine/ui/Button.h"
#include "tests/sync/BackendFixture.h"

namespace {

class RankingPageTest : public synctest::BackendIntegrationTest {
protected:
    // Boots, waits for the loading dialog to finish and for the main menu to take taps.
    void bootToMainMenu() {
        bootAgainstBackend();
        ASSERT_NE(loading(), nullptr);
        ASSERT_TRUE(runUntil([&] { return !loading() || loading()->getBuildStep() == -1; }));
        testsupport::advance(3.f);
    }

    ProfileDialog* profile() {
        return dynamic_cast<ProfileDialog*>(holder()->getChildByTag(DialogTag::ProfileDialog));
    }

    // Taps the main menu's profile button, waits for the dialog to slide in, taps "Ranking".
    void openRankingPage() {
        engine::Node* button = testsupport::findByTag(holder(), MainDialog::kProfileButton);
        ASSERT_NE(button, nullptr);
        testsupport::tap(button);
        testsupport::advance(1.5f);
        ASSERT_NE(profile(), nullptr);
        auto* tab = dynamic_cast<engine::ui::Button*>(
            testsupport::findByTagPath(profile(), {30009, 20226}));
        ASSERT_NE(tab, nullptr);
        // The tab stays grey while the dialog's first request is out.
        ASSERT_TRUE(runUntil([&] { return tab->isEnabled(); }));
        testsupport::tap(tab);
        testsupport::advance(0.2f);
        ASSERT_TRUE(profile()->getLeaderboardContent()->isVisible());
    }

    std::vector<std::string> rankingTexts() {
        return testsupport::visibleTexts(profile()->getLeaderboardContent());
    }
    bool showsText(const std::string& text) {
        auto texts = rankingTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    std::string dump() { return testsupport::dumpTree(profile()->getLeaderboardContent()); }
};

TEST_F(RankingPageTest, ALonePlayerSeesTheirOwnRowFirst) {
    bootToMainMenu();
    openRankingPage();
    ASSERT_TRUE(runUntil([&] { return showsText(Translation::text(64)); })) << dump();
    EXPECT_TRUE(showsText("1.")) << dump();
    EXPECT_FALSE(showsText(Translation::text(0))) << "still waiting:\n" << dump();
}

TEST_F(RankingPageTest, RivalsAboveAndBelowAreListedAroundThePlayer) {
    ASSERT_GT(addRival("Ahead", 500, 12), 0);
    ASSERT_GT(addRival("Behind", 10, 3), 0);
    bootToMainMenu();
    CoinsManager::getInstance()->addTrophies(40);  // between the two rivals
    openRankingPage();
    ASSERT_TRUE(runUntil([&] { return showsText("Ahead"); })) << dump();
    const std::vector<std::string> texts = rankingTexts();
    auto at = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) - texts.begin();
    };
    ASSERT_LT(at(Translation::text(64)), static_cast<long>(texts.size())) << dump();
    ASSERT_LT(at("Behind"), static_cast<long>(texts.size())) << dump();
    // Each row shows its position right before its name.
    EXPECT_EQ(texts[at("Ahead") - 1], "1.");
    EXPECT_EQ(texts[at(Translation::text(64)) - 1], "2.");
    EXPECT_EQ(texts[at("Behind") - 1], "3.");
    EXPECT_FALSE(showsText(Translation::text(0)));
}

TEST_F(RankingPageTest, OfflineThePageSaysSoAndItsRetryFillsItOnceTheBackendIsBack) {
    stopBackend();
    bootToMainMenu();
    openRankingPage();
    ASSERT_TRUE(runUntil([&] { return showsText(Translation::text(48)); })) << dump();
    EXPECT_FALSE(showsText(Translation::text(0))) << dump();
    engine::Node* retry =
        testsupport::findByTag(profile()->getLeaderboardContent(), ProfileDialog::kRetryButton);
    ASSERT_NE(retry, nullptr) << dump();

    ASSERT_TRUE(restartBackend());
    testsupport::tap(retry);
    ASSERT_TRUE(runUntil([&] { return showsText(Translation::text(64)); })) << dump();
    EXPECT_TRUE(showsText("1."));
    EXPECT_FALSE(showsText(Translation::text(48)));
}

}  // namespace
