/*
 * Loads the whole settings text through the engine's file layer, then lets parseBuildSettings
 * validate it and fill out.
 */
#include "framework/SettingsFile.h"

#include "engine/platform/FileUtils.h"

bool readSettingsFile(const std::string& name, BuildSettings& out, std::string& error) {
    std::string text;
    if (!engine::FileUtils::getInstance()->readFile(name, text)) {
        error = "settings: cannot read " + name;
        return false;
    }
    return parseBuildSettings(text, out, error);
}
