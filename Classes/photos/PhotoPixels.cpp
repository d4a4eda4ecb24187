/*
 * Turns, cuts and resizes RGBA pictures held in memory. Each operation leaves its source untouched
 * and returns a new picture, so nothing is shared between calls. Crop offsets count pixels of the
 * picture passed in, so a photo has to be turned upright before its square is cut, or the offset
 * would refer to the stored layout. scalePhoto picks between two resamplers: an area mean for
 * shrinking and a four-pixel blend for growing. Both weight colours by alpha.
 */
#include "photos/PhotoPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Works backwards: for each target pixel it finds the stored pixel that belongs there, so no
// target is left unfilled. Orientations 5 to 8 swap the sides. With orientation 6 a stored 4 x 3
// picture becomes 3 x 4, and target (0, 0) reads stored (0, 2), the bottom left corner, which is a
// quarter turn clockwise.
RgbaImage applyOrientation(const RgbaImage& in, int orientation) {
    if (orientation < 2 || orientation > 8)
        return in;
    const int w = in.width;
    const int h = in.height;
    const bool swapped = orientation >= 5;
    RgbaImage out(swapped ? h : w, swapped ? w : h);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int sx = x;
            int sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y;
                    sy = x;
                    break;
                case 6:
                    sx = y;
                    sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y;
                    sy = x;
                    break;
                default:
                    break;
            }
            std::memcpy(out.at(x, y), in.at(sx, sy), 4);
        }
    }
    return out;
}

// Along the shorter side both bounds are 0, so an offset there has no effect. When the spare
// length is odd, the extra pixel lies to the right or below: a 5 x 4 picture has spareX 0 and
// allows x from 0 to 1.
CropOffset clampCropOffset(int width, int height, CropOffset offset) {
    const int side = std::min(width, height);
    const int spareX = (width - side) / 2;
    const int spareY = (height - side) / 2;
    // The square's left edge is spareX + offset.x and must stay within 0 .. width - side.
    offset.x = std::clamp(offset.x, -spareX, width - side - spareX);
    offset.y = std::clamp(offset.y, -spareY, height - side - spareY);
    return offset;
}

// For a 10 x 6 picture and offset x = 5, the side is 6 and the offset is clamped to 2, so left is
// 4 and columns 4 to 9 are copied. The clamp must come before the copy, because memcpy takes whole
// rows and would otherwise read outside the picture.
RgbaImage cropSquare(const RgbaImage& picture, CropOffset offset) {
    const int side = std::min(picture.width, picture.height);
    offset = clampCropOffset(picture.width, picture.height, offset);
    const int left = (picture.width - side) / 2 + offset.x;
    const int top = (picture.height - side) / 2 + offset.y;
    RgbaImage out(side, side);
    for (int y = 0; y < side; ++y)
        std::memcpy(out.at(0, y), picture.at(left, top + y), static_cast<size_t>(side) * 4);
    return out;
}

namespace {

// For one axis: the source span [begin, end) in source pixels that target pixel i covers.
struct Span {
    int first;
    int last;  // inclusive
    double begin;
    double end;
};

// Going from 5 pixels to 2 the step is 2.5: target 0 covers [0, 2.5) with pixels 0 to 2, target 1
// covers [2.5, 5) with pixels 2 to 4. Pixel 2 is in both spans and counts half in each.
// targetLength must be above 0.
std::vector<Span> spans(int sourceLength, int targetLength) {
    std::vector<Span> out(static_cast<size_t>(targetLength));
    const double step = static_cast<double>(sourceLength) / targetLength;
    for (int i = 0; i < targetLength; ++i) {
        const double begin = i * step;
        const double end = std::min(static_cast<double>(sourceLength), (i + 1) * step);
        const int first = static_cast<int>(std::floor(begin));
        // The end is exclusive, so an end of exactly 3.0 gives 2 as the last pixel. The limits
        // here and below keep at least one pixel in the span and keep rounding from reaching past
        // the source.
        const int last = std::max(first, static_cast<int>(std::ceil(end)) - 1);
        out[static_cast<size_t>(i)] = {first, std::min(last, sourceLength - 1), begin, end};
    }
    return out;
}

// Length of the overlap between the span and the pixel's own [pixel, pixel + 1), from 0 to 1. For
// the span [0, 2.5), pixel 2 gives 0.5.
double coverage(const Span& s, int pixel) {
    return std::max(0.0,
                    std::min(s.end, pixel + 1.0) - std::max(s.begin, static_cast<double>(pixel)));
}

}  // namespace

