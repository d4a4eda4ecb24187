/*
 * Reads an atlas and a skeleton description into lists of names and durations, then runs a clock
 * for each track that plays something. createWithJsonFile hands out a node only after init and
 * load both succeed. setAnimation checks a name against the loaded list and copies its duration
 * and mix time into the track's entry, and update advances those entries by scaled time. Because
 * the mix time is copied when an animation starts, setMix affects only later setAnimation calls.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/platform/FileUtils.h"

namespace engine {

namespace {

// Strips blanks at both ends, including the carriage return that getline leaves on files with
// Windows line endings. For " a b\r" begin is 1 and end is 3, so three characters, "a b", are
// kept; a line of blanks gives an empty string.
std::string trimmed(const std::string& line) {
    const char* blanks = " \t\r\n";
    const size_t begin = line.find_first_not_of(blanks);
    if (begin == std::string::npos)
        return std::string();
    const size_t end = line.find_last_not_of(blanks);
    return line.substr(begin, end - begin + 1);
}

}  // namespace

SkeletonAnimation* SkeletonAnimation::createWithJsonFile(const std::string& skeletonJsonFile,
                                                         const std::string& atlasFile,
                                                         float scale) {
    auto* animation = new SkeletonAnimation();
    // load can fail with some lists already filled, so the half-loaded node is deleted here. It
    // joins the autorelease pool only on success, which keeps this delete the sole release on
    // failure.
    if (!animation->init() || !animation->load(skeletonJsonFile, atlasFile, scale)) {
        delete animation;
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

bool SkeletonAnimation::init() {
    scheduleUpdate();
    return true;
}

// Works in stages and stops at the first error without undoing earlier ones. It expects a fresh
// object: the lists are appended to, and the first atlas line becomes the page only while
// _atlasPage is empty.
bool SkeletonAnimation::load(const std::string& skeletonJsonFile, const std::string& atlasFile,
                             float scale) {
    FileUtils* files = FileUtils::getInstance();
    std::string atlasText;
    if (!files->readFile(atlasFile, atlasText)) {
        std::fprintf(stderr, "skeleton: atlas %s is missing\n", atlasFile.c_str());
        return false;
    }
    std::istringstream lines(atlasText);
    for (std::string line; std::getline(lines, line);) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        if (_atlasPage.empty())
            _atlasPage = line;
        else
            _atlasRegions.push_back(line);
    }
    if (_atlasPage.empty()) {
        std::fprintf(stderr, "skeleton: atlas %s names no page\n", atlasFile.c_str());
        return false;
    }

    std::string json;
    if (!files->readFile(skeletonJsonFile, json)) {
        std::fprintf(stderr, "skeleton: %s is missing\n", skeletonJsonFile.c_str());
        return false;
    }
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        std::fprintf(stderr, "skeleton: %s is not a JSON object\n", skeletonJsonFile.c_str());
        return false;
    }
    // The name is optional: a missing or non-text one leaves _skeletonName empty and does not fail
    // the load.
    auto skeleton = doc.FindMember("skeleton");
    if (skeleton != doc.MemberEnd() && skeleton->value.IsObject()) {
        auto name = skeleton->value.FindMember("name");
        if (name != skeleton->value.MemberEnd() && name->value.IsString())
            _skeletonName = name->value.GetString();
    }
    auto skins = doc.FindMember("skins");
    // Skins may be left out, in which case setSkin refuses every name, but a present entry must be
    // a list of text.
    if (skins != doc.MemberEnd()) {
        if (!skins->value.IsArray()) {
            std::fprintf(stderr, "skeleton: %s: skins is not a list\n", skeletonJsonFile.c_str());
            return false;
        }
        for (const auto& skin : skins->value.GetArray()) {
            if (!skin.IsString()) {
                std::fprintf(stderr, "skeleton: %s: a skin name is not text\n",
                             skeletonJsonFile.c_str());
                return false;
            }
            _skinNames.emplace_back(skin.GetString());
        }
    }
    // Unlike skins, this member is required, though an empty object is accepted and simply offers
    // nothing to play.
    auto animations = doc.FindMember("animations");
    if (animations == doc.MemberEnd() || !animations->value.IsObject()) {
        std::fprintf(stderr, "skeleton: %s has no animations\n", skeletonJsonFile.c_str());
        return false;
    }
    for (const auto& entry : animations->value.GetObject()) {
        if (!entry.value.IsObject()) {
            std::fprintf(stderr, "skeleton: %s: animation %s is not an object\n",
                         skeletonJsonFile.c_str(), entry.name.GetString());
            return false;
        }
        auto duration = entry.value.FindMember("duration");
        // The type is tested before GetDouble, which requires a number. Whole numbers such as 1
        // pass as well as 0.8, and zero is allowed; only negative values are refused.
        if (duration == entry.value.MemberEnd() || !duration->value.IsNumber() ||
            duration->value.GetDouble() < 0.0) {
            std::fprintf(stderr, "skeleton: %s: animation %s has no valid duration\n",
                         skeletonJsonFile.c_str(), entry.name.GetString());
            return false;
        }
        _animations.emplace_back(entry.name.GetString(),
                                 static_cast<float>(duration->value.GetDouble()));
    }
    _skeletonScale = scale;
    return true;
}

std::vector<std::string> SkeletonAnimation::getAnimationNames() const {
    std::vector<std::string> names;
    for (const auto& [name, duration] : _animations)
        names.push_back(name);
    return names;
}

bool SkeletonAnimation::hasAnimation(const std::string& name) const {
    return std::any_of(_animations.begin(), _animations.end(),
                       [&](const auto& entry) { return entry.first == name; });
}

// The first match wins. A result of 0 can also be a real zero-length animation, so hasAnimation is
// the way to tell an unknown name apart.
float SkeletonAnimation::getAnimationDuration(const std::string& name) const {
    for (const auto& [animationName, duration] : _animations) {
        if (animationName == name)
            return duration;
    }
    return 0.f;
}

bool SkeletonAnimation::setSkin(const std::string& skinName) {
    if (std::find(_skinNames.begin(), _skinNames.end(), skinName) == _skinNames.end()) {
        std::fprintf(stderr, "skeleton: no skin %s\n", skinName.c_str());
        return false;
    }
    _skin = skinName;
    return true;
}

void SkeletonAnimation::setMix(const std::string& from, const std::string& to, float duration) {
    // The key is ordered: a mix from walk to run says nothing about run to walk. Names are not
    // checked against the skeleton, and setting the same pair again replaces the value.
    _mixes[{from, to}] = duration;
}

float SkeletonAnimation::getMix(const std::string& from, const std::string& to) const {
    auto it = _mixes.find({from, to});
    return it == _mixes.end() ? 0.f : it->second;
}

SkeletonTrackEntry* SkeletonAnimation::setAnimation(int trackIndex, const std::string& name,
                                                    bool loop) {
    if (trackIndex < 0 || !hasAnimation(name)) {
        std::fprintf(stderr, "skeleton: cannot play %s on track %d\n", name.c_str(), trackIndex);
        return nullptr;
    }
    // Built as a local and stored last, because previous points into the very slot being replaced,
    // and name may refer to the text held there.
    SkeletonTrackEntry entry;
    entry.animationName = name;
    entry.animationDuration = getAnimationDuration(name);
    entry.loop = loop;
    if (const SkeletonTrackEntry* previous = getCurrent(trackIndex)) {
        entry.mixDuration = getMix(previous->animationName, name);
        // Without a positive mix time mixingFrom stays empty, which is how update knows there is
        // no mix to advance.
        if (entry.mixDuration > 0.f)
            entry.mixingFrom = previous->animationName;
    }
    // Map entries do not move when others are added, so the returned pointer holds until this
    // track is cleared. A later setAnimation on the track overwrites the same entry.
    SkeletonTrackEntry& stored = _tracks[trackIndex];
    stored = entry;
    return &stored;
}

SkeletonTrackEntry* SkeletonAnimation::getCurrent(int trackIndex) {
    auto it = _tracks.find(trackIndex);
    return it == _tracks.end() ? nullptr : &it->second;
}

const SkeletonTrackEntry* SkeletonAnimation::getCurrent(int trackIndex) const {
    auto it = _tracks.find(trackIndex);
    return it == _tracks.end() ? nullptr : &it->second;
}

void SkeletonAnimation::clearTrack(int trackIndex) {
    // Clearing an empty track does nothing. After a clear the next animation starts without a mix,
    // since getCurrent finds no predecessor.
    _tracks.erase(trackIndex);
}

void SkeletonAnimation::clearTracks() {
    _tracks.clear();
}

void SkeletonAnimation::update(float dt) {
    const float step = dt * _timeScale;
    for (auto& [index, entry] : _tracks) {
        // Track time is not wrapped for looping animations; it keeps growing past the duration.
        entry.trackTime += step;
        if (!entry.mixingFrom.empty()) {
            entry.mixTime += step;
            // With a time scale of 2 and dt of 0.1 the step is 0.2, so a 0.5 second mix ends on
            // the third update, at about 0.6.
            if (entry.mixTime >= entry.mixDuration)
                entry.mixingFrom.clear();
        }
    }
}

std::string SkeletonAnimation::describe() const {
    const SkeletonTrackEntry* current = getCurrent(0);
    return "SkeletonAnimation " + (current ? current->animationName : std::string("(none)"));
}

}  // namespace engine
