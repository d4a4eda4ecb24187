#pragma once

// In the browser the writable folder lives in the page's memory file system, mounted over
// IndexedDB (the page's start-up script mounts it and reads it back before the game starts).
// After every completed write the folder is copied to IndexedDB in one transaction, so a tab
// closed during a save keeps the previous complete files. Elsewhere these do nothing.

#include <string>

namespace engine {

struct BrowserStorage {
    // The writable folder of the browser build.
    static constexpr const char* kWritableFolder = "/pawpairs/";

    // Starts copying the writable folder to IndexedDB; while a copy runs, one more is queued.
    static void persist();
    // True when a path lies in the browser's writable folder (always false elsewhere).
    static bool isPersisted(const std::string& path);
};

}  // namespace engine
