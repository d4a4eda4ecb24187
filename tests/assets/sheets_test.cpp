// Checks the generated sprite sheets and particle descriptions under Resources/: every frame
// lies inside its atlas, atlases have the size their property list claims, frames do not
// overlap, every resolution holds the same frames at its own scale, and every card set has a
// back and at least 15 faces of the back's size.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "photos/MyPetsSet.h"
#include "photos/PhotoCard.h"

namespace fs = std::filesystem;

namespace {

// The order matters: kArtScale is indexed in step with this list, and index 4, d5, is the
// reference the scale test compares the others against.
const char* const kResolutions[] = {"d1", "d2", "d3", "d4", "d5"};
// Only ratios to the last entry are used. d1 against d5 is 0.234375 / 0.9375 = 0.25, d2 is 0.5, d3
// about 0.533 and d4 0.75.
const double kArtScale[] = {0.234375, 0.46875, 0.5, 0.703125, 0.9375};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// One packed picture. The test of atlas bounds requires sourceColorRect to be as large as frame
// and to fit inside sourceW by sourceH, so a 30 pixel wide frame cut from a 36 pixel picture may
// have sourceColorRect.x from 0 to 6.
struct Frame {
    std::string name;
    // Position in the atlas. Width and height are those of the upright picture, so a rotated frame
    // covers h by w atlas pixels.
    Rect frame;
    bool rotated = false;
    Rect sourceColorRect;
    int sourceW = 0, sourceH = 0;
};

// Result of readSheet. An error does not imply that frames is empty: after a bad size or a bad
// frame entry the remaining entries are still collected.
struct Sheet {
    std::vector<Frame> frames;  // in file order
    std::string texture;
    int width = 0, height = 0;
    std::string error;  // empty when the file parsed
};

fs::path resourceRoot() {
    return fs::path(PAWPAIRS_SOURCE_DIR) / "Resources";
}

// Width and height from a PNG's IHDR chunk; nullopt when the file is not a PNG.
std::optional<std::pair<uint32_t, uint32_t>> pngSize(const fs::path& path) {
    // Binary mode keeps the bytes as stored; the signature contains line-end characters that a
    // text-mode read may translate on some platforms.
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just past the height: 8 of signature, 4 of chunk length, 4 of chunk type at
    // offset 12, then width at 16 and height at 20. A shorter file fails the read and gives
    // nullopt.
    unsigned char b[24];
    if (!in.read(reinterpret_cast<char*>(b), sizeof b))
        return std::nullopt;
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, b) || std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR") {
        return std::nullopt;
    }
    // PNG stores integers with the highest byte first, so 00 00 04 00 is 1024. Each byte is
    // widened to uint32_t before the shift, because shifting a promoted int by 24 could run into
    // its sign bit.
    auto be32 = [](const unsigned char* p) {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
               uint32_t(p[3]);
    };
    return std::make_pair(be32(b + 16), be32(b + 20));
}

// The value element that follows <key>name</key> in a plist dict, or an empty node.
pugi::xml_node dictValue(pugi::xml_node dict, const char* name) {
    // A plist dict is a flat run of alternating key and value elements, so the value is the key's
    // next sibling. The parser drops whitespace-only text and comments by default, which keeps the
    // two adjacent. The first key with a matching name wins.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key")) {
        if (std::string(k.text().get()) == name)
            return k.next_sibling();
    }
    // Empty pugixml nodes can be chained: child() on one gives another empty node and text().get()
    // gives "". Callers can therefore parse a missing value directly and see the parse fail.
    return {};
}

// Reads text such as "{{2,2},{30,40}}" into x=2, y=2, w=30, h=40. It succeeds only when all four
// numbers are read; on failure r may already hold the first of them. A space between "}," and "{"
// stops the match after two numbers.
bool parseRect(const char* text, Rect& r) {
    return std::sscanf(text, "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h) == 4;
}

// Same approach for a pair: "{512,256}" gives w=512 and h=256.
bool parseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "{%d,%d}", &w, &h) == 2;
}

