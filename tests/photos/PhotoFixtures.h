#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "photos/PhotoPixels.h"

// Small pictures made in the test: filled by a function of the pixel position, written as PNG
// or JPEG through SDL_image, read back as bytes.
namespace photofixtures {

struct Rgb {
    uint8_t r, g, b;
};

inline RgbaImage makeImage(int w, int h, const std::function<Rgb(int, int)>& colour) {
    RgbaImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colour(x, y);
            uint8_t* p = image.at(x, y);
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    return image;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Encodes through a temporary file: "png" or "jpg".
inline std::string encode(const RgbaImage& image, const std::string& kind,
                          const std::string& scratch) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.pixels.data()),
                                                        image.width, image.height, 32,
                                                        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (kind == "png")
        IMG_SavePNG(s, scratch.c_str());
    else
        IMG_SaveJPG(s, scratch.c_str(), 95);
    SDL_FreeSurface(s);
    std::string bytes = readBytes(scratch);
    std::remove(scratch.c_str());
    return bytes;
}

// An APP1 "Exif" segment holding only the orientation tag, in either byte order.
inline std::string exifSegment(int orientation, bool littleEndian) {
    auto u16 = [&](uint16_t v) {
        return littleEndian ? std::string{char(v & 0xFF), char(v >> 8)}
                            : std::string{char(v >> 8), char(v & 0xFF)};
    };
    auto u32 = [&](uint32_t v) {
        return littleEndian ? u16(v & 0xFFFF) + u16(v >> 16) : u16(v >> 16) + u16(v & 0xFFFF);
    };
    std::string tiff = std::string(littleEndian ? "II" : "MM") + u16(42) + u32(8);
    tiff += u16(1);                                                     // one entry
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0);  // Orientation, SHORT
    tiff += u32(0);                                                     // no next IFD
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const size_t length = body.size() + 2;
    return std::string{char(0xFF), char(0xE1), char(length >> 8), char(length & 0xFF)} + body;
}

// A JPEG with the EXIF segment placed right after the start-of-image marker.
inline std::string withExif(const std::string& jpeg, int orientation, bool littleEndian) {
    return jpeg.substr(0, 2) + exifSegment(orientation, littleEndian) + jpeg.substr(2);
}

}  // namespace photofixtures