RgbaImage scaleByArea(const RgbaImage& source, int width, int height) {
    RgbaImage out(width, height);
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0)
        return out;
    const std::vector<Span> xs = spans(source.width, width);
    const std::vector<Span> ys = spans(source.height, height);
    for (int ty = 0; ty < height; ++ty) {
        const Span& sy = ys[static_cast<size_t>(ty)];
        for (int tx = 0; tx < width; ++tx) {
            const Span& sx = xs[static_cast<size_t>(tx)];
            double r = 0, g = 0, b = 0, a = 0, area = 0;
            for (int y = sy.first; y <= sy.last; ++y) {
                const double wy = coverage(sy, y);
                for (int x = sx.first; x <= sx.last; ++x) {
                    const double wgt = wy * coverage(sx, x);
                    const uint8_t* p = source.at(x, y);
                    // Weighting by alpha keeps the colour of transparent pixels out of the mean.
                    // An opaque red pixel and a fully transparent one with equal coverage give
                    // pure red at alpha 128, not a darker red.
                    const double alpha = p[3] * wgt;
                    r += p[0] * alpha;
                    g += p[1] * alpha;
                    b += p[2] * alpha;
                    a += alpha;
                    area += wgt;
                }
            }
            uint8_t* q = out.at(tx, ty);
            // With no alpha at all the colour stays at the zeros the picture was created with,
            // which also avoids dividing by 0.
            if (a > 0) {
                q[0] = static_cast<uint8_t>(std::lround(r / a));
                q[1] = static_cast<uint8_t>(std::lround(g / a));
                q[2] = static_cast<uint8_t>(std::lround(b / a));
            }
            q[3] = static_cast<uint8_t>(std::lround(area > 0 ? a / area : 0));
        }
    }
    return out;
}

namespace {

// Needs a source and target with sides above 0, which scalePhoto checks before calling.
RgbaImage scaleBilinear(const RgbaImage& source, int width, int height) {
    RgbaImage out(width, height);
    const double sx = static_cast<double>(source.width) / width;
    const double sy = static_cast<double>(source.height) / height;
    for (int y = 0; y < height; ++y) {
        // Maps pixel centre to pixel centre. Growing 2 rows to 4 gives -0.25, 0.25, 0.75 and 1.25,
        // clamped to 0 and 1 at the ends, so the border rows repeat instead of reading outside.
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, source.height - 1.0);
        const int y0 = static_cast<int>(fy);
        const int y1 = std::min(y0 + 1, source.height - 1);
        const double wy = fy - y0;
        for (int x = 0; x < width; ++x) {
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, source.width - 1.0);
            const int x0 = static_cast<int>(fx);
            const int x1 = std::min(x0 + 1, source.width - 1);
            const double wx = fx - x0;
            const uint8_t* p[4] = {source.at(x0, y0), source.at(x1, y0), source.at(x0, y1),
                                   source.at(x1, y1)};
            // The four weights add up to 1, so the weighted alpha sum is already the result's
            // alpha and needs no division by an area.
            const double w[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
            double a = 0;
            for (int i = 0; i < 4; ++i)
                a += p[i][3] * w[i];
            uint8_t* q = out.at(x, y);
            for (int c = 0; c < 3 && a > 0; ++c) {
                double v = 0;
                for (int i = 0; i < 4; ++i)
                    v += p[i][c] * p[i][3] * w[i];
                q[c] = static_cast<uint8_t>(std::lround(v / a));
            }
            q[3] = static_cast<uint8_t>(std::lround(a));
        }
    }
    return out;
}

}  // namespace

RgbaImage scalePhoto(const RgbaImage& source, int width, int height) {
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0)
        return RgbaImage(std::max(0, width), std::max(0, height));
    // Area averaging is used only when neither side grows; at equal size each pixel simply covers
    // itself. If one side grows and the other shrinks, both go through the bilinear path.
    if (width <= source.width && height <= source.height)
        return scaleByArea(source, width, height);
    return scaleBilinear(source, width, height);
}
