/*
 * Turns sheet property lists into named, retained sprite frames. Loading resolves the sheet's
 * path, parses it, fetches its picture from TextureCache, then creates and registers one frame per
 * well-formed entry. Frames from different sheets share a single name map, while a second map
 * remembers which names each sheet brought so that they can be removed together. Lookups hand out
 * borrowed pointers, and failures are logged once per name through a shared set.
 */
#include "engine/render/SpriteFrameCache.h"

#include <cstdio>
#include <cstdlib>

#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Reads the numbers of "{a,b}" or "{{a,b},{c,d}}" in order; false when fewer than `count`.
bool readNumbers(const std::string& text, float* out, int count) {
    int found = 0;
    const char* p = text.c_str();
    while (*p && found < count) {
        // Braces, commas and spaces are skipped, so nesting does not matter: "{{2,4},{30,40}}"
        // gives 2, 4, 30, 40.
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            out[found++] = std::strtof(p, &end);
            // A sign or dot that starts no number, such as a lone "-", leaves end at p; stopping
            // here also prevents an endless loop.
            if (end == p)
                return false;
            p = end;
        } else {
            ++p;
        }
    }
    return found == count;
}

bool readRect(const Value& v, Rect& out) {
    float n[4];
    if (!readNumbers(v.asString(), n, 4))
        return false;
    out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

// Writes a and b only on success, so a caller's earlier values survive a malformed string.
bool readPair(const Value& v, float& a, float& b) {
    float n[2];
    if (!readNumbers(v.asString(), n, 2))
        return false;
    a = n[0];
    b = n[1];
    return true;
}

// Keeps the trailing slash so a file name can be appended directly: "ui/icons.plist" gives "ui/",
// and a bare name gives an empty string.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Allocated once and never deleted, so no destructor runs at program exit.
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return cache;
}

// Sheets are stored under their full path, so different spellings that resolve to the same path
// find one entry. An unresolved name is used as it stands.
std::string SpriteFrameCache::sheetKey(const std::string& plist) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    return full.empty() ? plist : full;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _sheets.count(sheetKey(plist)) > 0;
}

// For "ui/icons.plist", a picture named "a.png" becomes "ui/a.png", no name gives "ui/icons.png",
// and a name starting with '/' is kept.
std::string SpriteFrameCache::textureNameOf(const std::string& full, const ValueMap& doc) {
    std::string name = doc.at("metadata").asValueMap().at("textureFileName").asString();
    if (name.empty()) {
        name = full;
        auto dot = name.find_last_of('.');
        if (dot != std::string::npos)
            name = name.substr(0, dot);
        name += ".png";
    } else if (name[0] != '/') {
        name = folderOf(full) + name;
    }
    return name;
}

void SpriteFrameCache::preloadSpriteFramesFile(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(plist);
    if (full.empty() || _sheets.count(full))
        return;
    const ValueMap doc = files->getValueMapFromFile(full);
    // The name comes from the same function that the later load uses, so both ask TextureCache for
    // the same picture. The sheet itself is parsed here and again when it is loaded.
    TextureCache::getInstance()->preloadImages({textureNameOf(full, doc)});
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addSpriteFramesWithFile(plist, std::string());
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(plist);
    // Returns false so that each failure can log and leave in one statement. The "sheet:" prefix
    // keeps these entries apart from the "frame:" ones in the shared set.
    auto report = [&](const char* why) {
        if (_reportedMissing.insert("sheet:" + plist).second) {
            std::fprintf(stderr, "engine: sprite sheet \"%s\" %s\n", plist.c_str(), why);
        }
        return false;
    };
    if (full.empty())
        return report("not found");
    if (_sheets.count(full))
        return true;

    ValueMap doc = files->getValueMapFromFile(full);
    const ValueMap& frames = doc.at("frames").asValueMap();
    if (frames.empty())
        return report("holds no frames or cannot be read");

    Texture2D* texture = nullptr;
    if (!textureFile.empty()) {
        texture = TextureCache::getInstance()->addImage(textureFile);
    } else {
        texture = TextureCache::getInstance()->addImage(textureNameOf(full, doc));
    }
    if (!texture)
        return report("has no readable picture");

    std::vector<std::string> names;
    for (const auto& [name, entry] : frames) {
        const ValueMap& f = entry.asValueMap();
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        bool ok = false;
        // Two key layouts are accepted, and "frame" wins when an entry has both. An unreadable
        // offset leaves the default, and an unreadable source size means the picture counts as
        // untrimmed.
        if (f.count("frame")) {
            ok = readRect(f.at("frame"), rect);
            rotated = f.at("rotated").asBool();
            readPair(f.at("offset"), offset.x, offset.y);
            if (!readPair(f.at("sourceSize"), original.width, original.height)) {
                original = rect.size;
            }
        } else if (f.count("textureRect")) {
            ok = readRect(f.at("textureRect"), rect);
            rotated = f.at("textureRotated").asBool();
            readPair(f.at("spriteOffset"), offset.x, offset.y);
            if (!readPair(f.at("spriteSourceSize"), original.width, original.height)) {
                original = rect.size;
            }
        }
        // One bad entry is skipped without giving up the sheet; the remaining frames still load.
        if (!ok || rect.size.width <= 0.f || rect.size.height <= 0.f) {
            std::fprintf(stderr, "engine: sprite sheet \"%s\": frame \"%s\" is malformed\n",
                         plist.c_str(), name.c_str());
            continue;
        }
        SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, offset, original);
        addSpriteFrame(frame, name);
        names.push_back(name);
    }
    if (names.empty())
        return report("holds no usable frames");
    // Recorded last, and only with the accepted names, so a sheet that failed is tried again on
    // the next call.
    _sheets[full] = std::move(names);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame)
        return;
    auto it = _frames.find(name);
    if (it != _frames.end()) {
        // A name already present is taken over by the new frame, even when another sheet supplied
        // the old one.
        assignRetained(it->second, frame);
        return;
    }
    // The map holds raw pointers, so it takes one reference per name, which the remove methods
    // give back.
    frame->retain();
    _frames[name] = frame;
}

// The returned frame still belongs to the cache; retain it if it must outlive its removal.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    auto it = _frames.find(name);
    if (it != _frames.end())
        return it->second;
    if (_reportedMissing.insert("frame:" + name).second) {
        std::fprintf(stderr, "engine: sprite frame \"%s\" is not loaded\n", name.c_str());
    }
    return nullptr;
}

std::vector<std::string> SpriteFrameCache::getSpriteFrameNames(const std::string& plist) const {
    auto it = _sheets.find(sheetKey(plist));
    return it == _sheets.end() ? std::vector<std::string>() : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end())
        return;
    it->second->release();
    _frames.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = _sheets.find(sheetKey(plist));
    if (it == _sheets.end())
        return;
    // Removing frames touches only _frames, so the iterator into _sheets and the list being walked
    // stay valid until the erase below.
    for (const std::string& name : it->second)
        removeSpriteFrameByName(name);
    _sheets.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    // References go back before the clear, since erasing raw pointers releases nothing. The set of
    // reported names is kept, so earlier misses stay silent.
    for (auto& entry : _frames)
        entry.second->release();
    _frames.clear();
    _sheets.clear();
}

}  // namespace engine
