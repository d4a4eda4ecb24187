#pragma once

// The game's score and star tables, compiled into the backend from the table sources, read the
// way the game reads them (header line skipped, cells split at ";", trimmed, empty cells
// dropped; the score table's name and unit columns left out).

#include <string>

#include "game/ScoreRules.h"

namespace server {

extern const char* const kWinScoreTableText;
extern const char* const kStarTableText;

// The values of one mode column (1 to 9) of the given table texts.
ModeScoreValues modeScoreValuesFromTables(const std::string& winScoreText,
                                          const std::string& starText, int modeColumn);

// The same from the compiled-in tables.
ModeScoreValues builtInModeScoreValues(int modeColumn);

}  // namespace server
