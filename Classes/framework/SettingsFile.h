#pragma once

#include <string>

#include "framework/BuildSettings.h"

// Reads the build's settings file through the engine's files: a full path from the file system
// (or from the packaged content when it lies inside it), a relative name from the packaged
// content (a phone ships its settings inside its app package). False with a reason when the
// file is missing or its settings are not valid.
bool readSettingsFile(const std::string& name, BuildSettings& out, std::string& error);
