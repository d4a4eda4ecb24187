// The phone library holds the whole game and starts it the way SDL starts a game on a phone:
// SDL_main, looked up by name in the loaded library, with the JNI platform side installed. Run
// here without a Java machine (every Java call finds no class and gives its default) and with
// the packaged content in one zip archive, as in an app package, it draws the game.

#include <SDL.h>
#include <SDL_image.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/ZipFolder.h"

namespace fs = std::filesystem;

namespace {

TEST(PhoneLibrary, SdlMainStartsTheWholeGameFromAZippedPackage) {
    std::string dir = (fs::temp_directory_path() / "phone-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string archive = dir + "/assets.zip";
    std::string error;
    ASSERT_TRUE(testsupport::zipFolder(PAWPAIRS_SOURCE_DIR "Resources", archive, true, error))
        << error;
    setenv("PAWPAIRS_RESOURCES", archive.c_str(), 1);
    setenv("PAWPAIRS_CONFIG", PAWPAIRS_SOURCE_DIR "config/dev.json", 1);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    void* library = dlopen(PAWPAIRS_PHONE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Main = int (*)(int, char**);
    auto sdlMain = reinterpret_cast<Main>(dlsym(library, "SDL_main"));
    ASSERT_NE(sdlMain, nullptr) << "the library has no SDL_main";

    const std::string shot = dir + "/shot.png";
    std::string args[] = {"pawpairs", "--screenshot", shot, "--after", "3"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(),
                    args[3].data(), args[4].data(), nullptr};
    EXPECT_EQ(sdlMain(5, argv), 0);

    // The loading screen with its art: many colours, not an empty frame.
    SDL_Surface* picture = IMG_Load(shot.c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(picture);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 1080);
    EXPECT_EQ(rgba->h, 1920);
    std::set<Uint32> colours;
    for (int y = 0; y < rgba->h; y += 7) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgba->pixels) +
                                                          y * rgba->pitch);
        for (int x = 0; x < rgba->w; x += 7)
            colours.insert(row[x]);
    }
    SDL_FreeSurface(rgba);
    EXPECT_GT(colours.size(), 200u);
    // The player's record went to the writable folder, not into the package.
    EXPECT_TRUE(fs::exists(dir + "/data/pawpairs"));
    fs::remove_all(dir);
}

}  // namespace
