/*
 * Builds the text of a result from top to bottom, with the streak as the last line and no newline
 * after it.
 */
#include "game/DailyShareText.h"

#include <algorithm>

#include "framework/ZunUtils.h"

namespace {
constexpr int kStarsShown = 3;
constexpr std::size_t kTurnsPerRow = 5;
constexpr const char* kStar = "\u2B50";
constexpr const char* kNoStar = "\u2606";
constexpr const char* kMoves = "\U0001F0CF";
constexpr const char* kClock = "\u23F1\uFE0F";
constexpr const char* kFound = "\U0001F7E9";
constexpr const char* kMissed = "\u2B1C";
constexpr const char* kStreak = "\U0001F525";
constexpr const char* kGrade = "\U0001F9E0";
}  // namespace

std::string dailyShareText(const DailyShare& share) {
    std::string text = "Paw Pairs " + share.date + "\n";
    // Clamping keeps the row at three symbols: 2 stars give two filled and one empty, 5 give three
    // filled.
    const int stars = std::clamp(share.stars, 0, kStarsShown);
    for (int i = 0; i < kStarsShown; ++i)
        text += i < stars ? kStar : kNoStar;
    std::string time;
    ZunUtils::getTimeMinSecTime(time, share.seconds);
    text += std::string(" ") + kMoves + " " + std::to_string(share.moves) + " " + kClock + " " +
            time + "\n";
    // A negative grade drops the whole line, while 0 is still printed.
    if (share.grade >= 0)
        text += std::string(kGrade) + " " + std::to_string(std::min(share.grade, 100)) + "\n";
    for (std::size_t i = 0; i < share.turns.size(); ++i) {
        text += share.turns[i] ? kFound : kMissed;
        // One condition covers full rows and the last one, so 5 turns end in a single newline and
        // 7 make rows of 5 and 2.
        if ((i + 1) % kTurnsPerRow == 0 || i + 1 == share.turns.size())
            text += "\n";
    }
    text += std::string(kStreak) + " " + std::to_string(share.streak);
    return text;
}
