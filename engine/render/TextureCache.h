#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/render/Texture2D.h"

namespace engine {

// Pictures loaded from files, keyed by full path. A missing or unreadable picture gives null and
// is logged once per name.
class TextureCache {
public:
    static TextureCache* getInstance();

    // The name is found through FileUtils' search paths; a loaded picture is returned again.
    Texture2D* addImage(const std::string& name);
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

    std::map<std::string, Texture2D*> _textures;
    std::set<std::string> _reportedMissing;
};

}  // namespace engine
