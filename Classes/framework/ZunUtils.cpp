/*
 * Static helpers for screen scaling, node effects, text, time and skeletal animation. The scaling
 * part carries the shared state: setupDeviceScaling picks an art directory, points the file search
 * at it and hands the visible and safe rectangles to ZunNode. followViewFrame later refits the
 * view around that safe rectangle without choosing new art, and getTravelTime and
 * getSkeletonAnimation also read ZunNode's measures, so the set-up has to come first. The text,
 * list and time helpers depend on none of this.
 */
#include "framework/ZunUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Button.h"
#include "framework/Pref.h"
#include "gfxextensions/ZunNode.h"

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Value;
using engine::ValueVector;

namespace {

// One packaged art resolution.
struct Resolution {
    // Used both to probe for the loading picture and as an entry of the search path.
    const char* directory;
    const char* type;
    Size design;
    float designScale;
    // Zero in the table; computed for packaged entries as they are examined, and for the fallback
    // entry.
    float fitRatio;
};

constexpr int kResolutionCount = 5;

// Formats into buffer; the length the whole text needs, negative on a formatting error.
int formatInto(std::string& buffer, const char* format, va_list args) {
    va_list copy;
    // vsnprintf uses up the list it is given. Working on a copy lets string_format pass the same
    // arguments again after enlarging its buffer.
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    return length;
}

}  // namespace

void ZunUtils::setupDeviceScaling(engine::Director* director, engine::GLView* view, bool landscape,
                                  const std::string& workDir) {
    // Portrait design sizes; landscape swaps them. Design scale = portrait height / 2048.
    Resolution table[kResolutionCount] = {
        {"d1", "r1", Size(320.f, 480.f), 0.234375f, 0.f},
        {"d2", "r2", Size(640.f, 960.f), 0.46875f, 0.f},
        {"d3", "r3", Size(683.f, 1024.f), 0.5f, 0.f},
        {"d4", "r4", Size(960.f, 1440.f), 0.703125f, 0.f},
        {"d5", "r5", Size(1280.f, 1920.f), 0.9375f, 0.f},
    };
    // Only the two sides change places; the design scale still refers to the longer one, so it
    // stays the same in both orientations.
    if (landscape) {
        for (Resolution& entry : table)
            entry.design = Size(entry.design.height, entry.design.width);
    }

    // One design unit is one pixel of the window.
    const Size frame = view->getFrameSize();
    const float width = frame.width;
    const float height = frame.height;
    view->setDesignResolutionSize(width, height, engine::ResolutionPolicy::NO_BORDER);

    // Read after the design resolution is set, since the visible area is expressed in its units.
    const Size visibleSize = director->getVisibleSize();
    const engine::Vec2 visibleOrigin = director->getVisibleOrigin();
    ZunNode::initWithVisibleRect(Rect(visibleOrigin, visibleSize));

    // The larger of the two ratios is taken so that the art, divided by it, fits the window both
    // ways. For a 750 x 1334 window, 683 x 1024 gives max(0.911, 0.768) = 0.911, a distance of
    // 0.089, which beats 640 x 960 with 0.853 and a distance of 0.147.
    auto fitRatio = [&](const Resolution& entry) {
        return std::max(entry.design.width / width, entry.design.height / height);
    };

    // The closest fit ratio to 1 among the packaged directories; ties go to the later entry.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    int best = 0;
    // Starting at 1 admits only entries with a fit ratio up to about 2; art further from the
    // window's size is not picked by the loop.
    float bestDistance = 1.f;
    bool found = false;
    for (int i = 0; i < kResolutionCount; ++i) {
        Resolution& entry = table[i];
        if (!files->isFileExist(std::string(entry.directory) + "/images/loading.png"))
            continue;
        entry.fitRatio = fitRatio(entry);
        const float distance = std::fabs(1.f - entry.fitRatio);
        // The tolerance treats distances that differ only by float rounding as equal, which is
        // what lets the later entry win a tie.
        if (distance < bestDistance || std::fabs(bestDistance - distance) < 0.00001f) {
            best = i;
            bestDistance = distance;
            found = true;
        }
    }
    // Without any packaged loading picture the first entry is used with its own fit ratio.
    if (!found)
        table[best].fitRatio = fitRatio(table[best]);
    const Resolution& chosen = table[best];

    director->setContentScaleFactor(chosen.fitRatio);

    // The caches are emptied before the search paths change, so pictures loaded from an earlier
    // directory are not reused under the new scale.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();

    // Files in the writable directory override packaged ones. FileUtils resolves every lookup
    // afresh, so there are no cached lookups to purge before the paths change.
    const std::string writable = files->getWritablePath();
    // The working directory is appended without a separator, so the writable path has to end with
    // one. It comes last, behind the packaged art.
    files->setSearchPaths({writable, chosen.directory, writable + workDir});

    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setStringForKey("_resolution_name", chosen.directory);
    store->setStringForKey("_resolution_type", chosen.type);
    store->flush();

    // 640 x 960 is the reference size; a visible area of 750 x 1334 gives min(1.17, 1.39) = 1.17.
    const float ptm = std::min(visibleSize.width / 640.f, visibleSize.height / 960.f);
    ZunNode::initWithSafeRect(Rect(visibleOrigin, chosen.design), ptm, chosen.designScale);
}

