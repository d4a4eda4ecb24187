#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An RGBA picture in memory, 4 bytes a pixel (red, green, blue, alpha), rows top to bottom.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const {
        return &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

// The picture as it is meant to be seen under EXIF orientation 1 to 8 (other values: as stored).
RgbaImage applyOrientation(const RgbaImage& stored, int orientation);

// Where the square cut sits: the offset of its centre from the picture's centre, in pixels of the
// picture, along the picture's longer side. It is clamped so the square stays inside.
struct CropOffset {
    int x = 0;
    int y = 0;
};

// The largest square of the picture, centred and moved by the offset (clamped).
RgbaImage cropSquare(const RgbaImage& picture, CropOffset offset);

// The offset clamped to what cropSquare can honour for a picture of that size.
CropOffset clampCropOffset(int width, int height, CropOffset offset);

// Scales to width x height by area averaging: each target pixel is the mean of the source area it
// covers, weighted by coverage, with colours weighted by alpha.
RgbaImage scaleByArea(const RgbaImage& source, int width, int height);

// Scales to width x height: area averaging when the picture shrinks, bilinear interpolation
// between pixel centres when it grows (so a small photo is smooth, not blocky).
RgbaImage scalePhoto(const RgbaImage& source, int width, int height);
