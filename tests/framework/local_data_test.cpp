// The local data store: file formats and bytes, per-value encryption, member order, damaged
// files, restarts and the dirty mark.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

#include "TestSettings.h"
#include "engine/platform/UserDefault.h"
#include "framework/ZUNLocalData.h"
#include "framework/ZunCipher.h"
#include "framework/ZunConfig.h"
#include "tests/support/Harness.h"

namespace {

namespace fs = std::filesystem;

// Fixture for the store's tests. SetUp installs the test keys, workPath, readBytes and writeBytes
// reach the files behind the store's back, and open makes a store the usual way. Opening the same
// name twice imitates a restart, since the second store can know only what the first one left on
// disk.
class LocalDataTest : public testsupport::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // ZunConfig is a singleton, so keys changed by one test would reach the next. Setting them
        // here for each test matters because one test below runs without a local key and may stop
        // early on a failed assertion.
        ZunConfig::getInstance()->setKeys(testsettings::makeSettings());
    }

    // Mirrors the path the store builds itself; the first test compares it with getPath(), and the
    // others rely on that match when they plant or inspect files.
    std::string workPath(const std::string& name) const { return writableDir() + "mydir/" + name; }

    // Binary mode keeps encrypted bytes unchanged. A file that cannot be opened reads as an empty
    // string, so comparing with a non-empty text also proves that the file exists.
    std::string readBytes(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    // Creates the folder first, because a test may plant a file before any store has been opened,
    // and truncates so that no bytes of an earlier, longer file remain.
    void writeBytes(const std::string& path, const std::string& bytes) const {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // A store of the format opened on a file name, as a record does at start.
    std::unique_ptr<ZUNLocalData> open(char format, const std::string& name = "record.txt") {
        // The format has to be set before the name: setFileName loads the file at once and decodes
        // it by the current format. Its result is dropped here, so a missing or damaged file still
        // gives a usable, empty store. Tests that check the result call the two setters
        // themselves.
        auto data = std::make_unique<ZUNLocalData>();
        data->setDataFormat(format);
        data->setFileName(name);
        return data;
    }
};

// Base64 of DES-ECB (working local key, zero padding): the stored form of an encrypted value.
std::string encryptedValue(const std::string& text) {
    // Goes through the test helper and not through ZUNLocalData, so the expected text does not
    // come from the class under test.
    std::string out;
    Base64Encode(testsettings::encryptForPackage(text), out);
    return out;
}

TEST_F(LocalDataTest, PlainSaveWritesTheCompactObjectExactly) {
    auto data = open(ZUNLocalData::kFormatPlain);
    EXPECT_EQ(data->getPath(), workPath("record.txt"));
    // The last argument of the setters chooses per-value encryption. It is independent of the data
    // format, which transforms the whole file.
    data->setIntForKey("a", 5, false);
    ASSERT_TRUE(data->save());
    EXPECT_EQ(readBytes(workPath("record.txt")), "{\"a\":5}");

    // Strings are written with the mandatory escapes only and no trailing newline.
    data->setStringForKey("s", std::string("q\"\\\n\x01\xc3\xa9", 7), false);
    ASSERT_TRUE(data->save());
    EXPECT_EQ(readBytes(workPath("record.txt")), "{\"a\":5,\"s\":\"q\\\"\\\\\\n\\u0001\xc3\xa9\"}");
}

TEST_F(LocalDataTest, EncryptedFormatsHoldTheTransformedText) {
    const std::string json = "{\"version\":0,\"k\":[1,2,3]}";
    auto des = open(ZUNLocalData::kFormatDes, "des.txt");
    auto b64 = open(ZUNLocalData::kFormatDesBase64, "b64.txt");
    // Plain pointers are listed because the elements of an initializer list are copied, which a
    // unique_ptr does not allow.
    for (auto* data : {des.get(), b64.get()}) {
        data->setVersion(0);
        data->setIntVectorForKey("k", {1, 2, 3}, false);
        ASSERT_EQ(data->toString(), json);
        ASSERT_TRUE(data->save());
    }
    // Both formats start from the same compact text that toString returns; format 2 only adds
    // Base64 around the encrypted bytes of format 1.
    EXPECT_EQ(readBytes(workPath("des.txt")), testsettings::encryptForPackage(json));
    EXPECT_EQ(readBytes(workPath("b64.txt")), encryptedValue(json));
}

TEST_F(LocalDataTest, EncryptedValuesAreBase64OfDesAndReadBack) {
    // A store without a file name works in memory, which is enough for tests that never save.
    ZUNLocalData data;
    data.setIntForKey("i", 5, true);
    data.setStringForKey("s", "hello world", true);
    data.setIntVectorForKey("v", {4, -5, 6}, true);
    data.setStringVectorForKey("w", {"x", "y z"}, true);
    // Reading with false returns the stored text undecrypted. It shows that values become text
    // before encryption: the integer 5 is stored as the encrypted "5", and a vector as its compact
    // JSON, such as [4,-5,6].
    EXPECT_EQ(data.getStringForKey("i", false), encryptedValue("5"));
    EXPECT_EQ(data.getStringForKey("s", false), encryptedValue("hello world"));
    EXPECT_EQ(data.getStringForKey("v", false), encryptedValue("[4,-5,6]"));
    EXPECT_EQ(data.getStringForKey("w", false), encryptedValue("[\"x\",\"y z\"]"));

    // The integer and vector getters take no decrypt flag. They go by the kind of the member: a
    // number or array is read directly, a string is decrypted first and then converted.
    EXPECT_EQ(data.getIntForKey("i", 7), 5);
    EXPECT_EQ(data.getStringForKey("s", true), "hello world");
    EXPECT_EQ(data.getIntVectorForKey("v"), (std::vector<int>{4, -5, 6}));
    EXPECT_EQ(data.getStringVectorForKey("w"), (std::vector<std::string>{"x", "y z"}));
}

TEST_F(LocalDataTest, SettingAnExistingKeyKeepsItsPlace) {
    ZUNLocalData data;
    data.setIntForKey("a", 1, false);
    data.setStringForKey("b", "two", false);
    data.setIntVectorForKey("c", {3}, false);
    data.setStringForKey("b", "x", true);  // another kind, same place
    data.setIntForKey("a", 10, false);
    data.setVersion(2);
    // Order is part of the contract because the saved text is compared byte for byte. Changing "b"
    // from plain to encrypted and "a" from 1 to 10 leaves both where they were first added, and
    // the version goes last only because it was set last.
    EXPECT_EQ(data.toString(),
              "{\"a\":10,\"b\":\"" + encryptedValue("x") + "\",\"c\":[3],\"version\":2}");
    data.setVersion(3);
    data.setStringVectorForKey("c", {"p"}, false);
    EXPECT_EQ(data.toString(),
              "{\"a\":10,\"b\":\"" + encryptedValue("x") + "\",\"c\":[\"p\"],\"version\":3}");

    // A member brought in as a JSON value keeps its place too.
    rapidjson::Document other;
    other.Parse("{\"n\":{\"deep\":[1,{\"x\":null}]}}");
    // The value belongs to another document, and its nested array, object and null must all arrive
    // unchanged in the place "b" already had.
    data.checkAndSet("b", other["n"]);
    EXPECT_EQ(data.toString(),
              "{\"a\":10,\"b\":{\"deep\":[1,{\"x\":null}]},\"c\":[\"p\"],"
              "\"version\":3}");
}

TEST_F(LocalDataTest, GettersOfMembersOfOtherKinds) {
    ZUNLocalData data;
    ASSERT_TRUE(data.loadFromString(
        "{\"plain\":\"12\",\"int\":42,\"arr\":[3,\"x\",4.5,7],\"sarr\":[\"a\",1,\"b\"],"
        "\"obj\":{},\"flt\":1.5,\"big\":9999999999,\"t\":true}"));
    // A plain string is taken as encrypted: it does not decrypt to a number, so 0.
    EXPECT_EQ(data.getIntForKey("plain", 7), 0);
    EXPECT_EQ(data.getIntForKey("int", 7), 42);
    EXPECT_EQ(data.getIntForKey("missing", 7), 7);
    // None of these falls back to a conversion: 1.5 is not rounded, true is not 1, and 9999999999,
    // which does not fit an int, is not cut down. Each gives the caller's default.
    for (const char* key : {"arr", "obj", "flt", "big", "t"})
        EXPECT_EQ(data.getIntForKey(key, 7), 7) << key;

    EXPECT_EQ(data.getStringForKey("plain", false), "12");
    // A number is not turned into text; a member that is not a string reads like a missing one.
    EXPECT_EQ(data.getStringForKey("int", false), "");
    EXPECT_EQ(data.getStringForKey("missing", true), "");

    EXPECT_TRUE(data.getIntVectorForKey("missing").empty());
    // Elements of the wrong kind become 0 instead of being dropped, so the later ones keep their
    // index: 7 is still the fourth element. String vectors do the same with an empty text.
    EXPECT_EQ(data.getIntVectorForKey("arr"), (std::vector<int>{3, 0, 0, 7}));
    EXPECT_EQ(data.getStringVectorForKey("sarr"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(data.getIntVectorForKey("int").empty());
    EXPECT_TRUE(data.getIntVectorForKey("plain").empty());  // not an encrypted array
    EXPECT_TRUE(data.getStringVectorForKey("obj").empty());
}

TEST_F(LocalDataTest, VersionIsAPlainInteger) {
    ZUNLocalData data;
    EXPECT_EQ(data.getVersion(), 0);
    data.setVersion(12);
    EXPECT_EQ(data.getVersion(), 12);
    EXPECT_EQ(data.toString(), "{\"version\":12}");
    // Unlike getIntForKey, getVersion does not try to decrypt a string member; the text "3" counts
    // as no version and gives 0.
    ASSERT_TRUE(data.loadFromString("{\"version\":\"3\"}"));
    EXPECT_EQ(data.getVersion(), 0);
}

// Everything a record can hold, in each data format, survives a restart: a new store reading
// the file sees the same members in the same order.
TEST_F(LocalDataTest, EveryFormatReloadsIdenticallyAfterARestart) {
    for (char format :
         {ZUNLocalData::kFormatPlain, ZUNLocalData::kFormatDes, ZUNLocalData::kFormatDesBase64}) {
        SCOPED_TRACE(static_cast<int>(format));
        // to_string takes the char as an int, so the name holds the format's number and each
        // format gets its own file.
        const std::string name = "restart" + std::to_string(format) + ".txt";
        std::string before;
        {
            // The inner scope destroys the first store before the second opens, so the values
            // checked below can come only from the file.
            auto data = open(format, name);
            data->setVersion(4);
            data->setIntForKey("plainInt", -123, false);
            data->setIntForKey("secretInt", 2147483647, true);
            // The length is given explicitly because the name contains a zero byte, where a plain
            // literal would end. In JSON that byte has to be escaped, so it does not cut the
            // file's text short on reload.
            data->setStringForKey("name", std::string("Zo\xc3\xab \"q\"\0z", 10), false);
            data->setStringForKey("secret", "pass;word", true);
            data->setIntVectorForKey("values", {0, 1, -1, 71}, false);
            data->setStringVectorForKey("list", {"", "a", "\xe4\xb8\xad"}, true);
            ASSERT_TRUE(data->save());
            before = data->toString();
        }
        // Written out instead of using open() because the result of setFileName matters here: true
        // means the file was read and parsed.
        auto reloaded = std::make_unique<ZUNLocalData>();
        reloaded->setDataFormat(format);
        ASSERT_TRUE(reloaded->setFileName(name));
        // Comparing the whole text checks the member order and the stored encrypted forms at once;
        // the getters after it check the decoded values.
        EXPECT_EQ(reloaded->toString(), before);
        EXPECT_EQ(reloaded->getVersion(), 4);
        EXPECT_EQ(reloaded->getIntForKey("plainInt", 0), -123);
        EXPECT_EQ(reloaded->getIntForKey("secretInt", 0), 2147483647);
        EXPECT_EQ(reloaded->getStringForKey("name", false), std::string("Zo\xc3\xab \"q\"\0z", 10));
        EXPECT_EQ(reloaded->getStringForKey("secret", true), "pass;word");
        EXPECT_EQ(reloaded->getIntVectorForKey("values"), (std::vector<int>{0, 1, -1, 71}));
        EXPECT_EQ(reloaded->getStringVectorForKey("list"),
                  (std::vector<std::string>{"", "a", "\xe4\xb8\xad"}));
    }
}

TEST_F(LocalDataTest, MissingFileIsAnEmptyObjectAndSaveCreatesIt) {
    auto data = open(ZUNLocalData::kFormatDes, "ZUNUserData.txt");
    // Opening alone must not create the file. It does not add a version member either, although
    // getVersion already answers 0.
    EXPECT_FALSE(fs::exists(workPath("ZUNUserData.txt")));
    EXPECT_EQ(data->toString(), "{}");
    EXPECT_EQ(data->getVersion(), 0);
    // reset writes the file itself, with no separate save, which is why the second store finds the
    // version member.
    ASSERT_TRUE(data->reset());
    auto again = open(ZUNLocalData::kFormatDes, "ZUNUserData.txt");
    EXPECT_EQ(again->toString(), "{\"version\":0}");
}

TEST_F(LocalDataTest, ResetReplacesTheContent) {
    auto data = open(ZUNLocalData::kFormatPlain);
    data->setIntForKey("x", 1, false);
    data->setVersion(9);
    ASSERT_TRUE(data->reset());
    // The old members are gone and the version is back from 9 to 0, in the file as well as in
    // memory.
    EXPECT_EQ(readBytes(workPath("record.txt")), "{\"version\":0}");
}

// Damaged files load as an empty object, false, and are replaced by the next save.
TEST_F(LocalDataTest, DamagedFilesLoadEmpty) {
    // This text has 30 bytes, so encryption pads it to four blocks of 8. Each block decrypts on
    // its own in ECB mode, so a file short of a block still decrypts cleanly in part and has to be
    // caught by the JSON parse. Without its first block the text starts at name":"a longer text;
    // without its last it ends inside the string.
    const std::string good = "{\"a\":1,\"name\":\"a longer text\"}";
    const std::string goodDes = testsettings::encryptForPackage(good);
    struct Case {
        const char* what;
        char format;
        std::string bytes;
    };
    // Several cases are built to get past the simple checks. The plain JSON given as format 1 has
    // exactly 8 bytes, a whole block, so its size alone does not betray it. The deep nesting is
    // well-formed JSON, 100000 balanced arrays, and must still be refused instead of exhausting
    // the stack.
    const Case cases[] = {
        {"empty format 1", ZUNLocalData::kFormatDes, ""},
        {"empty format 0", ZUNLocalData::kFormatPlain, ""},
        {"empty format 2", ZUNLocalData::kFormatDesBase64, ""},
        {"blank format 0", ZUNLocalData::kFormatPlain, " \n\t"},
        {"truncated JSON", ZUNLocalData::kFormatPlain, "{\"a\":1"},
        {"trailing text", ZUNLocalData::kFormatPlain, "{\"a\":1} x"},
        {"two values", ZUNLocalData::kFormatPlain, "{}{}"},
        {"array root", ZUNLocalData::kFormatPlain, "[1,2]"},
        {"number root", ZUNLocalData::kFormatPlain, "5"},
        {"string root", ZUNLocalData::kFormatPlain, "\"x\""},
        {"plain JSON as format 1", ZUNLocalData::kFormatDes, "{\"a\":1}X"},
        {"format 1 cut inside a block", ZUNLocalData::kFormatDes, goodDes.substr(0, 7)},
        {"format 1 missing its last block", ZUNLocalData::kFormatDes,
         goodDes.substr(0, goodDes.size() - 8)},
        {"format 1 missing its first block", ZUNLocalData::kFormatDes, goodDes.substr(8)},
        {"format 1 bytes as format 2", ZUNLocalData::kFormatDesBase64, goodDes},
        {"format 2 with a newline", ZUNLocalData::kFormatDesBase64, encryptedValue(good) + "\n"},
        {"format 2 not Base64", ZUNLocalData::kFormatDesBase64, "!!!!!!!!"},
        {"deep nesting", ZUNLocalData::kFormatPlain,
         "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}"},
    };
    for (const Case& c : cases) {
        writeBytes(workPath("damaged.txt"), c.bytes);
        // A new store for each case, so an empty object cannot be left over from the one before.
        auto data = std::make_unique<ZUNLocalData>();
        data->setDataFormat(c.format);
        EXPECT_FALSE(data->setFileName("damaged.txt")) << c.what;
        EXPECT_EQ(data->toString(), "{}") << c.what;
        // The store is usable and the next save replaces the damaged file.
        data->setIntForKey("b", 2, false);
        ASSERT_TRUE(data->save()) << c.what;
        // The second store proves that the save left a complete, valid file in the same format and
        // not a mix with the damaged bytes.
        auto reloaded = std::make_unique<ZUNLocalData>();
        reloaded->setDataFormat(c.format);
        EXPECT_TRUE(reloaded->setFileName("damaged.txt")) << c.what;
        EXPECT_EQ(reloaded->toString(), "{\"b\":2}") << c.what;
    }
}

// A file that failed to load is kept beside it before the first save over it (the last three
// kept, one log line each), so the player's progress can still be recovered.
TEST_F(LocalDataTest, ADamagedFileIsKeptBesideItBeforeItIsOverwritten) {
    const std::string path = workPath("record.txt");
    // Lists the kept copies sorted by name, since a directory is read in no fixed order. The
    // checks below depend on the names sorting by age, oldest first.
    auto kept = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(writableDir() + "mydir"))
            if (entry.path().filename().string().rfind("record.txt.damaged-", 0) == 0)
                names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    // Four rounds are one more than the three copies kept, so the last round shows the oldest
    // being dropped.
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        // These texts are 15 bytes long, not a multiple of the 8-byte block, so they cannot load
        // as format 1. The number tells later which round a copy came from.
        const std::string damaged = "damaged bytes " + std::to_string(round);
        writeBytes(path, damaged);
        auto data = open(ZUNLocalData::kFormatDes);
        // Opening the damaged file must not copy it yet: the rounds start with 0, 1, 2 and 3
        // copies. The copy is made by the first save.
        EXPECT_EQ(kept().size(), static_cast<size_t>(std::min(round - 1, 3)));
        data->setIntForKey("coins", round, false);
        // Capturing starts after the load, so only lines written by the two saves are counted.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(data->save());
        ASSERT_TRUE(data->save());  // only the first save keeps a copy
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("record.txt"), std::string::npos) << log;
        const std::vector<std::string> names = kept();
        ASSERT_EQ(names.size(), static_cast<size_t>(std::min(round, 3)));
        EXPECT_EQ(readBytes(names.back()), damaged) << "the newest copy is last";
        // The oldest copy left is from round 1 until the limit is reached; in round 4 it is from
        // round 2, since max(1, 4 - 2) is 2.
        EXPECT_EQ(readBytes(names.front()),
                  "damaged bytes " + std::to_string(std::max(1, round - 2)));
        EXPECT_TRUE(open(ZUNLocalData::kFormatDes)->getIntForKey("coins", 0) == round);
    }
    // A file that loads, or none at all, keeps nothing.
    fs::remove(path);
    // kept() returns its own list of names, so removing files does not disturb a directory walk in
    // progress.
    for (const std::string& name : kept())
        fs::remove(name);
    auto fresh = open(ZUNLocalData::kFormatDes);
    ASSERT_TRUE(fresh->save());
    // The first save above had no file to replace, and this one replaces a file that loaded well.
    // Neither may leave a copy.
    ASSERT_TRUE(open(ZUNLocalData::kFormatDes)->save());
    EXPECT_TRUE(kept().empty());
}

