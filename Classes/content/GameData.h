#pragma once

// The game's tables, read from the packaged CSV files, the store's product document and the
// server clock. The data are static members; the singleton only gives them a home.

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/base/Value.h"

// A table: rows of text cells in the columns the reader kept.
using GameTable = std::vector<engine::ValueVector>;

class GameData {
public:
    static GameData* getInstance();

    static GameTable kqSets;      // "docs/kqsets.csv": card sets
    static GameTable achiSets;    // "docs/kqachievements.csv": achievements
    static GameTable kqWinScore;  // "docs/kqwinscore.csv": scores and rewards per mode
    static GameTable kqWinText;   // "docs/kqwintext.csv": result messages
    static GameTable kqStars;     // "docs/kqstars.csv": star grades per mode
    static GameTable kqSettings;  // "docs/kqsettings.csv": starting balances and prices

    // The platform store's product list; null until the store answers.
    static rapidjson::Document storeDoc;
    // Server time in seconds, -1 until the server sent it; seconds since that update.
    static int runningTime;
    static int runningTimeSpan;

    // Empties the six tables (not the store document, not the clock).
    static void resetData();
    // Empties and reloads the six tables from their encrypted packaged files, in a fixed order.
    static void loadTables();
    // Whether every one of the six tables holds rows (false when the packaged content is missing
    // or could not be read).
    static bool tablesLoaded();

    // The mode column of a game: 3 x (difficulty - 1) + board size, both 1 to 3.
    static int modeColumn(int difficulty, int boardSize) {
        return 3 * (difficulty - 1) + boardSize;
    }

private:
    GameData() = default;
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;
};
