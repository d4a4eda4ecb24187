/*
 * Connects the game's tables with the engine-free scoring rules: one mode column of the score and
 * star tables is copied into a ModeScoreValues, and applyScoreRules works on that copy. The
 * result's modeColumn and counters must be set before scoreFinishedGame is called.
 */
#include "game/GameScoring.h"

#include "framework/ZunUtils.h"
#include "game/StarGrades.h"

int winScoreAt(const GameTable& winScore, int rowId, int modeColumn) {
    const engine::ValueVector row = ZunUtils::getValueVectorByValueColumn(winScore, 0, rowId);
    // An empty row fails this test too, so it reads as 0 like a column out of range.
    if (modeColumn < 0 || static_cast<std::size_t>(modeColumn) >= row.size())
        return 0;
    return row[static_cast<std::size_t>(modeColumn)].asInt();
}

ModeScoreValues modeScoreValues(const GameTable& winScore, const GameTable& stars, int modeColumn) {
    ModeScoreValues values;
    // Row ids start at 1, so entry 0 keeps its zero.
    for (int id = 1; id < ModeScoreValues::kRows; ++id)
        values.rows[id] = winScoreAt(winScore, id, modeColumn);
    for (const engine::ValueVector& row : stars) {
        // Rows too short for the column are left out and the others keep the table's order, on
        // which starsForGrades depends.
        if (modeColumn < 0 || static_cast<std::size_t>(modeColumn) >= row.size())
            continue;
        StarGrade grade;
        grade.maxPercent = row[static_cast<std::size_t>(modeColumn)].asFloat();
        grade.stars = row.size() > kStarCountColumn ? row[kStarCountColumn].asInt() : 0;
        values.grades.push_back(grade);
    }
    return values;
}

void scoreFinishedGame(GameResult& result, int clock, int trophiesOwned, const GameTable& winScore,
                       const GameTable& stars) {
    applyScoreRules(result, clock, trophiesOwned,
                    modeScoreValues(winScore, stars, result.modeColumn));
}
