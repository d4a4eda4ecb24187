/*
 * Checks the key-value store that keeps settings in one plist file, from defaults through saving
 * to recovery from damage. Setters change memory alone and flush writes the file, so a test that
 * cares about persistence sets, flushes, restarts and reads again. The store is a single shared
 * instance, and each test points it at its own temporary directory through resetForTests before
 * touching it. Some tests also read or overwrite the file directly to check what is really on
 * disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/PlistReader.h"
#include "engine/platform/UserDefault.h"

namespace fs = std::filesystem;
using engine::UserDefault;

namespace {

// Binary mode returns the bytes exactly as stored, without line-end translation.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Directory order is unspecified, so the result suits comparison with a single expected name,
// where it reveals files left beside the store.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Each test gets its own store directory; "restart" forgets memory and reads the file again.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "userdefault-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and the string
        // holds the real directory name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        restart();
    }
    void TearDown() override {
        // The shared store is pointed away from this directory before the directory is deleted, so
        // no later test inherits a path that is gone.
        UserDefault::resetForTests("");
        fs::remove_all(_dir);
    }
    // Values set but not flushed are lost here, just as they would be when a program ends.
    void restart() { UserDefault::resetForTests(_dir.string()); }
    static UserDefault* store() { return UserDefault::getInstance(); }
    fs::path file() const { return _dir / "UserDefault.xml"; }

    fs::path _dir;
};

TEST_F(UserDefaultTest, FreshStoreGivesDefaults) {
    EXPECT_FALSE(store()->getBoolForKey("sound_state"));
    EXPECT_TRUE(store()->getBoolForKey("sound_state", true));
    EXPECT_EQ(store()->getIntegerForKey("lang"), 0);
    EXPECT_EQ(store()->getIntegerForKey("lang", -1), -1);
    EXPECT_EQ(store()->getFloatForKey("f", 1.5f), 1.5f);
    EXPECT_EQ(store()->getDoubleForKey("d"), 0.0);
    EXPECT_EQ(store()->getStringForKey("messages", "[]"), "[]");
    EXPECT_EQ(store()->getStringForKey("messages"), "");
    EXPECT_EQ(store()->getFilePath(), file().string());
    // With nothing changed, flush counts as successful although it creates no file.
    EXPECT_TRUE(store()->flush());
    EXPECT_FALSE(fs::exists(file()));  // nothing changed, nothing written
}

TEST_F(UserDefaultTest, ValuesSurviveRestart) {
    store()->setBoolForKey("music_state", false);
    store()->setBoolForKey("sound_state", true);
    store()->setIntegerForKey("lang", 7);
    // This spells the smallest int. Writing -2147483648 directly would negate a literal that is
    // already too large for an int.
    store()->setIntegerForKey("111", -2147483647 - 1);
    store()->setFloatForKey("ratio", 0.1f);
    // One third has no short decimal form, so the exact comparison after the restart fails unless
    // enough digits are written.
    store()->setDoubleForKey("precise", 1.0 / 3.0);
    store()->setStringForKey("messages", "[3,1,2]");
    store()->setStringForKey("odd", " <&> \"x\" ");
    store()->setStringForKey("blank", "");
    ASSERT_TRUE(store()->flush());

    restart();
    EXPECT_FALSE(store()->getBoolForKey("music_state", true));
    EXPECT_TRUE(store()->getBoolForKey("sound_state", false));
    EXPECT_EQ(store()->getIntegerForKey("lang", 0), 7);
    EXPECT_EQ(store()->getIntegerForKey("111", 0), -2147483647 - 1);
    EXPECT_EQ(store()->getFloatForKey("ratio"), 0.1f);
    EXPECT_EQ(store()->getDoubleForKey("precise"), 1.0 / 3.0);
    EXPECT_EQ(store()->getStringForKey("messages"), "[3,1,2]");
    EXPECT_EQ(store()->getStringForKey("odd"), " <&> \"x\" ");
    // A stored empty string is a value, so it must win over the default, which is meant for
    // missing keys.
    EXPECT_EQ(store()->getStringForKey("blank", "default"), "");
}

TEST_F(UserDefaultTest, UnflushedValuesAreLostOnRestart) {
    store()->setIntegerForKey("a", 1);
    ASSERT_TRUE(store()->flush());
    // This second value exists in memory alone, so the restart brings back the flushed 1.
    store()->setIntegerForKey("a", 2);
    restart();
    EXPECT_EQ(store()->getIntegerForKey("a"), 1);
}

TEST_F(UserDefaultTest, ReplacingKeepsKeyOrderInFile) {
    store()->setIntegerForKey("first", 1);
    store()->setIntegerForKey("second", 2);
    store()->setIntegerForKey("first", 10);
    // Replacing may change the kind as well: the integer becomes a string under the same key,
    // still in second place.
    store()->setStringForKey("second", "now text");
    ASSERT_TRUE(store()->flush());
    engine::ValueMap onDisk = engine::readPlist(readAll(file()));
    ASSERT_EQ(onDisk.size(), 2u);
    EXPECT_EQ(onDisk.begin()->first, "first");
    EXPECT_EQ(onDisk.at("first"), engine::Value(10));
    EXPECT_EQ(onDisk.at("second"), engine::Value("now text"));
}

TEST_F(UserDefaultTest, DeleteRemovesKey) {
    store()->setIntegerForKey("gone", 5);
    store()->setIntegerForKey("kept", 6);
    store()->deleteValueForKey("gone");
    // Deleting an unknown key has no effect and does not upset the flush that follows.
    store()->deleteValueForKey("never there");
    ASSERT_TRUE(store()->flush());
    restart();
    EXPECT_EQ(store()->getIntegerForKey("gone", -1), -1);
    EXPECT_EQ(store()->getIntegerForKey("kept", -1), 6);
}

TEST_F(UserDefaultTest, GettersConvertAcrossKinds) {
    store()->setStringForKey("num", "42");
    store()->setIntegerForKey("int", 3);
    store()->setStringForKey("no", "false");
    EXPECT_EQ(store()->getIntegerForKey("num"), 42);
    EXPECT_EQ(store()->getStringForKey("int"), "3");
    EXPECT_TRUE(store()->getBoolForKey("int"));
    // The key exists, so its text decides and the default of true is ignored.
    EXPECT_FALSE(store()->getBoolForKey("no", true));
}

TEST_F(UserDefaultTest, DamagedFileReadsEmptyAndIsRewritten) {
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"garbage", "\x01\x02 not xml at all"},
        {"truncated", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>lang</key><int"},
        {"wrong root", "<plist><array><integer>1</integer></array></plist>"},
        {"wrong type", "<plist><dict><key>lang</key><integer>x</integer></dict></plist>"},
        {"empty file", ""},
    };
    for (const auto& [name, content] : damaged) {
        SCOPED_TRACE(name);
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the restart reads it. Opening it also truncates the good file left by the
        // previous round.
        std::ofstream(file(), std::ios::binary) << content;
        restart();
        // The damaged file counts as having no keys, so the default comes back even where the
        // broken text mentions "lang".
        EXPECT_EQ(store()->getIntegerForKey("lang", -1), -1);
        // Even without a change, the next flush replaces the damaged file.
        ASSERT_TRUE(store()->flush());
        std::string error;
        engine::readPlist(readAll(file()), &error);
        EXPECT_EQ(error, "");

        store()->setIntegerForKey("lang", 4);
        ASSERT_TRUE(store()->flush());
        restart();
        EXPECT_EQ(store()->getIntegerForKey("lang", -1), 4);
        // The store file must be the directory's sole entry, so saving may not leave a temporary
        // or backup file behind.
        EXPECT_EQ(namesIn(_dir), (std::vector<std::string>{"UserDefault.xml"}));
    }
}

TEST_F(UserDefaultTest, FlushReportsFailureAndKeepsValues) {
    // The directory does not exist yet, so flush cannot write. The change has to stay marked as
    // unsaved, or the later flush would have nothing to do and the last read would return 0.
    UserDefault::resetForTests((_dir / "missing-dir").string());
    store()->setIntegerForKey("a", 9);
    EXPECT_FALSE(store()->flush());
    EXPECT_EQ(store()->getIntegerForKey("a"), 9);
    fs::create_directories(_dir / "missing-dir");
    EXPECT_TRUE(store()->flush());  // still pending, so written now
    UserDefault::resetForTests((_dir / "missing-dir").string());
    EXPECT_EQ(store()->getIntegerForKey("a"), 9);
}

TEST_F(UserDefaultTest, DefaultLocationIsTheWritablePath) {
    std::string data = (_dir / "xdg").string();
    // The old value is copied because setenv may invalidate the pointer that getenv returned. The
    // flag beside it tells an unset variable from an empty one, so the environment can be put back
    // exactly.
    std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    bool had = std::getenv("XDG_DATA_HOME") != nullptr;
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // An empty directory selects the default location. The variable has to be set before this call
    // for the new path to be picked up.
    UserDefault::resetForTests("");
    EXPECT_EQ(store()->getFilePath(), data + "/pawpairs/UserDefault.xml");
    if (had) {
        setenv("XDG_DATA_HOME", old.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
