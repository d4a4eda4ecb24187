#pragma once

#include "content/GameData.h"
#include "game/GameResult.h"
#include "game/ScoreRules.h"

// The value of a score-table row at a mode column; 0 when the row or its cell is missing.
int winScoreAt(const GameTable& winScore, int rowId, int modeColumn);

// The values of a mode column of the score and star tables.
ModeScoreValues modeScoreValues(const GameTable& winScore, const GameTable& stars, int modeColumn);

// Scores a finished game with the rules of ScoreRules.h and the tables' values at the result's
// mode column.
void scoreFinishedGame(GameResult& result, int clock, int trophiesOwned, const GameTable& winScore,
                       const GameTable& stars);