// Turns a sprite sheet plist into a Sheet without throwing on bad content; problems go into
// Sheet::error. An unreadable file or a missing section returns at once, while later problems are
// noted and reading goes on, so error names the last one found.
Sheet readSheet(const fs::path& path) {
    Sheet sheet;
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) {
        sheet.error = "not a readable property list";
        return sheet;
    }
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frames = dictValue(root, "frames");
    pugi::xml_node meta = dictValue(root, "metadata");
    if (!frames || !meta) {
        sheet.error = "missing frames or metadata";
        return sheet;
    }
    sheet.texture = dictValue(meta, "textureFileName").text().get();
    if (!parseSize(dictValue(meta, "size").text().get(), sheet.width, sheet.height)) {
        sheet.error = "metadata size unreadable";
    }
    // Walks the dict itself rather than looking names up, which keeps the file order that the
    // comparison between resolutions relies on.
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node d = k.next_sibling();
        Frame f;
        f.name = k.text().get();
        // The chain stops at the first field that fails, leaving the later ones at their zero
        // defaults. offset only has to be present; its value is not parsed.
        bool ok = parseRect(dictValue(d, "frame").text().get(), f.frame) &&
                  parseRect(dictValue(d, "sourceColorRect").text().get(), f.sourceColorRect) &&
                  parseSize(dictValue(d, "sourceSize").text().get(), f.sourceW, f.sourceH) &&
                  dictValue(d, "offset");
        // Plist booleans are elements, <true/> or <false/>, so the element name is the value. A
        // missing key has an empty name and counts as not rotated.
        f.rotated = std::string(dictValue(d, "rotated").name()) == "true";
        if (!ok)
            sheet.error = "frame " + f.name + " lacks frame, offset, sourceColorRect or sourceSize";
        sheet.frames.push_back(f);
    }
    return sheet;
}

std::vector<std::string> sheetNames(const fs::path& dir) {
    std::vector<std::string> names;
    // directory_iterator would throw on a missing directory. Returning no names instead lets
    // EveryResolutionHoldsTheSameSheets report the missing resolution as a plain mismatch.
    if (!fs::is_directory(dir))
        return names;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == ".plist")
            names.push_back(e.path().stem().string());
    }
    // Directory order is unspecified, so lists from different resolutions can be compared element
    // by element only after sorting.
    std::sort(names.begin(), names.end());
    return names;
}

class SheetsTest : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so a checkout without generated
    // assets reports skipped tests instead of failures.
    void SetUp() override {
        if (!fs::is_directory(resourceRoot())) {
            GTEST_SKIP() << "Resources/ does not exist: run scripts/assets first";
        }
    }
};

TEST_F(SheetsTest, EveryResolutionHoldsTheSameSheets) {
    const auto reference = sheetNames(resourceRoot() / "d5" / "sheets");
    // Without this check, empty sheet directories everywhere would compare equal and pass.
    ASSERT_FALSE(reference.empty()) << "no sheets in d5";
    for (const char* res : kResolutions) {
        EXPECT_EQ(sheetNames(resourceRoot() / res / "sheets"), reference) << res;
    }
}

TEST_F(SheetsTest, FramesLieInsideTheirAtlasWhichHasTheClaimedSize) {
    for (const char* res : kResolutions) {
        const fs::path dir = resourceRoot() / res / "sheets";
        for (const auto& name : sheetNames(dir)) {
            SCOPED_TRACE(std::string(res) + "/sheets/" + name + ".plist");
            const Sheet sheet = readSheet(dir / (name + ".plist"));
            // The ASSERTs guard what follows: numbers from a sheet that did not parse, or the size
            // of an absent PNG, mean nothing. They end the whole test, whereas the EXPECTs below
            // let the remaining frames be reported.
            ASSERT_EQ(sheet.error, "");
            ASSERT_FALSE(sheet.frames.empty());
            const auto size = pngSize(dir / sheet.texture);
            ASSERT_TRUE(size) << "atlas " << sheet.texture << " missing or not a PNG";
            EXPECT_EQ(int(size->first), sheet.width);
            EXPECT_EQ(int(size->second), sheet.height);
            for (const Frame& f : sheet.frames) {
                // Footprint in the atlas: a rotated 30 by 50 picture takes up 50 by 30 pixels
                // there.
                const int w = f.rotated ? f.frame.h : f.frame.w;
                const int h = f.rotated ? f.frame.w : f.frame.h;
                EXPECT_TRUE(f.frame.x >= 0 && f.frame.y >= 0 && w > 0 && h > 0 &&
                            f.frame.x + w <= sheet.width && f.frame.y + h <= sheet.height)
                    << f.name << " outside the atlas";
                const Rect& s = f.sourceColorRect;
                // The source rectangle describes the upright picture, so it is compared with the
                // frame's stored size and not with the swapped w and h.
                EXPECT_TRUE(s.x >= 0 && s.y >= 0 && s.x + s.w <= f.sourceW &&
                            s.y + s.h <= f.sourceH && s.w == f.frame.w && s.h == f.frame.h)
                    << f.name << " has a source rectangle that does not match its frame";
            }
        }
    }
}

