#include "content/ResourceReader.h"

#include "engine/platform/FileUtils.h"
#include "framework/ZunCipher.h"
#include "framework/ZunConfig.h"

std::string ResourceReader::encryptedName(const std::string& name) {
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    // A dot in a folder name is not an extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return name + ".enc";
    }
    return name.substr(0, dot) + ".enc";
}

std::string ResourceReader::readBinResource(const std::string& name, bool encrypted) {
    if (!encrypted)
        return engine::FileUtils::getInstance()->getDataFromFile(name);

    const uint32_t* key = ZunConfig::getInstance()->getLocalKey();
    if (key == nullptr)
        return {};
    std::string data = engine::FileUtils::getInstance()->getDataFromFile(encryptedName(name));
    // des refuses a length that is not a multiple of 8 with an empty result.
    std::string text = des(key, kDesSingleKeyWords, data, 0, DesModeEcb, "", DesPadZero);
    size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}
