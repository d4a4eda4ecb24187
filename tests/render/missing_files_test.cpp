/*
 * Checks how the factories and caches behave when files are absent, broken or purged. Absent names
 * must give null or false and be logged once, malformed fonts and sheets must load nothing, and a
 * purge must empty the caches without taking a picture away from a sprite that still uses it. The
 * broken inputs are written by the tests themselves into the fixture's writable directory, and the
 * fixture empties both caches after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "PixelCanvas.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace rendertest;

namespace {

int occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class MissingFiles : public testsupport::EngineFixture {
protected:
    void TearDown() override {
        // The caches are reached through getInstance, not owned by the fixture, so frames and
        // textures are dropped here to keep them out of the next test.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        testsupport::EngineFixture::TearDown();
    }
    std::string path(const std::string& name) const { return writableDir() + name; }
};

}  // namespace

TEST_F(MissingFiles, FactoriesReturnNullAndLogTheNameOnce) {
    struct Case {
        const char* name;
        // Returns true when the load failed as expected, so that factories returning pointers and
        // the sheet loader returning a bool fit one table.
        std::function<bool()> createsNothing;
        const char* logged;
    };
    const Case cases[] = {
        {"picture", [] { return Sprite::create("images/no-such-picture.png") == nullptr; },
         "no-such-picture.png"},
        {"frame", [] { return Sprite::createWithSpriteFrameName("no-such-frame") == nullptr; },
         "no-such-frame"},
        {"nine-slice frame",
         [] { return Scale9Sprite::createWithSpriteFrameName("no-such-panel") == nullptr; },
         "no-such-panel"},
        {"sheet",
         [] {
             return !SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheets/none.plist");
         },
         "sheets/none.plist"},
        {"bitmap font", [] { return Label::createWithBMFont("fonts/none.fnt", "text") == nullptr; },
         "fonts/none.fnt"},
        {"font file", [] { return Label::createWithTTF("text", "fonts/none.ttf", 20) == nullptr; },
         "none.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(c.createsNothing());
        EXPECT_TRUE(c.createsNothing());
        const std::string log = testing::internal::GetCapturedStderr();
        // The second attempt of the same name stays quiet.
        EXPECT_EQ(occurrences(log, c.logged), 1) << log;
    }
}

TEST_F(MissingFiles, MalformedOrTruncatedFilesGiveNothing) {
    // A valid page picture, so that no-common.fnt and bad-char.fnt can fail only through their own
    // text.
    ASSERT_TRUE(savePng(makeTexture(8, 8, [](int, int) { return kWhite; }), path("page.png")));
    writeFile(path("no-common.fnt"), "info face=\"x\" size=8\npage id=0 file=\"page.png\"\n");
    writeFile(path("no-page-picture.fnt"),
              "info size=8\ncommon lineHeight=10 base=8\npage id=0 file=\"gone.png\"\n");
    // Ends in the middle of the page line's file key.
    writeFile(path("truncated.fnt"), "info size=8\ncommon lineHeight=10 base=8\npage id=0 fi");
    writeFile(path("bad-char.fnt"),
              "common lineHeight=10 base=8\npage id=0 file=\"page.png\"\nchar id=65 x=0 y=\n");
    // The explicit length of 4 is needed because the data begins with a zero byte, at which a
    // plain C string would end.
    writeFile(path("garbage.fnt"), std::string("\x00\x01\x02\xff", 4));
    // Keeps the expected error messages out of the test output. The checks up to the matching
    // GetCapturedStderr are EXPECTs, which do not leave the test early, so the capture is ended
    // even if one fails.
    testing::internal::CaptureStderr();
    for (const char* name :
         {"no-common.fnt", "no-page-picture.fnt", "truncated.fnt", "bad-char.fnt", "garbage.fnt"}) {
        EXPECT_EQ(Label::createWithBMFont(path(name), "A"), nullptr) << name;
    }

    writeFile(path("empty.plist"), "");
    writeFile(path("truncated.plist"),
              "<?xml version=\"1.0\"?><plist><dict><key>frames</key><dict>");
    // Well-formed XML, but without a frames entry.
    writeFile(path("no-frames.plist"),
              "<plist version=\"1.0\"><dict><key>metadata</key><dict/></dict></plist>");
    writeFile(path("no-picture.plist"), R"(<plist version="1.0"><dict><key>frames</key><dict>
<key>a</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict></dict>
<key>metadata</key><dict><key>textureFileName</key><string>gone.png</string></dict></dict></plist>)");
    // The page exists here; the fault is the frame rectangle, which has an origin but no size.
    writeFile(path("bad-frame.plist"), R"(<plist version="1.0"><dict><key>frames</key><dict>
<key>a</key><dict><key>frame</key><string>{{0,0}}</string></dict></dict>
<key>metadata</key><dict><key>textureFileName</key><string>page.png</string></dict></dict></plist>)");
    for (const char* name : {"empty.plist", "truncated.plist", "no-frames.plist",
                             "no-picture.plist", "bad-frame.plist"}) {
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path(name))) << name;
        // A failed sheet must not count as loaded.
        EXPECT_FALSE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(path(name)));
    }
    // Two of the sheets name a frame "a" before they fail, so a count of 0 shows that nothing was
    // half registered.
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameCount(), 0u);

    writeFile(path("not-a-picture.png"), "this is text");
    EXPECT_EQ(Sprite::create(path("not-a-picture.png")), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST_F(MissingFiles, CachesKeepLoadedPicturesAndSheetsUntilPurged) {
    ASSERT_TRUE(savePng(makeTexture(8, 8, [](int, int) { return kWhite; }), path("page.png")));
    // Frame b comes before a, so a list sorted by name would differ from the file's order.
    writeFile(path("sheet.plist"), R"(<plist version="1.0"><dict><key>frames</key><dict>
<key>b</key><dict><key>frame</key><string>{{4,0},{4,8}}</string></dict>
<key>a</key><dict><key>frame</key><string>{{0,0},{4,8}}</string></dict></dict>
<key>metadata</key><dict><key>textureFileName</key><string>page.png</string></dict></dict></plist>)");
    TextureCache* textures = TextureCache::getInstance();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile(path("sheet.plist")));
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded(path("sheet.plist")));
    // File order is kept.
    EXPECT_EQ(frames->getSpriteFrameNames(path("sheet.plist")),
              (std::vector<std::string>{"b", "a"}));
    // The sheet names its picture as plain "page.png", while the cache key is the full path beside
    // the sheet. Loading the sheet has already put the texture there, so addImage below must
    // return the same object.
    Texture2D* page = textures->getTextureForKey(path("page.png"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(textures->addImage(path("page.png")), page);
    EXPECT_EQ(frames->getSpriteFrameByName("a")->getTexture(), page);

    Sprite* keeps = Sprite::createWithSpriteFrameName("a");
    // This reference keeps the sprite alive through the purge and is given back by the release at
    // the end.
    keeps->retain();
    frames->removeSpriteFrames();
    textures->removeAllTextures();
    EXPECT_EQ(frames->getSpriteFrameCount(), 0u);
    EXPECT_EQ(textures->getTextureCount(), 0u);
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded(path("sheet.plist")));
    // A sprite made before the purge still holds its picture.
    EXPECT_EQ(keeps->getTexture()->getPixelsWide(), 8);
    keeps->release();
}
