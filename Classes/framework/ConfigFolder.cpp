#include "framework/ConfigFolder.h"

#include <cstdlib>
#include <filesystem>

#ifndef PAWPAIRS_CONFIG_DIR
#define PAWPAIRS_CONFIG_DIR "config/"
#endif

namespace fs = std::filesystem;

namespace {

// The configuration folder of an installed game, or empty text when the game runs elsewhere.
std::string installedConfigDirectory() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    fs::path dir = exe.parent_path() / ".." / "share" / "pawpairs" / "config";
    if (!fs::is_directory(dir, ec))
        return {};
    return fs::weakly_canonical(dir, ec).string() + "/";
}

// The folder the build names; CMake drops the closing slash of a path it caches.
std::string fallbackConfigDirectory() {
    std::string dir = PAWPAIRS_CONFIG_DIR;
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

}  // namespace

std::string buildConfigDirectory() {
    std::string installed = installedConfigDirectory();
    return installed.empty() ? fallbackConfigDirectory() : installed;
}

std::string buildSettingsPath() {
    if (const char* path = std::getenv("PAWPAIRS_CONFIG"); path && *path)
        return path;
    std::string installed = installedConfigDirectory();
    if (!installed.empty())
        return installed + "settings.json";
    return fallbackConfigDirectory() + "dev.json";
}
