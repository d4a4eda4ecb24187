#pragma once

// Where the build's configuration files are: the settings file (keys, backend address,
// identifiers) and the sandbox store's prices.

#include <string>

// The configuration folder, ending with "/": "share/pawpairs/config/" beside the executable's
// folder for an installed game, else the build's configuration folder (the source tree's
// "config/").
std::string buildConfigDirectory();

// The settings file: $PAWPAIRS_CONFIG when set, else "settings.json" of an installed game's
// configuration folder, else the development settings "dev.json" of the build's.
std::string buildSettingsPath();
