#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/ConfigFolder.h"

// Run from the build tree (not installed, no PAWPAIRS_CONFIG), the game reads the development
// settings of the source tree, whatever form the build gave the folder's name.
TEST(ConfigFolderTest, TheBuildTreeFindsTheDevelopmentSettings) {
    const char* set = std::getenv("PAWPAIRS_CONFIG");
    const std::string saved = set ? set : "";
    unsetenv("PAWPAIRS_CONFIG");
    const std::string path = buildSettingsPath();
    const std::string folder = buildConfigDirectory();
    if (!saved.empty())
        setenv("PAWPAIRS_CONFIG", saved.c_str(), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    EXPECT_EQ(std::filesystem::path(path).filename(), "dev.json");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}
