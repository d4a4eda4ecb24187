#pragma once

// Turns for two to four players sharing one board. A pair that matches keeps the turn, a pair
// that differs passes it to the next player; each player's pairs and misses are counted. The
// rules follow the board's own steps (BoardEvent): observe() is added as a board observer.

#include <string>
#include <vector>

#include "game/BoardRules.h"

struct TurnPlayer {
    std::string name;
    int pet = 0;       // the pet picture: the icon of card set 0..kPets-1 (0 a dog, 1 a cat,
                       // 2 a bunny, 3 a bird, then fish, lizard, farm, bug and wild animals)
    int colour = 0;    // the player's colour: 0..kColours-1
    int computer = 0;  // 0 for a person, else the opponent's strength (OpponentStrength + 1)
    int pairs = 0;
    int misses = 0;
};

// One line of the result: the player, the place (players with equal pairs share it) and the
// award that goes with the place.
struct TurnStanding {
    int player = 0;  // index into the players
    int place = 1;   // 1 for the best
    int award = 0;   // TurnAward
};

namespace TurnAward {
constexpr int Gold = 0;    // first place
constexpr int Silver = 1;  // second place
constexpr int Bronze = 2;  // third place
constexpr int Paw = 3;     // every other place: a paw for playing
}  // namespace TurnAward

// What a tried pair did to the turn.
struct TurnStep {
    bool changed = false;  // the turn went to another player
    bool ended = false;    // the last pair has gone
};

class TurnRules {
public:
    static constexpr int kMinPlayers = 2;
    static constexpr int kMaxPlayers = 4;
    static constexpr int kPets = 9;
    static constexpr int kColours = 6;

    // A new game: false (and nothing changes) unless there are 2 to 4 players. The first
    // player starts; the counters start at zero.
    bool start(std::vector<TurnPlayer> players);

    // The step of the board: Matched counts a pair and keeps the turn, Missed counts a miss and
    // passes the turn, Ended ends the game. Every other step changes nothing.
    TurnStep observe(const BoardEvent& event);

    int current() const { return _current; }
    const TurnPlayer& currentPlayer() const { return _players[static_cast<std::size_t>(_current)]; }
    const std::vector<TurnPlayer>& players() const { return _players; }
    bool active() const { return !_players.empty(); }
    bool ended() const { return _ended; }

    // The result, best first: by pairs, equal pairs sharing a place (1, 1, 3); among equals the
    // one with fewer misses is listed first, then the one who played first.
    std::vector<TurnStanding> standings() const;

private:
    std::vector<TurnPlayer> _players;
    int _current = 0;
    bool _ended = false;
};
