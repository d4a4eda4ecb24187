#pragma once

// The player's own history of games: the record of every finished game with what it said about
// their memory, the newest kHistoryLimit games, in a file of its own in the save folder
// ("history.json", format kHistoryFormat). It stays on this device: no record is synced or
// uploaded. A file that cannot be read is kept aside by the local store (ZUNLocalData) and the
// history starts again empty; the game never waits on it.

#include <string>
#include <vector>

#include "game/GameRecord.h"
#include "game/MemoryReview.h"

struct HistoryEntry {
    GameRecord record;
    int slips = 0;
    int firstSightMisses = 0;
    int grade = 0;
};

class GameHistory {
public:
    static constexpr int kHistoryLimit = 200;
    static constexpr int kHistoryFormat = 1;
    static constexpr const char* kFileName = "history.json";

    // Loads the file; false when it existed but could not be read (the games start empty).
    bool load();
    // Appends a finished game, drops the oldest beyond the limit and saves; false when the file
    // could not be written.
    bool add(const GameRecord& record, const MemoryReview& review);
    const std::vector<HistoryEntry>& games() const { return _games; }

    static std::string toJson(const HistoryEntry& entry);

private:
    bool save();

    std::vector<HistoryEntry> _games;
    bool _loaded = false;
    bool _damaged = false;
};