TEST_F(SheetsTest, FramesOfOneAtlasDoNotOverlap) {
    for (const char* res : kResolutions) {
        const fs::path dir = resourceRoot() / res / "sheets";
        for (const auto& name : sheetNames(dir)) {
            const Sheet sheet = readSheet(dir / (name + ".plist"));
            for (size_t i = 0; i < sheet.frames.size(); ++i) {
                // Starting at i + 1 compares each pair once and never a frame with itself.
                for (size_t j = i + 1; j < sheet.frames.size(); ++j) {
                    const Rect& a = sheet.frames[i].frame;
                    const Rect& b = sheet.frames[j].frame;
                    const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y ||
                                       b.y + b.h <= a.y;
                    EXPECT_TRUE(apart) << res << "/" << name << ": " << sheet.frames[i].name
                                       << " overlaps " << sheet.frames[j].name;
                }
            }
        }
    }
}

// All sheets of a resolution share one frame cache, so a name may appear in one sheet only.
TEST_F(SheetsTest, FrameNamesAreUniqueAcrossSheets) {
    for (const char* res : kResolutions) {
        const fs::path dir = resourceRoot() / res / "sheets";
        // Created anew for each resolution, since the same names are expected to recur from one
        // resolution to the next.
        std::map<std::string, std::string> owner;
        for (const auto& name : sheetNames(dir)) {
            for (const Frame& f : readSheet(dir / (name + ".plist")).frames) {
                // emplace leaves an existing entry alone, so on a duplicate it->second still names
                // the sheet that claimed the frame first. A name repeated within one sheet fails
                // too.
                auto [it, fresh] = owner.emplace(f.name, name);
                EXPECT_TRUE(fresh)
                    << res << ": frame " << f.name << " in both " << it->second << " and " << name;
            }
        }
    }
}

// Each resolution holds the same frames in the same order, drawn at its own art scale.
TEST_F(SheetsTest, ResolutionsHoldTheSameFramesAtTheirScale) {
    const fs::path d5 = resourceRoot() / "d5" / "sheets";
    for (const auto& name : sheetNames(d5)) {
        const Sheet big = readSheet(d5 / (name + ".plist"));
        // Stops before index 4, which is d5 itself.
        for (int r = 0; r < 4; ++r) {
            const Sheet small =
                readSheet(resourceRoot() / kResolutions[r] / "sheets" / (name + ".plist"));
            // Must be an ASSERT: the loop below uses one index for both frame lists.
            ASSERT_EQ(small.frames.size(), big.frames.size()) << kResolutions[r] << "/" << name;
            // For d1 this is 0.25, so a picture 200 pixels wide in d5 must be 48 to 52 pixels wide
            // there; the two pixels of slack absorb rounding.
            const double k = kArtScale[r] / kArtScale[4];
            for (size_t i = 0; i < big.frames.size(); ++i) {
                const Frame& a = small.frames[i];
                const Frame& b = big.frames[i];
                EXPECT_EQ(a.name, b.name) << kResolutions[r] << "/" << name << " frame " << i;
                // Pictures keep their size; how much transparent border is cut off varies.
                EXPECT_LE(std::abs(a.sourceW - b.sourceW * k), 2.0)
                    << kResolutions[r] << "/" << a.name;
                EXPECT_LE(std::abs(a.sourceH - b.sourceH * k), 2.0)
                    << kResolutions[r] << "/" << a.name;
            }
        }
    }
}

