// Packaged content read from a folder and from a zip archive (an app package is one): the same
// names resolve, the same bytes come back, from several threads at once, and what is not in the
// package is not found.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/ContentPackage.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/ZipFolder.h"

namespace fs = std::filesystem;
using engine::FileUtils;

namespace {

// The folders are made first because ofstream does not create them. The stream is a temporary, so
// the file is flushed and closed when the statement ends and can be read or zipped straight away.
void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

enum class Form { Folder, StoredZip, DeflatedZip };

// Runs each test once per form over the same tree, so the plain folder sets the behaviour both
// archives must match. FileUtils is a shared instance: SetUp points it at the package and TearDown
// has to undo that for later tests.
class ContentPackageTest : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "package-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so the string must be writable and is
        // read as the folder's name only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        const fs::path tree = _dir / "Resources";
        // The explicit length is needed because the first byte is zero; built from the bare
        // literal, the string would be empty.
        writeFile(tree / "docs/table.enc", std::string("\0\x01\xfe binary", 9));
        // The same name exists under d3 and at the root with different bytes, so the bytes read
        // tell which one was chosen.
        writeFile(tree / "d3/images/a.png", "d3-a");
        writeFile(tree / "images/a.png", "root-a");
        writeFile(tree / "images/b.png", "root-b");
        writeFile(tree / "empty.txt", "");
        // Large enough that a deflated entry is read in several pieces.
        std::string big;
        // Steps of 7 visit all 26 letters before repeating (a, h, o, v, c, ...), so a piece lost
        // or shifted by anything but a multiple of 26 changes the text.
        for (int i = 0; i < 200000; ++i)
            big += static_cast<char>('a' + (i * 7) % 26);
        writeFile(tree / "sounds/long.ogg", big);
        _big = big;
        _root = tree.string();
        if (GetParam() != Form::Folder) {
            _root = (_dir / "Resources.zip").string();
            std::string error;
            ASSERT_TRUE(testsupport::zipFolder(tree.string(), _root,
                                               GetParam() == Form::DeflatedZip, error))
                << error;
            fs::remove_all(tree);  // nothing may be read from the folder any more
        }
        _savedRoot = files()->getResourceRoot();
        files()->setResourceRoot(_root);
        files()->setSearchPaths({"d3"});
    }
    void TearDown() override {
        files()->setSearchPaths({});
        // The old root goes back before the folder is deleted, so FileUtils is not left pointing
        // at a removed package.
        files()->setResourceRoot(_savedRoot);
        fs::remove_all(_dir);
    }
    static FileUtils* files() { return FileUtils::getInstance(); }

    fs::path _dir;
    std::string _root;
    std::string _savedRoot;
    std::string _big;
};

TEST_P(ContentPackageTest, NamesResolveThroughTheSearchPathsInsideThePackage) {
    const std::string root = files()->getResourceRoot();
    // The root gains a slash even when it is an archive, so full names look like
    // Resources.zip/images/b.png.
    EXPECT_EQ(root, _root + "/");
    struct Case {
        const char* name;
        std::string full;
        std::string bytes;
    };
    // With d3 as the search path, a.png comes from d3, while b.png, absent there, falls back to
    // the root.
    const Case cases[] = {
        {"images/a.png", root + "d3/images/a.png", "d3-a"},
        {"images/b.png", root + "images/b.png", "root-b"},
        {"docs/table.enc", root + "docs/table.enc", std::string("\0\x01\xfe binary", 9)},
        {"empty.txt", root + "empty.txt", ""},
        {"images/none.png", "", ""},
        {"images", "", ""},  // a folder is not a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files()->fullPathForFilename(c.name), c.full);
        EXPECT_EQ(files()->isFileExist(c.name), !c.full.empty());
        // A failed read must clear old content. The empty file also yields "", so only the return
        // value tells it from a missing one.
        std::string out = "stale";
        EXPECT_EQ(files()->readFile(c.name, out), !c.full.empty());
        EXPECT_EQ(out, c.bytes);
        if (!c.full.empty()) {
            EXPECT_EQ(files()->getDataFromFile(c.full), c.bytes);  // a full name reads the same
        }
    }
    EXPECT_TRUE(files()->isDirectoryExist("images"));
    EXPECT_TRUE(files()->isDirectoryExist("d3/images"));
    EXPECT_FALSE(files()->isDirectoryExist("d5"));
}

