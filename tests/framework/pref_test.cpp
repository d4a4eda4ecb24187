// Preferences: defaults, write-through, and the encrypted text form.

#include <gtest/gtest.h>

#include "TestSettings.h"
#include "engine/platform/UserDefault.h"
#include "framework/Pref.h"
#include "framework/ZunCipher.h"
#include "framework/ZunConfig.h"
#include "tests/support/Harness.h"

namespace {

class PrefTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        ZunConfig::getInstance()->setKeys(testsettings::makeSettings());
    }
    // What a new process would see: the store read again from its file.
    void restart() { engine::UserDefault::resetForTests(writableDir()); }
};

TEST_F(PrefTest, FreshInstallationHasSoundAndMusicOn) {
    EXPECT_TRUE(Pref::getInstance()->getSoundState());
    EXPECT_TRUE(Pref::getInstance()->getMusicState());
}

TEST_F(PrefTest, EveryWriteIsOnDiskAtOnce) {
    Pref* pref = Pref::getInstance();
    pref->setSoundState(false);
    pref->setMusicState(false);
    pref->setIntegerForKey("lang", 11);
    pref->setStringForKey("_gs_id", "player-1", false);
    restart();
    EXPECT_FALSE(pref->getSoundState());
    EXPECT_FALSE(pref->getMusicState());
    EXPECT_EQ(pref->getIntegerForKey("lang", 0), 11);
    EXPECT_EQ(pref->getIntegerForKey("_gs_id_was_changed", -1), -1);
    EXPECT_EQ(pref->getStringForKey("_gs_id", false), "player-1");
    pref->setMusicState(true);
    restart();
    EXPECT_TRUE(pref->getMusicState());
    EXPECT_FALSE(pref->getSoundState());
}

TEST_F(PrefTest, EncryptedTextRoundTrips) {
    Pref* pref = Pref::getInstance();
    std::string expected;
    Base64Encode(testsettings::encryptForPackage("secret id"), expected);
    EXPECT_EQ(pref->setStringForKey("k", "secret id", true), expected);
    restart();
    EXPECT_EQ(pref->getStringForKey("k", true), "secret id");
    EXPECT_EQ(pref->getStringForKey("k", false), expected);
    EXPECT_EQ(pref->getStringForKey("absent", true), "");

    // A zero byte ends the decrypted text.
    pref->setStringForKey("z", std::string("ab\0cd", 5), true);
    EXPECT_EQ(pref->getStringForKey("z", true), "ab");
    // A plain text read with decryption gives whatever its bytes decrypt to, without a crash.
    pref->setStringForKey("plain", "not base64!", false);
    EXPECT_EQ(pref->getStringForKey("plain", false), "not base64!");
    pref->getStringForKey("plain", true);
}

// Whatever text is written, the store stays readable at the next start and every value
// written reads back; a text holding a zero byte, which the file cannot carry, is refused.
TEST_F(PrefTest, OddTextsNeverMakeTheStoreUnreadable) {
    Pref* pref = Pref::getInstance();
    pref->setSoundState(false);
    pref->setIntegerForKey("lang", 7);
    const struct {
        const char* what;
        std::string text;
        bool stored;
    } cases[] = {
        {"zero byte", std::string("ab\0cd", 5), false},
        {"only a zero byte", std::string(1, '\0'), false},
        {"control characters", "a\x01\x08\x1f\tb", true},
        {"markup", "<string>&amp;</string>]]><!--", true},
        {"carriage return", "a\r\nb", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pref->setStringForKey("keep", "kept", false);
        EXPECT_EQ(pref->setStringForKey("odd", c.text, false), c.stored ? c.text : "");
        restart();
        EXPECT_FALSE(pref->getSoundState());
        EXPECT_EQ(pref->getIntegerForKey("lang", 0), 7);
        EXPECT_EQ(pref->getStringForKey("keep", false), "kept");
        EXPECT_EQ(pref->getStringForKey("odd", false), c.stored ? c.text : "");
        pref->setStringForKey("odd", "", false);
    }
    EXPECT_FALSE(engine::UserDefault::getInstance()->setStringForKey(std::string("k\0", 2), "v"));
}

TEST_F(PrefTest, EncryptionWithoutAKeyWritesNothing) {
    BuildSettings noKey = testsettings::makeSettings();
    noKey.localKey = "";
    ZunConfig::getInstance()->setKeys(noKey);
    Pref* pref = Pref::getInstance();
    EXPECT_EQ(pref->setStringForKey("k", "secret", true), "");
    EXPECT_EQ(pref->getStringForKey("k", false), "");
    ZunConfig::getInstance()->setKeys(testsettings::makeSettings());
}

}  // namespace
