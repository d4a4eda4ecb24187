/*
 * Loads the numbered themes once into a shared JSON document and copies the chosen one into the
 * members that screens read. init has to run before switchToTheme, which finds no theme in a
 * document that is not an object. A theme may be partial: each member that is missing or of the
 * wrong kind leaves the value of the previous theme in place. After the copy, the letterbox colour
 * is updated and listeners are told, so they read the new values.
 */
#include "content/ThemeConfig.h"

#include <memory>

#include "content/ResourceReader.h"
#include "engine/base/Director.h"
#include "engine/render/Renderer.h"
#include "framework/ZunJson.h"
#include "framework/ZunUtils.h"

rapidjson::Document ThemeConfig::themeDoc;

namespace {

// Looks up the number as a decimal key and falls back to "1" when that entry is missing or is not
// an object. The result points into doc and is valid only until doc changes.
const rapidjson::Value* findTheme(const rapidjson::Document& doc, int number) {
    if (!doc.IsObject())
        return nullptr;
    const std::string key = std::to_string(number);
    // StringRef does not copy the characters, so key has to outlive the lookup.
    auto it = doc.FindMember(rapidjson::StringRef(key.data(), key.size()));
    if (it != doc.MemberEnd() && it->value.IsObject())
        return &it->value;
    it = doc.FindMember("1");
    if (it != doc.MemberEnd() && it->value.IsObject())
        return &it->value;
    return nullptr;
}

// Copies a string member into out; a missing member or another kind keeps out as it is.
void takeString(const rapidjson::Value& theme, const char* name, std::string& out) {
    auto it = theme.FindMember(name);
    if (it != theme.MemberEnd() && it->value.IsString())
        out.assign(it->value.GetString(), it->value.GetStringLength());
}

// Reads count integer channels, each truncated to its low 8 bits. False (channels untouched)
// when the member is not an array of at least count integers.
bool takeChannels(const rapidjson::Value& theme, const char* name, int count, uint8_t* out) {
    auto it = theme.FindMember(name);
    if (it == theme.MemberEnd() || !it->value.IsArray())
        return false;
    const auto& array = it->value;
    if (array.Size() < static_cast<rapidjson::SizeType>(count))
        return false;
    // All channels are checked before the first is written, so a bad third value cannot leave a
    // half-changed colour.
    for (int i = 0; i < count; ++i) {
        if (!array[static_cast<rapidjson::SizeType>(i)].IsInt())
            return false;
    }
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(array[static_cast<rapidjson::SizeType>(i)].GetInt() & 0xff);
    return true;
}

}  // namespace

ThemeConfig* ThemeConfig::getInstance() {
    static ThemeConfig instance;
    return &instance;
}

void ThemeConfig::init() {
    auto reader = std::make_unique<ResourceReader>();
    std::string text = reader->readBinResource("docs/theme.json", false);
    rapidjson::Document parsed;
    if (!parseJson(text, parsed) || !parsed.IsObject())
        parsed.SetObject();
    // Swapping replaces the old document together with its allocator. The active values are not
    // re-read, and switchToTheme still ignores the current number afterwards.
    themeDoc.Swap(parsed);
}

void ThemeConfig::switchToTheme(int number) {
    if (number == _currentTheme)
        return;
    const rapidjson::Value* theme = findTheme(themeDoc, number);
    if (theme == nullptr)
        return;

    takeString(*theme, "logo1", _logo1);
    takeString(*theme, "bg1", _bg1);
    takeString(*theme, "bg2", _bg2);
    uint8_t channels[4];
    if (takeChannels(*theme, "startColor", 3, channels))
        _dialogStartColor = engine::Color3B(channels[0], channels[1], channels[2]);
    if (takeChannels(*theme, "endColor", 3, channels))
        _dialogEndColor = engine::Color3B(channels[0], channels[1], channels[2]);
    if (takeChannels(*theme, "color1", 4, channels))
        _color1 = engine::Color4B(channels[0], channels[1], channels[2], channels[3]);
    // The requested number is stored even when theme "1" stood in for it, so asking for the same
    // unlisted number again does nothing.
    _currentTheme = number;
    // The bars around the game in a window of another shape take the theme's background,
    // halfway between the colours its screens fade between.
    if (engine::Renderer* renderer = engine::Director::getInstance()->getRenderer()) {
        // The sums are computed as int, so they cannot overflow a byte: 200 and 101 give 150, the
        // half being dropped.
        renderer->setLetterboxColor(engine::Color4B(
            static_cast<uint8_t>((_dialogStartColor.r + _dialogEndColor.r) / 2),
            static_cast<uint8_t>((_dialogStartColor.g + _dialogEndColor.g) / 2),
            static_cast<uint8_t>((_dialogStartColor.b + _dialogEndColor.b) / 2), 255));
    }
    ZunUtils::sendNotification(2, "_theme_changed");
}

std::string ThemeConfig::getImage(const std::string& name) const {
    if (name == "logo1")
        return _logo1;
    if (name == "bg1")
        return _bg1;
    if (name == "bg2")
        return _bg2;
    return {};
}