TEST_P(ContentPackageTest, StreamsSeekAndReadLikeFiles) {
    SDL_RWops* stream = files()->openRead("sounds/long.ogg");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(SDL_RWsize(stream), static_cast<Sint64>(_big.size()));
    // The seek returns the absolute position: 200000 - 10 = 199990.
    EXPECT_EQ(SDL_RWseek(stream, -10, RW_SEEK_END), static_cast<Sint64>(_big.size() - 10));
    char tail[16] = {};
    EXPECT_EQ(SDL_RWread(stream, tail, 1, sizeof tail), 10u);  // a short read at the end
    EXPECT_EQ(std::string(tail, 10), _big.substr(_big.size() - 10));
    EXPECT_EQ(SDL_RWseek(stream, 3, RW_SEEK_SET), 3);
    char four[4];
    // SDL_RWread returns the number of objects, here 2 of 2 bytes each. Four bytes from offset 3
    // leave the position at 7, checked below.
    EXPECT_EQ(SDL_RWread(stream, four, 2, 2), 2u);
    EXPECT_EQ(std::string(four, 4), _big.substr(3, 4));
    EXPECT_EQ(SDL_RWtell(stream), 7);
    EXPECT_EQ(SDL_RWwrite(stream, "x", 1, 1), 0u);  // packaged content is read only
    SDL_RWclose(stream);
    EXPECT_EQ(files()->openRead("sounds/none.ogg"), nullptr);
}

TEST_P(ContentPackageTest, SeveralThreadsReadAtOnce) {
    // The name is resolved once before the threads start, so they share only the reading.
    const std::string full = files()->fullPathForFilename("sounds/long.ogg");
    std::vector<std::thread> threads;
    // Each thread writes its own int. A vector of bool would pack the flags together and make the
    // threads race.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop goes on changing it; the references stay valid
        // since the threads are joined within this scope.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                std::string out;
                good[t] += files()->readFile(full, out) && out == _big;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good, std::vector<int>(4, 10));
}

INSTANTIATE_TEST_SUITE_P(Forms, ContentPackageTest,
                         ::testing::Values(Form::Folder, Form::StoredZip, Form::DeflatedZip),
                         [](const auto& info) {
                             // These names replace the default index in the test's name, so a
                             // failure shows its form. They may hold only letters, digits and
                             // underscores.
                             return info.param == Form::Folder      ? std::string("Folder")
                                    : info.param == Form::StoredZip ? std::string("StoredZip")
                                                                    : std::string("DeflatedZip");
                         });

TEST(ContentPackageOpen, AnArchiveThatIsNoZipIsRefusedWithItsReason) {
    std::string pattern = (fs::temp_directory_path() / "package-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path bad = fs::path(pattern) / "Resources.zip";
    // The name ends in .zip, so the refusal has to come from the content.
    writeFile(bad, "this is not an archive");
    std::string error;
    EXPECT_EQ(engine::ContentPackage::open(bad.string(), error), nullptr);
    EXPECT_NE(error.find("Resources.zip"), std::string::npos) << error;
    EXPECT_EQ(engine::ContentPackage::open((fs::path(pattern) / "none.zip").string(), error),
              nullptr);
    fs::remove_all(pattern);
}

TEST(ContentPackageOpen, FilesOutsideThePackageStillReadFromTheFileSystem) {
    // Saves live in the writable folder, never in the package.
    std::string pattern = (fs::temp_directory_path() / "package-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path zip = fs::path(pattern) / "Resources.zip";
    writeFile(fs::path(pattern) / "tree/a.txt", "a");
    std::string error;
    ASSERT_TRUE(testsupport::zipFolder(pattern + "/tree", zip.string(), true, error)) << error;
    const std::string saved = FileUtils::getInstance()->getResourceRoot();
    FileUtils::getInstance()->setResourceRoot(zip.string());
    const fs::path save = fs::path(pattern) / "save.txt";
    writeFile(save, "record");
    // An absolute path outside the archive is read from disk while the archive is the root; the
    // next line reads a relative name from inside it.
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(save.string()), "record");
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile("a.txt"), "a");
    FileUtils::getInstance()->setResourceRoot(saved);
    fs::remove_all(pattern);
}

}  // namespace
