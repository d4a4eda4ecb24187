#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Value.h"

struct SDL_RWops;

namespace engine {

class ContentPackage;

// Finds packaged files through search paths and reads and writes files. Relative names are
// looked up in each search path in the order the caller set, then in the packaged resource root.
// A relative search path is taken relative to the resource root. The resource root is the packaged
// content (ContentPackage: a folder, a zip archive, or "" for the platform's assets); full names
// inside it are read from the package, other full names (the writable folder) from the file
// system. Main thread only, except openRead and readFile of full names (image decoders use them).
class FileUtils {
public:
    static FileUtils* getInstance();

    // The resource root found from the environment: $PAWPAIRS_RESOURCES (a folder or a ".zip"
    // archive) when set, else a
    // "Resources/" folder next to the executable, two levels above it (a build tree) or in
    // "../share/pawpairs/" from it (an installed game), else the build's
    // PAWPAIRS_RESOURCE_ROOT. Always ends with "/".
    static std::string findResourceRoot();

    const std::string& getResourceRoot() const { return _resourceRoot; }
    void setResourceRoot(const std::string& path);

    // Each path gets a trailing "/"; empty entries are dropped.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }
    void addSearchPath(const std::string& path, bool front = false);

    // Absolute names are returned unchanged; relative ones give the full path of the first
    // existing regular file along the search paths, or empty text when there is none.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    // A relative directory is looked for under the resource root only.
    bool isDirectoryExist(const std::string& path) const;

    // A stream over the file (resolved as above), closed by the caller; null when missing. The
    // one way packaged content is read.
    SDL_RWops* openRead(const std::string& filename) const;
    // Reads the whole file (resolved as above) into out; false when missing or unreadable.
    bool readFile(const std::string& filename, std::string& out) const;
    // The file's bytes (zero bytes included), empty when missing.
    std::string getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;
    // A property list read with readPlist; empty when missing or malformed.
    ValueMap getValueMapFromFile(const std::string& filename) const;

    // Writes atomically to a full path: a temporary file in the same directory is written,
    // flushed to disk and renamed over the target, so readers see the old or the new content.
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const;
    // Creates the directory and its missing parents; true when it exists afterwards.
    bool createDirectory(const std::string& path) const;
    // True when the file was removed.
    bool removeFile(const std::string& path) const;
    // Renames (moves) a file within one file system; true when it was renamed.
    bool renameFile(const std::string& from, const std::string& to) const;
    // The names (not paths) of the regular files in a directory, sorted; empty when it cannot be
    // read.
    std::vector<std::string> listFiles(const std::string& directory) const;
    // Removes the temporary files that interrupted writes of fullPath left behind: this user's
    // own files whose writer is gone, was started after the file was written (its process id
    // was reused) or whose age rules out a write still going on; returns how many were removed.
    int removeStaleTemporaryFiles(const std::string& fullPath) const;

    // The directory for the program's own files, ending with "/", created when missing: the
    // override when one is set, else $XDG_DATA_HOME/pawpairs/ (when absolute), else
    // $HOME/.local/share/pawpairs/.
    std::string getWritablePath() const;
    // Overrides the writable directory (tests, tools); empty text restores the default.
    void setWritablePath(const std::string& path);

private:
    FileUtils();
    ~FileUtils();
    // The package-relative name of a full path inside the resource root.
    bool packagedName(const std::string& path, std::string& name) const;
    // A regular file at a full path, in the package or on the file system.
    bool isFileAt(const std::string& path) const;

    std::string _resourceRoot;
    std::unique_ptr<ContentPackage> _package;
    std::vector<std::string> _searchPaths;
    std::string _writablePathOverride;
    mutable unsigned _tempCounter = 0;  // keeps temporary names unique within the process
};

}  // namespace engine
