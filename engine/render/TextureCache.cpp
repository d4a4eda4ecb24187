/*
 * Keeps loaded pictures under their full path, or under a key the caller chose, and holds one
 * reference for each entry. Preloading stores futures in a second map under the same full paths;
 * addImage takes the decoded surface from there, or decodes the file itself, and builds the
 * texture on the calling thread. Neither map is locked, so the cache is used from one thread, and
 * the workers only decode.
 */
#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>

#include "engine/platform/FileUtils.h"

namespace engine {

// Never deleted, so no texture is released during static destruction, when SDL may already be shut
// down.
TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();
    return cache;
}

std::string TextureCache::keyFor(const std::string& name) const {
    return FileUtils::getInstance()->fullPathForFilename(name);
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (name.empty())
        return nullptr;
    std::string full = keyFor(name);
    if (!full.empty()) {
        auto it = _textures.find(full);
        if (it != _textures.end())
            return it->second;
    }
    Texture2D* t = nullptr;
    auto pending = full.empty() ? _decoding.end() : _decoding.find(full);
    if (pending != _decoding.end()) {
        // Waits for a worker that is still decoding, or decodes right here under the deferred
        // policy. A future gives its result once, so the entry is erased at once and the surface
        // passes to the new texture.
        SDL_Surface* decoded = pending->second.get();
        _decoding.erase(pending);
        t = Texture2D::createWithSurface(decoded, full);
    } else if (!full.empty()) {
        t = Texture2D::createWithImageFile(full);
    }
    if (!t) {
        // Only the message is limited to once per name; each later call tries to load the picture
        // again.
        if (_reportedMissing.insert(name).second) {
            std::fprintf(stderr, "engine: picture \"%s\" %s\n", name.c_str(),
                         full.empty() ? "not found" : "cannot be read");
        }
        return nullptr;
    }
    // The new texture is autoreleased, so without this reference the map would be left with a
    // dangling pointer.
    t->retain();
    _textures[full] = t;
    return t;
}

namespace {
// Pictures decode on a thread of their own; the browser build has no threads, so there the
// decoding waits until the picture is first asked for.
#ifdef __EMSCRIPTEN__
constexpr std::launch kDecodePolicy = std::launch::deferred;
#else
constexpr std::launch kDecodePolicy = std::launch::async;
#endif
}  // namespace

void TextureCache::preloadImages(const std::vector<std::string>& names) {
    // The loaders' one-time set-up is not safe to race: it happens here, before any worker.
    IMG_Init(IMG_INIT_PNG);
    for (const std::string& name : names) {
        const std::string full = name.empty() ? std::string() : keyFor(name);
        // Skips pictures already loaded or on their way, so a name given twice starts one decode.
        if (full.empty() || _textures.count(full) || _decoding.count(full))
            continue;
        // The path is captured by value because the loop's string is gone before a worker may get
        // to it.
        _decoding.emplace(full, std::async(kDecodePolicy, [full] {
                              SDL_Surface* decoded = Texture2D::decodeImageFile(full);
                              // SDL keeps per-thread data (its error text) for threads it
                              // did not start; it goes with the thread.
                              SDL_TLSCleanup();
                              return decoded;
                          }));
    }
}

// Stays true after decoding has finished, until addImage or dropPreloads takes the result.
bool TextureCache::isPreloading(const std::string& name) const {
    if (_decoding.count(name))
        return true;
    const std::string full = keyFor(name);
    return !full.empty() && _decoding.count(full) > 0;
}

// Blocks until every worker is done, since the surfaces have no other owner. A failed decode gives
// null, which SDL_FreeSurface accepts.
void TextureCache::dropPreloads() {
    for (auto& entry : _decoding)
        SDL_FreeSurface(entry.second.get());
    _decoding.clear();
}

void TextureCache::addTexture(Texture2D* texture, const std::string& key) {
    if (!texture || key.empty())
        return;
    auto it = _textures.find(key);
    if (it != _textures.end()) {
        assignRetained(it->second, texture);
        return;
    }
    texture->retain();
    _textures[key] = texture;
}

// The key is tried as it stands first, so keys given to addTexture need not name a file. The
// caller gets no reference of its own.
Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it != _textures.end())
        return it->second;
    std::string full = keyFor(key);
    if (full.empty())
        return nullptr;
    it = _textures.find(full);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end()) {
        std::string full = keyFor(key);
        if (full.empty())
            return;
        it = _textures.find(full);
        if (it == _textures.end())
            return;
    }
    it->second->release();
    _textures.erase(it);
}

// Goes through the whole map, because addTexture can store one texture under several keys, each
// with its own reference.
void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second == texture) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 means that only the cache holds it. A texture stored under two keys counts
        // at least 2 and stays.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Textures retained elsewhere live on. The names already reported missing are kept, so they are
// not logged again.
void TextureCache::removeAllTextures() {
    dropPreloads();
    for (auto& entry : _textures)
        entry.second->release();
    _textures.clear();
}

}  // namespace engine
