#include "content/Translation.h"

#include <cstdio>
#include <memory>

#include "content/CSVReader.h"
#include "content/ResourceReader.h"
#include "framework/Pref.h"
#include "framework/ZUNUserData.h"

int Translation::_lang = 0;
std::vector<std::string> Translation::_texts;
const char* const Translation::_langCodes[kLanguageCount] = {
    "en", "cs", "bg", "hr", "hu", "ro", "sk", "sl", "sr", "es", "it", "de", "fr", "nl", "zh", "ko",
};

void Translation::setLanguage(int language) {
    if (language < 0 || language >= kLanguageCount)
        language = 0;
    ZUNUserData* record = ZUNUserData::getInstance();
    record->setIntForKey("_user_data_language", language, false);
    record->save();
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
}

const char* Translation::text(TextID id) {
    int index = static_cast<int>(id);
    if (index < 0 || static_cast<size_t>(index) >= _texts.size())
        return "";
    return _texts[static_cast<size_t>(index)].c_str();
}