// Atlases hold no transparent border around their pictures: a frame packed without its border
// (smaller than its picture) has ink within a pixel of each of its edges (a pixel is kept when
// the cut would leave the picture off its whole-pixel centre).
TEST_F(SheetsTest, TrimmedFramesHaveInkAtTheirEdges) {
    int trimmed = 0;
    for (const char* res : {"d1", "d4"}) {
        const fs::path dir = resourceRoot() / res / "sheets";
        for (const auto& name : sheetNames(dir)) {
            const Sheet sheet = readSheet(dir / (name + ".plist"));
            SDL_Surface* raw = IMG_Load((dir / sheet.texture).string().c_str());
            ASSERT_NE(raw, nullptr) << sheet.texture;
            // RGBA32 means the bytes R, G, B, A in memory on either byte order, which is what lets
            // the alpha helper read offset 3 of each pixel. The loaded surface may have another
            // format, such as a palette.
            SDL_Surface* atlas = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
            ASSERT_NE(atlas, nullptr);
            // Rows are pitch bytes apart, which can be more than four times the width. Any nonzero
            // alpha counts as ink.
            auto alpha = [&](int x, int y) {
                return static_cast<const uint8_t*>(atlas->pixels)[y * atlas->pitch + x * 4 + 3];
            };
            for (const Frame& f : sheet.frames) {
                // A frame as large as its picture had nothing cut off, so transparent edges are
                // allowed there.
                if (f.frame.w == f.sourceW && f.frame.h == f.sourceH)
                    continue;
                ++trimmed;
                const Rect& r = f.frame;
                auto inkInColumns = [&](int x0, int x1) {
                    for (int x = x0; x <= x1; ++x)
                        for (int y = r.y; y < r.y + r.h; ++y)
                            if (alpha(x, y))
                                return true;
                    return false;
                };
                auto inkInRows = [&](int y0, int y1) {
                    for (int y = y0; y <= y1; ++y)
                        for (int x = r.x; x < r.x + r.w; ++x)
                            if (alpha(x, y))
                                return true;
                    return false;
                };
                const std::string where = std::string(res) + "/" + name + ": " + f.name;
                // Each edge is searched two pixels deep. With r.x = 10 and r.w = 30 the left check
                // covers columns 10 and 11, the right one 38 and 39. The min and max keep a frame
                // one pixel wide or high from being searched outside itself.
                EXPECT_TRUE(inkInColumns(r.x, std::min(r.x + 1, r.x + r.w - 1))) << where;
                EXPECT_TRUE(inkInColumns(std::max(r.x, r.x + r.w - 2), r.x + r.w - 1)) << where;
                EXPECT_TRUE(inkInRows(r.y, std::min(r.y + 1, r.y + r.h - 1))) << where;
                EXPECT_TRUE(inkInRows(std::max(r.y, r.y + r.h - 2), r.y + r.h - 1)) << where;
                // An even difference keeps the centre on whole pixels: cutting 36 to 30 can take 3
                // from each side, while cutting to 31 would leave half a pixel.
                EXPECT_EQ((f.sourceW - r.w) % 2, 0) << where;
                EXPECT_EQ((f.sourceH - r.h) % 2, 0) << where;
            }
            SDL_FreeSurface(atlas);
        }
    }
    // Keeps the test from passing merely because every frame was skipped above.
    EXPECT_GT(trimmed, 0) << "no frame was packed without its transparent border";
}

