/*
 * Plays out a memory game without a board and returns it as a finished record, or stores such
 * records. Each pass of the main loop picks a first card from what is seen and gone, chooses a
 * second and logs one turn, which updates both lists for the next pass.
 */
#include "tests/support/HistoryGames.h"

#include "game/GameHistory.h"
#include "game/MemoryReview.h"
#include "game/PerfectMemory.h"

namespace testsupport {

GameRecord sampleGame(int setId, int boardSize, const std::vector<std::string>& faces, int slips,
                      int seconds) {
    GameRecord r;
    r.setId = setId;
    r.difficulty = 1;
    r.boardSize = boardSize;
    r.grid = boardGridFor(boardSize);
    // Faces beyond the grid's card count are dropped; cards below counts only those kept.
    r.faces.assign(faces.begin(), faces.begin() + std::min<size_t>(faces.size(), r.grid.cards()));
    r.timePlayed = seconds;
    r.ended = true;
    const int cards = static_cast<int>(r.faces.size());
    std::vector<bool> seen(static_cast<size_t>(cards), false), gone(seen);
    auto tag = [](int i) { return kFirstCardTag + i; };
    // Logs three steps: both cards turned up, then one Matched or Missed step holding both tags. A
    // miss leaves the cards in play but seen.
    auto turn = [&](int a, int b) {
        r.steps.push_back({RecordStep::Kind::TurnedUp, tag(a), 0, 0.f});
        r.steps.push_back({RecordStep::Kind::TurnedUp, tag(b), 0, 0.f});
        seen[static_cast<size_t>(a)] = seen[static_cast<size_t>(b)] = true;
        const bool pair = r.faces[static_cast<size_t>(a)] == r.faces[static_cast<size_t>(b)];
        r.steps.push_back(
            {pair ? RecordStep::Kind::Matched : RecordStep::Kind::Missed, tag(a), tag(b), 0.f});
        if (pair)
            gone[static_cast<size_t>(a)] = gone[static_cast<size_t>(b)] = true;
        return pair;
    };
    auto partner = [&](int i) {
        for (int j = 0; j < cards; ++j)
            if (j != i && r.faces[static_cast<size_t>(j)] == r.faces[static_cast<size_t>(i)])
                return j;
        return -1;
    };
    // At most four turns per card, which also bounds a large slips count.
    for (int guard = 0; guard < 4 * cards; ++guard) {
        int first = -1;
        // A pair known whole first, else the next unseen card.
        for (int i = 0; i < cards && first < 0; ++i)
            if (!gone[static_cast<size_t>(i)] && seen[static_cast<size_t>(i)] && partner(i) >= 0 &&
                seen[static_cast<size_t>(partner(i))])
                first = i;
        for (int i = 0; i < cards && first < 0; ++i)
            if (!gone[static_cast<size_t>(i)] && !seen[static_cast<size_t>(i)])
                first = i;
        if (first < 0)
            break;
        const int p = partner(first);
        // first may be a new card whose partner was seen earlier. Faces A B A B with one slip: 0
        // and 1 miss, 2 and 1 miss as the slip, 0 and 2 match, then 3 and 1 match.
        if (p >= 0 && seen[static_cast<size_t>(p)] && !gone[static_cast<size_t>(p)]) {
            // A known pair: a slip first while any are left to make, on two seen cards.
            int other = -1;
            for (int i = 0; i < cards && slips > 0 && other < 0; ++i)
                if (i != first && i != p && !gone[static_cast<size_t>(i)] &&
                    seen[static_cast<size_t>(i)])
                    other = i;
            if (other >= 0) {
                --slips;
                turn(first, other);
                continue;
            }
            turn(first, p);
            continue;
        }
        // The partner is not known yet, so the next unseen card is tried and may match by luck.
        int second = -1;
        for (int i = 0; i < cards && second < 0; ++i)
            if (i != first && !gone[static_cast<size_t>(i)] && !seen[static_cast<size_t>(i)])
                second = i;
        if (second < 0)
            second = p;
        turn(first, second);
    }
    return r;
}

void addToHistory(const std::vector<GameRecord>& games) {
    GameHistory history;
    // Loaded before the first add, so the games join what is already stored.
    history.load();
    const PerfectMemory perfect(30);
    for (const GameRecord& game : games)
        history.add(game, reviewMemory(game, perfect));
}

}  // namespace testsupport
