/*
 * Checks the file layer against a real temporary directory: name lookup through search paths,
 * whole-file reads, replacing writes, and the folders taken from environment variables. FileUtils
 * is one shared instance, so the fixture saves its root and search paths, points it at the fresh
 * directory and puts the settings back afterwards. Small helpers built on the standard library lay
 * out and list files independently of the code under test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    // A null value unsets the variable, which differs from setting it to "". The old value is
    // copied because the pointer from getenv may not survive setenv; name is kept as a bare
    // pointer, so it must outlive the object.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) {
            _old = old;
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (_old) {
            setenv(_name, _old->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the whole content can be read
    // once the function returns. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A temporary resource root and writable directory; the singleton's settings are put back after.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "fileutils-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs a writable buffer, and pattern then
        // holds the real path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        _root = _dir / "Resources";
        fs::create_directories(_root);
        _savedRoot = files()->getResourceRoot();
        _savedPaths = files()->getSearchPaths();
        files()->setResourceRoot(_root.string());
        files()->setSearchPaths({});
    }
    void TearDown() override {
        files()->setResourceRoot(_savedRoot);
        files()->setSearchPaths(_savedPaths);
        // An empty string lifts any override, so the next query goes back to the environment.
        files()->setWritablePath("");
        fs::remove_all(_dir);
    }
    static FileUtils* files() { return FileUtils::getInstance(); }

    fs::path _dir;
    fs::path _root;
    std::string _savedRoot;
    std::vector<std::string> _savedPaths;
};

TEST_F(FileUtilsTest, SearchPathsInCallerOrderThenRoot) {
    fs::path extra = _dir / "extra";
    writeFile(_root / "d3/images/a.png", "d3");
    writeFile(_root / "d1/images/a.png", "d1");
    writeFile(_root / "d1/images/b.png", "d1-b");
    writeFile(_root / "images/c.png", "root-c");
    writeFile(_root / "images/a.png", "root-a");
    writeFile(extra / "images/e.png", "extra-e");

    // Relative entries are taken under the root, absolute ones as they stand; a missing final
    // slash is added and the empty entry is dropped.
    files()->setSearchPaths({"d3", "d1/", "", extra.string()});
    EXPECT_EQ(files()->getSearchPaths(),
              (std::vector<std::string>{"d3/", "d1/", extra.string() + "/"}));

    const std::string root = files()->getResourceRoot();
    struct Case {
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {"images/a.png", root + "d3/images/a.png"},
        {"images/b.png", root + "d1/images/b.png"},
        {"images/c.png", root + "images/c.png"},
        {"images/e.png", extra.string() + "/images/e.png"},
        {"images/missing.png", ""},
        {"images", ""},  // a directory is not a file
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files()->fullPathForFilename(c.name), c.expected);
        EXPECT_EQ(files()->isFileExist(c.name), !c.expected.empty());
    }
    EXPECT_EQ(files()->getStringFromFile("images/a.png"), "d3");

    // The true puts d1 in front, so its copy of a.png now wins over the one in d3; without it, a
    // path goes to the end.
    files()->addSearchPath("d1", true);
    EXPECT_EQ(files()->getStringFromFile("images/a.png"), "d1");
    files()->addSearchPath("late");
    EXPECT_EQ(files()->getSearchPaths().back(), "late/");
}

TEST_F(FileUtilsTest, AbsoluteNamesPassThrough) {
    fs::path outside = _dir / "outside.txt";
    writeFile(outside, "x");
    EXPECT_EQ(files()->fullPathForFilename(outside.string()), outside.string());
    EXPECT_TRUE(files()->isFileExist(outside.string()));
    EXPECT_EQ(files()->getStringFromFile(outside.string()), "x");
    std::string missing = (_dir / "none.txt").string();
    // An absolute name comes back unchanged even when no file is there, so a non-empty result does
    // not prove existence; isFileExist does.
    EXPECT_EQ(files()->fullPathForFilename(missing), missing);
    EXPECT_FALSE(files()->isFileExist(missing));
}

TEST_F(FileUtilsTest, ReadsWholeFilesWithZeroBytes) {
    // The length is given because building from the literal alone would stop at the first zero
    // byte and leave just "a".
    const std::string bytes("a\0b\0\xff\n", 6);
    writeFile(_root / "bin.dat", bytes);
    writeFile(_root / "empty.txt", "");

    EXPECT_EQ(files()->getDataFromFile("bin.dat"), bytes);
    EXPECT_EQ(files()->getStringFromFile("bin.dat").size(), 6u);

    // The stale text shows that readFile clears the output on failure too. Its return value tells
    // an empty file from a missing one, which an empty string alone cannot.
    std::string out = "stale";
    EXPECT_TRUE(files()->readFile("empty.txt", out));
    EXPECT_EQ(out, "");
    out = "stale";
    EXPECT_FALSE(files()->readFile("missing.txt", out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(files()->getDataFromFile("missing.txt"), "");
}

TEST_F(FileUtilsTest, ValueMapFromFile) {
    writeFile(_root / "p.plist",
              "<plist><dict><key>b</key><integer>2</integer><key>a</key><true/></dict></plist>");
    writeFile(_root / "bad.plist", "<plist><dict><key>b</key>");
    engine::ValueMap map = files()->getValueMapFromFile("p.plist");
    ASSERT_EQ(map.size(), 2u);
    // The key b comes first as in the file, though a sorts before it: the map keeps the document's
    // order.
    EXPECT_EQ(map.begin()->first, "b");
    EXPECT_EQ(map.at("b").asInt(), 2);
    EXPECT_TRUE(files()->getValueMapFromFile("bad.plist").empty());
    EXPECT_TRUE(files()->getValueMapFromFile("missing.plist").empty());
}

TEST_F(FileUtilsTest, AtomicWriteReplacesAndLeavesNoTemporaryFile) {
    fs::path target = _dir / "out" / "data.txt";
    ASSERT_TRUE(files()->createDirectory(target.parent_path().string()));
    ASSERT_TRUE(files()->writeStringToFile(std::string("first\0", 6), target.string()));
    EXPECT_EQ(files()->getDataFromFile(target.string()), std::string("first\0", 6));
    ASSERT_TRUE(files()->writeStringToFile("second", target.string()));
    EXPECT_EQ(files()->getStringFromFile(target.string()), "second");
    ASSERT_TRUE(files()->writeStringToFile("", target.string()));
    EXPECT_EQ(fs::file_size(target), 0u);
    // A temporary file left behind in the target's folder would show up in this list.
    EXPECT_EQ(namesIn(target.parent_path()), (std::vector<std::string>{"data.txt"}));
}

TEST_F(FileUtilsTest, FailedWritesReportFalseAndLeaveNothing) {
    fs::path dir = _dir / "w";
    fs::create_directories(dir / "taken");
    // Writing does not create missing parents; createDirectory has to come first.
    EXPECT_FALSE(files()->writeStringToFile("x", (dir / "no/such/dir/f.txt").string()));
    // The target is a non-empty directory: the rename fails and the temporary file goes.
    writeFile(dir / "taken" / "keep", "k");
    EXPECT_FALSE(files()->writeStringToFile("x", (dir / "taken").string()));
    EXPECT_FALSE(files()->writeStringToFile("x", (dir / "slash/").string()));
    EXPECT_FALSE(files()->writeStringToFile("x", ""));
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"taken"}));
}

TEST_F(FileUtilsTest, CreateAndRemove) {
    fs::path deep = _dir / "a" / "b" / "c";
    // Missing parents are created along the way and an existing directory counts as success, but a
    // file at that path or an empty path gives false.
    EXPECT_TRUE(files()->createDirectory(deep.string()));
    EXPECT_TRUE(files()->createDirectory(deep.string()));  // already there
    EXPECT_TRUE(files()->isDirectoryExist(deep.string()));
    writeFile(_dir / "file", "x");
    EXPECT_FALSE(files()->createDirectory((_dir / "file").string()));
    EXPECT_FALSE(files()->createDirectory(""));

    EXPECT_TRUE(files()->removeFile((_dir / "file").string()));
    EXPECT_FALSE(fs::exists(_dir / "file"));
    EXPECT_FALSE(files()->removeFile((_dir / "file").string()));
}

TEST_F(FileUtilsTest, WritablePathFollowsEnvironmentAndOverride) {
    std::string data = (_dir / "data").string();
    std::string home = (_dir / "home").string();
    // An absolute XDG_DATA_HOME wins; when it is unset, empty or relative, the path falls back to
    // .local/share under HOME. Changes to the environment show in the next call, and asking for
    // the path also creates the folder.
    ScopedEnv homeEnv("HOME", home.c_str());
    {
        ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
        EXPECT_EQ(files()->getWritablePath(), data + "/pawpairs/");
        EXPECT_TRUE(fs::is_directory(data + "/pawpairs"));
    }
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_DATA_HOME", value);
        EXPECT_EQ(files()->getWritablePath(), home + "/.local/share/pawpairs/");
    }
    EXPECT_TRUE(fs::is_directory(home + "/.local/share/pawpairs"));

    // An override takes precedence over the environment, gets its final slash added and is created
    // as well; the empty string ends it.
    files()->setWritablePath((_dir / "override").string());
    EXPECT_EQ(files()->getWritablePath(), (_dir / "override").string() + "/");
    EXPECT_TRUE(fs::is_directory(_dir / "override"));
    files()->setWritablePath("");
    EXPECT_EQ(files()->getWritablePath(), home + "/.local/share/pawpairs/");
}

TEST_F(FileUtilsTest, ResourceRootFromEnvironment) {
    {
        ScopedEnv env("PAWPAIRS_RESOURCES", _root.string().c_str());
        EXPECT_EQ(FileUtils::findResourceRoot(), _root.string() + "/");
    }
    ScopedEnv env("PAWPAIRS_RESOURCES", nullptr);
    std::string found = FileUtils::findResourceRoot();
    // "Resources/" has 10 characters. With a shorter result the unsigned size() - 10 would wrap
    // around and make substr throw, so the test stops here first.
    ASSERT_GE(found.size(), 10u);
    EXPECT_EQ(found.substr(found.size() - 10), "Resources/");
}

}  // namespace
