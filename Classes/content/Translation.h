#pragma once

// The texts of the current language: line n of "translation/<code>.dsv" is the text with id n.

#include <map>
#include <string>
#include <vector>

class Translation {
public:
    // Text ids are the 0-based line numbers of a language file; screens name the ids they show.
    enum TextID : int {};

    static constexpr int kLanguageCount = 16;

    // Selects a language and loads its file, unless it is already the current one and loaded.
    // The index is also kept in the engine's key-value store under "lang". An index outside
    // 0 to 15 selects English (0).
    static void setLanguage(int language);
    static int getLanguage() { return _lang; }
    // ISO 639-1 code of the current language.
    static std::string getLanguageIso() { return _langCodes[_lang]; }
    // The text with the id; empty for an id outside the loaded lines. Valid until the next
    // language change.
    static const char* text(TextID id);
    static const char* text(int id) { return text(static_cast<TextID>(id)); }
    static size_t getTextCount() { return _texts.size(); }

    // A text that a table shows to players (an achievement's title or description, a card set's
    // name, a result message) in the current language: "translation/<code>_tables.dsv" holds
    // lines "table;row;column;text", row being the row's id (its 1-based number in a table
    // without ids) and column the column's heading. The table's own (English) cell, fallback,
    // stands when the language has no such line.
    static std::string tableText(const std::string& table, const std::string& row,
                                 const std::string& column, const std::string& fallback);

    // Reads the lines of a table-texts file into _tableTexts.
    static void loadTableTexts(const std::string& content);

    static int _lang;
    static std::vector<std::string> _texts;
    static std::map<std::string, std::string> _tableTexts;  // "table;row;column" -> text
    static const char* const _langCodes[kLanguageCount];
};