void ZunUtils::followViewFrame(engine::Director* director, engine::GLView* view) {
    const Size frame = view->getFrameSize();
    // Copied up front, because ZunNode's rectangles are set again further down and the size must
    // carry over unchanged.
    const Size safe = ZunNode::saferect.size;
    // Both sizes are used as divisors or factors below; an empty window, or a safe rectangle not
    // yet set, leaves everything as it is.
    if (frame.width <= 0.f || frame.height <= 0.f || safe.width <= 0.f || safe.height <= 0.f)
        return;
    // Design units per pixel such that the safe rectangle just fits the frame's shape.
    const float units = std::max(safe.width / frame.width, safe.height / frame.height);
    view->setDesignResolutionSize(frame.width * units, frame.height * units,
                                  engine::ResolutionPolicy::NO_BORDER);
    const Size visibleSize = director->getVisibleSize();
    const engine::Vec2 visibleOrigin = director->getVisibleOrigin();
    ZunNode::initWithVisibleRect(Rect(visibleOrigin, visibleSize));
    const float ptm = std::min(visibleSize.width / 640.f, visibleSize.height / 960.f);
    // The safe size and design scale go back in as they were, so repeated window changes do not
    // build on each other.
    ZunNode::initWithSafeRect(Rect(visibleOrigin, safe), ptm, ZunNode::getDesignScale());
}

// --- Effects and measures ---

void ZunUtils::elasticWoble(Node* node) {
    if (Pref::getInstance()->getReduceMotion())
        return;  // the number or picture changes in place
    // The current scale is taken as the one to return to, so the node should be at rest when this
    // is called. From scale 2 it shrinks to 1.4 and springs back to 2.
    const float scale = node->getScale();
    node->runAction(engine::Sequence::create({
        engine::EaseBackIn::create(engine::ScaleTo::create(0.2f, 0.7f * scale)),
        engine::EaseElasticOut::create(engine::ScaleTo::create(1.0f, scale), 0.27f),
    }));
}

void ZunUtils::elasticShow(Node* sprite) {
    if (Pref::getInstance()->getReduceMotion()) {
        // Made transparent first so that the fade starts from nothing; the scale is not touched on
        // this path.
        sprite->setOpacity(0);
        sprite->runAction(engine::FadeIn::create(kReducedMotionFade));
        return;
    }
    // Saved before the node is shrunk, as it is the target of the growth.
    const float scale = sprite->getScale();
    sprite->setScale(0.1f);
    sprite->runAction(engine::EaseElasticOut::create(engine::ScaleTo::create(0.5f, scale), 0.43f));
}

