#pragma once

// Reader of the semicolon-separated tables and of line-per-text files. Text is split into lines
// at "\n" (a final "\n" adds no line); with the first-line flag the first line is dropped. Table
// members split each line at every ";" (no quoting), drop the pieces whose bit is set in the
// column mask (pieces from index 32 on always), trim blanks (space, tab, "\n", "\r", form feed,
// vertical tab) and drop pieces that are then empty, so a blank cell takes no column. Every line
// gives a row, also one without cells.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Value.h"

namespace csvdetail {

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline std::string_view trim(std::string_view s) {
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

// Calls onLine for every line of the zero-terminated text, honouring the first-line flag.
template <typename OnLine>
void forEachLine(const char* text, bool skipFirstLine, OnLine onLine) {
    if (text == nullptr)
        return;
    std::string_view all(text);
    size_t pos = 0;
    bool skip = skipFirstLine;
    while (pos < all.size()) {
        size_t end = all.find('\n', pos);
        if (end == std::string_view::npos)
            end = all.size();
        if (skip)
            skip = false;
        else
            onLine(all.substr(pos, end - pos));
        pos = end + 1;
    }
}

// Calls onCell(column index in the line, raw piece) for every piece of a line not masked out.
template <typename OnCell>
void forEachPiece(std::string_view line, int32_t skipColumns, OnCell onCell) {
    size_t pos = 0;
    for (int index = 0;; ++index) {
        size_t end = line.find(';', pos);
        if (end == std::string_view::npos)
            end = line.size();
        bool masked = index >= 32 || ((static_cast<uint32_t>(skipColumns) >> index) & 1u) != 0;
        if (!masked)
            onCell(index, line.substr(pos, end - pos));
        if (end == line.size())
            break;
        pos = end + 1;
    }
}

// The integer read from the text by stream parsing; 0 when nothing can be read (the rule of
// the game's text-to-number conversion).
inline int toNumber(std::string_view text) {
    std::istringstream in{std::string(text)};
    int value = 0;
    in >> value;
    return value;
}

}  // namespace csvdetail

template <typename T>
class CSVReader;

// Tables of text cells: the game's six tables.
template <>
class CSVReader<std::vector<engine::ValueVector>> {
public:
    void ReadFile(const char* text, std::vector<engine::ValueVector>& table, bool skipFirstLine,
                  int32_t skipColumns) {
        _skipFirstLine = skipFirstLine;
        _skipColumns = skipColumns;
        csvdetail::forEachLine(text, _skipFirstLine, [&](std::string_view line) {
            engine::ValueVector row;
            csvdetail::forEachPiece(line, _skipColumns, [&](int, std::string_view piece) {
                std::string_view cell = csvdetail::trim(piece);
                if (!cell.empty())
                    row.emplace_back(std::string(cell));
            });
            table.push_back(std::move(row));
        });
        _skipFirstLine = false;
    }

    int32_t _skipColumns = -1;
    bool _skipFirstLine = false;
};

// Whole lines, trimmed, empty ones kept: the translation files.
template <>
class CSVReader<std::vector<std::string>> {
public:
    void ReadFile(const char* text, std::vector<std::string>& lines, bool skipFirstLine,
                  int32_t skipColumns) {
        _skipFirstLine = skipFirstLine;
        _skipColumns = skipColumns;
        csvdetail::forEachLine(text, _skipFirstLine, [&](std::string_view line) {
            lines.emplace_back(csvdetail::trim(line));
        });
        _skipFirstLine = false;
    }

    int32_t _skipColumns = -1;
    bool _skipFirstLine = false;
};

// Rows of integers.
template <>
class CSVReader<std::vector<std::vector<int>>> {
public:
    void ReadFile(const char* text, std::vector<std::vector<int>>& table, bool skipFirstLine,
                  int32_t skipColumns) {
        _skipFirstLine = skipFirstLine;
        _skipColumns = skipColumns;
        csvdetail::forEachLine(text, _skipFirstLine, [&](std::string_view line) {
            std::vector<int> row;
            csvdetail::forEachPiece(line, _skipColumns, [&](int, std::string_view piece) {
                std::string_view cell = csvdetail::trim(piece);
                if (!cell.empty())
                    row.push_back(csvdetail::toNumber(cell));
            });
            table.push_back(std::move(row));
        });
        _skipFirstLine = false;
    }

    int32_t _skipColumns = -1;
    bool _skipFirstLine = false;
};

// Rows of integers by the text of their first column (untrimmed). A row goes in only when its
// key is not empty and not present yet; a masked first column gives no key, so no row.
template <>
class CSVReader<std::map<std::string, std::vector<int>>> {
public:
    void ReadFile(const char* text, std::map<std::string, std::vector<int>>& table,
                  bool skipFirstLine, int32_t skipColumns) {
        _skipFirstLine = skipFirstLine;
        _skipColumns = skipColumns;
        csvdetail::forEachLine(text, _skipFirstLine, [&](std::string_view line) {
            std::string key;
            std::vector<int> row;
            csvdetail::forEachPiece(line, _skipColumns, [&](int index, std::string_view piece) {
                if (index == 0) {
                    key = std::string(piece);
                    return;
                }
                std::string_view cell = csvdetail::trim(piece);
                if (!cell.empty())
                    row.push_back(csvdetail::toNumber(cell));
            });
            if (!key.empty() && table.find(key) == table.end())
                table.emplace(std::move(key), std::move(row));
        });
        _skipFirstLine = false;
    }

    int32_t _skipColumns = -1;
    bool _skipFirstLine = false;
};
