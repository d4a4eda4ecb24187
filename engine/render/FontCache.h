#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace engine {

// One character of a bitmap font: its picture on a page and how it sits on the line.
struct BMFontChar {
    int x = 0, y = 0, width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

// A parsed text ".fnt" file. Page pictures are full paths (named relative to the .fnt folder).
struct BMFontConfiguration {
    int size = 0;
    int lineHeight = 0;
    int base = 0;
    std::vector<std::string> pages;
    std::unordered_map<char32_t, BMFontChar> chars;
    std::unordered_map<unsigned long long, int> kernings;  // (first << 32) | second

    int kerning(char32_t first, char32_t second) const {
        auto it = kernings.find((static_cast<unsigned long long>(first) << 32) | second);
        return it == kernings.end() ? 0 : it->second;
    }
};

// Reads the text form of a bitmap font; false with a reason when the text is not one.
bool parseBMFont(const std::string& text, const std::string& folder, BMFontConfiguration& out,
                 std::string& error);

// Fonts in use: parsed bitmap fonts by full path and opened TrueType faces. A font that cannot be
// found or read gives null and is logged once per name.
class FontCache {
public:
    static FontCache* getInstance();

    std::shared_ptr<const BMFontConfiguration> getBMFont(const std::string& fntFile);
    // Reads the font and starts decoding, on worker threads (see TextureCache::preloadImages),
    // the pages that hold the characters of the text, so that the first label in it does not
    // wait for them. Pages of other scripts are left until a label needs them.
    void preloadBMFont(const std::string& fntFile, const std::string& text);
    // A face of a font file at a pixel size and outline width; null when it cannot open.
    TTF_Font* getTTF(const std::string& path, int faceIndex, int pixelSize, int outline);
    // The font file of a font name: "AvenirNext-Bold" and names ending in "Bold" give DejaVu Sans
    // Bold, names of font files are found through FileUtils, everything else DejaVu Sans. Fonts
    // come from the packaged content ("fonts/"), never from the machine's own fonts.
    std::string fontFileForName(const std::string& fontName, bool& bold) const;
    // The fallback chain for a primary font file: the file, DejaVu (when not already), and the
    // Noto Sans CJK face for the script (Korean face for Hangul, Simplified Chinese otherwise), as
    // full names of the packaged content.
    struct Face {
        std::string path;
        int index = 0;
    };
    std::vector<Face> fallbackChain(const std::string& primary, bool bold, bool hangul) const;

    void removeAll();

private:
    FontCache() = default;
    bool reportOnce(const std::string& key);

    std::map<std::string, std::shared_ptr<const BMFontConfiguration>> _bmFonts;
    std::map<std::string, TTF_Font*> _ttf;
    std::map<std::string, std::unique_ptr<std::string>> _fontFiles;  // bytes of open font files
    std::set<std::string> _reported;
    bool _ttfReady = false;
};

}  // namespace engine