namespace {
// Walks the whole subtree, children before the button that holds them, so a title is laid out
// before its button fits it.
void relayoutLabels(Node* node) {
    if (auto* label = dynamic_cast<engine::Label*>(node))
        label->relayout();
    for (Node* child : node->getChildren())
        relayoutLabels(child);
    if (auto* button = dynamic_cast<engine::ui::Button*>(node))
        button->refreshTitleFit();  // after its title's new size
}
}  // namespace

void ZunUtils::applyTextScale(float scale) {
    engine::Director* director = engine::Director::getInstance();
    // The same scale again costs nothing: the walk over the scene is skipped.
    if (director->getTextScale() == scale)
        return;
    // Set before the walk, so the labels are laid out under the new scale. Without a running scene
    // only the setting changes.
    director->setTextScale(scale);
    if (engine::Scene* scene = director->getRunningScene())
        relayoutLabels(scene);
}

// Time grows in proportion to distance: a path as long as minsafesize takes 4, half of it 2. That
// measure must not be zero.
float ZunUtils::getTravelTime(float distance) {
    return distance / ZunNode::minsafesize * 4.0f;
}

// Mode 1 fits the content inside the target, mode 2 covers it, and other modes leave the scale at
// 1. A 100 x 50 content in a 200 x 200 target has ratios 2 and 4, so mode 1 gives 2 and mode 2
// gives 4. Neither side of size may be zero.
float ZunUtils::getAspectRatio(const Size& size, float targetWidth, float targetHeight, int mode) {
    const float ratioX = targetWidth / size.width;
    const float ratioY = targetHeight / size.height;
    if (mode == 1)
        return std::min(ratioX, ratioY);
    if (mode == 2)
        return std::max(ratioX, ratioY);
    return 1.0f;
}

// Replaces the node's scale rather than multiplying it, so calling it twice gives the same result.
void ZunUtils::scaleNodeToNode(Node* node, const Size& targetSize, int mode) {
    node->setScale(
        getAspectRatio(node->getContentSize(), targetSize.width, targetSize.height, mode));
}

void ZunUtils::scaleNodeToNode(Node* node, const Node* targetNode, int mode) {
    scaleNodeToNode(node, targetNode->getContentSize(), mode);
}

// Returns a copy of the first matching row. An empty result means no match or a negative column.
ValueVector ZunUtils::getValueVectorByValueColumn(const std::vector<ValueVector>& rows, int column,
                                                  int value) {
    if (column < 0)
        return ValueVector();
    for (const ValueVector& row : rows) {
        // A row without the key cell cannot match; it is skipped instead of read past its end.
        if (static_cast<size_t>(column) >= row.size())
            continue;
        if (row[static_cast<size_t>(column)].asInt() == value)
            return row;
    }
    return ValueVector();
}

// --- Text and numbers ---

std::string ZunUtils::toStringWithSeparator(long long value) {
    std::string text = std::to_string(value);
    // Position of the sign, -1 without one: no separator may follow it directly.
    const long sign = text[0] == '-' ? 0 : -1;
    // Working from the right keeps the positions still to come valid after each insertion. 1234567
    // gets spaces at 4 and then 1, giving "1 234 567"; for -123 the position 1 is refused because
    // it directly follows the sign.
    for (long at = static_cast<long>(text.size()) - 3; at > sign + 1; at -= 3)
        text.insert(static_cast<size_t>(at), 1, ' ');
    return text;
}