// Temporary files of saves that were interrupted are removed when the store is opened; one of
// a process still running is left alone.
TEST_F(LocalDataTest, TemporaryFilesOfInterruptedSavesAreRemovedAtStart) {
    // A child that ends at once provides a process id that was real but is no longer running.
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    // The child leaves through _exit so that it does not run the exit handlers or flush the output
    // buffers it shares with the test program.
    if (gone == 0)
        _exit(0);
    // Until the parent has waited for it, an ended child still holds its process id and would look
    // alive.
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string path = workPath("record.txt");
    // The parent of the test is a process sure to be another one and expected to be running. The
    // names carry the process id and then a number, as in record.txt.tmp-123-1.
    const std::string running = path + ".tmp-" + std::to_string(getppid()) + "-1";
    // Two leftovers of the same process show that all its files go, not just one. The id 999999999
    // is above the highest that Linux gives out, so no process can have it.
    const std::vector<std::string> stale = {path + ".tmp-" + std::to_string(gone) + "-1",
                                            path + ".tmp-" + std::to_string(gone) + "-2",
                                            path + ".tmp-999999999-7"};
    for (const std::string& name : stale)
        writeBytes(name, "half a save");
    writeBytes(running, "being written");
    writeBytes(workPath("other.txt.tmp-999999999-1"), "another file's");

    auto data = open(ZUNLocalData::kFormatPlain);
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(name)) << name;
    // The store only clears leftovers of its own file name: the other record's file stays although
    // its process cannot exist.
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(workPath("other.txt.tmp-999999999-1")));
}

