#pragma once

#include <array>

#include "photos/PhotoPixels.h"

// The resolution classes the game's art comes in, with the art scale of each (design height over
// the 2048-pixel master). A card face is 300 x 316 master pixels.
struct PhotoCardClass {
    const char* directory;
    float scale;
};

constexpr std::array<PhotoCardClass, 5> kPhotoCardClasses = {{
    {"d1", 0.234375f},
    {"d2", 0.46875f},
    {"d3", 0.5f},
    {"d4", 0.703125f},
    {"d5", 0.9375f},
}};

constexpr int kCardMasterWidth = 300;
constexpr int kCardMasterHeight = 316;
constexpr int kPhotoThumbnailSide = 128;

struct CardSize {
    int width;
    int height;
};

// The card size of one art scale: the master size scaled and rounded, like the packaged faces.
CardSize photoCardSize(float scale);

// The side of the photo square inside the frame of a card of that size.
int photoSquareSide(CardSize card);

// A card face of the given size: the house card (rounded body with a rim, soft shadow) with the
// square photo filling the card's inner width, centred, clipped to the inner rounded corners.
// The photo is expected at photoSquareSide(card) pixels.
RgbaImage framePhotoCard(const RgbaImage& photo, CardSize card);

// The rim colour of the photo cards, also the colour of the set's back.
constexpr uint8_t kPhotoRim[3] = {176, 118, 72};
constexpr uint8_t kPhotoCream[3] = {255, 251, 242};
