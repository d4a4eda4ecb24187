/*
 * Turns font names and font files into ready fonts and keeps them for reuse. parseBMFont reads
 * bitmap font text line by line through fields and num, and getBMFont caches the result by full
 * path; getTTF opens outline fonts from bytes kept in memory. fontFileForName and fallbackChain
 * work out paths that getTTF can take. Failures are not cached, so a later call tries again, while
 * reportOnce holds the log to one message per name. The TTF_Font pointers stay owned by the cache
 * and are invalid after removeAll.
 */
#include "engine/render/FontCache.h"

#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// The outline fonts of the packaged content, subset to the characters of the game's texts.
const char* const kDejaVu = "fonts/DejaVuSans.ttf";
const char* const kDejaVuBold = "fonts/DejaVuSans-Bold.ttf";
const char* const kNotoKorean = "fonts/NotoSansCJKkr-Regular.otf";
const char* const kNotoKoreanBold = "fonts/NotoSansCJKkr-Bold.otf";
const char* const kNotoChinese = "fonts/NotoSansCJKsc-Regular.otf";
const char* const kNotoChineseBold = "fonts/NotoSansCJKsc-Bold.otf";

// key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> fields(const std::string& line) {
    std::map<std::string, std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        std::size_t eq = line.find('=', i);
        if (eq == std::string::npos)
            break;
        // The key is the last word before the equals sign, which drops the leading tag. In "char
        // id=65 x=2" the sign is at 7 and the space before it at 4, so the key is "id", the value
        // "65", and the scan goes on from 10.
        std::size_t keyStart = line.rfind(' ', eq);
        keyStart = (keyStart == std::string::npos || keyStart < i) ? i : keyStart + 1;
        std::string key = line.substr(keyStart, eq - keyStart);
        std::size_t v = eq + 1;
        std::string value;
        // Quotes let a value contain spaces. With no closing quote the value runs to the end of
        // the line, and i lands past the end, which stops the loop.
        if (v < line.size() && line[v] == '"') {
            std::size_t close = line.find('"', v + 1);
            if (close == std::string::npos)
                close = line.size();
            value = line.substr(v + 1, close - v - 1);
            i = close + 1;
        } else {
            std::size_t end = line.find(' ', v);
            if (end == std::string::npos)
                end = line.size();
            value = line.substr(v, end - v);
            i = end;
        }
        out[key] = value;
    }
    return out;
}

// A missing key reads as 0. ok is only ever set to false, so a caller starts it at true and can
// pass the same flag through several calls to learn whether one of them failed. Text after the
// digits is ignored: "12px" gives 12.
int num(const std::map<std::string, std::string>& f, const char* key, bool* ok = nullptr) {
    auto it = f.find(key);
    if (it == f.end()) {
        if (ok)
            *ok = false;
        return 0;
    }
    char* end = nullptr;
    long v = std::strtol(it->second.c_str(), &end, 10);
    if (ok && end == it->second.c_str())
        *ok = false;
    return static_cast<int>(v);
}

}  // namespace