// A temporary file named after this very process but written before it started was left by an
// earlier run that had the same process id; one far older than any write can take is stale
// whoever it names. A file this process is writing right now stays.
TEST_F(LocalDataTest, TemporaryFilesOfAnEarlierRunWithTheSameProcessIdAreRemovedByAge) {
    const std::string path = workPath("record.txt");
    // The process id alone cannot decide here, because this process is running; only the age of
    // the file separates an earlier run's leftover from a write in progress.
    const std::string mine = path + ".tmp-" + std::to_string(getpid());
    const std::string earlierRun = mine + "-1";
    const std::string beingWritten = mine + "-2";
    const std::string ancient = path + ".tmp-" + std::to_string(getppid()) + "-3";
    for (const std::string& name : {earlierRun, beingWritten, ancient})
        writeBytes(name, "half a save");
    // Moves the modification time back instead of waiting. beingWritten is not touched and keeps
    // the time of its creation a moment ago.
    const auto setAge = [](const std::string& name, int seconds) {
        const fs::file_time_type now = fs::file_time_type::clock::now();
        fs::last_write_time(name, now - std::chrono::seconds(seconds));
    };
    setAge(earlierRun, 300);  // well before this test process started
    // Two days old, and named after the parent process, so it can go only because of its age.
    setAge(ancient, 2 * 86400);

    auto data = open(ZUNLocalData::kFormatPlain);
    EXPECT_FALSE(fs::exists(earlierRun));
    EXPECT_FALSE(fs::exists(ancient));
    EXPECT_TRUE(fs::exists(beingWritten));
}