std::string ZunUtils::string_format(const char* format, ...) {
    // A formatting error that doubling the buffer cannot cure ends here instead of growing the
    // buffer without bound.
    constexpr size_t kMaxErrorBuffer = 1 << 20;
    std::string buffer(100, '\0');
    va_list args;
    va_start(args, format);
    for (;;) {
        const int length = formatInto(buffer, format, args);
        // A negative length does not say how much room is needed, so the buffer is doubled; once
        // it has reached the limit, the result is an empty text.
        if (length < 0) {
            if (buffer.size() >= kMaxErrorBuffer) {
                buffer.clear();
                break;
            }
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // A length equal to the buffer size is also too long, because the terminating zero needs a
        // place. The resize uses the exact length reported, plus that one.
        if (static_cast<size_t>(length) >= buffer.size()) {
            buffer.resize(static_cast<size_t>(length) + 1);
            continue;
        }
        // Cuts off the terminator and the unused rest, so size() is the length of the text.
        buffer.resize(static_cast<size_t>(length));
        break;
    }
    va_end(args);
    return buffer;
}

// --- Time ---

void ZunUtils::getTimeMinSecTime(std::string& out, int seconds) {
    // Whole hours are dropped: 3725 seconds leave 125 and read "02:05". Zero and negative times
    // read "00:00".
    const int s = seconds > 0 ? seconds % 3600 : 0;
    out = string_format("%02d:%02d", s / 60, s % 60);
}

// The fixed positions rely on the text having exactly five characters, which holds because minutes
// never exceed 59. Position 2 is the colon.
void ZunUtils::getTimeMinSecTimeStrInfo(TimeStrInfo& info, int seconds) {
    std::string text;
    getTimeMinSecTime(text, seconds);  // "MM:SS"
    info.minutesTens = text.substr(0, 1);
    info.minutesUnits = text.substr(1, 1);
    info.secondsTens = text.substr(3, 1);
    info.secondsUnits = text.substr(4, 1);
}

// Reads the text as local time and returns seconds since the epoch. Zero stands for failure, both
// for text that does not match and for a time mktime cannot represent.
long long ZunUtils::getSecondsFromTime(const std::string& text) {
    std::tm parts{};
    if (!strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &parts))
        return 0;
    parts.tm_isdst = -1;  // let the C library decide from the local zone's rules
    const std::time_t seconds = std::mktime(&parts);
    return seconds == static_cast<std::time_t>(-1) ? 0 : static_cast<long long>(seconds);
}

// Uses the same format that getSecondsFromTime reads. The buffer is static, so the pointer stays
// valid but the next call overwrites the text; copy it to keep it. The time is also printed to
// standard output.
const char* ZunUtils::getTime() {
    static char buffer[100];
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    std::strftime(buffer, sizeof(buffer), "%Y-%m-%d %H:%M:%S", &parts);
    std::printf("%s\n", buffer);
    return buffer;
}

// --- Strings ---

std::string ZunUtils::padstring(const std::string& text, size_t length, char ch) {
    if (text.size() >= length)
        return text;
    return std::string(length - text.size(), ch) + text;
}

// Counts characters by their lead bytes so that a cut never splits a multi-byte one. Text with
// fewer than n characters comes back unchanged, as does any text when n is zero or negative,
// because the count is at least 1 when it is compared.
std::string ZunUtils::cutStringUtf8(const std::string& text, int n) {
    int count = 0;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t width = 1;
        if ((lead & 0xE0) == 0xC0)
            width = 2;
        else if ((lead & 0xF0) == 0xE0)
            width = 3;
        else if ((lead & 0xF8) == 0xF0)
            width = 4;
        // A sequence cut short by the end of the text ends with the text.
        const size_t next = std::min(i + width, text.size());
        // Zero bytes are carried along without counting as characters.
        if (lead != 0)
            ++count;
        if (count == n && lead != 0)
            return text.substr(0, next) + "...";
        i = next;
    }
    return text;
}

