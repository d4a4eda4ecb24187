/*
 * Recognises a JPEG, PNG or WebP by its leading bytes and reads its size from fixed header
 * positions or, for a JPEG, from its marker segments. readPictureHeader picks the reader by
 * signature. A JPEG is walked twice by the same segment walker, once for the size and once for the
 * orientation. The small byte readers do no bounds checks, so each caller has to make sure the
 * bytes exist first. A size that cannot be read stays 0 x 0 while the format is still reported.
 */
#include "photos/PictureHeader.h"

#include <cstddef>

namespace {

// The bytes pass through uint8_t because char may be signed, and a value from 0x80 up would
// otherwise spread its sign bit over the result.
uint32_t be16(std::string_view b, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 8) |
           static_cast<uint8_t>(b[at + 1]);
}

uint32_t be32(std::string_view b, size_t at) {
    return (be16(b, at) << 16) | be16(b, at + 2);
}

uint32_t le16(std::string_view b, size_t at) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8) |
           static_cast<uint8_t>(b[at]);
}

uint32_t le24(std::string_view b, size_t at) {
    return le16(b, at) | (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16);
}

bool isStartOfFrame(uint8_t marker) {
    // SOF0..SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the JPEG's marker segments up to the first start of frame. Calls visit(marker, body)
// for each segment before it; stops at the start of scan or at anything malformed.
template <typename Visit>
bool walkJpegSegments(std::string_view b, Visit visit) {
    if (b.size() < 4 || static_cast<uint8_t>(b[0]) != 0xFF || static_cast<uint8_t>(b[1]) != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<uint8_t>(b[at]) != 0xFF)
            return false;
        const uint8_t marker = static_cast<uint8_t>(b[at + 1]);
        // Moves by one byte only, so the last 0xFF of a run is still taken as the start of the
        // marker.
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;  // markers without a length
            continue;
        }
        // The length counts its own two bytes but not the marker. With the marker at 2 and a
        // length of 16, the body is the 14 bytes from 6 and the next marker is at 20. A length
        // below 2 would make length - 2 wrap around.
        const size_t length = be16(b, at + 2);
        if (length < 2 || at + 2 + length > b.size())
            return false;
        const std::string_view body = b.substr(at + 4, length - 2);
        if (!visit(marker, body))
            return true;
        // Tested after the visit, so the visitor sees this segment too. Compressed data without
        // segment lengths follows a start of scan, so the walk cannot go on.
        if (marker == 0xDA || marker == 0xD9)
            return false;
        at += 2 + length;
    }
    return false;
}

PictureHeader readJpeg(std::string_view b) {
    PictureHeader h;
    h.format = PictureFormat::Jpeg;
    walkJpegSegments(b, [&](uint8_t marker, std::string_view body) {
        if (!isStartOfFrame(marker))
            return true;
        // The body starts with one byte of sample precision, then height before width: 08 02 58 03
        // 20 means 600 high and 800 wide.
        if (body.size() >= 5) {
            h.height = static_cast<int>(be16(body, 1));
            h.width = static_cast<int>(be16(body, 3));
        }
        return false;
    });
    if (h.width == 0 || h.height == 0)
        h.width = h.height = 0;
    h.orientation = readJpegOrientation(b);
    return h;
}

PictureHeader readPng(std::string_view b) {
    PictureHeader h;
    h.format = PictureFormat::Png;
    // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4).
    if (b.size() >= 24 && b.substr(12, 4) == "IHDR") {
        const uint32_t w = be32(b, 16);
        const uint32_t hh = be32(b, 20);
        // The upper limit keeps the casts to int from turning negative.
        if (w > 0 && hh > 0 && w <= 0x7FFFFFFF && hh <= 0x7FFFFFFF) {
            h.width = static_cast<int>(w);
            h.height = static_cast<int>(hh);
        }
    }
    return h;
}

