#pragma once

#include <string>

// The settings file of the phone library: $PAWPAIRS_CONFIG when set, else "settings.json" of
// the packaged content (the app package's assets hold the release's settings file).
std::string phoneSettingsName();