bool ZunUtils::containString(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string ZunUtils::getStringContains(const std::vector<std::string>& list,
                                        const std::string& part) {
    for (const std::string& element : list) {
        if (containString(element, part))
            return element;
    }
    return std::string();
}

// Takes what follows the last dot, so "a.tar.gz" gives "gz"; a path without a dot is returned
// whole.
std::string ZunUtils::getExt(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

void ZunUtils::replaceStringInPlace(std::string& subject, const std::string& search,
                                    const std::string& replacement) {
    // An empty search text matches at every position, so the loop would not end.
    if (search.empty())
        return;
    size_t at = 0;
    while ((at = subject.find(search, at)) != std::string::npos) {
        subject.replace(at, search.size(), replacement);
        // Continuing behind the inserted text keeps a replacement that contains the search text,
        // such as "a" by "aa", from being replaced again without end.
        at += replacement.size();
    }
}

bool ZunUtils::stringEndWith(const std::string& text, const std::string& suffix) {
    // The size test has to come first: the unsigned subtraction would wrap around for a suffix
    // longer than the text.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Each character of delimiters splits on its own, and empty pieces are dropped: "a,,b;" split by
// ",;" gives "a" and "b". Pieces are appended, so earlier content of out stays.
void ZunUtils::stringSplitBy(const std::string& text, const std::string& delimiters,
                             std::vector<std::string>& out) {
    size_t start = 0;
    // start may equal the size after a trailing delimiter; that pass finds nothing, adds nothing
    // and leaves the loop.
    while (start <= text.size()) {
        const size_t end = text.find_first_of(delimiters, start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > start)
            out.push_back(text.substr(start, stop - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
}

// Reads the comma-separated numbers after the first underscore: "spot_1.5,x,3" appends 1.5, 0 and
// 3. Without an underscore nothing is added.
void ZunUtils::parseNameFloats(const std::string& name, std::vector<float>& out) {
    const size_t underscore = name.find('_');
    if (underscore == std::string::npos)
        return;
    std::istringstream pieces(name.substr(underscore + 1));
    for (std::string piece; std::getline(pieces, piece, ',');) {
        std::istringstream in(piece);
        float value = 0.f;
        // An unreadable piece still yields an entry, so the later numbers keep their positions.
        if (!(in >> value))
            value = 0.f;
        out.push_back(value);
    }
}

std::string& ZunUtils::trim(std::string& text, const std::string& characters) {
    // When only characters to be trimmed are found, npos + 1 wraps to 0 and the whole text is
    // erased. The text is changed in place and the same object returned.
    text.erase(text.find_last_not_of(characters) + 1);
    text.erase(0, text.find_first_not_of(characters));
    return text;
}

// --- Skeletal animation ---

engine::SkeletonAnimation* ZunUtils::getSkeletonAnimation(const std::string& atlasFile,
                                                          const std::string& /*name*/, int tag) {
    // Dividing by the content scale factor takes the art-to-window ratio set in setupDeviceScaling
    // into account, so that set-up must precede this call.
    const float scale =
        ZunNode::designscale / engine::Director::getInstance()->getContentScaleFactor();
    auto* animation =
        engine::SkeletonAnimation::createWithJsonFile("animations/child.json", atlasFile, scale);
    if (!animation)
        return nullptr;
    animation->setTag(tag);
    animation->setTimeScale(0.9f);
    // The skin is chosen before the pose is reset, and the update by zero seconds follows both
    // without advancing time.
    animation->setSkin("normal");
    animation->setToSetupPose();
    animation->update(0.f);
    // The blend is given for each direction separately, 0.2 both from walking to stopping and
    // back.
    animation->setMix("walk", "stop", 0.2f);
    animation->setMix("stop", "walk", 0.2f);
    return animation;
}

// Looks only at track 0, so an animation playing on another track is not noticed.
bool ZunUtils::isAnimationRunning(const engine::SkeletonAnimation* animation,
                                  const std::string& name) {
    if (!animation)
        return false;
    const engine::SkeletonTrackEntry* current = animation->getCurrent(0);
    return current && current->animationName == name;
}

// No animation object and an empty track both count as stopped; otherwise the animation named
// "stop" must be current. An animation with another name on track 0 counts as not stopped.
bool ZunUtils::isAnimationStopped(const engine::SkeletonAnimation* animation) {
    if (!animation)
        return true;
    const engine::SkeletonTrackEntry* current = animation->getCurrent(0);
    return !current || current->animationName == "stop";
}