// Numbers a server merge brings in keep their exact value through every save and load.
TEST_F(LocalDataTest, DoublesKeepTheirValueThroughSavesAndLoads) {
    // The list includes the smallest subnormal, the smallest normal and the largest double, where
    // a writer or parser that loses a digit would show first.
    for (const char* number : {"12e23", "1.2e24", "0.1", "2.2250738585072014e-308", "5e-324",
                               "1.7976931348623157e308", "0.30000000000000004", "123456.789e3"}) {
        SCOPED_TRACE(number);
        auto data = open(ZUNLocalData::kFormatDes);
        ASSERT_TRUE(data->loadFromString(std::string("{\"d\":") + number + "}"));
        ASSERT_TRUE(data->save());
        std::string first;
        for (int round = 0; round < 3; ++round) {
            auto reloaded = open(ZUNLocalData::kFormatDes);
            rapidjson::Document doc;
            // rapidjson's default number parsing may be off in the last digits, so the check
            // itself has to read with full precision or it could blame the store wrongly.
            doc.Parse<rapidjson::kParseFullPrecisionFlag>(reloaded->toString().c_str());
            ASSERT_TRUE(doc.IsObject() && doc["d"].IsDouble()) << reloaded->toString();
            EXPECT_EQ(doc["d"].GetDouble(), std::strtod(number, nullptr)) << reloaded->toString();
            // The first reload sets the text to compare with, not the literal, because the store
            // may spell a number differently, as 1.2e24 for 12e23. From then on, the text must not
            // change from save to save.
            if (round == 0)
                first = reloaded->toString();
            EXPECT_EQ(reloaded->toString(), first);
            ASSERT_TRUE(reloaded->save());
        }
    }
}

