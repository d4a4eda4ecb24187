/*
 * Holds the game's shared static tables and fills them from the packaged files. loadTables()
 * decrypts each file through ResourceReader and lets CSVReader turn the text into rows; a file
 * that cannot be read gives empty text and so an empty table, which tablesLoaded() reports.
 */
#include "content/GameData.h"

#include <cstdint>
#include <memory>

#include "content/CSVReader.h"
#include "content/ResourceReader.h"

GameTable GameData::kqSets;
GameTable GameData::achiSets;
GameTable GameData::kqWinScore;
GameTable GameData::kqWinText;
GameTable GameData::kqStars;
GameTable GameData::kqSettings;
rapidjson::Document GameData::storeDoc;
int GameData::runningTime = -1;
int GameData::runningTimeSpan = 0;

GameData* GameData::getInstance() {
    static GameData instance;
    return &instance;
}

bool GameData::tablesLoaded() {
    for (const GameTable* table :
         {&kqSets, &achiSets, &kqWinScore, &kqWinText, &kqStars, &kqSettings}) {
        if (table->empty())
            return false;
    }
    return true;
}

void GameData::resetData() {
    kqSets.clear();
    achiSets.clear();
    kqWinScore.clear();
    kqWinText.clear();
    kqStars.clear();
    kqSettings.clear();
}

void GameData::loadTables() {
    struct Load {
        const char* name;
        GameTable* table;
        // A set bit drops the piece with that index: 6 is binary 110, so "5;a;b;7" becomes the
        // cells "5" and "7", and 2 drops just the second piece.
        int32_t skipColumns;
    };
    // The order is fixed: each table is read with its first line skipped and its column mask.
    const Load loads[] = {
        {"docs/kqsets.csv", &kqSets, 0},         {"docs/kqachievements.csv", &achiSets, 0},
        {"docs/kqwinscore.csv", &kqWinScore, 6}, {"docs/kqwintext.csv", &kqWinText, 0},
        {"docs/kqstars.csv", &kqStars, 0},       {"docs/kqsettings.csv", &kqSettings, 2},
    };
    // ReadFile() appends rows, so without this a second load would double every table.
    resetData();
    CSVReader<GameTable> csv;
    auto reader = std::make_unique<ResourceReader>();
    for (const Load& load : loads) {
        std::string text = reader->readBinResource(load.name, true);
        csv.ReadFile(text.c_str(), *load.table, true, load.skipColumns);
    }
}
