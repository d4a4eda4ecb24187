#pragma once

#include <memory>
#include <string>

struct SDL_RWops;

namespace engine {

// The packaged content of the game (pictures, sounds, tables, fonts, texts), read only. It is a
// folder, a zip archive (an app package is one) or, with an empty root, the platform's own asset
// store: SDL resolves relative names against a phone's package. Every read of packaged content
// opens an SDL_RWops here. Safe to use from several threads (images decode on workers).
class ContentPackage {
public:
    // root: a folder, a file ending in ".zip", or "" for the platform's assets. Null with a reason
    // in error when it cannot be opened.
    static std::unique_ptr<ContentPackage> open(const std::string& root, std::string& error);

    virtual ~ContentPackage() = default;

    // True when name (relative, "/"-separated) is a file of the package.
    virtual bool contains(const std::string& name) const = 0;
    // True when name is a folder holding at least one file of the package.
    virtual bool containsDirectory(const std::string& name) const = 0;
    // A stream over the file's bytes, closed by the caller (SDL_RWclose); null when missing.
    virtual SDL_RWops* openRead(const std::string& name) const = 0;
};

// Reads the whole stream and closes it; false when it is null or a read fails.
bool readWholeStream(SDL_RWops* stream, std::string& out);

}  // namespace engine
