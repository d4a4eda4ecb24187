#pragma once

// A minimal skeletal-animation node: it loads a skeleton description and its atlas, and keeps
// the animation state of its tracks (which animation plays, for how long, the mix from the
// previous one), the time scale and the skin. It has no bones, attachments or meshes and DRAWS
// NOTHING: the game only asks it which animation a track plays.
//
// Skeleton file (JSON):
//   {
//     "skeleton": { "name": "child" },                   optional
//     "skins": [ "default", "normal" ],                  skin names
//     "animations": { "walk": { "duration": 0.8 }, ... } name -> duration in seconds (>= 0)
//   }
// Atlas file (text): blank lines and lines starting with "#" are skipped; the first other line
// names the page picture (never loaded, nothing is drawn), every later line one region.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

// What one track plays.
struct SkeletonTrackEntry {
    std::string animationName;
    float animationDuration = 0.f;
    bool loop = false;
    float trackTime = 0.f;  // seconds played, already multiplied by the time scale
    // The animation this one is mixing from; empty once the mix is over or when none was set.
    std::string mixingFrom;
    float mixDuration = 0.f;
    float mixTime = 0.f;

    // A non-looping animation that has played its whole duration (it stays on its track).
    bool isComplete() const { return !loop && trackTime >= animationDuration; }
};

class SkeletonAnimation : public Node {
public:
    // Null (with a log line) when either file is missing or malformed. scale is kept as the
    // skeleton's scale; as nothing is drawn it changes nothing on screen.
    static SkeletonAnimation* createWithJsonFile(const std::string& skeletonJsonFile,
                                                 const std::string& atlasFile, float scale = 1.f);

    float getSkeletonScale() const { return _skeletonScale; }
    const std::string& getSkeletonName() const { return _skeletonName; }
    std::vector<std::string> getAnimationNames() const;
    bool hasAnimation(const std::string& name) const;
    // The duration in seconds; 0 for an unknown animation.
    float getAnimationDuration(const std::string& name) const;
    const std::vector<std::string>& getSkinNames() const { return _skinNames; }
    const std::string& getAtlasPage() const { return _atlasPage; }
    const std::vector<std::string>& getAtlasRegions() const { return _atlasRegions; }

    // Track time advances by dt times the time scale.
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    // False (skin unchanged) for a skin the skeleton does not have.
    bool setSkin(const std::string& skinName);
    const std::string& getSkin() const { return _skin; }

    // There are no bones or slots whose pose could be reset; kept so that callers read like
    // those of a full runtime. Track state is not touched.
    void setToSetupPose() {}

    // The mix time used when `to` replaces `from` on a track.
    void setMix(const std::string& from, const std::string& to, float duration);
    float getMix(const std::string& from, const std::string& to) const;

    // Replaces what the track plays; mixes from the previous animation when a mix is set.
    // Null (track unchanged) for an unknown animation or a negative track index.
    SkeletonTrackEntry* setAnimation(int trackIndex, const std::string& name, bool loop);
    // Null when the track is empty.
    SkeletonTrackEntry* getCurrent(int trackIndex = 0);
    const SkeletonTrackEntry* getCurrent(int trackIndex = 0) const;
    void clearTrack(int trackIndex = 0);
    void clearTracks();

    // Advances every track; runs each frame while the node is in the running scene.
    void update(float dt) override;
    std::string describe() const override;

protected:
    SkeletonAnimation() = default;
    bool init() override;
    bool load(const std::string& skeletonJsonFile, const std::string& atlasFile, float scale);

private:
    std::string _skeletonName;
    std::vector<std::pair<std::string, float>> _animations;  // in file order
    std::vector<std::string> _skinNames;
    std::string _atlasPage;
    std::vector<std::string> _atlasRegions;
    float _skeletonScale = 1.f;
    float _timeScale = 1.f;
    std::string _skin;
    std::map<std::pair<std::string, std::string>, float> _mixes;
    std::map<int, SkeletonTrackEntry> _tracks;
};

}  // namespace engine
