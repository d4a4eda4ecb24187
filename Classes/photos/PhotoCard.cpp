/*
 * Draws a card face pixel by pixel from signed distances to rounded rectangles, which gives smooth
 * edges at every size. Each pixel is built from back to front: shadow, rim colour, cream, photo.
 * All measures are master pixels multiplied by the ratio of the card's width to the master width,
 * and photoSquareSide() uses that same ratio, so a photo scaled to its result fits the frame.
 */
#include "photos/PhotoCard.h"

#include <algorithm>
#include <cmath>

namespace {

// Master geometry of the packaged card faces.
constexpr double kBoxLeft = 7, kBoxTop = 5, kBoxRight = 293, kBoxBottom = 305;
constexpr double kRadius = 34, kRim = 6;

// Signed distance from (x, y) to a rounded rectangle (negative inside).
double roundedBoxDistance(double x, double y, double left, double top, double right, double bottom,
                          double radius) {
    // The box is shrunk by the radius to a core rectangle, the distance to that core is measured,
    // and the radius is taken off again. At the middle of the right edge qx equals the radius, so
    // the result is 0.
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    const double hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

// Coverage of a pixel by a shape from its signed distance in pixels.
double cover(double distance) {
    // The edge is one pixel wide: a distance of 0 covers half, 0.5 outside covers nothing and 0.5
    // inside covers all.
    return std::clamp(0.5 - distance, 0.0, 1.0);
}

// Source-over blending on colours that are not premultiplied, hence the division by the resulting
// alpha; the early return keeps that from being a division by zero.
void blendOver(uint8_t* dst, const uint8_t rgb[3], double alpha) {
    const double da = dst[3] / 255.0;
    const double oa = alpha + da * (1 - alpha);
    if (oa <= 0)
        return;
    for (int c = 0; c < 3; ++c)
        dst[c] =
            static_cast<uint8_t>(std::lround((rgb[c] * alpha + dst[c] * da * (1 - alpha)) / oa));
    dst[3] = static_cast<uint8_t>(std::lround(oa * 255));
}

}  // namespace

CardSize photoCardSize(float scale) {
    return {std::max(1, static_cast<int>(std::lround(kCardMasterWidth * scale))),
            std::max(1, static_cast<int>(std::lround(kCardMasterHeight * scale)))};
}

// At full master size this is 293 - 7 - 12 = 274. The lower bound of 1 keeps tiny cards from
// asking for an empty photo.
int photoSquareSide(CardSize card) {
    const double k = static_cast<double>(card.width) / kCardMasterWidth;
    return std::max(1, static_cast<int>(std::lround((kBoxRight - kBoxLeft - 2 * kRim) * k)));
}

RgbaImage framePhotoCard(const RgbaImage& photo, CardSize card) {
    const double k = static_cast<double>(card.width) / kCardMasterWidth;
    const double left = kBoxLeft * k, top = kBoxTop * k, right = kBoxRight * k,
                 bottom = kBoxBottom * k;
    const double radius = kRadius * k, rim = kRim * k;
    const double shadowDrop = 3 * k, shadowSoft = std::max(1.0, 3.5 * k);
    const uint8_t shadowRgb[3] = {40, 20, 10};
    const int side = photoSquareSide(card);
    const int photoLeft = static_cast<int>(std::lround((left + rim)));
    // The inner area is taller than the square: at master size the photo starts at 155 - 137 = 18
    // while the rim ends at 11, leaving 7 pixels of cream above and below.
    const int photoTop = static_cast<int>(std::lround((top + bottom) / 2 - side / 2.0));

    RgbaImage out(card.width, card.height);
    for (int y = 0; y < card.height; ++y) {
        for (int x = 0; x < card.width; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            uint8_t* dst = out.at(x, y);
            // Sampling higher by the drop moves the shadow lower by the same amount.
            const double shadow =
                roundedBoxDistance(px, py - shadowDrop, left, top, right, bottom, radius);
            blendOver(dst, shadowRgb,
                      120.0 / 255 * std::clamp(0.5 - shadow / shadowSoft, 0.0, 1.0));
            blendOver(dst, kPhotoRim,
                      cover(roundedBoxDistance(px, py, left, top, right, bottom, radius)));
            // Inset and radius shrink by the same rim width, so the rim stays equally thick around
            // the corners.
            const double inner = cover(roundedBoxDistance(px, py, left + rim, top + rim,
                                                          right - rim, bottom - rim, radius - rim));
            if (inner <= 0)
                continue;
            blendOver(dst, kPhotoCream, inner);
            const int sx = x - photoLeft, sy = y - photoTop;
            // A photo smaller than the square leaves cream showing, and a larger one is cut off at
            // the card's edge.
            if (sx >= 0 && sy >= 0 && sx < photo.width && sy < photo.height) {
                const uint8_t* p = photo.at(sx, sy);
                blendOver(dst, p, inner * p[3] / 255.0);
            }
        }
    }
    return out;
}