PictureHeader readWebp(std::string_view b) {
    PictureHeader h;
    h.format = PictureFormat::Webp;
    // 30 bytes cover the furthest read below, the three height bytes at 27 to 29, so the branches
    // need no checks of their own.
    if (b.size() < 30)
        return h;
    const std::string_view chunk = b.substr(12, 4);
    if (chunk == "VP8 ") {
        // Frame tag (3), start code 9D 01 2A, then 14-bit width and height.
        if (static_cast<uint8_t>(b[23]) == 0x9D && static_cast<uint8_t>(b[24]) == 0x01 &&
            static_cast<uint8_t>(b[25]) == 0x2A) {
            h.width = static_cast<int>(le16(b, 26) & 0x3FFF);
            h.height = static_cast<int>(le16(b, 28) & 0x3FFF);
        }
    } else if (chunk == "VP8L") {
        if (static_cast<uint8_t>(b[20]) == 0x2F) {
            // Width and height are stored less one in 14 bits each, width lowest. For 100 x 50 the
            // bits are 99 + (49 << 14), which read back as 99 + 1 and 49 + 1.
            const uint32_t bits = le16(b, 21) | (le16(b, 23) << 16);
            h.width = static_cast<int>((bits & 0x3FFF) + 1);
            h.height = static_cast<int>(((bits >> 14) & 0x3FFF) + 1);
        }
    } else if (chunk == "VP8X") {
        h.width = static_cast<int>(le24(b, 24) + 1);
        h.height = static_cast<int>(le24(b, 27) + 1);
    }
    if (h.width == 0 || h.height == 0)
        h.width = h.height = 0;
    return h;
}

}  // namespace

int readJpegOrientation(std::string_view bytes) {
    int orientation = 1;
    walkJpegSegments(bytes, [&](uint8_t marker, std::string_view body) {
        if (isStartOfFrame(marker))
            return false;
        // 14 bytes are the 6 of the Exif mark plus the 8 of the TIFF header, so the reads up to
        // the directory offset stay inside. The mark's length is given because the literal
        // contains zero bytes. Other APP1 segments are passed over and the walk goes on.
        if (marker != 0xE1 || body.size() < 14 ||
            body.substr(0, 6) != std::string_view("Exif\0\0", 6))
            return true;
        const std::string_view tiff = body.substr(6);
        const bool little = tiff.substr(0, 2) == "II";
        if (!little && tiff.substr(0, 2) != "MM")
            return false;
        auto u16 = [&](size_t at) { return little ? le16(tiff, at) : be16(tiff, at); };
        auto u32 = [&](size_t at) {
            return little ? (le16(tiff, at) | (le16(tiff, at + 2) << 16)) : be32(tiff, at);
        };
        if (u16(2) != 42)
            return false;
        // Offsets count from the start of the TIFF header, not from the segment or the file.
        const size_t ifd = u32(4);
        if (ifd + 2 > tiff.size())
            return false;
        const size_t count = u16(ifd);
        for (size_t i = 0; i < count; ++i) {
            const size_t entry = ifd + 2 + i * 12;
            // The entry count comes from the file, so each 12-byte entry is checked before it is
            // read.
            if (entry + 12 > tiff.size())
                break;
            if (u16(entry) == 0x0112 && u16(entry + 2) == 3) {  // Orientation, SHORT
                // Tag, type and count take 8 bytes; a SHORT then sits in the first two bytes of
                // the value field, in the file's byte order. Values outside 1 to 8 leave the
                // orientation at 1.
                const uint32_t value = u16(entry + 8);
                if (value >= 1 && value <= 8)
                    orientation = static_cast<int>(value);
                break;
            }
        }
        return false;
    });
    return orientation;
}

PictureHeader readPictureHeader(std::string_view b) {
    if (b.size() >= 3 && static_cast<uint8_t>(b[0]) == 0xFF && static_cast<uint8_t>(b[1]) == 0xD8 &&
        static_cast<uint8_t>(b[2]) == 0xFF)
        return readJpeg(b);
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return readPng(b);
    if (b.size() >= 16 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP")
        return readWebp(b);
    return {};
}