bool parseBMFont(const std::string& text, const std::string& folder, BMFontConfiguration& out,
                 std::string& error) {
    std::istringstream in(text);
    std::string line;
    bool sawCommon = false;
    while (std::getline(in, line)) {
        // getline strips only the line feed, so files with Windows line ends would otherwise keep
        // a carriage return in the last value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line without a space is its own tag, since find gives npos and substr then takes the
        // whole line. Tags not handled below are skipped.
        std::string tag = line.substr(0, line.find(' '));
        if (tag == "info") {
            out.size = std::abs(num(fields(line), "size"));
        } else if (tag == "common") {
            auto f = fields(line);
            bool ok = true;
            out.lineHeight = num(f, "lineHeight", &ok);
            out.base = num(f, "base");
            if (!ok || out.lineHeight <= 0) {
                error = "bad common line";
                return false;
            }
            sawCommon = true;
        } else if (tag == "page") {
            auto f = fields(line);
            int id = num(f, "id");
            std::string file = f["file"];
            // The upper bound also limits the resize below to 256 entries, whatever id the file
            // names.
            if (id < 0 || id > 255 || file.empty()) {
                error = "bad page line";
                return false;
            }
            // Pages may come in any order: if id 2 comes first, the list grows to three entries
            // and 0 and 1 stay empty until their own lines arrive.
            if (static_cast<int>(out.pages.size()) <= id)
                out.pages.resize(id + 1);
            out.pages[id] = file[0] == '/' ? file : folder + file;
        } else if (tag == "char") {
            auto f = fields(line);
            bool ok = true;
            BMFontChar c;
            int id = num(f, "id", &ok);
            c.x = num(f, "x", &ok);
            c.y = num(f, "y", &ok);
            c.width = num(f, "width", &ok);
            c.height = num(f, "height", &ok);
            // The offsets and the page are read without the flag, so a line may omit them and get
            // 0; the other fields are required.
            c.xoffset = num(f, "xoffset");
            c.yoffset = num(f, "yoffset");
            c.xadvance = num(f, "xadvance", &ok);
            c.page = num(f, "page");
            if (!ok || id < 0 || c.width < 0 || c.height < 0) {
                error = "bad char line";
                return false;
            }
            out.chars[static_cast<char32_t>(id)] = c;
        } else if (tag == "kerning") {
            auto f = fields(line);
            bool ok = true;
            int first = num(f, "first", &ok), second = num(f, "second", &ok);
            int amount = num(f, "amount", &ok);
            // An incomplete kerning line is passed over instead of failing the font. The key packs
            // both characters as BMFontConfiguration::kerning looks them up: 65 and 86 give 65 *
            // 2^32 + 86 = 279172874326.
            if (ok && first >= 0 && second >= 0) {
                out.kernings[(static_cast<unsigned long long>(first) << 32) |
                             static_cast<unsigned>(second)] = amount;
            }
        }
    }
    if (!sawCommon) {
        error = "no common line";
        return false;
    }
    if (out.pages.empty()) {
        error = "no page";
        return false;
    }
    // Checked only after the last line, because a char line may precede its page line.
    // preloadBMFont indexes by page without a bounds check and relies on this.
    for (const auto& [code, c] : out.chars) {
        if (c.page < 0 || c.page >= static_cast<int>(out.pages.size())) {
            error = "char on a missing page";
            return false;
        }
    }
    return true;
}

FontCache* FontCache::getInstance() {
    static FontCache* cache = new FontCache();
    return cache;
}

// insert reports true only when the key was new, so the first call for a key gets true and later
// ones false.
bool FontCache::reportOnce(const std::string& key) {
    return _reported.insert(key).second;
}

std::shared_ptr<const BMFontConfiguration> FontCache::getBMFont(const std::string& fntFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(fntFile);
    if (full.empty()) {
        if (reportOnce("fnt:" + fntFile)) {
            std::fprintf(stderr, "engine: bitmap font \"%s\" not found\n", fntFile.c_str());
        }
        return nullptr;
    }
    auto it = _bmFonts.find(full);
    if (it != _bmFonts.end())
        return it->second;
    auto config = std::make_shared<BMFontConfiguration>();
    std::string error;
    // Keeps the trailing slash that parseBMFont needs when it joins folder and page name:
    // "fonts/ui/a.fnt" gives "fonts/ui/". Without a slash, npos + 1 wraps to 0 and the folder is
    // empty.
    const std::string folder = full.substr(0, full.find_last_of('/') + 1);
    if (!parseBMFont(files->getStringFromFile(full), folder, *config, error)) {
        if (reportOnce("fnt:" + fntFile)) {
            std::fprintf(stderr, "engine: bitmap font \"%s\" is malformed: %s\n", fntFile.c_str(),
                         error.c_str());
        }
        return nullptr;
    }
    // Shared ownership lets a holder of the configuration go on using it after removeAll empties
    // the map.
    _bmFonts[full] = config;
    return config;
}

void FontCache::preloadBMFont(const std::string& fntFile, const std::string& text) {
    auto config = getBMFont(fntFile);
    if (!config)
        return;
    std::vector<bool> needed(config->pages.size(), false);
    for (char32_t cp : decodeUtf8(text)) {
        auto it = config->chars.find(cp);
        // Characters without width, as a space may be, have no picture and so do not cause a page
        // to load.
        if (it != config->chars.end() && it->second.width > 0)
            needed[static_cast<std::size_t>(it->second.page)] = true;
    }
    std::vector<std::string> pages;
    for (std::size_t i = 0; i < needed.size(); ++i) {
        if (needed[i])
            pages.push_back(config->pages[i]);
    }
    TextureCache::getInstance()->preloadImages(pages);
}

