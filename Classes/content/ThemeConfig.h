#pragma once

// The active look: logo picture, two dialog background frames and three colours, taken from the
// numbered themes of "docs/theme.json". Screens read the values when they are built and refresh
// on the "_theme_changed" notification.

#include <rapidjson/document.h>

#include <string>

#include "engine/math/Color.h"

class ThemeConfig {
public:
    static ThemeConfig* getInstance();

    // Reads and parses "docs/theme.json"; a missing or unparsable file leaves an empty object.
    void init();
    // Applies theme number (theme "1" when the file does not list it) and posts
    // "_theme_changed". Nothing happens for the current number. When neither the number nor
    // theme "1" is in the file the current values stay and nothing is posted.
    void switchToTheme(int number);

    engine::Color3B getDialogStartColor() const { return _dialogStartColor; }
    engine::Color3B getDialogEndColor() const { return _dialogEndColor; }
    engine::Color4B getColor1() const { return _color1; }
    const std::string& getLogo1() const { return _logo1; }
    const std::string& getBg1() const { return _bg1; }
    const std::string& getBg2() const { return _bg2; }
    int getCurrentTheme() const { return _currentTheme; }
    // "logo1", "bg1" and "bg2" give the current names; any other name empty text.
    std::string getImage(const std::string& name) const;
    void dump() const {}

    static rapidjson::Document themeDoc;

private:
    ThemeConfig() = default;
    ThemeConfig(const ThemeConfig&) = delete;
    ThemeConfig& operator=(const ThemeConfig&) = delete;

    engine::Color3B _dialogStartColor{0, 0, 0};
    engine::Color3B _dialogEndColor{0, 0, 0};
    engine::Color4B _color1{0, 0, 0, 0};
    int _currentTheme = 0;
    std::string _logo1 = "logo_kq_halloween.png";
    std::string _bg1 = "dialogbg2_summer";
    std::string _bg2 = "dialogbg3";
};