TEST_F(LocalDataTest, TextEndsAtItsFirstZeroByte) {
    // The 15 bytes are 7 of JSON, the zero and 7 of garbage. The garbage is ignored, where the
    // same bytes without the zero would fail as trailing text.
    writeBytes(workPath("zero.txt"), std::string("{\"a\":1}\0garbage", 15));
    auto data = open(ZUNLocalData::kFormatPlain, "zero.txt");
    EXPECT_EQ(data->toString(), "{\"a\":1}");
    // Here the zero comes after the colon, so the text that counts is the unfinished {"a": and the
    // closing brace behind it does not help.
    writeBytes(workPath("zero.txt"), std::string("{\"a\":\0}", 7));
    EXPECT_FALSE(data->loadFromFile(workPath("zero.txt")));
}

TEST_F(LocalDataTest, FailedStringLoadKeepsTheContent) {
    ZUNLocalData data;
    data.setIntForKey("keep", 1, false);
    // The parse must succeed and the root must be an object before the content is replaced. The
    // list breaks one or the other: the array and null are valid JSON with the wrong root.
    for (const char* bad : {"", "[]", "{", "{\"a\":1}}", "null"})
        EXPECT_FALSE(data.loadFromString(bad)) << bad;
    EXPECT_EQ(data.toString(), "{\"keep\":1}");
    // A successful load replaces the content instead of merging, so "keep" is gone. The spacing of
    // the input is not preserved.
    EXPECT_TRUE(data.loadFromString(" {\"x\" : [ 1 , 2 ] }\n"));
    EXPECT_EQ(data.toString(), "{\"x\":[1,2]}");
}

