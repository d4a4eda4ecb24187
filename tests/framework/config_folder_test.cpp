// Where a game that is not installed finds its settings: the configuration folder compiled in,
// whatever CMake did to the folder's trailing slash, unless PAWPAIRS_CONFIG names a file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/ConfigFolder.h"

namespace {

TEST(ConfigFolderTest, TheCompiledFolderHoldsTheDevelopmentSettings) {
    const char* before = std::getenv("PAWPAIRS_CONFIG");
    const std::string kept = before ? before : "";
    unsetenv("PAWPAIRS_CONFIG");
    const std::string folder = buildConfigDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    const std::string settings = buildSettingsPath();
    EXPECT_EQ(settings, folder + "dev.json");
    EXPECT_TRUE(std::filesystem::is_regular_file(settings)) << settings;

    setenv("PAWPAIRS_CONFIG", "/elsewhere/settings.json", 1);
    EXPECT_EQ(buildSettingsPath(), "/elsewhere/settings.json");
    if (before)
        setenv("PAWPAIRS_CONFIG", kept.c_str(), 1);
    else
        unsetenv("PAWPAIRS_CONFIG");
}

}  // namespace
