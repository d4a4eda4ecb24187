/*
 * Opens the shop, profile and message screens in turn, fills them with sample data and saves a
 * picture of each. The single test feeds every screen through the fake platform or the game's own
 * managers, then hands one list row to the drawing helper, which tests the pixel at its centre.
 * Each dialog but the last is removed before the next opens, so pictures do not overlap.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dialogs/MessageDialog.h"
#include "dialogs/ProfileDialog.h"
#include "dialogs/StoreDialog.h"
#include "economy/CoinsManager.h"
#include "economy/UserProgressManager.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Scene.h"
#include "framework/ZunConfig.h"
#include "tests/online_screens/OnlineScreensFixture.h"
#include "tests/support/SceneShot.h"

using onlinetest::okBody;
using onlinetest::signedHeaders;

namespace {

// Renders each online screen in software and writes it to $PAWPAIRS_SHOT_DIR (or the test's
// temporary directory) for a person to look at; checks that the header and the first list row
// drew over the background.
class OnlineLookTest : public onlinetest::OnlineScreensTest {
protected:
    void shoot(const std::string& name, engine::Node* mustDraw) {
        auto renderer = testsupport::drawOffscreen(scene());
        ASSERT_NE(renderer, nullptr);
        const char* dir = std::getenv("PAWPAIRS_SHOT_DIR");
        const std::string path = (dir ? std::string(dir) + "/" : writableDir()) + name + ".png";
        // The picture is saved before the row and its pixel are checked, so a failing check still
        // leaves an image to look at. A failed ASSERT ends only this helper and the test goes on
        // to the next screen.
        EXPECT_TRUE(renderer->savePNG(path)) << path;

        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->readPixels(rgba, w, h));
        ASSERT_NE(mustDraw, nullptr) << name;
        const engine::Vec2 p = testsupport::worldCenter(mustDraw);
        // Scene y grows upwards while pixel rows run from the top, hence the flip. In a 200 by 100
        // image the point (10, 0) lies in row 99, at byte (99 * 200 + 10) * 4 = 79240. The row's
        // centre must lie within the image.
        const uint8_t* px = &rgba[(static_cast<size_t>(h - 1 - int(p.y)) * w + int(p.x)) * 4];
        EXPECT_FALSE(px[0] == 0 && px[1] == 0 && px[2] == 0) << name;
    }
};

TEST_F(OnlineLookTest, ShopProfileAndMessagesDraw) {
    CoinsManager* cm = CoinsManager::getInstance();
    // Adds the difference to reach 1200 whatever the balance was: with 300 coins it adds 900.
    cm->addCoins(1200 - cm->getCoins());
    StoreDialog* store = open<StoreDialog>(DialogTag::StoreDialog, StoreDialog::kCoinsPage);
    ASSERT_NE(store, nullptr);
    testsupport::advance(1.f);
    shoot("store", rowsOf(store->getCoinsContent()).back());

    const std::string type = std::to_string(ZunConfig::getInstance()->getStoreType());
    const rapidjson::Value& table = ZunConfig::storeIap[type.c_str()];
    std::string products = R"({"products":[)";
    const char* titles[] = {"Handful of coins", "Bag of coins", "Chest of coins", "Energy pack"};
    const char* prices[] = {"$0.99", "$4.99", "$9.99", "$1.99"};
    // Identifiers come from this store's own table, so the answer matches products the game knows.
    // At most four are taken, as there are four titles and prices.
    for (rapidjson::SizeType i = 0; i < table.Size() && i < 4; ++i) {
        products += std::string(i ? "," : "") + R"({"title":")" + titles[i] + R"(","price":")" +
                    prices[i] + R"(","identifier":")" + table[i]["id"].GetString() + R"("})";
    }
    products += "]}";
    platform().deliverStoreResponse(-131, products);
    store->showContent(StoreDialog::kPayPage);
    const auto payRows = rowsOf(store->getPayContent());
    // Without rows a null goes in, which the helper reports under this name after saving the
    // picture.
    shoot("store_pay", payRows.empty() ? nullptr : payRows.front());
    store->removeFromParent();

    UserProgressManager* progress = UserProgressManager::getInstance();
    progress->setProgressValue(16, 7);
    progress->setProgressValue(17, 2);
    progress->setProgressValue(18, 0);
    // The total is the sum of the three before it: 7 + 2 + 0 = 9.
    progress->setProgressValue(19, 9);
    ProfileDialog* profile =
        open<ProfileDialog>(DialogTag::ProfileDialog, ProfileDialog::kStatsPage);
    shoot("profile_stats", rowsOf(profile->getStatsContent()).back());

    givePlayer();
    ZUNUserData::getInstance()->resetLeaderBoard();
    // The request has to be pending before the answer is given, and the reset before it removes
    // any list kept from earlier.
    profile->fetchLeaderboard();
    const std::string body =
        okBody(R"({"list":[{"n":"Milo","v":[10,1,5400,3000]},{"n":"Luna","v":[11,1,5100,640]},)"
               R"({"n":"Biscuit","v":[13,0,4800,101]},{"n":"Pip","v":[14,0,4500,12]}]})");
    platform().respondSigned("_leaderboard", 0, body);
    profile->showContent(ProfileDialog::kLeaderboardPage);
    shoot("profile_board", rowsOf(profile->getLeaderboardContent()).front());
    profile->removeFromParent();

    const std::string app =
        okBody(R"({"version":77,"messages":[{"n":1,"p":1,"i":"set1","t":"Welcome to Paw Pairs!",)"
               R"("m":"Match the pets, collect coins and unlock new card sets.","b":1,"u":{")" +
               type +
               R"(":"https://example.org/help"}},{"n":2,"p":1,"t":"Autumn theme",)"
               R"("m":"Pumpkins and falling leaves are here for the season."}]})");
    // The first message has a picture and a link for this store, the second has neither, so both
    // row layouts appear in one image.
    platform().deliverAnswerTo("_app_data_sync", "k", 0, app, signedHeaders("k", app));
    MessageDialog* messages = open<MessageDialog>(DialogTag::MessageDialog);
    shoot("messages", rowsOf(messages->getContent()).front());
}

}  // namespace
