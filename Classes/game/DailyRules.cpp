#include "game/DailyRules.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "game/BoardGrid.h"

namespace {

// The card sets every installation carries, in the order the days cycle through them.
constexpr int kDailySets[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 24, 25};
constexpr int kDailySetCount = sizeof(kDailySets) / sizeof(kDailySets[0]);
constexpr int kMaxMovesPerSecond = 5;

// SplitMix64: a small generator with a good spread, used to mix the day into a seed and to
// drive the deal.
uint64_t splitMix64(uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

int64_t utcDayOf(int64_t unixSeconds) {
    int64_t day = unixSeconds / 86400;
    if (unixSeconds % 86400 < 0)
        --day;
    return day;
}

std::string utcDateText(int64_t day) {
    // Civil date from a day count (proleptic Gregorian calendar).
    const int64_t z = day + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(y),
                  static_cast<int>(m), static_cast<int>(d));
    return text;
}

int DailyBoard::pairs() const {
    return boardGridFor(boardSize).pairs();
}

DailyBoard dailyBoardForDay(int64_t day) {
    DailyBoard board;
    board.day = day;
    uint64_t state = static_cast<uint64_t>(day) ^ 0x5041575041495253ull;
    const uint64_t mixed = splitMix64(state);
    board.seed = static_cast<uint32_t>(mixed >> 32);
    board.setId = kDailySets[(mixed & 0xffffu) % kDailySetCount];
    // Plain, gravity and swapping take turns, day after day.
    const int64_t turn = ((day % 3) + 3) % 3;
    board.difficulty = static_cast<int>(turn) + 1;
    board.boardSize = 3;
    return board;
}

void dealDailyFaces(std::vector<std::string>& faces, uint32_t seed) {
    uint64_t state = seed;
    for (std::size_t i = faces.size(); i > 1; --i) {
        const std::size_t j = static_cast<std::size_t>(splitMix64(state) % i);
        std::swap(faces[i - 1], faces[j]);
    }
}

namespace {

// Adds every split of `left` good matches into runs of at most `largest` each to `out`.
void addRunSplits(int left, int largest, DailyCombos counted, std::vector<DailyCombos>& out) {
    if (left == 0) {
        for (DailyCombos& known : out) {
            if (known.doubles == counted.doubles && known.triples == counted.triples &&
                known.quadros == counted.quadros) {
                known.fewestRuns = std::min(known.fewestRuns, counted.fewestRuns);
                return;
            }
        }
        out.push_back(counted);
        return;
    }
    for (int run = std::min(left, largest); run >= 1; --run) {
        DailyCombos next = counted;
        next.doubles += (run + 2) / 4;
        next.triples += (run + 1) / 4;
        next.quadros += run / 4;
        next.fewestRuns += 1;
        addRunSplits(left - run, run, next, out);
    }
}

}  // namespace

std::vector<DailyCombos> reachableDailyCombos(int pairs) {
    std::vector<DailyCombos> out;
    if (pairs < 0 || pairs > kMaxDailyPairs)
        return out;
    addRunSplits(pairs, pairs, DailyCombos{}, out);
    return out;
}

DailyRandom::DailyRandom(uint32_t seed) : _state(static_cast<uint64_t>(seed) ^ 0x53574150u) {}

int DailyRandom::nextInt(int low, int high) {
    if (high <= low)
        return low;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    return low + static_cast<int>(splitMix64(_state) % span);
}

bool isPossibleDailyPlay(const DailyPlay& play, int pairs, std::string& reason) {
    if (play.moves < 0 || play.badMatches < 0 || play.timePlayed < 0 || play.doubleFlips < 0 ||
        play.tripleFlips < 0 || play.quadroFlips < 0) {
        reason = "negative counter";
        return false;
    }
    if (play.moves < pairs) {
        reason = "fewer moves than pairs";
        return false;
    }
    if (play.moves - play.badMatches != pairs) {
        reason = "moves do not match the pairs and bad matches";
        return false;
    }
    if (play.timePlayed > kMaxDailySeconds) {
        reason = "playing time too long";
        return false;
    }
    // A card takes 0.2 s to turn up, and a move waits for its second card: no game makes more
    // than five moves a second (one second added for the clock's whole-second steps).
    if (play.moves > kMaxMovesPerSecond * (play.timePlayed + 1)) {
        reason = "faster than the cards can turn";
        return false;
    }
    // The good matches fall into at most one run more than there are bad matches.
    bool reachable = false;
    for (const DailyCombos& combos : reachableDailyCombos(pairs)) {
        if (combos.doubles == play.doubleFlips && combos.triples == play.tripleFlips &&
            combos.quadros == play.quadroFlips && combos.fewestRuns <= play.badMatches + 1)
            reachable = true;
    }
    if (!reachable) {
        reason = "impossible combos";
        return false;
    }
    reason.clear();
    return true;
}

GameResult scoreDailyPlay(const DailyPlay& play, const DailyBoard& board,
                          const ModeScoreValues& values) {
    GameResult result;
    result.difficulty = board.difficulty;
    result.boardSize = board.boardSize;
    result.modeColumn = board.modeColumn();
    result.level = board.setId;
    result.timeLimit = values.row(WinScoreRow::TimeLimit);
    result.moves = play.moves;
    result.goodMatches = play.moves - play.badMatches;
    result.badMatches = play.badMatches;
    result.doubleFlips = play.doubleFlips;
    result.tripleFlips = play.tripleFlips;
    result.quadroFlips = play.quadroFlips;
    applyScoreRules(result, result.timeLimit - play.timePlayed, 0, values);
    result.trophies = 0;
    result.energyReward = 0;
    return result;
}
