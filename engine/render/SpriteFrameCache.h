#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

// Named sprite frames from sheet property lists. A sheet holds "frames" (per frame: "frame"
// "{{x,y},{w,h}}", "offset" "{x,y}", "rotated", "sourceColorRect", "sourceSize"; the keys
// "textureRect", "spriteOffset", "textureRotated", "spriteSourceSize" are read too) and
// "metadata"/"textureFileName", a picture named relative to the sheet's folder.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads every frame of the sheet; false (logged once) when the sheet or its picture is
    // missing or holds no frames. Loading a sheet again does nothing and returns true.
    bool addSpriteFramesWithFile(const std::string& plist);
    // The same with the picture given by the caller (name through the search paths).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    // Starts decoding the sheet's picture on a worker thread (see TextureCache::preloadImages),
    // so that loading the sheet later does not wait for it. Does nothing for a missing sheet.
    void preloadSpriteFramesFile(const std::string& plist);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null, logged once per name, when no loaded sheet has the frame.
    SpriteFrame* getSpriteFrameByName(const std::string& name);
    // The frame names of one loaded sheet in the sheet's order.
    std::vector<std::string> getSpriteFrameNames(const std::string& plist) const;

    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    std::size_t getSpriteFrameCount() const { return _frames.size(); }

private:
    SpriteFrameCache() = default;
    std::string sheetKey(const std::string& plist) const;
    // The picture a sheet names ("metadata"/"textureFileName", else the sheet's name as .png).
    static std::string textureNameOf(const std::string& fullPlist, const ValueMap& doc);

    std::map<std::string, SpriteFrame*> _frames;
    std::map<std::string, std::vector<std::string>> _sheets;  // sheet key -> its frame names
    std::set<std::string> _reportedMissing;
};

}  // namespace engine
