/*
 * Plays through the editing of the "My pets" photos: moving, replacing, removing and adding them
 * by touch, by keyboard and controller, and by dropping a file. Each test stores some generated
 * photos first and then opens the editor or a game from the menu. New pictures come from the
 * chooser's answer or a dropped file and pass through the crop dialog one at a time before they
 * join the set. Results are checked on screen and also in a freshly loaded library, so an edit
 * must have been stored to count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PhotoFixtures.h"
#include "dialogs/PhotoCropDialog.h"
#include "dialogs/PhotoEditDialog.h"
#include "engine/ui/Button.h"
#include "photos/MyPetsSet.h"
#include "tests/keyboard/KeyboardFixture.h"
#include "tests/support/MenuPlay.h"
#include "tests/support/SceneShot.h"

using testsupport::advance;
using namespace photofixtures;

namespace {

// The player changes the photos of "My pets" on its editing screen.
class MyPetsEditTest : public KeyboardFixture {
protected:
    void SetUp() override {
        KeyboardFixture::SetUp();
        // A writable array is needed here: mkdtemp replaces the X characters in place with the
        // name of the folder it creates.
        char pattern[] = "/tmp/pawpairs-pets-edit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _inbox = std::string(pattern) + "/";
    }
    void TearDown() override {
        std::filesystem::remove_all(_inbox);
        KeyboardFixture::TearDown();
    }

    // A photo file of one colour with a lighter "pet" in the middle, told apart by index.
    std::string photoFile(int index) {
        // The remainders keep each channel within a byte: red runs from 40 to 239, green from 41
        // to 220, blue from 70 to 239. Index 20, for example, gives 40 + 740 % 200 = 180 for red.
        const Rgb colour{uint8_t(40 + index * 37 % 200), uint8_t(220 - index * 29 % 180),
                         uint8_t(70 + index * 53 % 170)};
        const RgbaImage image = makeImage(80, 60, [&](int x, int y) {
            const int dx = x - 40, dy = y - 30;
            // A disc of radius 15 around (40, 30), the centre of the 80 by 60 picture.
            return dx * dx + dy * dy < 15 * 15 ? Rgb{250, 235, 200} : colour;
        });
        const std::string path = _inbox + "pet" + std::to_string(index) + ".png";
        writeBytes(path, encode(image, "png", _inbox + "scratch.png"));
        return path;
    }

    // Photos already in the set before the game starts.
    std::vector<std::string> storePhotos(int count) {
        bootToMenu();
        // The menu is already up when the photos are added through a library object of the
        // helper's own. The returned ids are in list order, so ids[0] is the first photo of the
        // set.
        PhotoLibrary photos = loadMyPets();
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(photos.addPhotoFile(photoFile(i)).ok());
        return photos.photoIds();
    }

    // A dialog in the Close state counts as gone even while it can still be found. The crop lookup
    // below works the same way.
    PhotoEditDialog* editor() const {
        auto* d = dynamic_cast<PhotoEditDialog*>(dialog(DialogTag::PhotoEditDialog));
        return d && d->getState() != DialogState::Close ? d : nullptr;
    }
    PhotoCropDialog* crop() const {
        auto* d = dynamic_cast<PhotoCropDialog*>(dialog(DialogTag::PhotoCropDialog));
        return d && d->getState() != DialogState::Close ? d : nullptr;
    }
    engine::ui::Button* button(int tag) const {
        return dynamic_cast<engine::ui::Button*>(testsupport::findByTag(editor(), tag));
    }
    // False for a missing button as well as for a disabled one.
    bool enabled(int tag) const {
        engine::ui::Button* b = button(tag);
        return b && b->isEnabled();
    }
    // A failed ASSERT in a helper ends the helper, not the test that called it; the test goes on
    // to its next check.
    void tapButton(int tag) {
        ASSERT_NE(button(tag), nullptr) << tag;
        testsupport::tap(button(tag));
        advance(0.1f);
    }

    // The set is chosen first, because the item for editing its photos is then looked up in the
    // modes panel. The waits let the panel and the editor come up.
    void openEditor() {
        testsupport::tapMenuListItem(
            testsupport::menuListItem(menu()->getSetsPanel(), std::to_string(kMyPetsSetId)));
        advance(0.6f);
        engine::Node* item = testsupport::menuListItem(menu()->getModesPanel(), "edit_photos");
        ASSERT_NE(item, nullptr);
        testsupport::tapMenuListItem(item);
        advance(1.f);
        ASSERT_NE(editor(), nullptr);
        ASSERT_TRUE(editor()->isBuilt());
    }

    // The picture chooser's answer, as the platform gives it.
    void answerChooser(const char* tag, int count, const std::vector<std::string>& paths) {
        // The paths are joined with a newline after each one, while the count travels separately.
        // That lets a test answer with 0 or with the code for an unavailable chooser and no paths
        // at all.
        std::string lines;
        for (const std::string& p : paths)
            lines += p + "\n";
        ASSERT_TRUE(platform().clickDialog(tag, count, lines));
        advance(1.f);
    }
    // Saves one photo. After a choice of several it is called once per photo, and the wait gives
    // the next crop step time to open.
    void saveCrop() {
        ASSERT_NE(crop(), nullptr);
        testsupport::tap(testsupport::findByTag(crop(), PhotoCropDialog::kSaveButton));
        advance(1.f);
    }

    // Loads the set again on each call, so it shows what was stored and not what the editor holds
    // in memory.
    std::vector<std::string> order() const { return loadMyPets().photoIds(); }
    std::string countText() const {
        for (const std::string& t : testsupport::visibleTexts(editor()))
            if (t.find("of 15 photos") != std::string::npos)
                return t;
        return "";
    }
    // Draws a picture of the scene only when the environment variable names a folder; otherwise it
    // returns at once and checks nothing.
    void shot(const std::string& name) {
        const char* folder = std::getenv("PAWPAIRS_MY_PETS_SHOTS");
        if (!folder)
            return;
        auto renderer = testsupport::drawOffscreen(scene());
        ASSERT_NE(renderer, nullptr);
        EXPECT_TRUE(renderer->savePNG(std::string(folder) + "/" + name));
    }

    // Ends with a slash, so file names are appended to it directly.
    std::string _inbox;
};

}  // namespace

TEST_F(MyPetsEditTest, PhotosAreMovedReplacedRemovedAndAddedByTouch) {
    const std::vector<std::string> ids = storePhotos(7);
    openEditor();
    EXPECT_EQ(countText(), "7 of 15 photos");
    for (const std::string& id : ids)
        EXPECT_NE(editor()->photoItem(id), nullptr);
    // Nothing chosen: only adding can be done.
    for (int tag : {PhotoEditDialog::kEarlierButton, PhotoEditDialog::kLaterButton,
                    PhotoEditDialog::kReplaceButton, PhotoEditDialog::kRemoveButton})
        EXPECT_FALSE(enabled(tag)) << tag;
    EXPECT_TRUE(enabled(PhotoEditDialog::kAddButton));

    testsupport::tap(editor()->photoItem(ids[1]));
    advance(0.1f);
    EXPECT_EQ(editor()->getSelected(), ids[1]);
    tapButton(PhotoEditDialog::kLaterButton);
    EXPECT_EQ(order(),
              (std::vector<std::string>{ids[0], ids[2], ids[1], ids[3], ids[4], ids[5], ids[6]}));
    EXPECT_EQ(editor()->getSelected(), ids[1]) << "the moved photo stays chosen";
    shot("my_pets_edit.png");
    // The photo stands third after the move above, so two steps bring it to the front: index 2,
    // then 1, then 0.
    tapButton(PhotoEditDialog::kEarlierButton);
    tapButton(PhotoEditDialog::kEarlierButton);
    EXPECT_EQ(order().front(), ids[1]);
    EXPECT_FALSE(enabled(PhotoEditDialog::kEarlierButton)) << "the first photo cannot go earlier";

    // Removed: the list and its files.
    const std::string removedThumb = loadMyPets().thumbnailPath(ids[1]);
    tapButton(PhotoEditDialog::kRemoveButton);
    EXPECT_EQ(order(), (std::vector<std::string>{ids[0], ids[2], ids[3], ids[4], ids[5], ids[6]}));
    EXPECT_FALSE(std::filesystem::exists(removedThumb));
    EXPECT_EQ(editor()->getSelected(), "");
    EXPECT_EQ(countText(), "6 of 15 photos");

    // Replaced: the chooser is asked for one picture, which goes through the crop step and
    // takes the old photo's place.
    testsupport::tap(editor()->photoItem(ids[3]));
    advance(0.1f);
    tapButton(PhotoEditDialog::kReplaceButton);
    const testsupport::PlatformCall* asked = platform().lastCall("pickPictures");
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->texts, (std::vector<std::string>{PhotoEditDialog::kReplacePictureTag,
                                                      "Choose photos of your pets"}));
    EXPECT_EQ(asked->numbers, std::vector<double>{1});
    answerChooser(PhotoEditDialog::kReplacePictureTag, 1, {photoFile(20)});
    saveCrop();
    // Before the replacement ids[3] stood at index 2, after ids[0] and ids[2]; its neighbours must
    // keep their places around the new photo.
    std::vector<std::string> now = order();
    ASSERT_EQ(now.size(), 6u);
    EXPECT_EQ(std::find(now.begin(), now.end(), ids[3]), now.end());
    EXPECT_EQ(now[0], ids[0]);
    EXPECT_EQ(now[1], ids[2]);
    EXPECT_NE(now[2], ids[3]) << "the new photo is in the third place";
    EXPECT_EQ(now[3], ids[4]);
    EXPECT_NE(editor()->photoItem(now[2]), nullptr);

    // Added: room for nine more is asked for; two chosen, each through the crop step.
    tapButton(PhotoEditDialog::kAddButton);
    asked = platform().lastCall("pickPictures");
    ASSERT_NE(asked, nullptr);
    // The set holds at most 15 photos and has 6 now, so 15 - 6 = 9 may be chosen.
    EXPECT_EQ(asked->numbers, std::vector<double>{9});
    answerChooser(PhotoEditDialog::kAddPicturesTag, 2, {photoFile(21), photoFile(22)});
    saveCrop();
    saveCrop();
    EXPECT_EQ(order().size(), 8u);
    EXPECT_EQ(countText(), "8 of 15 photos");

    // Closed with nothing chosen, and with no chooser at all: said plainly.
    tapButton(PhotoEditDialog::kAddButton);
    answerChooser(PhotoEditDialog::kAddPicturesTag, 0, {});
    EXPECT_EQ(crop(), nullptr);
    tapButton(PhotoEditDialog::kAddButton);
    // The unavailable chooser is reported through the count, and unlike an empty choice it must
    // lead to a message.
    answerChooser(PhotoEditDialog::kAddPicturesTag, ZUNPictures::kUnavailable, {});
    const testsupport::PlatformCall* alert = platform().lastCall("showDialog");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->texts[2],
              "No file chooser could be opened. Drop photos on the window instead.");
    EXPECT_EQ(order().size(), 8u);

    // Back on the menu the boards know the new count.
    tapButton(PhotoEditDialog::kCloseButton);
    advance(1.f);
    EXPECT_EQ(editor(), nullptr);
    // With 8 photos in the set this item has to ask for 2 more, so the count is seen to have
    // reached the menu.
    bool saysTwoMore = false;
    for (const std::string& t :
         testsupport::visibleTexts(testsupport::menuListItem(menu()->getModesPanel(), "dfc12")))
        saysTwoMore = saysTwoMore || t.find("2 more photos") != std::string::npos;
    EXPECT_TRUE(saysTwoMore);
}

TEST_F(MyPetsEditTest, KeyboardAndControllerMoveAPhoto) {
    for (const KeySet& keys : {keyboardKeys(), controllerKeys()}) {
        SCOPED_TRACE(keys.name);
        // The framework has already run SetUp before the body and runs TearDown after it. Calling
        // them here in this order keeps the pairs matched and gives each set of keys a fresh game.
        TearDown();
        SetUp();
        const std::vector<std::string> ids = storePhotos(3);
        openEditor();
        engine::Node* last = editor()->photoItem(ids[2]);
        keys.next();  // shows the focus
        advance(0.1f);
        // The focus is moved until it rests on this very node, compared by pointer.
        ASSERT_TRUE(stepTo(keys, [&](engine::Node* n) { return n == last; }));
        keys.press();
        advance(0.1f);
        EXPECT_EQ(editor()->getSelected(), ids[2]);
        engine::Node* earlier = button(PhotoEditDialog::kEarlierButton);
        ASSERT_TRUE(stepTo(keys, [&](engine::Node* n) { return n == earlier; }));
        keys.press();
        advance(0.1f);
        // One step earlier takes the third photo to second place.
        EXPECT_EQ(order(), (std::vector<std::string>{ids[0], ids[2], ids[1]}));
        keys.back();
        advance(1.f);
        EXPECT_EQ(editor(), nullptr) << "back closes the editing screen";
    }
}

// A photo dropped while a game is on waits: the board is not covered, and the crop step comes
// once the menu is back.
TEST_F(MyPetsEditTest, APhotoDroppedDuringAGameWaitsForTheMenu) {
    storePhotos(6);
    testsupport::tapMenuListItem(
        testsupport::menuListItem(menu()->getSetsPanel(), std::to_string(kMyPetsSetId)));
    advance(0.6f);
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc11"));
    advance(1.5f);
    auto* board = dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
    ASSERT_NE(board, nullptr);
    testsupport::dropFile(photoFile(30));
    advance(1.f);
    EXPECT_EQ(crop(), nullptr);
    // Back pauses the game, and the pause dialog offers the way to the menu.
    keyboardKeys().back();  // pause
    advance(1.f);
    engine::Node* toMenu =
        testsupport::findByTag(dialog(DialogTag::PauseDialog), ButtonTag::BackToMenu);
    ASSERT_NE(toMenu, nullptr);
    testsupport::tap(toMenu);
    advance(2.f);
    ASSERT_NE(crop(), nullptr);
    // Saving the photo that waited makes 6 + 1 = 7, so the drop was kept during the game and not
    // lost.
    saveCrop();
    EXPECT_EQ(order().size(), 7u);
}
