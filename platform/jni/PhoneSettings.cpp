/*
 * Chooses the settings file name anew at each call.
 */
#include "platform/jni/PhoneSettings.h"

#include <cstdlib>

std::string phoneSettingsName() {
    // A variable set to an empty string counts as unset.
    if (const char* path = std::getenv("PAWPAIRS_CONFIG"); path && *path)
        return path;
    return "settings.json";
}
