#include "server/core/ScoreTables.h"

#include <sstream>
#include <string_view>
#include <vector>

namespace server {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The rows of a table text, header line dropped; cells in `skipColumns` (bit per column index)
// and cells that are empty after trimming are left out.
std::vector<std::vector<std::string>> readRows(const std::string& text, unsigned skipColumns) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    std::string line;
    bool header = true;
    while (std::getline(lines, line)) {
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> row;
        std::string_view rest(line);
        for (unsigned index = 0;; ++index) {
            const size_t end = rest.find(';');
            std::string_view cell = rest.substr(0, end);
            while (!cell.empty() && isBlank(cell.front()))
                cell.remove_prefix(1);
            while (!cell.empty() && isBlank(cell.back()))
                cell.remove_suffix(1);
            const bool skipped = index < 32 && ((skipColumns >> index) & 1u) != 0;
            if (!skipped && !cell.empty())
                row.emplace_back(cell);
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The game's text-to-number rule: stream parsing, 0 when nothing can be read.
template <typename T>
T number(const std::string& text) {
    std::istringstream in(text);
    T value = 0;
    in >> value;
    return value;
}

constexpr unsigned kWinScoreSkippedColumns = 6;  // name and unit
constexpr size_t kStarCountColumn = 10;

}  // namespace

ModeScoreValues modeScoreValuesFromTables(const std::string& winScoreText,
                                          const std::string& starText, int modeColumn) {
    ModeScoreValues values;
    if (modeColumn < 0)
        return values;
    const auto column = static_cast<size_t>(modeColumn);
    bool seen[ModeScoreValues::kRows] = {};
    for (const auto& row : readRows(winScoreText, kWinScoreSkippedColumns)) {
        if (row.empty())
            continue;
        const int id = number<int>(row[0]);
        // The first row of an id counts, as in the game's look-up; a row without the mode's
        // cell reads 0.
        if (id <= 0 || id >= ModeScoreValues::kRows || seen[id])
            continue;
        seen[id] = true;
        values.rows[id] = column < row.size() ? number<int>(row[column]) : 0;
    }
    for (const auto& row : readRows(starText, 0)) {
        if (column >= row.size())
            continue;
        StarGrade grade;
        grade.maxPercent = number<float>(row[column]);
        grade.stars = row.size() > kStarCountColumn ? number<int>(row[kStarCountColumn]) : 0;
        values.grades.push_back(grade);
    }
    return values;
}

ModeScoreValues builtInModeScoreValues(int modeColumn) {
    return modeScoreValuesFromTables(kWinScoreTableText, kStarTableText, modeColumn);
}

}  // namespace server
