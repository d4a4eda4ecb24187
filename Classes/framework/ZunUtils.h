#pragma once

// Static utilities of the framework: device scaling at start, text, number and time helpers,
// small effects and measures, and the skeletal-animation helpers. ZunUtils holds no state; the
// layout values that device scaling fills live in ZunNode.

#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/math/Geometry.h"

namespace engine {
class Director;
class GLView;
class Node;
class SkeletonAnimation;
}  // namespace engine

class ZunUtils {
public:
    // Minutes and seconds as four one-character texts.
    struct TimeStrInfo {
        std::string minutesTens;
        std::string minutesUnits;
        std::string secondsTens;
        std::string secondsUnits;
    };

    // Start-up: picks the art resolution whose loading picture exists and whose fit ratio is
    // closest to 1 (a tie goes to the later entry), sets the design resolution to the window's
    // pixels, the content scale factor, the search paths (writable directory, the chosen art
    // directory, writable directory + workDir), stores "_resolution_name" / "_resolution_type"
    // in the key-value store, and fills the layout values of ZunNode.
    static void setupDeviceScaling(engine::Director* director, engine::GLView* view, bool landscape,
                                   const std::string& workDir);
    // The running game's view took a frame of another shape: the art stays loaded at its scale
    // and the design area takes the frame's shape at the size that keeps the safe rectangle's
    // size, so every piece keeps its size; ZunNode's layout values follow.
    static void followViewFrame(engine::Director* director, engine::GLView* view);

    // Delivers a notification to every "_notification" listener at once; data (may be null)
    // travels under "data". Defined with the notifications in dialogs/Notification.cpp.
    static void sendNotification(int code, const std::string& name, const char* data = nullptr);

    // Effects and measures.
    // Springs the node: down to 0.7 of its scale (0.2 s, back-in), back (1.0 s, elastic-out 0.27).
    // With reduced motion the wobble is left out and the show is a short fade.
    static constexpr float kReducedMotionFade = 0.2f;
    static void elasticWoble(engine::Node* node);
    // Scale 0.1 at once, then up to the former scale (0.5 s, elastic-out 0.43).
    static void elasticShow(engine::Node* sprite);
    // Sets the text scale of every label and lays out again the labels of the running scene.
    static void applyTextScale(float scale);
    // Seconds to travel distance: crossing the shorter safe side takes 4 s.
    static float getTravelTime(float distance);
    // mode 1: fit inside (smaller ratio), mode 2: cover (larger ratio), other modes: 1.
    static float getAspectRatio(const engine::Size& size, float targetWidth, float targetHeight,
                                int mode);
    static void scaleNodeToNode(engine::Node* node, const engine::Size& targetSize, int mode);
    static void scaleNodeToNode(engine::Node* node, const engine::Node* targetNode, int mode);
    // A copy of the first row whose cell at column reads as the integer value; an empty row when
    // none does. Rows too short to have that cell are skipped.
    static engine::ValueVector getValueVectorByValueColumn(
        const std::vector<engine::ValueVector>& rows, int column, int value);

    // Text and numbers.
    template <typename T>
    static std::string toString(T value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }
    // 0 when nothing can be read.
    template <typename T>
    static T toNumber(const std::string& text) {
        std::istringstream in(text);
        T value{};
        if (!(in >> value))
            return T{};
        return value;
    }
    // Groups of three digits separated by one space: 1234567 -> "1 234 567", -1234 -> "-1 234".
    static std::string toStringWithSeparator(long long value);
    // printf-style formatting into a string of any length; empty text when the format cannot be
    // formatted at all.
    static std::string string_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Time.
    // "MM:SS" of seconds modulo 3600 (negative seconds count as 0).
    static void getTimeMinSecTime(std::string& out, int seconds);
    static void getTimeMinSecTimeStrInfo(TimeStrInfo& info, int seconds);
    // Seconds since the epoch of a local time "%Y-%m-%d %H:%M:%S"; 0 when the text does not
    // match.
    static long long getSecondsFromTime(const std::string& text);
    // The current local time as "%Y-%m-%d %H:%M:%S", also written to standard output. Points
    // into one static buffer that the next call overwrites.
    static const char* getTime();

    // Strings.
    // Right-aligns text in length characters filled with ch on the left; longer text is copied.
    static std::string padstring(const std::string& text, size_t length, char ch);
    // The first n UTF-8 characters followed by "..." when the text has at least n characters
    // (so exactly n characters also get "..."); shorter text unchanged.
    static std::string cutStringUtf8(const std::string& text, int n);
    static bool containString(const std::string& text, const std::string& part);
    // The first element that contains part; "" when none does.
    static std::string getStringContains(const std::vector<std::string>& list,
                                         const std::string& part);
    // After the last "."; the whole text without one.
    static std::string getExt(const std::string& path);
    // Every occurrence, left to right, resuming after each replacement; an empty search text
    // changes nothing.
    static void replaceStringInPlace(std::string& subject, const std::string& search,
                                     const std::string& replacement);
    static bool stringEndWith(const std::string& text, const std::string& suffix);
    // Appends the non-empty pieces between any of the delimiter characters.
    static void stringSplitBy(const std::string& text, const std::string& delimiters,
                              std::vector<std::string>& out);
    // Appends the comma-separated floats after the first "_" ("pos_0.5,x,2" -> 0.5, 0, 2); a
    // piece that is no float appends 0; nothing without "_".
    static void parseNameFloats(const std::string& name, std::vector<float>& out);
    // Removes trailing, then leading characters of the set, in place.
    static std::string& trim(std::string& text, const std::string& characters);
    template <typename T>
    static bool isValueInVector(const T& value, const std::vector<T>& list) {
        for (const T& element : list) {
            if (element == value)
                return true;
        }
        return false;
    }

    // Skeletal animation.
    // The skeleton "animations/child.json" with atlasFile at scale designscale / content scale
    // factor, tagged, time scale 0.9, skin "normal", set-up pose, one update of 0 s, mixes of
    // 0.2 s between "walk" and "stop" both ways. name is not used. Null when a file is missing.
    static engine::SkeletonAnimation* getSkeletonAnimation(const std::string& atlasFile,
                                                           const std::string& name, int tag);
    // Track 0 plays the animation name.
    static bool isAnimationRunning(const engine::SkeletonAnimation* animation,
                                   const std::string& name);
    // Track 0 is empty or plays "stop".
    static bool isAnimationStopped(const engine::SkeletonAnimation* animation);
};
