#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "framework/ZUNLocalData.h"

// The player's record: one encrypted local data file ("ZUNUserData.txt", data format 1).
// This first version keeps the record on disk; the backend operations (create, bind, fetch,
// upload, leaderboard) are not part of it yet.
// Every setter marks the record dirty, which decides whether it is uploaded.
class ZUNUserData {
public:
    static ZUNUserData* getInstance();

    int getIntForKey(const std::string& key, int defaultValue) const;
    void setIntForKey(const std::string& key, int value, bool encrypt);
    std::string getStringForKey(const std::string& key, bool decrypt) const;
    void setStringForKey(const std::string& key, const std::string& value, bool encrypt);
    std::vector<int> getIntVectorForKey(const std::string& key) const;
    void setIntVectorForKey(const std::string& key, const std::vector<int>& value, bool encrypt);
    bool save();

    ZUNLocalData& getLocalData() { return _data; }

    // Forgets the loaded record and reads the file again (a new writable directory in tests).
    void reload();

    // The last leaderboard fetched; an empty object until one is fetched.
    rapidjson::Document& getLeaderBoard() { return _leaderBoard; }
    // Empties the leaderboard so that the next profile view fetches it anew.
    void resetLeaderBoard() {
        rapidjson::Document().Swap(_leaderBoard);
        _leaderBoard.SetObject();
    }

private:
    ZUNUserData();
    static ZUNUserData* _userData;
    ZUNLocalData _data;
    rapidjson::Document _leaderBoard{rapidjson::kObjectType};
};
