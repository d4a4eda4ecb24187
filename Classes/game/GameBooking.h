#pragma once

#include "game/GameResult.h"

// Books a finished game in the player's records: the outcome counters, the score of the result
// (GameScoring.h, with the trophies the player owns), the achievement counters while their tasks
// are open, games played, trophies, energy and coins (saved at once), the best total of the set
// and mode (improvedScore when a stored best was beaten) and the analytics event of the game.
// `clock` is the board's clock at the end (0 for a relaxed game), `timePlayed` the seconds the
// clock ran.
void bookFinishedGame(GameResult& result, int clock, int setId, int timePlayed);
