#pragma once

#include <string>
#include <vector>

// The result of a daily game as a short text to paste to friends: the date, the stars, moves
// and playing time, the memory grade (when known), a grid with one square per turn (green when the
// turn found a pair, white when it missed; five to a row) and the streak of days played in a row.
// It names no card and no place on the board, so it gives nothing of the deal away.
struct DailyShare {
    std::string date;  // "YYYY-MM-DD"
    int stars = 0;     // 0 to 3
    int moves = 0;
    int seconds = 0;
    std::vector<bool> turns;  // in play order: true when the turn found a pair
    int streak = 0;
    int grade = -1;  // the memory grade 0 to 100; below 0 none is shown
};

std::string dailyShareText(const DailyShare& share);
