#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PhotoFixtures.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "dialogs/WinDialog.h"
#include "economy/CoinsManager.h"
#include "engine/ui/ScrollView.h"
#include "photos/MyPetsSet.h"
#include "tests/support/GameApp.h"
#include "tests/support/MenuPlay.h"
#include "tests/support/SceneShot.h"

using testsupport::advance;
using namespace photofixtures;

namespace {

// A player drops photos of their pets on the window and plays a board of them.
class MyPetsGameTest : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        char pattern[] = "/tmp/pawpairs-pets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _inbox = std::string(pattern) + "/";
    }
    void TearDown() override {
        std::filesystem::remove_all(_inbox);
        GameFixture::TearDown();
    }

    engine::Node* dialog(int tag) const { return holder()->getChildByTag(tag); }
    MainDialog* menu() const { return dynamic_cast<MainDialog*>(dialog(DialogTag::MainDialog)); }

    void reachMenu() {
        boot();
        advance(0.2f);
        ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
        advance(3.5f);
        ASSERT_NE(menu(), nullptr);
    }

    // A photo file: a sky-to-grass gradient with a round "pet" of its own colour, off centre, so
    // each photo is a different file and the square cut shows.
    std::string photoFile(int index) {
        const Rgb pet{uint8_t(60 + index * 31 % 190), uint8_t(200 - index * 23 % 150),
                      uint8_t(90 + index * 47 % 160)};
        const int w = 90, h = 60;
        const RgbaImage image = makeImage(w, h, [&](int x, int y) {
            const int dx = x - (40 + index * 2), dy = y - 30;
            if (dx * dx + dy * dy < 18 * 18)
                return dx * dx + (dy + 6) * (dy + 6) < 4 * 4 ? Rgb{30, 25, 20} : pet;
            return y < h / 2 ? Rgb{uint8_t(150 + y), uint8_t(190 + y), 240}
                             : Rgb{uint8_t(90 + y), 170, uint8_t(60 + y)};
        });
        const std::string kind = index % 2 ? "jpg" : "png";
        const std::string path = _inbox + "pet" + std::to_string(index) + "." + kind;
        writeBytes(path, encode(image, kind, _inbox + "scratch." + kind));
        return path;
    }

    // With PAWPAIRS_MY_PETS_SHOTS set to a folder, what the player sees is saved there.
    void shot(const std::string& name) {
        const char* folder = std::getenv("PAWPAIRS_MY_PETS_SHOTS");
        if (!folder)
            return;
        auto renderer = testsupport::drawOffscreen(scene());
        ASSERT_NE(renderer, nullptr);
        EXPECT_TRUE(renderer->savePNG(std::string(folder) + "/" + name));
    }

    std::vector<std::string> textsOf(engine::Node* item) const {
        return item ? testsupport::visibleTexts(item) : std::vector<std::string>{};
    }
    static bool mentions(const std::vector<std::string>& texts, const std::string& word) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(word) != std::string::npos; });
    }

    std::string _inbox;
};

}  // namespace

TEST_F(MyPetsGameTest, SixDroppedPhotosMakeAThreeByFourBoardThatCanBeWon) {
    reachMenu();
    for (int i = 0; i < 6; ++i) {
        testsupport::dropFile(photoFile(i));
        advance(0.1f);
    }
    EXPECT_EQ(platform().countOf("showDialog"), 0) << "no photo was refused";
    EXPECT_EQ(loadMyPets().photoCount(), 6);

    engine::Node* item =
        testsupport::menuListItem(menu()->getSetsPanel(), std::to_string(kMyPetsSetId));
    if (std::getenv("PAWPAIRS_MY_PETS_SHOTS")) {
        auto* page =
            dynamic_cast<engine::ui::ScrollView*>(item->getParent()->getParent()->getParent());
        page->setInnerContainerPosition(
            engine::Vec2(page->getContentSize().width / 2.f - item->getPositionX(),
                         page->getInnerContainerPosition().y));
        advance(0.5f);
        shot("my_pets_set_list.png");
    }
    testsupport::tapMenuListItem(item);
    advance(0.6f);
    shot("my_pets_modes.png");
    // The larger boards say how many photos they still need, and do not start.
    EXPECT_TRUE(mentions(textsOf(testsupport::menuListItem(menu()->getModesPanel(), "dfc12")),
                         "4 more photos"));
    EXPECT_TRUE(mentions(textsOf(testsupport::menuListItem(menu()->getModesPanel(), "dfc13")),
                         "9 more photos"));
    EXPECT_FALSE(mentions(textsOf(testsupport::menuListItem(menu()->getModesPanel(), "dfc11")),
                          "more photos"));
    CoinsManager* cm = CoinsManager::getInstance();
    const int energyBefore = cm->getEnergy();
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc12"));
    EXPECT_EQ(dialog(DialogTag::GameDialog), nullptr);
    EXPECT_EQ(cm->getEnergy(), energyBefore);

    const int coinsBefore = cm->getCoins();
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc11"));
    auto* board = dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(cm->getEnergy(), energyBefore - MainDialog::getModeCost(1, 1));
    advance(1.5f);
    std::vector<std::string> faces = board->getCardFaces();
    ASSERT_EQ(faces.size(), 12u);
    for (const std::string& face : faces)
        EXPECT_EQ(face.rfind("mypets_", 0), 0u) << face;
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ(std::unique(faces.begin(), faces.end()) - faces.begin(), 6)
        << "six photos, twice each";
    if (std::getenv("PAWPAIRS_MY_PETS_SHOTS")) {
        // Two photos that differ, turned up, then back down again.
        const int first = board->getCardTags()[0];
        const int partner = testsupport::partnerCardOf(board, first);
        int other = -1;
        for (int tag : board->getCardTags())
            if (tag != first && tag != partner)
                other = tag;
        testsupport::tap(board->getCard(first));
        advance(0.6f);
        testsupport::tap(board->getCard(other));
        advance(0.45f);
        shot("my_pets_board.png");
        advance(2.f);
    }

    EXPECT_EQ(testsupport::findEveryPair(board), 6);
    advance(1.f);
    auto* result = dynamic_cast<WinDialog*>(dialog(DialogTag::WinDialog));
    ASSERT_NE(result, nullptr);
    advance(8.f);
    EXPECT_GT(cm->getCoins(), coinsBefore) << "a won board of photos pays like any set";
}

TEST_F(MyPetsGameTest, ARefusedDropSaysWhyAndAddsNothing) {
    reachMenu();
    const std::string notes = _inbox + "notes.png";
    writeBytes(notes, "not a picture at all");
    testsupport::dropFile(notes);
    advance(0.1f);
    const testsupport::PlatformCall* alert = platform().lastCall("showDialog");
    ASSERT_NE(alert, nullptr);
    ASSERT_GE(alert->texts.size(), 3u);
    EXPECT_EQ(alert->texts[1], "Photo not added");
    EXPECT_EQ(alert->texts[2], "This is not a photo. Use JPEG, PNG or WebP.");
    EXPECT_EQ(loadMyPets().photoCount(), 0);

    // With no photos the set still opens and every board says what it needs.
    testsupport::tapMenuListItem(
        testsupport::menuListItem(menu()->getSetsPanel(), std::to_string(kMyPetsSetId)));
    advance(0.6f);
    EXPECT_TRUE(mentions(textsOf(testsupport::menuListItem(menu()->getModesPanel(), "dfc31")),
                         "6 more photos"));
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc31"));
    EXPECT_EQ(dialog(DialogTag::GameDialog), nullptr);
}
