#pragma once

// What one game looked like, turn by turn: the layout as dealt (grid and the face of every card
// by tag - 1000) and the steps in play order: each card turned up, each tried pair, each swap and
// each gravity slide. A card keeps its tag wherever it moves, so a step names the card itself,
// not a place on the board.

#include <string>
#include <vector>

#include "game/BoardGrid.h"

class BoardRules;
struct BoardEvent;

struct RecordStep {
    enum class Kind : char {
        TurnedUp = 'u',  // `tag` turned up
        Matched = 'm',   // `tag` and `other` were a pair
        Missed = 'x',    // `tag` and `other` differed
        Swapped = 's',   // `tag` and `other` exchanged places
        Slid = 'g',      // `tag` slid down by `distance` board units
    };
    Kind kind = Kind::TurnedUp;
    int tag = 0;
    int other = 0;
    float distance = 0.f;

    bool operator==(const RecordStep& o) const {
        return kind == o.kind && tag == o.tag && other == o.other && distance == o.distance;
    }
};

struct GameRecord {
    int setId = 0;
    int difficulty = 1;
    int boardSize = 1;
    BoardGrid grid;
    std::vector<std::string> faces;  // by tag - 1000
    std::vector<RecordStep> steps;
    int timePlayed = 0;
    bool ended = false;

    // The face of a card, or null for a tag outside the layout.
    const std::string* faceOf(int tag) const;
    // The other card of the same face, or 0.
    int partnerOf(int tag) const;
};

// Builds the record of the game being played from the rules' steps. Attach it once to the
// board's rules; a new layout starts a new record.
class GameRecorder {
public:
    void attach(BoardRules& rules);
    // Takes one step of the rules' game into the record.
    void take(const BoardRules& rules, const BoardEvent& event);
    const GameRecord& record() const { return _record; }

private:
    GameRecord _record;
};
