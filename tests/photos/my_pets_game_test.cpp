/*
 * Plays the game from end to end with photos dropped on its window, going from the menu through
 * the crop step to a board and its result. The fixture writes made-up pictures into a temporary
 * inbox, and its helpers look dialogs up again on each call, so a null pointer means that a step
 * is closed or did not open. Scene time moves on through advance, which makes the waits between
 * drops, taps and checks part of the sequence. What was stored is read back through loadMyPets,
 * separately from what the dialogs show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "PhotoFixtures.h"
#include "dialogs/DialogTags.h"
#include "dialogs/GameDialog.h"
#include "dialogs/MainDialog.h"
#include "dialogs/PhotoCropDialog.h"
#include "dialogs/TurnPlay.h"
#include "dialogs/TurnsResultDialog.h"
#include "dialogs/WinDialog.h"
#include "economy/CoinsManager.h"
#include "engine/ui/ScrollView.h"
#include "game/PlayersChoice.h"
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
        // mkdtemp writes the folder's real name over the X's, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/pawpairs-pets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _inbox = std::string(pattern) + "/";
    }
    void TearDown() override {
        std::filesystem::remove_all(_inbox);
        GameFixture::TearDown();
    }

    engine::Node* dialog(int tag) const { return holder()->getChildByTag(tag); }
    // The cast of a null node is null too, so this also answers whether the menu is open.
    MainDialog* menu() const { return dynamic_cast<MainDialog*>(dialog(DialogTag::MainDialog)); }

    void reachMenu() {
        boot();
        advance(0.2f);
        // The menu is expected only after this platform call has been answered, so respond has to
        // find it by now.
        ASSERT_TRUE(platform().respond("_net_check_urlloading", -117));
        advance(3.5f);
        ASSERT_NE(menu(), nullptr);
    }

    // A photo file: a sky-to-grass gradient with a round "pet" of its own colour, off centre, so
    // each photo is a different file and the square cut shows.
    std::string photoFile(int index) {
        // The remainders keep each channel within a byte: red 60 to 249, green 51 to 200, blue 90
        // to 249. Index 0 gives (60, 200, 90) and index 1 gives (91, 177, 137).
        const Rgb pet{uint8_t(60 + index * 31 % 190), uint8_t(200 - index * 23 % 150),
                      uint8_t(90 + index * 47 % 160)};
        const int w = 90, h = 60;
        const RgbaImage image = makeImage(w, h, [&](int x, int y) {
            // The disc has radius 18 and its centre moves two pixels right per index, from x 40
            // for index 0 to x 50 for index 5. A dark dot of radius 4 sits six pixels above that
            // centre.
            const int dx = x - (40 + index * 2), dy = y - 30;
            if (dx * dx + dy * dy < 18 * 18)
                return dx * dx + (dy + 6) * (dy + 6) < 4 * 4 ? Rgb{30, 25, 20} : pet;
            return y < h / 2 ? Rgb{uint8_t(150 + y), uint8_t(190 + y), 240}
                             : Rgb{uint8_t(90 + y), 170, uint8_t(60 + y)};
        });
        // Six photos with indices 0 to 5 make three PNG and three JPEG files, so one drop covers
        // both formats.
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

    PhotoCropDialog* crop() const {
        auto* d = dynamic_cast<PhotoCropDialog*>(dialog(DialogTag::PhotoCropDialog));
        // A dialog in the Close state can still be in the tree; it counts as gone here, so tests
        // can compare with nullptr.
        return d && d->getState() != DialogState::Close ? d : nullptr;
    }
    // Presses a button of the crop step once it has shown.
    void pressCropButton(int tag) {
        // The wait comes first so that calls can follow each other while photos are queued: each
        // gives the next photo a second to appear. A failed ASSERT ends this helper only, not the
        // test that called it.
        advance(1.f);
        ASSERT_NE(crop(), nullptr);
        engine::Node* button = testsupport::findByTag(crop(), tag);
        ASSERT_NE(button, nullptr);
        testsupport::tap(button);
        advance(0.1f);
    }

    // Static, so the crop cases can call it from lambdas that capture nothing.
    static void pressTimesKey(int sdlKey, int times) {
        for (int i = 0; i < times; ++i)
            testsupport::pressKey(sdlKey);
    }

    // A missing item gives an empty list, so a check for a text on it fails instead of reading
    // through null.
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
    // Six files dropped at once wait their turn in the crop step; each is saved as it comes.
    for (int i = 0; i < 6; ++i)
        testsupport::dropFile(photoFile(i));
    advance(0.1f);
    ASSERT_NE(crop(), nullptr);
    // One of the six is on show, which leaves five waiting.
    EXPECT_EQ(crop()->waitingCount(), 5);
    EXPECT_EQ(loadMyPets().photoCount(), 0) << "nothing is stored before it is saved";
    // The two key presses move the square of the first photo only, so the number of photos saved
    // below is the same with or without pictures being taken.
    if (std::getenv("PAWPAIRS_MY_PETS_SHOTS")) {
        advance(1.f);
        pressTimesKey(SDLK_LEFT, 2);
        advance(0.1f);
        shot("my_pets_crop.png");
    }
    for (int i = 0; i < 6; ++i)
        pressCropButton(PhotoCropDialog::kSaveButton);
    advance(1.f);
    EXPECT_EQ(crop(), nullptr) << "the crop step closes after the last photo";
    EXPECT_EQ(platform().countOf("showDialog"), 0) << "no photo was refused";
    EXPECT_EQ(loadMyPets().photoCount(), 6);

    engine::Node* item =
        testsupport::menuListItem(menu()->getSetsPanel(), std::to_string(kMyPetsSetId));
    if (std::getenv("PAWPAIRS_MY_PETS_SHOTS")) {
        auto* page =
            dynamic_cast<engine::ui::ScrollView*>(item->getParent()->getParent()->getParent());
        // Scrolls sideways until the item is in the middle: on a page 600 wide, an item at x 1000
        // puts the container at 300 - 1000 = -700. The height is left as it is.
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
    // Both shortfalls count from the six saved photos: 6 + 4 = 10 for dfc12 and 6 + 9 = 15 for
    // dfc13.
    EXPECT_TRUE(mentions(textsOf(testsupport::menuListItem(menu()->getModesPanel(), "dfc13")),
                         "9 more photos"));
    EXPECT_FALSE(mentions(textsOf(testsupport::menuListItem(menu()->getModesPanel(), "dfc11")),
                          "more photos"));
    CoinsManager* cm = CoinsManager::getInstance();
    // Read once for two checks: the tap on the short board must leave it alone, and the tap on
    // dfc11 must take exactly that mode's cost.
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
    // This is a copy, so sorting it below does not touch the board.
    std::vector<std::string> faces = board->getCardFaces();
    ASSERT_EQ(faces.size(), 12u);
    // Searching backwards from position 0 can match only at the very start, which makes rfind a
    // test for the prefix.
    for (const std::string& face : faces)
        EXPECT_EQ(face.rfind("mypets_", 0), 0u) << face;
    // std::unique drops equal neighbours only, so the sort has to come first. The distance to its
    // result is then the number of different faces.
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ(std::unique(faces.begin(), faces.end()) - faces.begin(), 6)
        << "six photos, twice each";
    if (std::getenv("PAWPAIRS_MY_PETS_SHOTS")) {
        // Two photos that differ, turned up, then back down again.
        const int first = board->getCardTags()[0];
        const int partner = testsupport::partnerCardOf(board, first);
        // The second card must not be the partner: a match here would use up a pair, and
        // findEveryPair below has to find all six.
        int other = -1;
        for (int tag : board->getCardTags())
            if (tag != first && tag != partner)
                other = tag;
        testsupport::tap(board->getCard(first));
        advance(0.6f);
        testsupport::tap(board->getCard(other));
        advance(0.45f);
        shot("my_pets_board.png");
        // Both cards have to be face down again before the play goes on.
        advance(2.f);
    }

    EXPECT_EQ(testsupport::findEveryPair(board), 6);
    advance(1.f);
    auto* result = dynamic_cast<WinDialog*>(dialog(DialogTag::WinDialog));
    ASSERT_NE(result, nullptr);
    // The coins are compared after the result has had eight seconds to run, so a payment made
    // while it plays is counted.
    advance(8.f);
    EXPECT_GT(cm->getCoins(), coinsBefore) << "a won board of photos pays like any set";
}

TEST_F(MyPetsGameTest, ARefusedDropSaysWhyAndAddsNothing) {
    reachMenu();
    // The name ends in .png, so the refusal has to come from the contents.
    const std::string notes = _inbox + "notes.png";
    writeBytes(notes, "not a picture at all");
    testsupport::dropFile(notes);
    advance(0.1f);
    const testsupport::PlatformCall* alert = platform().lastCall("showDialog");
    ASSERT_NE(alert, nullptr);
    // Guards the two indexed reads below, which would otherwise run past a shorter list.
    ASSERT_GE(alert->texts.size(), 3u);
    EXPECT_EQ(alert->texts[1], "Photo not added");
    EXPECT_EQ(alert->texts[2], "This is not a photo. Use JPEG, PNG or WebP.");
    EXPECT_EQ(loadMyPets().photoCount(), 0);

    // With no photos the set still opens and every board says what it needs.
    testsupport::tapMenuListItem(
        testsupport::menuListItem(menu()->getSetsPanel(), std::to_string(kMyPetsSetId)));
    advance(0.6f);
    // Nothing is stored, so the shortfall is the board's whole need of six.
    EXPECT_TRUE(mentions(textsOf(testsupport::menuListItem(menu()->getModesPanel(), "dfc31")),
                         "6 more photos"));
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc31"));
    EXPECT_EQ(dialog(DialogTag::GameDialog), nullptr);
}

namespace {

struct CropCase {
    const char* name;
    bool tall;  // 100 x 300 with bands top to bottom, else 300 x 100 left to right
    // Runs while the crop step is open, before Save or Cancel. It may close the step itself, as
    // the escape case does, and then no button is pressed.
    std::function<void(PhotoCropDialog*)> place;
    int band;  // the band the saved card shows: 0 first, 1 middle, 2 last; -1 nothing saved
};

// Takes 0 to 2 only; the cases with band -1 leave the loop before they would ask for a colour. No
// blue is above 220, so adding a case index of up to 7 stays within a byte.
Rgb bandColour(int band) {
    static const Rgb colours[3] = {{220, 40, 40}, {40, 200, 60}, {40, 70, 220}};
    return colours[band];
}

// Drags on the picture by `pictureDx`, `pictureDy` pixels of the picture.
void dragPicture(PhotoCropDialog* crop, float pictureDx, float pictureDy) {
    engine::Node* preview = testsupport::findByTag(crop, PhotoCropDialog::kPreviewTag);
    ASSERT_NE(preview, nullptr);
    const engine::Rect box = testsupport::worldBox(preview);
    // World units per picture pixel: a 300 pixel picture shown 600 units wide gives 2, so a drag
    // of 160 pixels covers 320 units.
    const float perPixel = box.size.width / crop->getPhoto().picture.width;
    const engine::Vec2 from = testsupport::worldCenter(preview);
    // Picture rows count downwards while world y grows upwards, hence the minus sign.
    testsupport::drag(from, from + engine::Vec2(pictureDx * perPixel, -pictureDy * perPixel));
}

}  // namespace

// The square the player places is the part of the photo the card shows: moved by drag, arrow
// keys or the controller, clamped at the picture's edges, and nothing is stored on cancel.
TEST_F(MyPetsGameTest, TheSavedCardShowsTheSquareThePlayerPlaced) {
    // The square is as wide as the short side, 100 pixels, and starts on the middle band, pixels
    // 100 to 199. It can therefore move 100 pixels either way. The 25 presses reach an end only if
    // each moves it at least 4 pixels, and the drag by 160 relies on the clamp at 100.
    const CropCase cases[] = {
        {"centre", false, [](PhotoCropDialog*) {}, 1},
        {"right arrow to the edge", false,
         [](PhotoCropDialog*) { MyPetsGameTest::pressTimesKey(SDLK_RIGHT, 25); }, 2},
        {"controller left to the edge", false,
         [](PhotoCropDialog*) {
             for (int i = 0; i < 25; ++i)
                 testsupport::pressControllerButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
         },
         0},
        {"up arrow on a tall photo", true,
         [](PhotoCropDialog*) { MyPetsGameTest::pressTimesKey(SDLK_UP, 25); }, 0},
        {"drag right past the edge", false, [](PhotoCropDialog* c) { dragPicture(c, 160, 0); }, 2},
        {"drag down on a tall photo", true, [](PhotoCropDialog* c) { dragPicture(c, 0, 100); }, 2},
        {"cancel", false, [](PhotoCropDialog*) {}, -1},
        {"escape cancels", false, [](PhotoCropDialog*) { testsupport::pressKey(SDLK_ESCAPE); }, -1},
    };
    reachMenu();
    int index = 0;
    for (const CropCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int w = c.tall ? 100 : 300, h = c.tall ? 300 : 100;
        // The bands differ a little per case, so each file is a new photo.
        const RgbaImage image = makeImage(w, h, [&](int x, int y) {
            Rgb colour = bandColour((c.tall ? y : x) / 100);
            colour.b = uint8_t(colour.b + index);
            return colour;
        });
        const std::string path = _inbox + "bands" + std::to_string(index) + ".png";
        writeBytes(path, encode(image, "png", _inbox + "scratch.png"));
        // Photos from earlier cases stay in the set, so each case compares with its own starting
        // count.
        const int before = loadMyPets().photoCount();
        testsupport::dropFile(path);
        advance(1.f);
        ASSERT_NE(crop(), nullptr);
        c.place(crop());
        advance(0.1f);
        // Escape has already closed the step at this point, so the offset shown in failure
        // messages falls back to a default one.
        const CropOffset offset = crop() ? crop()->getOffset() : CropOffset{};
        if (crop())
            pressCropButton(c.band < 0 ? PhotoCropDialog::kCancelButton
                                       : PhotoCropDialog::kSaveButton);
        advance(1.f);
        EXPECT_EQ(crop(), nullptr);
        const PhotoLibrary photos = loadMyPets();
        if (c.band < 0) {
            EXPECT_EQ(photos.photoCount(), before) << "offset " << offset.x << "," << offset.y;
            // Counted here too, because continue skips the increment at the end; the next case
            // needs its own file name and blue value.
            ++index;
            continue;
        }
        ASSERT_EQ(photos.photoCount(), before + 1);
        // A newly saved photo goes to the end of the list.
        SDL_Surface* loaded = IMG_Load(photos.thumbnailPath(photos.photoIds().back()).c_str());
        ASSERT_NE(loaded, nullptr);
        // Fixes the byte order to red, green, blue, alpha, whatever layout the loader chose, so
        // p[0] to p[2] can be read directly.
        SDL_Surface* thumb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        Rgb expected = bandColour(c.band);
        expected.b = uint8_t(expected.b + index);
        // The whole thumbnail is the one band: corners and centre.
        for (auto [x, y] : {std::pair{2, 2}, {125, 2}, {64, 64}, {2, 125}, {125, 125}}) {
            // Rows are pitch bytes apart, which may be more than width times 4. The points reach
            // 125, so the thumbnail has to be at least 126 pixels each way.
            const uint8_t* p =
                static_cast<const uint8_t*>(thumb->pixels) + y * thumb->pitch + x * 4;
            EXPECT_NEAR(p[0], expected.r, 2) << x << "," << y;
            EXPECT_NEAR(p[1], expected.g, 2) << x << "," << y;
            EXPECT_NEAR(p[2], expected.b, 2) << x << "," << y;
        }
        SDL_FreeSurface(thumb);
        ++index;
    }
}

// The player's own photos play against the computer too, from the menu's choice of players,
// free of energy like every game of turns.
TEST_F(MyPetsGameTest, SixPhotosPlayAgainstTheComputerChosenInTheMenu) {
    reachMenu();
    for (int i = 0; i < 6; ++i)
        testsupport::dropFile(photoFile(i));
    advance(0.1f);
    for (int i = 0; i < 6; ++i)
        pressCropButton(PhotoCropDialog::kSaveButton);
    advance(1.f);
    ASSERT_EQ(loadMyPets().photoCount(), 6);

    // The choice has to be saved before the board is opened, since the board is then expected to
    // have a TurnPlay.
    savePlayersChoice(PlayersChoice::FirstAgainst);  // against the Puppy
    CoinsManager* cm = CoinsManager::getInstance();
    const int energyBefore = cm->getEnergy();
    testsupport::tapMenuListItem(
        testsupport::menuListItem(menu()->getSetsPanel(), std::to_string(kMyPetsSetId)));
    advance(0.6f);
    testsupport::tapMenuListItem(testsupport::menuListItem(menu()->getModesPanel(), "dfc11"));
    auto* board = dynamic_cast<GameDialog*>(dialog(DialogTag::GameDialog));
    ASSERT_NE(board, nullptr);
    advance(1.5f);
    TurnPlay* play = board->getTurnPlay();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(cm->getEnergy(), energyBefore);
    for (const std::string& face : board->getCardFaces())
        EXPECT_EQ(face.rfind("mypets_", 0), 0u) << face;

    // The person finds a pair on each of their turns; the computer plays its own.
    auto ranking = [this] {
        return dynamic_cast<TurnsResultDialog*>(
            testsupport::findByTag(holder(), DialogTag::TurnsResultDialog));
    };
    // The limit turns a game that never ends into a failed assertion below instead of an endless
    // loop. Passes that only wait add up to at most 60 seconds of scene time.
    for (int guard = 0; guard < 600 && !ranking(); ++guard) {
        if (!play->acceptsTouch()) {
            advance(0.1f);
            continue;
        }
        int first = -1;
        // Picks the first tag that still has a card; tags of pairs already taken give null.
        for (int tag : board->getCardTags()) {
            if (first < 0 && board->getCard(tag))
                first = tag;
        }
        if (first < 0) {
            advance(0.1f);
            continue;
        }
        testsupport::tap(board->getCard(first));
        advance(0.6f);
        // The partner is looked up, not guessed, so the person's turn finds a pair.
        testsupport::tap(board->getCard(testsupport::partnerCardOf(board, first)));
        advance(1.1f);
    }
    advance(2.f);
    TurnsResultDialog* shown = ranking();
    ASSERT_NE(shown, nullptr);
    const auto& seats = shown->getTurns().players();
    ASSERT_EQ(seats.size(), 2u);
    // How the pairs are shared depends on the computer's play, so only their sum is fixed.
    EXPECT_EQ(seats[0].pairs + seats[1].pairs, 6);
    EXPECT_EQ(cm->getEnergy(), energyBefore);
}
