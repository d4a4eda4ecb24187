#pragma once

#include <cstdint>
#include <string_view>

// What a picture file's header says, read without decoding any pixels: its format, its size as
// stored and, for a JPEG, the EXIF orientation (1 to 8; 1 when absent or unreadable).
enum class PictureFormat { Unknown, Jpeg, Png, Webp };

struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    int width = 0;   // as stored, before the orientation is applied
    int height = 0;  // 0 when the header is cut short or malformed
    int orientation = 1;
};

PictureHeader readPictureHeader(std::string_view bytes);

// The EXIF orientation of a JPEG's first APP1 "Exif" segment; 1 when there is none or it is
// malformed. Every offset is checked against the segment's own length.
int readJpegOrientation(std::string_view bytes);
