#pragma once

// The rankings as plain sorts of every row, to compare the storages' counted answers with.

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "server/core/Storage.h"

namespace servertest {

struct Player {
    int uid;
    bool hasProgress;
    int trophies;
    int games;
};

// Every player with progress except the asker, ordered by trophies (more first), games (more
// first), uid (lower first), and the asker placed by what it reports.
inline server::RankResult bruteForceRank(const std::vector<Player>& players,
                                         const server::RankQuery& q) {
    std::vector<Player> others;
    for (const Player& p : players) {
        if (p.hasProgress && p.uid != q.uid)
            others.push_back(p);
    }
    auto before = [](const Player& a, const Player& b) {
        return std::tie(b.trophies, b.games, a.uid) < std::tie(a.trophies, a.games, b.uid);
    };
    std::sort(others.begin(), others.end(), before);
    Player asker{q.uid, true, q.trophies, q.gamesPlayed};
    size_t split = 0;
    while (split < others.size() && before(others[split], asker))
        ++split;
    auto ranked = [](const Player& p) {
        return server::RankedUser{p.uid, "", p.trophies, p.games};
    };
    server::RankResult r;
    r.aboveCount = static_cast<int64_t>(split);
    for (size_t i = 0; i < others.size() && i < static_cast<size_t>(q.topCount); ++i)
        r.top.push_back(ranked(others[i]));
    for (size_t i = split > static_cast<size_t>(q.windowCount) ? split - q.windowCount : 0;
         i < split; ++i)
        r.above.push_back(ranked(others[i]));
    for (size_t i = split; i < others.size() && i < split + q.windowCount; ++i)
        r.below.push_back(ranked(others[i]));
    return r;
}

inline std::vector<int> uidsOf(const std::vector<server::RankedUser>& users) {
    std::vector<int> uids;
    for (const auto& u : users)
        uids.push_back(u.uid);
    return uids;
}

// Compares the storage's answer to each query with the plain sort.
inline void expectRanksMatch(server::Storage& storage, const std::vector<Player>& players,
                             const std::vector<server::RankQuery>& queries) {
    for (const auto& q : queries) {
        SCOPED_TRACE("uid " + std::to_string(q.uid) + " at " + std::to_string(q.trophies) + "/" +
                     std::to_string(q.gamesPlayed));
        server::RankResult actual;
        ASSERT_EQ(storage.rank(q, actual), server::StorageStatus::Ok);
        server::RankResult expected = bruteForceRank(players, q);
        EXPECT_EQ(actual.aboveCount, expected.aboveCount);
        EXPECT_EQ(uidsOf(actual.top), uidsOf(expected.top));
        EXPECT_EQ(uidsOf(actual.above), uidsOf(expected.above));
        EXPECT_EQ(uidsOf(actual.below), uidsOf(expected.below));
    }
}

// One stored daily result: its day and the values it ranks by.
struct DailyRow {
    int64_t day;
    int uid;
    int total;
    int moves;
    int timePlayed;
};

// Every result of the storage's day compared with the plain sort by total (more first), time
// (less first), moves (fewer first), uid (lower first): each one's place, the day's count and
// the day's leading entries.
inline void expectDailyPlacesMatch(server::Storage& storage, const std::vector<DailyRow>& rows,
                                   int64_t day, int topCount) {
    std::vector<DailyRow> ofDay;
    for (const DailyRow& r : rows) {
        if (r.day == day)
            ofDay.push_back(r);
    }
    std::sort(ofDay.begin(), ofDay.end(), [](const DailyRow& a, const DailyRow& b) {
        return std::make_tuple(-static_cast<int64_t>(a.total), a.timePlayed, a.moves, a.uid) <
               std::make_tuple(-static_cast<int64_t>(b.total), b.timePlayed, b.moves, b.uid);
    });
    for (size_t i = 0; i < ofDay.size(); ++i) {
        SCOPED_TRACE("uid " + std::to_string(ofDay[i].uid));
        server::DailyScore own;
        int64_t place = 0, players = 0;
        ASSERT_EQ(storage.dailyPlace(day, ofDay[i].uid, own, place, players),
                  server::StorageStatus::Ok);
        EXPECT_EQ(place, static_cast<int64_t>(i) + 1);
        EXPECT_EQ(players, static_cast<int64_t>(ofDay.size()));
        EXPECT_EQ(own.total, ofDay[i].total);
    }
    std::vector<server::DailyScore> top;
    ASSERT_EQ(storage.dailyTop(day, topCount, top), server::StorageStatus::Ok);
    std::vector<int> expected, actual;
    for (size_t i = 0; i < ofDay.size() && i < static_cast<size_t>(topCount); ++i)
        expected.push_back(ofDay[i].uid);
    for (const auto& s : top)
        actual.push_back(s.uid);
    EXPECT_EQ(actual, expected);
}

}  // namespace servertest
