/*
 * Tests deleting and unzipping files through ZUNInterface, with the platform side confined to a
 * root directory. The fixture builds that root inside the test's writable directory and a second
 * directory outside it, so attempts to leave the root have a real target whose state can be
 * checked. Deletion answers directly with a bool, while unzipping reports progress and one final
 * response to the file delegate, which the tests await by running frames.
 */
#include <rapidjson/document.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/desktop/SandboxFiles.h"
#include "tests/platform/PlatformTestSupport.h"

using platformtest::Callback;
using platformtest::DesktopFixture;
using platformtest::pumpUntil;
using platformtest::RecordingDelegate;

namespace fs = std::filesystem;

namespace {

// Writes a zip archive holding the given (name, content) entries.
void writeZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // A failed ASSERT only leaves this function; the calling test goes on with the failure
    // recorded.
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        // A name ending in a slash stands for a directory entry, and its content is ignored.
        if (!name.empty() && name.back() == '/') {
            ASSERT_GE(zip_dir_add(archive, name.c_str(), 0), 0);
            continue;
        }
        // libzip copies nothing until zip_close, so the buffer must stay alive until then.
        char* copy = static_cast<char*>(std::malloc(content.size() + 1));
        std::memcpy(copy, content.data(), content.size());
        // The last argument hands the buffer over to libzip, which releases it with free, so it
        // has to come from malloc and is not freed here.
        zip_source_t* source = zip_source_buffer(archive, copy, content.size(), 1);
        ASSERT_NE(source, nullptr);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// A missing file reads as an empty string, so a match with non-empty text also proves that the
// file exists.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class FilesTest : public DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        // The writable directory ends in a slash, so the first parent_path only strips that slash
        // and the second goes one level up. For /tmp/x/ the result is /tmp/x-outside.
        outside = fs::path(writableDir()).parent_path().parent_path() /
                  (fs::path(writableDir()).parent_path().filename().string() + "-outside");
        fs::create_directories(outside);
        root = writableDir() + "root/";
        fs::create_directories(root);
        // Replaces the path set by the base SetUp, and takes effect because tests call make() only
        // afterwards. With the root one level deeper, an entry that climbs out by "../" would land
        // where the test can look for it.
        options.writablePath = root;
    }
    void TearDown() override {
        DesktopFixture::TearDown();
        // This directory lies beside the writable one, not in it, so it is removed here.
        fs::remove_all(outside);
    }
    // Waits for exactly one response, so the delegate must not have received one before. ASSERT
    // cannot be used in a function that returns a value, hence the fallback to an empty Callback.
    Callback unzipAnswer(RecordingDelegate& d) {
        EXPECT_TRUE(pumpUntil([&] { return d.count("onUnzipFileResponse") == 1; }));
        auto answers = d.of("onUnzipFileResponse");
        return answers.empty() ? Callback{} : answers[0];
    }

    fs::path outside;
    std::string root;
};

TEST_F(FilesTest, DeleteWorksOnlyOnFilesInsideTheWritableDirectory) {
    make();
    std::ofstream(root + "a.txt") << "a";
    fs::create_directories(root + "sub");
    std::ofstream(root + "sub/b.txt") << "b";
    std::ofstream(outside / "victim.txt") << "keep";
    fs::create_symlink(outside / "victim.txt", root + "link.txt");

    struct Case {
        std::string path;
        bool deleted;
    };
    // The order matters: a.txt is deleted by the first case and must fail as missing in the third.
    // Paths may be relative to the root or absolute, as long as they stay within it.
    const Case cases[] = {
        {"a.txt", true},
        {root + "sub/b.txt", true},
        {"a.txt", false},  // already gone
        {"../" + outside.filename().string() + "/victim.txt", false},
        {(outside / "victim.txt").string(), false},
        {"link.txt", false},  // a link that leads outside
        {"sub", false},       // not a regular file
        {root, false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZUNInterface::deleteFile(c.path.c_str()), c.deleted) << c.path;
    // Three of the cases aimed at this file: by "../", by its absolute path and through the link.
    EXPECT_EQ(readText((outside / "victim.txt").string()), "keep");
}

TEST_F(FilesTest, UnzipWritesTheEntriesBesideTheArchive) {
    make();
    fs::create_directories(root + "packs");
    writeZip(root + "packs/set7.zip",
             {{"set7/", ""}, {"set7/a.txt", "alpha"}, {"set7/deep/b.txt", "beta"}});
    RecordingDelegate d;
    ZUNInterface::setFileDelegate(&d);
    ZUNInterface::unzipFile("packs/set7.zip");
    Callback answer = unzipAnswer(d);
    EXPECT_EQ(answer.texts[0], "packs/set7.zip");
    EXPECT_EQ(answer.numbers[0], 0) << answer.texts[1];
    EXPECT_EQ(readText(root + "packs/set7/a.txt"), "alpha");
    EXPECT_EQ(readText(root + "packs/set7/deep/b.txt"), "beta");
    rapidjson::Document doc;
    doc.Parse(answer.texts[1].c_str());
    ASSERT_TRUE(doc.IsObject());
    EXPECT_EQ(doc["files"].GetInt(), 2);
    auto progress = d.of("onUnzipFileProgress");
    // Progress counts the directory entry as well, so there are three steps for the two files
    // reported above.
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress.back().numbers, (std::vector<int>{3, 3}));
}

TEST_F(FilesTest, UnzipFailuresHaveTheirCodes) {
    make();
    writeZip(root + "evil.zip", {{"ok.txt", "fine"}, {"../escaped.txt", "bad"}});
    // This archive is valid, so its refusal can only come from where it lies.
    writeZip((outside / "elsewhere.zip").string(), {{"x.txt", "x"}});
    std::ofstream(root + "notzip.zip") << "this is not an archive";
    struct Case {
        std::string path;
        int code;
    };
    const Case cases[] = {
        {"evil.zip", FileCodes::kExtractFailed},
        {(outside / "elsewhere.zip").string(), FileCodes::kRefusedPath},
        {"../x.zip", FileCodes::kRefusedPath},
        {"missing.zip", FileCodes::kNotFound},
        {"notzip.zip", FileCodes::kUnreadable},
    };
    for (const Case& c : cases) {
        // A fresh delegate per case keeps the response count at one, as unzipAnswer expects.
        RecordingDelegate d;
        ZUNInterface::setFileDelegate(&d);
        ZUNInterface::unzipFile(c.path.c_str());
        EXPECT_EQ(unzipAnswer(d).numbers[0], c.code) << c.path;
    }
    // Stripping the slash and then one level gives the parent of the root, which is where
    // "../escaped.txt" would have landed.
    EXPECT_FALSE(fs::exists(fs::path(root).parent_path().parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(outside / "x.txt"));
}

}  // namespace