TTF_Font* FontCache::getTTF(const std::string& path, int faceIndex, int pixelSize, int outline) {
    if (pixelSize <= 0)
        return nullptr;
    // SDL_ttf is started on the first request for a face. After a failure the flag stays false, so
    // the next request tries again.
    if (!_ttfReady) {
        if (TTF_Init() != 0) {
            if (reportOnce("ttf-init"))
                std::fprintf(stderr, "engine: SDL_ttf: %s\n", TTF_GetError());
            return nullptr;
        }
        _ttfReady = true;
    }
    const std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    // Outline and size are part of the key because they belong to the opened font object; two
    // outlines sharing one object would change each other. Face 0 at 24 pixels with outline 2 ends
    // in "#0@24+2".
    const std::string key = full + "#" + std::to_string(faceIndex) + "@" +
                            std::to_string(pixelSize) + "+" + std::to_string(outline);
    auto it = _ttf.find(key);
    if (it != _ttf.end())
        return it->second;
    // The file's bytes are read once from the package and shared by every size of it.
    // A file that cannot be read is looked for again next time (in the browser a language's
    // fonts can arrive after the start).
    auto bytes = _fontFiles.find(full);
    if (bytes == _fontFiles.end()) {
        std::string data;
        if (!full.empty() && FileUtils::getInstance()->readFile(full, data) && !data.empty())
            bytes = _fontFiles.emplace(full, std::make_unique<std::string>(std::move(data))).first;
    }
    TTF_Font* font = nullptr;
    if (bytes != _fontFiles.end()) {
        // The stream does not copy the bytes, and the font reads glyphs from it later, so the
        // entry in _fontFiles must outlive the font. The 1 in the open call hands the stream
        // itself to SDL_ttf, which closes it.
        SDL_RWops* stream =
            SDL_RWFromConstMem(bytes->second->data(), static_cast<int>(bytes->second->size()));
        font = stream ? TTF_OpenFontIndexRW(stream, 1, pixelSize, faceIndex) : nullptr;
    }
    if (!font) {
        if (reportOnce("ttf:" + path)) {
            std::fprintf(stderr, "engine: font \"%s\" cannot be opened\n", path.c_str());
        }
        return nullptr;
    }
    if (outline > 0)
        TTF_SetFontOutline(font, outline);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    _ttf[key] = font;
    return font;
}

std::string FontCache::fontFileForName(const std::string& fontName, bool& bold) const {
    const auto endsWith = [&](const char* suffix) {
        std::string s(suffix);
        return fontName.size() >= s.size() &&
               fontName.compare(fontName.size() - s.size(), s.size(), s) == 0;
    };
    // Set before the file lookup, so the caller gets a value for bold on both return paths.
    bold = endsWith("Bold") || endsWith("bold");
    if (endsWith(".ttf") || endsWith(".ttc") || endsWith(".otf")) {
        std::string full = FileUtils::getInstance()->fullPathForFilename(fontName);
        if (!full.empty())
            return full;
    }
    // Also reached by a font file name that FileUtils could not find, so such a name still ends at
    // a packaged font.
    return FileUtils::getInstance()->fullPathForFilename(bold ? kDejaVuBold : kDejaVu);
}

std::vector<FontCache::Face> FontCache::fallbackChain(const std::string& primary, bool bold,
                                                      bool hangul) const {
    FileUtils* files = FileUtils::getInstance();
    std::vector<Face> chain;
    chain.push_back({primary, 0});
    const std::string dejavu = files->fullPathForFilename(bold ? kDejaVuBold : kDejaVu);
    // Compares full paths, so primary should be one, as fontFileForName returns; a short name
    // would list DejaVu twice. With DejaVu as primary the chain has two faces, otherwise three.
    if (primary != dejavu)
        chain.push_back({dejavu, 0});
    const char* cjk =
        hangul ? (bold ? kNotoKoreanBold : kNotoKorean) : (bold ? kNotoChineseBold : kNotoChinese);
    chain.push_back({files->fullPathForFilename(cjk), 0});
    return chain;
}

void FontCache::removeAll() {
    _bmFonts.clear();
    // The fonts are closed before _fontFiles is cleared, because their streams still point into
    // those bytes. _reported is kept, so names already logged stay quiet after a reload.
    for (auto& entry : _ttf)
        TTF_CloseFont(entry.second);
    _ttf.clear();
    _fontFiles.clear();
}

}  // namespace engine
