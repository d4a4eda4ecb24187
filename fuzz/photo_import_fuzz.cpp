// Mutates small picture files and feeds them to the photo import's header reader, decoder and
// card making. Rules checked on every input: nothing crashes or reads out of bounds (run it under
// the sanitizers); a picture is decoded only when its header passed the checks; a decoded
// picture has the header's size (turned by its orientation) and at most the pixel limit; the
// square cut and the card scaling of an accepted picture give the sizes asked for.
//
// Usage: photo_import_fuzz [runs] [seed]. Prints the counts at the end.

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "photos/PhotoCard.h"
#include "photos/PhotoLibrary.h"
#include "photos/PictureHeader.h"

namespace {

std::string encode(int w, int h, bool jpeg) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 37 + (i >> 5));
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    // SDL_image writes to a stream; a growing memory stream is not in SDL2, so use a file.
    char path[] = "/tmp/pawpairs-fuzz-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0)
        close(fd);
    if (jpeg)
        IMG_SaveJPG(s, path, 90);
    else
        IMG_SavePNG(s, path);
    SDL_FreeSurface(s);
    std::string bytes;
    if (FILE* f = std::fopen(path, "rb")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.append(buffer, n);
        std::fclose(f);
    }
    std::remove(path);
    return bytes;
}

std::string exif(int orientation) {
    std::string tiff = std::string("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19);
    tiff += static_cast<char>(orientation);
    tiff += std::string("\0\0\0\0\0\0", 6);
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const size_t length = body.size() + 2;
    return std::string{char(0xFF), char(0xE1), char(length >> 8), char(length & 0xFF)} + body;
}

// A lossless WebP of 24 x 16 (the fixture of the import tests).
const unsigned char kWebp[] = {
    0x52, 0x49, 0x46, 0x46, 0x26, 0x00, 0x00, 0x00, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x4c,
    0x1a, 0x00, 0x00, 0x00, 0x2f, 0x17, 0xc0, 0x03, 0x00, 0x0f, 0x10, 0xf3, 0xbf, 0xff, 0xf3, 0x1f,
    0x0e, 0x84, 0x04, 0x84, 0x07, 0xfe, 0xaf, 0xd5, 0x2d, 0x88, 0xe8, 0x7f, 0x24, 0x33};

// Pieces that mutations write over the input: sizes at and past the limits, markers, tags.
const std::vector<std::string> kPieces = {
    std::string("\x00\x00\x1f\x40\x00\x00\x17\x70", 8),  // 8000 x 6000
    std::string("\x7f\xff\xff\xff", 4),
    std::string("\xff\xff", 2),
    std::string("\x00\x00", 2),
    std::string("\xff\xc0\x00\x11\x08\xff\xff\xff\xff", 9),  // a JPEG frame of 65535 x 65535
    std::string("\xff\xd9", 2),
    std::string("\xff\xe1\x00\x02", 4),
    std::string("\xff\xda", 2),
    "IHDR",
    "IDAT",
    "VP8X",
    "Exif",
    std::string("\x01\x12\x00\x03", 4),
};

}  // namespace

int main(int argc, char** argv) {
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 27;
    std::mt19937 random(seed);

    const std::string jpeg = encode(20, 12, true);
    std::vector<std::string> seeds = {
        encode(12, 20, false), jpeg,
        std::string(reinterpret_cast<const char*>(kWebp), sizeof(kWebp))};
    for (int o : {3, 6, 8})
        seeds.push_back(jpeg.substr(0, 2) + exif(o) + jpeg.substr(2));

    std::map<PhotoError, long> counts;
    long broken = 0;
    for (long run = 0; run < runs; ++run) {
        std::string input = seeds[random() % seeds.size()];
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits && !input.empty(); ++e) {
            const size_t at = random() % input.size();
            switch (random() % 5) {
                case 0:
                    input[at] = static_cast<char>(input[at] ^ (1 << (random() % 8)));
                    break;
                case 1:
                    input.resize(at);  // cut short
                    break;
                case 2: {
                    const std::string& piece = kPieces[random() % kPieces.size()];
                    input.replace(at, std::min(piece.size(), input.size() - at), piece);
                    break;
                }
                case 3:
                    input.insert(at, std::string(1 + random() % 16, static_cast<char>(random())));
                    break;
                default:
                    input.erase(at, 1 + random() % 8);
                    break;
            }
        }

        const PictureHeader header = readPictureHeader(input);
        PhotoError error = PhotoError::None;
        const RgbaImage picture = decodePhoto(input, error);
        ++counts[error];
        if (error != PhotoError::None)
            continue;
        const bool turned = header.orientation >= 5;
        const long long pixels = static_cast<long long>(picture.width) * picture.height;
        if (checkPhotoHeader(input) != PhotoError::None ||
            picture.width != (turned ? header.height : header.width) ||
            picture.height != (turned ? header.width : header.height) || pixels > kMaxPhotoPixels ||
            picture.pixels.size() != static_cast<size_t>(pixels) * 4) {
            std::fprintf(stderr,
                         "run %ld: a picture of %d x %d decoded against a header of %d x %d\n", run,
                         picture.width, picture.height, header.width, header.height);
            ++broken;
            break;
        }
        // The two smallest classes: the card making is checked without dominating the runs.
        const RgbaImage square = cropSquare(picture, {static_cast<int>(random() % 41) - 20, 0});
        const CardSize card = photoCardSize(kPhotoCardClasses[random() % 2].scale);
        const int side = photoSquareSide(card);
        const RgbaImage face = framePhotoCard(scalePhoto(square, side, side), card);
        if (square.width != square.height || face.width != card.width ||
            face.height != card.height) {
            std::fprintf(stderr, "run %ld: a card of %d x %d instead of %d x %d\n", run, face.width,
                         face.height, card.width, card.height);
            ++broken;
            break;
        }
    }
    std::printf("photo_import_fuzz: %ld runs, seed %u\n", runs, seed);
    for (const auto& [error, count] : counts)
        std::printf("  %-40s %ld\n",
                    error == PhotoError::None ? "accepted" : photoErrorMessage(error), count);
    return broken == 0 ? 0 : 1;
}
