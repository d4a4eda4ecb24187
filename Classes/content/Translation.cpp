/*
 * Holds the texts of one language in static storage: numbered lines for the screens and a keyed
 * map for cells of the game tables. setLanguage records the choice and fills both from packaged
 * files, and the lookups read what it left. Before the first load, text gives an empty string and
 * tableText gives its fallback.
 */
#include "content/Translation.h"

#include <cstdio>
#include <memory>

#include "content/CSVReader.h"
#include "content/ResourceReader.h"
#include "framework/Pref.h"
#include "framework/ZUNUserData.h"

int Translation::_lang = 0;
std::vector<std::string> Translation::_texts;
std::map<std::string, std::string> Translation::_tableTexts;
// The position is the language index that gets saved (11 is "de") and the code is part of the file
// names, so reordering would change the meaning of stored choices.
const char* const Translation::_langCodes[kLanguageCount] = {
    "en", "cs", "bg", "hr", "hu", "ro", "sk", "sl", "sr", "es", "it", "de", "fr", "nl", "zh", "ko",
};

void Translation::setLanguage(int language) {
    if (language < 0 || language >= kLanguageCount)
        language = 0;
    ZUNUserData* record = ZUNUserData::getInstance();
    record->setIntForKey("_user_data_language", language, false);
    record->save();
    // _lang starts at 0, so without the test for empty texts a first setLanguage(0) would never
    // load English.
    if (language == _lang && !_texts.empty())
        return;
    _lang = language;
    Pref::getInstance()->setIntegerForKey("lang", language);

    char name[64];
    std::snprintf(name, sizeof(name), "translation/%s.dsv", _langCodes[language]);
    auto reader = std::make_unique<ResourceReader>();
    std::string content = reader->readBinResource(name, false);
    _texts.clear();
    CSVReader<std::vector<std::string>> csv;
    csv.ReadFile(content.c_str(), _texts, false, 0);

    // The table texts of the language; English has none and keeps the tables' own cells.
    _tableTexts.clear();
    std::snprintf(name, sizeof(name), "translation/%s_tables.dsv", _langCodes[language]);
    if (language != 0)
        loadTableTexts(reader->readBinResource(name, false));
}

// Entries are added to the map without clearing it, which setLanguage does beforehand; a repeated
// key takes the later line.
void Translation::loadTableTexts(const std::string& content) {
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The key is the first three fields; the text is the rest of the line, semicolons and all.
        size_t cut = std::string::npos;
        size_t from = 0;
        for (int field = 0; field < 3; ++field) {
            cut = line.find(';', from);
            if (cut == std::string::npos)
                break;
            from = cut + 1;
        }
        // "a;3;b;x;y" is stored as key "a;3;b" with text "x;y". A line with fewer than three
        // semicolons or with no text is skipped, so the caller's fallback stands.
        if (cut == std::string::npos || cut + 1 >= line.size())
            continue;
        _tableTexts[line.substr(0, cut)] = line.substr(cut + 1);
    }
}

std::string Translation::tableText(const std::string& table, const std::string& row,
                                   const std::string& column, const std::string& fallback) {
    auto it = _tableTexts.find(table + ";" + row + ";" + column);
    return it == _tableTexts.end() ? fallback : it->second;
}

const char* Translation::text(TextID id) {
    int index = static_cast<int>(id);
    if (index < 0 || static_cast<size_t>(index) >= _texts.size())
        return "";
    return _texts[static_cast<size_t>(index)].c_str();
}
