// Reading packaged files, plain and encrypted, and the pack tool's round trip.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "TestSettings.h"
#include "content/ResourceReader.h"

// POSIX has programs declare this variable themselves; runTool passes it on so that the pack tool
// runs with the test's own environment.
extern char** environ;

namespace {

using testsettings::encryptForPackage;

// Only the text after the last dot of the last path part counts as an extension. So
// "docs/table.v2.csv" keeps ".v2", and the dot in "docs.old/table" belongs to the folder, which
// leaves a name without an extension that simply gains ".enc".
TEST(ResourceReaderNameTest, EncryptedTwinName) {
    const std::pair<const char*, const char*> cases[] = {
        {"docs/kqsets.csv", "docs/kqsets.enc"},
        {"docs/iap.json", "docs/iap.enc"},
        {"docs/table.v2.csv", "docs/table.v2.enc"},
        {"docs/noext", "docs/noext.enc"},
        {"noext", "noext.enc"},
        {"file.", "file.enc"},
        {"docs.old/table", "docs.old/table.enc"},
        {"docs.old/table.csv", "docs.old/table.enc"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(ResourceReader::encryptedName(name), expected) << name;
    }
}

class ResourceReaderTest : public testsettings::ResourceRootTest {
protected:
    // The base class sets up the resource folder first. The settings are then applied before each
    // test, so a test that changes the key can't affect the next one.
    void SetUp() override {
        ResourceRootTest::SetUp();
        applySettings();
    }
    // Each call makes a new reader, so nothing held in a reader object can carry over from one
    // read to the next.
    std::string read(const std::string& name, bool encrypted) {
        std::unique_ptr<ResourceReader> reader(new ResourceReader());
        return reader->readBinResource(name, encrypted);
    }
};

TEST_F(ResourceReaderTest, PlainReadKeepsEveryByte) {
    // The explicit length of 11 is needed because the text holds a zero byte; built from the bare
    // literal, the string would stop after "a;b\r\n".
    std::string bytes("a;b\r\n\0zero\xff", 11);
    writeResource("translation/en.dsv", bytes);
    EXPECT_EQ(read("translation/en.dsv", false), bytes);
    // A missing file gives the same empty text as an empty one, so callers can't tell the two
    // apart by the result.
    EXPECT_EQ(read("translation/missing.dsv", false), "");
}

TEST_F(ResourceReaderTest, EncryptedReadDecryptsAndCutsAtTheFirstZero) {
    struct Case {
        std::string plain;
        std::string expected;
    };
    const Case cases[] = {
        {"id;name\n1;cats\n", "id;name\n1;cats\n"},  // 16 bytes: no padding
        {"id;name\n1;dogs\n2", "id;name\n1;dogs\n2"},
        {"", ""},
        {std::string("abc\0def", 7), "abc"},
    };
    // Each round overwrites the same packaged file, so the read must pick up the new content. The
    // last round leaves kqsets.enc in place, with no kqsets.csv beside it, which the plain read at
    // the end of the test relies on.
    for (const auto& c : cases) {
        writeResource("docs/kqsets.enc", encryptForPackage(c.plain));
        EXPECT_EQ(read("docs/kqsets.csv", true), c.expected);
    }
    // The plain name is not read in encrypted mode, nor the twin in plain mode.
    writeResource("docs/only_plain.csv", "x;y\n");
    EXPECT_EQ(read("docs/only_plain.csv", true), "");
    EXPECT_EQ(read("docs/kqsets.csv", false), "");
}

TEST_F(ResourceReaderTest, DamagedEncryptedFilesReadEmpty) {
    std::string good = encryptForPackage("hello;world\n1;2;3\n");
    // The text is 18 bytes, which rounds up to 24 in blocks of eight. The lengths tried are then
    // 1, 7, 23 and 27, none of them a whole number of blocks. The last one is longer than the
    // file, so it appends three bytes instead of cutting.
    for (size_t cut : {size_t{1}, size_t{7}, good.size() - 1, good.size() + 3}) {
        std::string damaged = cut <= good.size() ? good.substr(0, cut) : good + "abc";
        writeResource("docs/kqstars.enc", damaged);
        EXPECT_EQ(read("docs/kqstars.csv", true), "") << cut;
    }
    // The fixed seed repeats the same 500 inputs in every run. Lengths go from 0 to 63, so some
    // inputs are whole blocks and really get decrypted. Their text can't be foretold, so just two
    // rules are checked: no zero byte in the result, and no more bytes than the file had.
    std::mt19937 rng(31);
    for (int i = 0; i < 500; ++i) {
        std::string noise(rng() % 64, '\0');
        for (auto& ch : noise)
            ch = static_cast<char>(rng() & 0xff);
        writeResource("docs/kqstars.enc", noise);
        std::string text = read("docs/kqstars.csv", true);
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_LE(text.size(), noise.size());
    }
}

TEST_F(ResourceReaderTest, NoLocalKeyReadsEmpty) {
    writeResource("docs/kqsets.enc", encryptForPackage("a;b\n"));
    BuildSettings s = testsettings::makeSettings();
    s.localKey = "";
    applySettings(s);
    // The file itself is good, so the empty result comes from the missing key alone. Reading the
    // same file again once the key is back confirms it.
    EXPECT_EQ(read("docs/kqsets.csv", true), "");
    applySettings();
    EXPECT_EQ(read("docs/kqsets.csv", true), "a;b\n");
}

// The pack tool sits next to this test executable in the build's bin folder.
std::string packToolPath() {
    // This link leads to the running executable on Linux. The overload with an error code doesn't
    // throw, and a failure gives an empty path, which makes the caller skip its test.
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    auto tool = self.parent_path() / "pawpairs-pack";
    return std::filesystem::exists(tool) ? tool.string() : std::string();
}

int runTool(const std::string& tool, std::vector<std::string> args) {
    // The tool's path becomes argv[0]. It must go in before the pointers are collected, since
    // inserting moves the strings and would leave earlier pointers dangling.
    args.insert(args.begin(), tool);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the tool's error output to /dev/null, so the failures provoked on purpose don't
    // clutter the test log.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number directly. On failure there is no child to wait for.
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool ended by a signal gives -1, which can't be mistaken for an exit status because those
    // run from 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ResourceReaderTest, PackToolOutputReadsBack) {
    std::string tool = packToolPath();
    if (tool.empty())
        GTEST_SKIP() << "pawpairs-pack is not built next to the tests";

    // Settings file with the test keys.
    BuildSettings s = testsettings::makeSettings();
    // The values are pasted into the JSON unescaped, so the test settings must not contain quotes
    // or backslashes. The keys match those the fixture applied, which lets the reader decrypt what
    // the tool writes.
    std::string settings = "{\"features\":117760,\"localKey\":\"" + s.localKey +
                           "\",\"appSecretKey\":\"" + s.appSecretKey + "\",\"apiUrl\":\"" +
                           s.apiUrl + "\",\"apiKey\":\"" + s.apiKey +
                           "\",\"releaseVersion\":\"1.2\",\"socialAppId\":\"" + s.socialAppId +
                           "\",\"workDir\":\"mydir\",\"storeType\":1,\"appId\":3,"
                           "\"appVersion\":1,\"conversionId\":\"" +
                           s.conversionId + "\",\"conversionLabel\":\"" + s.conversionLabel +
                           "\",\"conversionValue\":1,\"xorKey\":\"" + s.xorKey + "\"}";
    writeResource("settings.json", settings);
    const std::string table = "id;title;price\n0;Cats;0\n1;Dogs;250\n";
    writeResource("plain/kqsets.csv", table);
    std::string cfg = (_root / "settings.json").string();
    std::string in = (_root / "plain/kqsets.csv").string();
    std::string out = (_root / "docs/kqsets.enc").string();

    ASSERT_EQ(runTool(tool, {"--config", cfg, in, out}), 0);
    // The table has 35 bytes, and (35 + 7) / 8 * 8 gives 40: the output is padded to whole blocks
    // of eight, with no header added.
    EXPECT_EQ(std::filesystem::file_size(out), (table.size() + 7) / 8 * 8);
    EXPECT_EQ(read("docs/kqsets.csv", true), table);

    std::string back = (_root / "back.csv").string();
    ASSERT_EQ(runTool(tool, {"--config", cfg, "--decrypt", out, back}), 0);
    std::ifstream backFile(back, std::ios::binary);
    std::string backText((std::istreambuf_iterator<char>(backFile)), {});
    EXPECT_EQ(backText, table);

    // Errors: missing settings, bad arguments, an input with a zero byte, a damaged file.
    EXPECT_NE(runTool(tool, {in, out}), 0);
    EXPECT_NE(runTool(tool, {"--config", cfg, in}), 0);
    EXPECT_NE(runTool(tool, {"--config", (_root / "none.json").string(), in, out}), 0);
    // Reading stops at the first zero byte, so this input would come back as just "a". The tool
    // has to refuse it when packing.
    writeResource("plain/zero.bin", std::string("a\0b", 3));
    EXPECT_NE(runTool(tool, {"--config", cfg, (_root / "plain/zero.bin").string(), out}), 0);
    // Seven bytes are one short of a block.
    writeResource("plain/short.enc", "1234567");
    EXPECT_NE(
        runTool(tool, {"--config", cfg, "--decrypt", (_root / "plain/short.enc").string(), back}),
        0);
}

}  // namespace
