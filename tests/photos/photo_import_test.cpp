/*
 * Checks how picture files become stored photo cards, first through a library on disk and then
 * through the picture functions on their own. In the library tests, source files go into an inbox
 * beside the library folder, and results are judged by the returned error, the list of ids and the
 * files left behind. Where lasting storage matters, a second library opens the same folder and
 * must call load before it is asked anything. The other tests use small pictures of known colours,
 * so the expected pixels can be worked out by hand.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "PhotoFixtures.h"
#include "photos/PhotoCard.h"
#include "photos/PhotoLibrary.h"
#include "photos/PictureHeader.h"

namespace fs = std::filesystem;
using namespace photofixtures;

namespace {

// Colours of the four quadrants of the upright test picture.
constexpr Rgb kTopLeft{230, 30, 30}, kTopRight{30, 200, 40}, kBottomLeft{30, 40, 220},
    kBottomRight{240, 220, 20};

// The middle column and row belong to the right and bottom: in a 32 x 16 picture, (15, 7) is top
// left and (16, 8) is bottom right.
Rgb quadrant(int x, int y, int w, int h) {
    const bool right = x >= w / 2, bottom = y >= h / 2;
    return bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
}

// Reads three bytes from p as red, green and blue; alpha is not compared. A tolerance of 0 asks
// for the exact colour.
void expectNear(const uint8_t* p, Rgb want, int tolerance, const std::string& where) {
    EXPECT_NEAR(p[0], want.r, tolerance) << where;
    EXPECT_NEAR(p[1], want.g, tolerance) << where;
    EXPECT_NEAR(p[2], want.b, tolerance) << where;
}

class PhotoImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pawpairs-photos-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _root = pattern;
        _inbox = _root + "/inbox/";
        // Only the inbox is made here. The library folder does not exist yet when a PhotoLibrary
        // is first given its path.
        fs::create_directories(_inbox);
    }
    void TearDown() override { fs::remove_all(_root); }

    std::string library() const { return _root + "/save/mypets/"; }
    // Returns the full path, so a file can be written and imported in one expression. A name used
    // twice overwrites the earlier file.
    std::string put(const std::string& name, const std::string& bytes) const {
        writeBytes(_inbox + name, bytes);
        return _inbox + name;
    }
    // The same size and colour give the same photo again, which the Duplicate checks use. The
    // scratch file lies outside the library, so it does not change filesInLibrary.
    std::string png(int w, int h, Rgb c) const {
        return encode(makeImage(w, h, [&](int, int) { return c; }), "png", _root + "/scratch.png");
    }
    std::string jpeg(int w, int h, const std::function<Rgb(int, int)>& colour) const {
        return encode(makeImage(w, h, colour), "jpg", _root + "/scratch.jpg");
    }
    // Counts the direct entries of the folder, a subfolder as one. A folder not created yet counts
    // as 0, because iterating over it would throw.
    size_t filesInLibrary() const {
        if (!fs::exists(library()))
            return 0;
        return static_cast<size_t>(std::distance(fs::directory_iterator(library()), {}));
    }

    std::string _root;
    std::string _inbox;
};

TEST_F(PhotoImportTest, EachGoodFormatIsStoredAsCardsOfEveryClassAndAThumbnail) {
    const std::string webp = readBytes(std::string(PAWPAIRS_TEST_DATA) + "photos/halves.webp");
    // Stops here if the sample could not be read, so a missing data file is not mistaken for a
    // failed import.
    ASSERT_FALSE(webp.empty());
    struct Case {
        const char* name;
        std::string bytes;
        Rgb left;  // colour of the square's left edge
    };
    const Case cases[] = {
        {"cat.png", png(40, 30, {200, 100, 50}), {200, 100, 50}},
        {"dog.jpg",
         jpeg(40, 30,
              [](int, int) {
                  return Rgb{60, 120, 200};
              }),
         {60, 120, 200}},
        {"bird.webp", webp, {255, 0, 0}},
        // Phones append a short video after the picture's end (motion photos).
        {"motion.jpg",
         jpeg(40, 30,
              [](int, int) {
                  return Rgb{200, 60, 160};
              }) +
             std::string(300, '\x42'),
         {200, 60, 160}},
    };
    // All four files go into the same library, so they also have to be told apart as different
    // photos.
    PhotoLibrary photos(library());
    for (const Case& c : cases) {
        const PhotoImportResult result = photos.addPhotoFile(put(c.name, c.bytes));
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.message();
        for (const PhotoCardClass& k : kPhotoCardClasses) {
            SDL_Surface* card = IMG_Load(photos.cardPath(result.photoId, k.directory).c_str());
            ASSERT_NE(card, nullptr) << c.name << " " << k.directory;
            // The expected size comes from the same scale that belongs to the class directory, so
            // each card is checked against its own class.
            const CardSize want = photoCardSize(k.scale);
            EXPECT_EQ(card->w, want.width) << c.name << " " << k.directory;
            EXPECT_EQ(card->h, want.height) << c.name << " " << k.directory;
            SDL_FreeSurface(card);
        }
        SDL_Surface* thumb = IMG_Load(photos.thumbnailPath(result.photoId).c_str());
        ASSERT_NE(thumb, nullptr) << c.name;
        EXPECT_EQ(thumb->w, thumb->h) << c.name;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(thumb, SDL_PIXELFORMAT_RGBA32, 0);
        // The start of the middle row is the pixel at x 0, the square's left edge. The tolerance
        // of 12 leaves room for lossy formats.
        expectNear(static_cast<const uint8_t*>(rgba->pixels) + rgba->pitch * (rgba->h / 2), c.left,
                   12, c.name);
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(thumb);
    }
    EXPECT_EQ(photos.photoCount(), 4);
    EXPECT_EQ(photos.photoIds().size(), 4u);
}

TEST_F(PhotoImportTest, EveryBadInputIsRefusedAndChangesNothing) {
    PhotoLibrary photos(library());
    const std::string good = png(20, 20, {10, 200, 10});
    // One photo is stored first, so that a duplicate is possible and a refusal that emptied the
    // set would be noticed.
    ASSERT_TRUE(photos.addPhotoFile(put("first.png", good)).ok());
    const size_t filesBefore = filesInLibrary();

    // The last column is 63, and 63 * 4 = 252 still fits a byte.
    const std::string jpg = jpeg(64, 48, [](int x, int) { return Rgb{uint8_t(x * 4), 90, 90}; });
    std::string damagedPng = png(30, 30, {1, 2, 3});
    // The signature and header chunk take 33 bytes and the closing IEND chunk 12. Both ends stay
    // whole, so the file still passes for a PNG and the damage lies in what is between.
    for (size_t i = 40; i < damagedPng.size() - 12; ++i)
        damagedPng[i] = static_cast<char>(0xA5 ^ i);
    // A PNG header claiming 8000 x 6000 (48 megapixels) with no pixel data behind it.
    std::string hugePng = png(2, 2, {0, 0, 0}).substr(0, 33);
    // Width and height are four bytes each, highest first, from offsets 16 and 20: 0x1F40 is 8000
    // and 0x1770 is 6000. The chunk's checksum is not updated, so the size limit has to be applied
    // to the header before a decoder looks at it.
    hugePng[16] = 0;
    hugePng[17] = 0;
    hugePng[18] = 0x1F;
    hugePng[19] = 0x40;
    hugePng[20] = 0;
    hugePng[21] = 0;
    hugePng[22] = 0x17;
    hugePng[23] = 0x70;

    const std::string bigFile = _inbox + "big.jpg";
    writeBytes(bigFile, jpg);
    // The file still begins with a good JPEG and is one byte over the limit, so its size is the
    // reason for the refusal.
    ASSERT_EQ(truncate(bigFile.c_str(), kMaxPhotoFileBytes + 1), 0);  // sparse: no disk used
    const std::string fifo = _inbox + "pipe.png";
    // A normal open of a pipe for reading waits until someone writes to it. The import has to
    // recognise the pipe beforehand, or this test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string dangling = _inbox + "gone.png";
    ASSERT_EQ(symlink((_inbox + "nowhere.png").c_str(), dangling.c_str()), 0);
    fs::create_directories(_inbox + "album.png");

    struct Case {
        const char* what;
        std::string path;
        PhotoError want;
    };
    // Several names promise a picture that the contents do not hold, and the last case gives the
    // first photo a new name: a duplicate is known by its content.
    const Case cases[] = {
        {"text file", put("notes.jpg", "my dog is called Rex\n"), PhotoError::NotAPicture},
        {"empty file", put("empty.png", ""), PhotoError::NotAPicture},
        {"truncated jpeg", put("half.jpg", jpg.substr(0, jpg.size() / 2)), PhotoError::Corrupt},
        {"jpeg cut in its header", put("head.jpg", jpg.substr(0, 30)), PhotoError::Corrupt},
        {"truncated png", put("half.png", good.substr(0, good.size() / 2)), PhotoError::Corrupt},
        {"damaged png", put("noise.png", damagedPng), PhotoError::Corrupt},
        {"over 40 megapixels", put("huge.png", hugePng), PhotoError::TooManyPixels},
        {"over 50 MB", bigFile, PhotoError::FileTooLarge},
        {"folder", _inbox + "album.png", PhotoError::Folder},
        {"missing file", _inbox + "missing.png", PhotoError::Unreadable},
        {"dangling link", dangling, PhotoError::Unreadable},
        {"not a regular file", fifo, PhotoError::Unreadable},
        {"same photo again", put("again.png", good), PhotoError::Duplicate},
    };
    for (const Case& c : cases) {
        const PhotoImportResult result = photos.addPhotoFile(c.path);
        EXPECT_EQ(result.error, c.want) << c.what << ": " << result.message();
        EXPECT_FALSE(result.message().empty()) << c.what;
        // Each kind of refusal needs a text to show to the player as well as a message.
        EXPECT_NE(photoErrorTextId(result.error), 0) << c.what;
        EXPECT_EQ(photos.photoCount(), 1) << c.what;
        EXPECT_EQ(filesInLibrary(), filesBefore) << c.what;
    }
}

TEST_F(PhotoImportTest, TheSixteenthPhotoIsRefused) {
    PhotoLibrary photos(library());
    // The red value differs for each photo, which keeps them from being refused as duplicates.
    for (int i = 0; i < kMaxPhotos; ++i)
        ASSERT_TRUE(photos
                        .addPhotoFile(put("p" + std::to_string(i) + ".png",
                                          png(8, 8, {uint8_t(i * 10), 50, 50})))
                        .ok())
            << i;
    // This colour is new too, so the full set is the only reason left to refuse it.
    const PhotoImportResult result = photos.addPhotoFile(put("p16.png", png(8, 8, {1, 1, 1})));
    EXPECT_EQ(result.error, PhotoError::SetFull);
    EXPECT_EQ(photos.photoCount(), kMaxPhotos);
}

TEST_F(PhotoImportTest, PhotosSurviveARestartInOrderAndRemovalDeletesTheirFiles) {
    std::vector<std::string> ids;
    {
        // This library is gone at the end of the block, so the next one knows only what was
        // written to disk.
        PhotoLibrary photos(library());
        for (int i = 0; i < 3; ++i)
            ids.push_back(photos
                              .addPhotoFile(put("p" + std::to_string(i) + ".png",
                                                png(8, 8, {uint8_t(i * 40), 9, 9})))
                              .photoId);
    }
    PhotoLibrary reopened(library());
    reopened.load();
    EXPECT_EQ(reopened.photoIds(), ids);
    // Three photos are stored: 3 + 3 = 6 are needed for argument 1, and 3 + 12 = 15 for argument
    // 3.
    EXPECT_EQ(reopened.photosNeeded(1), 3);
    EXPECT_EQ(reopened.photosNeeded(3), 12);

    ASSERT_TRUE(reopened.removePhoto(ids[1]));
    EXPECT_FALSE(fs::exists(reopened.thumbnailPath(ids[1])));
    EXPECT_FALSE(fs::exists(reopened.cardPath(ids[1], "d3")));
    // A second removal finds nothing and says so by returning false.
    EXPECT_FALSE(reopened.removePhoto(ids[1]));

    // A photo whose files went missing is left out on the next start.
    fs::remove(reopened.cardPath(ids[2], "d5"));
    PhotoLibrary again(library());
    again.load();
    // One was removed above and another has lost a single card. That one missing file is enough to
    // leave the photo out.
    EXPECT_EQ(again.photoIds(), std::vector<std::string>{ids[0]});
}

// The upright picture is 32 x 16; for each orientation the stored pixels are laid out as a
// camera writes them, so that applying the tag gives the upright picture back.
TEST_F(PhotoImportTest, MovingAPhotoStopsAtTheEndsAndIsKept) {
    PhotoLibrary photos(library());
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i)
        ids.push_back(photos.addPhotoBytes(png(8, 8, Rgb{uint8_t(i * 50), 10, 10})).photoId);
    struct Case {
        int photo;  // index into ids, -1: a photo not in the set
        int steps;
        bool moved;
        std::vector<int> order;  // indices into ids afterwards
    };
    // Each row starts from the order the row above left. Photo 2 moved by 5 from 1, 0, 2, 3 stops
    // at the last place, giving 1, 0, 3, 2; moved by -9 it stops at the front, giving 2, 1, 0, 3.
    // The result is false when the place does not change.
    const Case cases[] = {
        {0, -1, false, {0, 1, 2, 3}}, {0, 1, true, {1, 0, 2, 3}},  {2, 5, true, {1, 0, 3, 2}},
        {2, 0, false, {1, 0, 3, 2}},  {2, -9, true, {2, 1, 0, 3}}, {-1, 1, false, {2, 1, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.photo) + " by " + std::to_string(c.steps));
        // A negative index stands for an id made of forty letters a, which must not match a stored
        // photo.
        EXPECT_EQ(photos.movePhoto(c.photo < 0 ? std::string(40, 'a') : ids[c.photo], c.steps),
                  c.moved);
        std::vector<std::string> want;
        for (int i : c.order)
            want.push_back(ids[i]);
        EXPECT_EQ(photos.photoIds(), want);
        // The first library is still open here, so the order has to be on disk as soon as
        // movePhoto returns.
        PhotoLibrary reopened(library());
        reopened.load();
        EXPECT_EQ(reopened.photoIds(), want) << "the order is stored";
    }
}

TEST_F(PhotoImportTest, AReplacedPhotoTakesTheOldPlaceAndItsFilesGo) {
    PhotoLibrary photos(library());
    const std::string a = photos.addPhotoBytes(png(8, 8, Rgb{200, 10, 10})).photoId;
    const std::string b = photos.addPhotoBytes(png(8, 8, Rgb{10, 200, 10})).photoId;
    const std::string c = photos.addPhotoBytes(png(8, 8, Rgb{10, 10, 200})).photoId;
    const size_t files = filesInLibrary();

    // Refusals change nothing: another photo of the set, a bad picture, a photo not there.
    EXPECT_EQ(
        photos.replacePhoto(a, photos.preparePhotoBytes(png(8, 8, Rgb{10, 200, 10})), {}).error,
        PhotoError::Duplicate);
    // The failed preparation is handed on as it is, and replacePhoto reports the error it carries.
    EXPECT_EQ(photos.replacePhoto(a, photos.preparePhotoBytes("not a picture"), {}).error,
              PhotoError::NotAPicture);
    EXPECT_FALSE(photos
                     .replacePhoto(std::string(40, 'f'),
                                   photos.preparePhotoBytes(png(8, 8, Rgb{1, 2, 3})), {})
                     .ok());
    EXPECT_EQ(photos.photoIds(), (std::vector<std::string>{a, b, c}));
    EXPECT_EQ(filesInLibrary(), files);

    // A new picture in the middle place; the old one's files are gone.
    const PhotoImportResult replaced =
        photos.replacePhoto(b, photos.preparePhotoBytes(png(8, 8, Rgb{90, 90, 90})), {});
    ASSERT_TRUE(replaced.ok());
    // The new picture brings its own id, but it stands where b stood.
    EXPECT_EQ(photos.photoIds(), (std::vector<std::string>{a, replaced.photoId, c}));
    EXPECT_FALSE(fs::exists(photos.thumbnailPath(b)));
    EXPECT_TRUE(fs::exists(photos.thumbnailPath(replaced.photoId)));
    // The count is unchanged because the new photo's files make up for the ones removed.
    EXPECT_EQ(filesInLibrary(), files);

    // The same photo again places its square anew: a new offset gives new card pixels.
    const std::string wide = encode(
        makeImage(30, 10,
                  [](int x, int) {
                      return x < 10 ? Rgb{255, 0, 0} : x < 20 ? Rgb{0, 255, 0} : Rgb{0, 0, 255};
                  }),
        "png", _root + "/scratch.png");
    const std::string d = photos.addPhotoBytes(wide).photoId;
    ASSERT_FALSE(d.empty());
    // Naming d as the photo to be replaced exempts it from the duplicate check; the other photos
    // still count.
    const PreparedPhoto again = photos.preparePhotoBytes(wide, d);
    ASSERT_TRUE(again.ok()) << "a photo is no duplicate of the one it replaces";
    // The square is 10 wide and starts over the green columns 10 to 19, so an offset of 10 moves
    // it to the blue columns 20 to 29.
    ASSERT_TRUE(photos.replacePhoto(d, again, {10, 0}).ok());
    // The same picture keeps its id, so its files are written anew under the same names.
    EXPECT_EQ(photos.photoIds().back(), d);
    SDL_Surface* thumb = IMG_Load(photos.thumbnailPath(d).c_str());
    ASSERT_NE(thumb, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(thumb, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(thumb);
    // Row 64 and column 64, with four bytes per pixel.
    const uint8_t* centre = static_cast<const uint8_t*>(rgba->pixels) + 64 * rgba->pitch + 64 * 4;
    expectNear(centre, Rgb{0, 0, 255}, 3, "the square moved to the blue third");
    SDL_FreeSurface(rgba);
}

TEST(PhotoOrientationTest, EveryExifOrientationShowsTheTopLeftCornerTopLeft) {
    const int W = 32, H = 16;
    char pattern[] = "/tmp/pawpairs-exif-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string scratch = std::string(pattern) + "/o.jpg";
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const bool swapped = orientation >= 5;
        // Orientations 5 to 8 exchange the sides, so the stored picture is 16 x 32 while the
        // upright one stays 32 x 16.
        const int sw = swapped ? H : W, sh = swapped ? W : H;
        const RgbaImage stored = makeImage(sw, sh, [&](int sx, int sy) {
            int vx = sx, vy = sy;
            // Finds the upright pixel (vx, vy) that belongs at the stored place (sx, sy). For
            // orientation 6 the stored corner (0, 0) holds upright (31, 0), the top right corner,
            // and the stored corner (15, 31) holds (0, 15), the bottom left.
            switch (orientation) {
                case 2:
                    vx = W - 1 - sx;
                    break;
                case 3:
                    vx = W - 1 - sx;
                    vy = H - 1 - sy;
                    break;
                case 4:
                    vy = H - 1 - sy;
                    break;
                case 5:
                    vx = sy;
                    vy = sx;
                    break;
                case 6:
                    vx = W - 1 - sy;
                    vy = sx;
                    break;
                case 7:
                    vx = W - 1 - sy;
                    vy = H - 1 - sx;
                    break;
                case 8:
                    vx = sy;
                    vy = H - 1 - sx;
                    break;
                default:
                    break;
            }
            return quadrant(vx, vy, W, H);
        });
        // EXIF allows both byte orders. Even orientations are written in one and odd ones in the
        // other, so the reader meets both.
        const bool little = orientation % 2 == 0;
        const std::string bytes = withExif(encode(stored, "jpg", scratch), orientation, little);
        EXPECT_EQ(readJpegOrientation(bytes), orientation);
        PhotoError error = PhotoError::None;
        const RgbaImage seen = decodePhoto(bytes, error);
        const std::string where = "orientation " + std::to_string(orientation);
        ASSERT_EQ(error, PhotoError::None) << where;
        // The size has to be right before the corners are read, as the samples below use fixed
        // positions near the far edges.
        ASSERT_EQ(seen.width, W) << where;
        ASSERT_EQ(seen.height, H) << where;
        // JPEG blurs colours, so the samples lie a little inside the corners and the tolerance is
        // wide. The quadrant colours still differ by far more than 40 in at least one channel.
        expectNear(seen.at(2, 2), kTopLeft, 40, where + " top left");
        expectNear(seen.at(W - 3, 2), kTopRight, 40, where + " top right");
        expectNear(seen.at(2, H - 3), kBottomLeft, 40, where + " bottom left");
        expectNear(seen.at(W - 3, H - 3), kBottomRight, 40, where + " bottom right");
    }
    fs::remove_all(pattern);
}

TEST(PictureHeaderTest, MalformedExifFallsBackToUpright) {
    std::string jpeg = {char(0xFF), char(0xD8)};
    std::string segment = exifSegment(6, false);
    // The count takes 2 bytes and its single entry 12, which puts it 14 bytes from the end. In
    // big-endian order this is its high byte, so 1 becomes 0x7F01, or 32513 entries.
    segment[segment.size() - 14] = char(0x7F);  // IFD entry count far past the segment
    EXPECT_EQ(readJpegOrientation(jpeg + segment + std::string{char(0xFF), char(0xD9)}), 1);
    // Twelve bytes hold the marker, the length, the Exif name and the byte order, so the segment
    // ends before its orientation entry while its length still promises more.
    std::string cut = exifSegment(6, true).substr(0, 12);
    EXPECT_EQ(readJpegOrientation(jpeg + cut), 1);
}

// Columns of 10 pixels: red, green, blue.
TEST(PhotoCropTest, TheSquareSitsAtTheCentreAndMovesWithinThePicture) {
    const RgbaImage bands = makeImage(30, 10, [](int x, int) {
        return x < 10 ? Rgb{255, 0, 0} : x < 20 ? Rgb{0, 255, 0} : Rgb{0, 0, 255};
    });
    struct Case {
        int offsetX;
        Rgb want;
    };
    for (const Case& c : {Case{0, {0, 255, 0}}, Case{-10, {255, 0, 0}}, Case{10, {0, 0, 255}},
                          Case{500, {0, 0, 255}}, Case{-500, {255, 0, 0}}}) {
        // The square is 10 pixels, so offsets from -10 to 10 fit and 500 acts like 10. There is no
        // room to move vertically, so the 99 has no effect.
        const RgbaImage square = cropSquare(bands, {c.offsetX, 99});
        ASSERT_EQ(square.width, 10);
        ASSERT_EQ(square.height, 10);
        // Both outer columns are checked, because a square that is one pixel off would show the
        // neighbouring band in one of them.
        for (int x : {0, 9})
            expectNear(square.at(x, 5), c.want, 0, "offset " + std::to_string(c.offsetX));
    }
}

TEST(PhotoCropTest, AreaAveragingMixesWhatNearestSamplingWouldDrop) {
    const RgbaImage checker = makeImage(4, 4, [](int x, int y) {
        return (x + y) % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    });
    // Each target pixel covers two black and two white ones, so the mean is 127.5; the tolerance
    // of 1 accepts rounding either way.
    const RgbaImage half = scaleByArea(checker, 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            expectNear(half.at(x, y), {128, 128, 128}, 1, "pixel");
    // Each of the two targets covers one and a half source columns, so the middle column is shared
    // half and half.
    const RgbaImage third = scaleByArea(makeImage(3, 1,
                                                  [](int x, int) {
                                                      return Rgb{uint8_t(x * 90), 0, 0};
                                                  }),
                                        2, 1);
    EXPECT_EQ(third.at(0, 0)[0], 30);   // (0 * 1 + 90 * 0.5) / 1.5
    EXPECT_EQ(third.at(1, 0)[0], 150);  // (90 * 0.5 + 180 * 1) / 1.5
}

TEST(PhotoCropTest, ASmallPhotoGrowsSmoothly) {
    const RgbaImage two = makeImage(2, 1, [](int x, int) {
        return x ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    });
    const RgbaImage four = scalePhoto(two, 4, 1);
    // Target centres fall at -0.25, 0.25, 0.75 and 1.25 in source pixels. The outer two are held
    // at the ends, and the inner two mix to 63.75 and 191.25, rounded to 64 and 191.
    const int want[] = {0, 64, 191, 255};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(four.at(x, 0)[0], want[x]) << x;
    // Shrinking still averages.
    EXPECT_EQ(scalePhoto(two, 1, 1).at(0, 0)[0], 128);
}

TEST(PhotoCardTest, CardSizesFollowThePackagedFacesOfEachClass) {
    // The expected sizes agree with a full card of 300 x 316 times the scale, rounded: 300 *
    // 0.9375 = 281.25 gives 281, and 316 * 0.9375 = 296.25 gives 296.
    const CardSize d1 = photoCardSize(0.234375f), d3 = photoCardSize(0.5f),
                   d5 = photoCardSize(0.9375f);
    EXPECT_EQ(d1.width, 70);
    EXPECT_EQ(d1.height, 74);
    EXPECT_EQ(d3.width, 150);
    EXPECT_EQ(d3.height, 158);
    EXPECT_EQ(d5.width, 281);
    EXPECT_EQ(d5.height, 296);
}

TEST(PhotoCardTest, TheFrameHasARimCreamBandsAndThePhotoInside) {
    const CardSize card = photoCardSize(0.5f);  // 150 x 158
    const int side = photoSquareSide(card);
    // The photo below is made with this side, and the sample points further down depend on it.
    ASSERT_EQ(side, 137);
    const RgbaImage photo = makeImage(side, side, [](int, int) { return Rgb{20, 160, 60}; });
    const RgbaImage face = framePhotoCard(photo, card);
    ASSERT_EQ(face.width, 150);
    ASSERT_EQ(face.height, 158);
    EXPECT_EQ(face.at(0, 0)[3], 0) << "outside the rounded corner";
    EXPECT_EQ(face.at(149, 0)[3], 0) << "outside the rounded corner";
    // Row 79 is half of the card's height, well away from the rounded corners.
    const uint8_t* rim = face.at(4, 79);
    expectNear(rim, {kPhotoRim[0], kPhotoRim[1], kPhotoRim[2]}, 1, "rim");
    EXPECT_EQ(rim[3], 255);
    expectNear(face.at(75, 7), {kPhotoCream[0], kPhotoCream[1], kPhotoCream[2]}, 1, "band above");
    expectNear(face.at(75, 148), {kPhotoCream[0], kPhotoCream[1], kPhotoCream[2]}, 1, "band below");
    // The photo already has the side the frame wants, so its colour has to come through unchanged.
    expectNear(face.at(75, 79), {20, 160, 60}, 0, "photo");
    expectNear(face.at(8, 79), {20, 160, 60}, 0, "photo's left edge");
    EXPECT_GT(face.at(75, 153)[3], 0) << "shadow under the card";
    EXPECT_LT(face.at(75, 153)[3], 255) << "shadow under the card";
}

}  // namespace
