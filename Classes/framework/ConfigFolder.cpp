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
    // An executable at /opt/game/bin/pawpairs looks in /opt/game/share/pawpairs/config; the slash
    // added below lets callers append a file name directly.
    fs::path dir = exe.parent_path() / ".." / "share" / "pawpairs" / "config";
    if (!fs::is_directory(dir, ec))
        return {};
    return fs::weakly_canonical(dir, ec).string() + "/";
}

}  // namespace

std::string buildConfigDirectory() {
    std::string installed = installedConfigDirectory();
    return installed.empty() ? std::string(PAWPAIRS_CONFIG_DIR) : installed;
}

std::string buildSettingsPath() {
    // Made absolute: a relative name would be looked for in the packaged content.
    if (const char* path = std::getenv("PAWPAIRS_CONFIG"); path && *path) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(path, ec);
        return ec ? std::string(path) : absolute.string();
    }
    std::string installed = installedConfigDirectory();
    if (!installed.empty())
        return installed + "settings.json";
    return PAWPAIRS_CONFIG_DIR "dev.json";
}
