#include "engine/render/TextureCache.h"

#include <cstdio>

#include "engine/platform/FileUtils.h"

namespace engine {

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
    Texture2D* t = full.empty() ? nullptr : Texture2D::createWithImageFile(full);
    if (!t) {
        if (_reportedMissing.insert(name).second) {
            std::fprintf(stderr, "engine: picture \"%s\" %s\n", name.c_str(),
                         full.empty() ? "not found" : "cannot be read");
        }
        return nullptr;
    }
    t->retain();
    _textures[full] = t;
    return t;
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
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& entry : _textures)
        entry.second->release();
    _textures.clear();
}

}  // namespace engine