TEST_F(SheetsTest, EveryCardSetHasABackAndFifteenFacesOfItsSize) {
    int setsSeen = 0;
    for (const char* res : kResolutions) {
        const fs::path dir = resourceRoot() / res / "sheets";
        for (const auto& name : sheetNames(dir)) {
            // rfind with position 0 is a prefix test. set_sheet shares the prefix but is not
            // treated as a card set.
            if (name.rfind("set", 0) != 0 || name == "set_sheet")
                continue;
            const std::string id = name.substr(3);
            ASSERT_FALSE(id.empty());
            // The digits-only check comes before std::stoi below, which would throw on text
            // without a leading number.
            ASSERT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << name;
            const Sheet sheet = readSheet(dir / (name + ".plist"));
            // Sheet set12 must contain the frame top12; every other frame in it counts as a face.
            const std::string back = "top" + id;
            // Points into sheet.frames, which is const and outlives each use, so the address stays
            // valid.
            const Frame* backFrame = nullptr;
            int faces = 0;
            for (const Frame& f : sheet.frames) {
                if (f.name == back) {
                    backFrame = &f;
                } else {
                    ++faces;
                }
            }
            ASSERT_NE(backFrame, nullptr) << res << "/" << name << " has no " << back;
            if (std::stoi(id) == kMyPetsSetId) {
                // The player's photos are its faces, made in the game at the back's size.
                EXPECT_EQ(faces, 0) << res << "/" << name;
                // Finds the photo class for this resolution by directory name; its scale gives the
                // card size the game will use, and the packed back must match it exactly.
                const auto cls = std::find_if(
                    kPhotoCardClasses.begin(), kPhotoCardClasses.end(),
                    [&](const PhotoCardClass& c) { return std::string(c.directory) == res; });
                ASSERT_NE(cls, kPhotoCardClasses.end()) << res;
                const CardSize photo = photoCardSize(cls->scale);
                EXPECT_EQ(backFrame->frame.w, photo.width) << res;
                EXPECT_EQ(backFrame->frame.h, photo.height) << res;
            } else {
                EXPECT_GE(faces, 15) << res << "/" << name;
            }
            for (const Frame& f : sheet.frames) {
                EXPECT_EQ(f.frame.w, backFrame->frame.w) << res << "/" << f.name;
                EXPECT_EQ(f.frame.h, backFrame->frame.h) << res << "/" << f.name;
            }
            ++setsSeen;
        }
    }
    // Counts sets over all resolutions together, so 60 is the minimum. The even spread over them
    // follows from EveryResolutionHoldsTheSameSheets.
    EXPECT_GE(setsSeen, 12 * 5) << "at least 12 card sets in every resolution";
}

TEST_F(SheetsTest, ParticleDescriptionsHaveTheEmitterKeysAndTheirTexture) {
    const char* const required[] = {"maxParticles",
                                    "angle",
                                    "angleVariance",
                                    "duration",
                                    "blendFuncSource",
                                    "blendFuncDestination",
                                    "startColorRed",
                                    "startColorGreen",
                                    "startColorBlue",
                                    "startColorAlpha",
                                    "finishColorRed",
                                    "finishColorGreen",
                                    "finishColorBlue",
                                    "finishColorAlpha",
                                    "startParticleSize",
                                    "startParticleSizeVariance",
                                    "finishParticleSize",
                                    "sourcePositionVariancex",
                                    "sourcePositionVariancey",
                                    "emitterType",
                                    "gravityx",
                                    "gravityy",
                                    "speed",
                                    "speedVariance",
                                    "radialAcceleration",
                                    "tangentialAcceleration",
                                    "maxRadius",
                                    "minRadius",
                                    "rotatePerSecond",
                                    "particleLifespan",
                                    "particleLifespanVariance",
                                    "rotationStart",
                                    "rotationEnd",
                                    "textureFileName"};
    for (const char* res : kResolutions) {
        for (const char* effect : {"pa_win", "pa_star", "pa_energy", "pa_buy"}) {
            SCOPED_TRACE(std::string(res) + "/particles/" + effect);
            const fs::path dir = resourceRoot() / res / "particles";
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_file((dir / (std::string(effect) + ".plist")).c_str()));
            pugi::xml_node dict = doc.child("plist").child("dict");
            for (const char* key : required) {
                // EXPECT rather than ASSERT, so one run lists every missing key.
                EXPECT_TRUE(dictValue(dict, key)) << "missing " << key;
            }
            // The default of -1 keeps a missing emitterType from being read as the valid value 0.
            const int type = dictValue(dict, "emitterType").text().as_int(-1);
            EXPECT_TRUE(type == 0 || type == 1);
            EXPECT_GT(dictValue(dict, "maxParticles").text().as_int(), 0);
            EXPECT_GT(dictValue(dict, "particleLifespan").text().as_double(), 0.0);
            // The texture name is resolved relative to the particles directory, so the PNG has to
            // lie beside the plist of the same resolution.
            EXPECT_TRUE(pngSize(dir / dictValue(dict, "textureFileName").text().get()))
                << "texture missing";
        }
    }
}

}  // namespace