TEST_F(LocalDataTest, SaveFailuresWriteNothing) {
    // An unknown data format.
    auto data = open(7, "unknown.txt");
    // 7 is none of the three formats. The setters still work, since the format matters only when a
    // file is read or written.
    data->setIntForKey("a", 1, false);
    EXPECT_FALSE(data->save());
    EXPECT_FALSE(fs::exists(workPath("unknown.txt")));

    // No name given yet.
    ZUNLocalData unnamed;
    EXPECT_FALSE(unnamed.save());

    // The target is a directory: the write fails, the content stays.
    fs::create_directories(workPath("taken.txt"));
    // A directory already has the record's name, so the file cannot be put in its place.
    auto blocked = open(ZUNLocalData::kFormatPlain, "taken.txt");
    blocked->setIntForKey("a", 1, false);
    EXPECT_FALSE(blocked->save());
    EXPECT_EQ(blocked->toString(), "{\"a\":1}");

    // A save leaves no temporary file behind.
    auto ok = open(ZUNLocalData::kFormatDes, "clean.txt");
    ok->setIntForKey("a", 1, false);
    ASSERT_TRUE(ok->save());
    ASSERT_TRUE(ok->save());
    // The whole folder is searched, so a temporary file left by the failed saves above would be
    // found too.
    for (const auto& entry : fs::directory_iterator(writableDir() + "mydir"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

TEST_F(LocalDataTest, WithoutALocalKeyEncryptionRefusesInsteadOfLosingData) {
    auto data = open(ZUNLocalData::kFormatDes, "nokey.txt");
    data->setIntForKey("coins", 500, false);
    ASSERT_TRUE(data->save());
    // The exact bytes are kept for comparison, so even a rewrite with the same members in another
    // form would show.
    const std::string saved = readBytes(workPath("nokey.txt"));

    BuildSettings noKey = testsettings::makeSettings();
    noKey.localKey = "";
    ZunConfig::getInstance()->setKeys(noKey);
    ASSERT_EQ(ZunConfig::getInstance()->getLocalKey(), nullptr);

    // Plain values need no key and still change in memory; only the encrypted member and the
    // encrypted file are refused.
    data->setIntForKey("coins", 600, false);
    data->setIntForKey("secret", 1, true);  // cannot be encrypted: not stored
    EXPECT_EQ(data->toString(), "{\"coins\":600}");
    EXPECT_FALSE(data->save());
    EXPECT_EQ(readBytes(workPath("nokey.txt")), saved);
    // Without the key the file reads as empty, just like a damaged one. Opening it must not change
    // it, or the 500 coins could not come back below.
    auto unreadable = open(ZUNLocalData::kFormatDes, "nokey.txt");
    EXPECT_EQ(unreadable->toString(), "{}");

    ZunConfig::getInstance()->setKeys(testsettings::makeSettings());
    auto back = open(ZUNLocalData::kFormatDes, "nokey.txt");
    EXPECT_EQ(back->getIntForKey("coins", 0), 500);
}

TEST_F(LocalDataTest, DirtyMarkSurvivesARestart) {
    {
        auto data = open(ZUNLocalData::kFormatDes, "ZUNUserData.txt");
        EXPECT_FALSE(data->getIsDirty());
        // No save of the record follows: the mark is not part of its JSON. It lives in UserDefault
        // under the record's file name, and setting it must write it out at once to survive the
        // restart.
        data->setIsDirty(true);
    }
    // A restart: the key-value store is read again from its file.
    engine::UserDefault::resetForTests(writableDir());
    auto data = open(ZUNLocalData::kFormatDes, "ZUNUserData.txt");
    EXPECT_TRUE(data->getIsDirty());
    EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey("ZUNUserData.txt", false));
    data->setIsDirty(false);
    engine::UserDefault::resetForTests(writableDir());
    EXPECT_FALSE(open(ZUNLocalData::kFormatDes, "ZUNUserData.txt")->getIsDirty());
    // Each record has its own mark.
    EXPECT_FALSE(open(ZUNLocalData::kFormatPlain, "ZUNApplicationData.txt")->getIsDirty());
}

TEST_F(LocalDataTest, SerializeAndDeserialize) {
    EXPECT_EQ(ZUNLocalData::serialize(std::vector<int>{}), "[]");
    EXPECT_EQ(ZUNLocalData::serialize(std::vector<int>{1, -2, 300}), "[1,-2,300]");
    EXPECT_EQ(ZUNLocalData::serialize(std::vector<std::string>{"a\"b", ""}), "[\"a\\\"b\",\"\"]");
    rapidjson::Document doc;
    doc.Parse("{ \"b\" : 1, \"a\" : [true, null, 1.5] }");
    EXPECT_EQ(ZUNLocalData::serialize(doc), "{\"b\":1,\"a\":[true,null,1.5]}");
    EXPECT_EQ(ZUNLocalData::serialize(doc["a"]), "[true,null,1.5]");

    using Ints = std::vector<int>;
    using Texts = std::vector<std::string>;
    EXPECT_EQ(ZUNLocalData::deserialize<Ints>("[5, 6,7]"), (Ints{5, 6, 7}));
    EXPECT_EQ(ZUNLocalData::deserialize<Texts>("[\"x\",\"\\u0041\"]"), (Texts{"x", "A"}));
    // Failure gives an empty vector, which a caller cannot tell from a real []. A valid value that
    // is no array and an array followed by more text both count as failures.
    for (const char* bad : {"", "[1,", "{\"a\":1}", "7", "[1] 2"}) {
        EXPECT_TRUE(ZUNLocalData::deserialize<Ints>(bad).empty()) << bad;
        EXPECT_TRUE(ZUNLocalData::deserialize<Texts>(bad).empty()) << bad;
    }
}

TEST_F(LocalDataTest, EndecStringRoundTripsAndRejectsBadBlocks) {
    for (bool base64 : {false, true}) {
        // The lengths 0, 7, 8 and 22 lie at, below and beyond the 8-byte block, so the round trip
        // covers no padding, some padding and several blocks.
        for (std::string text : {std::string(), std::string("1234567"), std::string("12345678"),
                                 std::string("a somewhat longer text")}) {
            std::string work = text;
            ASSERT_TRUE(ZUNLocalData::endecString(work, true, base64));
            // Encrypted bytes come in blocks of 8 and Base64 in groups of 4 characters.
            EXPECT_EQ(work.size() % (base64 ? 4 : 8), 0u);
            ASSERT_TRUE(ZUNLocalData::endecString(work, false, base64));
            EXPECT_EQ(work, text);
        }
    }
    // Seven bytes cannot be a whole block. The text is changed in place, and on failure it is
    // cleared, so callers must keep a copy if they need the input.
    std::string odd = "1234567";
    EXPECT_FALSE(ZUNLocalData::endecString(odd, false, false));
    EXPECT_EQ(odd, "");
}

// Random bytes, truncations and byte flips of valid files in every format: never a crash, and
// a load either fails with an empty object or yields an object that saves and reloads.
TEST_F(LocalDataTest, FuzzedFilesNeverCrash) {
    // A fixed seed gives the same files on each run, so a failure can be repeated.
    std::mt19937 rng(2024);
    auto randomBytes = [&](size_t n) {
        std::string s(n, '\0');
        for (auto& c : s)
            c = static_cast<char>(rng() & 0xff);
        return s;
    };
    // Exactly 32 characters, matching the % 32 below; a change here needs the same change there.
    const char* alphabet = "{}[]\":,0123456789-.eE tfnrual\\\"x";
    auto randomJsonish = [&](size_t n) {
        std::string s(n, ' ');
        for (auto& c : s)
            c = alphabet[rng() % 32];
        return s;
    };
    ZUNLocalData source;
    source.setVersion(3);
    source.setIntVectorForKey("_user_progress_values", std::vector<int>(71, 9), false);
    source.setStringForKey("name", "Rex", true);
    const std::string json = source.toString();
    // Indexed by the format number: the plain text, then its encrypted form, then that form in
    // Base64.
    std::string encrypted[3] = {json, json, json};
    ZUNLocalData::endecString(encrypted[1], true, false);
    ZUNLocalData::endecString(encrypted[2], true, true);

    const std::string path = workPath("fuzz.txt");
    int loaded = 0;
    for (int i = 0; i < 3000; ++i) {
        // The format repeats every 3 rounds and the kind of damage every 4, so 12 rounds cover
        // each pair and 3000 rounds give each pair 250 tries.
        char format = static_cast<char>(i % 3);
        std::string bytes;
        switch (i % 4) {
            case 0:
                bytes = randomBytes(rng() % 80);
                break;
            case 1:
                bytes = randomJsonish(rng() % 40);
                break;
            case 2:
                // The + 1 lets the cut fall at the very end, which leaves the file whole; a length
                // of 0 is possible too.
                bytes = encrypted[static_cast<int>(format)].substr(
                    0, rng() % (encrypted[static_cast<int>(format)].size() + 1));
                break;
            default:
                bytes = encrypted[static_cast<int>(format)];
                // Flips a single bit of one byte. In the plain format this often leaves valid JSON
                // with another value, which must then pass the checks below.
                bytes[rng() % bytes.size()] ^= static_cast<char>(1u << (rng() % 8));
                break;
        }
        writeBytes(path, bytes);
        ZUNLocalData data;
        data.setDataFormat(format);
        bool ok = data.loadFromFile(path);
        std::string text = data.toString();
        if (!ok) {
            ASSERT_EQ(text, "{}");
            continue;
        }
        ++loaded;
        // Whatever loaded reads through every getter and survives its own round trip.
        data.getIntForKey("version", 0);
        // The results do not matter, only that the getters cope with members that may have changed
        // kind or hold damaged encrypted text.
        data.getIntVectorForKey("_user_progress_values");
        data.getStringVectorForKey("name");
        data.getStringForKey("name", true);
        ZUNLocalData again;
        ASSERT_TRUE(again.loadFromString(text)) << text;
        EXPECT_EQ(again.toString(), text);
    }
    // Without this the test could pass with every file refused and the round trip never tried.
    EXPECT_GT(loaded, 0);
}

}  // namespace
