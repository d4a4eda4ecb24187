#pragma once

#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"

namespace engine {

// Pictures loaded from files, keyed by full path. A missing or unreadable picture gives null and
// is logged once per name.
class TextureCache {
public:
    static TextureCache* getInstance();

    // The name is found through FileUtils' search paths; a loaded picture is returned again.
    // A picture being decoded ahead is waited for, then made into a texture here.
    Texture2D* addImage(const std::string& name);
    // Starts decoding pictures on worker threads, so that a later addImage finds the pixels
    // ready; the textures are still made on the thread that calls addImage (the main thread).
    // Names loaded or being decoded already are skipped; missing ones are left for addImage to
    // report.
    void preloadImages(const std::vector<std::string>& names);
    // Whether a picture is being decoded ahead and not yet taken by addImage.
    bool isPreloading(const std::string& name) const;
    // Adds a generated picture under a key of the caller's choice (kept until removed).
    void addTexture(Texture2D* texture, const std::string& key);
    // By the name given to addImage, by full path, or by the key given to addTexture.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    // Drops the pictures nobody else holds.
    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t getTextureCount() const { return _textures.size(); }

private:
    TextureCache() = default;
    std::string keyFor(const std::string& name) const;

    // Waits for every decoding still running and frees what it made.
    void dropPreloads();

    std::map<std::string, Texture2D*> _textures;
    std::map<std::string, std::future<SDL_Surface*>> _decoding;  // by full path
    std::set<std::string> _reportedMissing;
};

}  // namespace engine
