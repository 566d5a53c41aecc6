// A BMP file as both hosts read a window's background, and as check judges
// one: uncompressed, 8 or 24 bits a pixel, bottom-up or top-down. Everything
// is decided from the file's first 54 bytes and its size, so a host can tell
// a picture it cannot use, or one too large to show, before it reads a pixel.
// The sentences are the hosts' and check's alike; each puts the file's name
// before them.
#pragma once

#include "panel/basics/little_endian.h"
#include "panel/basics/panel_picture.h"

namespace panel {

struct BitmapHeader {
    static constexpr size_t kBytes = 54;  // the file header and a Windows (40-byte or later) info header
    int32_t width = 0, height = 0;        // height as a count of rows, whichever way they run
    bool bottomUp = true;
    int bits = 0;
    uint32_t compression = 0;
    uint32_t pixelsAt = 0;   // where the rows start
    uint64_t paletteAt = 0;  // where the colours of an 8-bit picture start
    uint64_t colours = 0;    // how many of them (0 for 24 bits)
    uint64_t stride = 0;     // a row's bytes, padded to four

    // Wider or taller than a panel shows: the panel runner says so, and no pixel need be read.
    bool tooLarge() const { return width > kMaxPanelPixels || height > kMaxPanelPixels; }
};

// The first rule: a BMP's mark and a size a picture can have ("" when it
// passes). `head` holds the file's first `headLength` bytes.
inline const char* bitmapSize(const uint8_t* head, size_t headLength, BitmapHeader& h) {
    if (headLength < BitmapHeader::kBytes || head[0] != 'B' || head[1] != 'M' || little32(head, 14) < 40)
        return "is not a BMP picture";
    const int32_t w = int32_t(little32(head, 18)), rows = int32_t(little32(head, 22));
    h.bits = little16(head, 28);
    h.compression = little32(head, 30);
    if (w <= 0 || rows == 0 || rows == INT32_MIN) return "has an unusable size";
    h.width = w;
    h.height = rows < 0 ? -rows : rows;
    h.bottomUp = rows > 0;
    return "";
}

// The second: a format the hosts draw, and a file that holds every row and
// colour its header promises ("" when it does). `fileSize` is the whole file's.
inline const char* bitmapFormat(const uint8_t* head, uint64_t fileSize, BitmapHeader& h) {
    if ((h.bits != 8 && h.bits != 24) || h.compression != 0) return "is not an uncompressed 8-bit or 24-bit BMP picture";
    h.stride = (uint64_t(h.width) * uint64_t(h.bits) / 8 + 3) & ~uint64_t(3);
    h.pixelsAt = little32(head, 10);
    const uint32_t used = little32(head, 46);
    h.colours = h.bits == 8 ? (used ? used : 256) : 0;
    h.paletteAt = 14 + uint64_t(little32(head, 14));
    if (h.colours > 256 || h.paletteAt + 4 * h.colours > fileSize || h.pixelsAt > fileSize ||
        fileSize - h.pixelsAt < h.stride * uint64_t(h.height))
        return "is truncated";
    return "";
}

// What a host decides before it reads a pixel: why it cannot show the
// picture, or "" when it can or the picture is too large for a panel (the
// header then tells which).
inline const char* unshowableBitmap(const uint8_t* head, size_t headLength, uint64_t fileSize, BitmapHeader& h) {
    const char* why = bitmapSize(head, headLength, h);
    if (*why || h.tooLarge()) return why;
    return bitmapFormat(head, fileSize, h);
}

}  // namespace panel
