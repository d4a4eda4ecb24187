#pragma once

#include <string>

#include "engine/platform/DesktopApplication.h"

// The game's start and its background and foreground hooks.
class AppDelegate : public engine::ApplicationDelegate {
public:
    // settingsPath: the build's settings file (keys, backend address, identifiers).
    explicit AppDelegate(std::string settingsPath);

    // Stores the build's configuration, sets up device scaling and runs the main scene.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // Saves the player's record and the settings before the window closes.
    void applicationWillTerminate() override;

private:
    std::string _settingsPath;
};
