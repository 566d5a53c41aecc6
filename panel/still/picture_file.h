// A picture as the bytes of a file, in the format its name asks for: a
// 32-bit top-down BMP or a PNG. The PNG's pixels go in stored (uncompressed)
// deflate blocks, so gaugehost writes one without a compression library, and
// every PNG reader reads it. Both hosts save the gauges listing's contact
// sheet by these rules, so a name says the same format on either host.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/basics/memory.h"
#include "panel/basics/panel_picture.h"
#include "panel/basics/text.h"

namespace panel {

enum class PictureFormat { Png, Bmp, Other };

// The format a file's name asks for, its extension case aside.
inline PictureFormat pictureFormatOf(const char* path) {
    if (endsWithFolded(path, ".png")) return PictureFormat::Png;
    if (endsWithFolded(path, ".bmp")) return PictureFormat::Bmp;
    return PictureFormat::Other;
}

namespace detail {

inline void putLittle32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}
inline void putBig32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (24 - 8 * i));
}
inline uint32_t crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}
// A PNG chunk of `length` data bytes already at at+8: its length, type and CRC put around them.
inline size_t closeChunk(uint8_t* at, const char* type, size_t length) {
    putBig32(at, uint32_t(length));
    for (int i = 0; i < 4; ++i) at[4 + i] = uint8_t(type[i]);
    putBig32(at + 8 + length, crc32(at + 4, length + 4));
    return 12 + length;
}

}  // namespace detail

// The picture, each pixel `zoom` times over both ways, as the bytes of a file
// of `format` (Png or Bmp): a buffer freed with releaseMemory(), or null when
// there is no memory for it (or it would not fit in a file).
inline uint8_t* pictureFileBytes(const Canvas& c, int zoom, PictureFormat format, size_t& size) {
    const uint64_t w = uint64_t(c.width) * uint64_t(zoom), h = uint64_t(c.height) * uint64_t(zoom);
    auto pixel = [&](uint64_t x, uint64_t y) { return c.pixels[size_t(y / zoom) * size_t(c.width) + size_t(x / zoom)]; };
    if (format == PictureFormat::Bmp) {
        const uint64_t total = 54 + w * h * 4;
        if (total > 0x7FFFFFFF) return nullptr;
        auto* b = static_cast<uint8_t*>(allocateOrNull(size_t(total)));
        if (!b) return nullptr;
        for (size_t i = 0; i < 54; ++i) b[i] = 0;
        b[0] = 'B', b[1] = 'M';
        detail::putLittle32(b + 2, uint32_t(total));
        detail::putLittle32(b + 10, 54);
        detail::putLittle32(b + 14, 40);
        detail::putLittle32(b + 18, uint32_t(w));
        detail::putLittle32(b + 22, uint32_t(-int32_t(h)));  // top row first
        b[26] = 1, b[28] = 32;
        uint8_t* out = b + 54;
        for (uint64_t y = 0; y < h; ++y)
            for (uint64_t x = 0; x < w; ++x, out += 4) detail::putLittle32(out, pixel(x, y) & 0xFFFFFF);
        size = size_t(total);
        return b;
    }
    // PNG: signature, IHDR, one IDAT of stored deflate blocks, IEND.
    const uint64_t raw = h * (1 + 3 * w);  // each row: filter 0, then RGB
    const uint64_t kBlock = 65535, blocks = raw ? (raw + kBlock - 1) / kBlock : 1;
    const uint64_t idat = 2 + raw + 5 * blocks + 4;
    const uint64_t total = 8 + 25 + 12 + idat + 12;
    if (total > 0x7FFFFFFF) return nullptr;
    auto* b = static_cast<uint8_t*>(allocateOrNull(size_t(total)));
    if (!b) return nullptr;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (int i = 0; i < 8; ++i) b[i] = kSignature[i];
    uint8_t* at = b + 8;
    uint8_t* d = at + 8;
    detail::putBig32(d, uint32_t(w));
    detail::putBig32(d + 4, uint32_t(h));
    d[8] = 8, d[9] = 2, d[10] = 0, d[11] = 0, d[12] = 0;  // 8 bits, RGB, deflate, filter 0, no interlace
    at += detail::closeChunk(at, "IHDR", 13);
    d = at + 8;
    *d++ = 0x78, *d++ = 0x01;  // zlib: deflate, 32 KiB window, no dictionary
    uint32_t a = 1, s = 0;      // Adler-32 of the raw bytes
    uint64_t left = raw, inBlock = 0, x = 0, y = 0;
    int channel = -1;  // -1: the row's filter byte
    for (uint64_t k = 0; k < blocks; ++k) {
        inBlock = left < kBlock ? left : kBlock;
        left -= inBlock;
        *d++ = left == 0 ? 1 : 0;
        *d++ = uint8_t(inBlock), *d++ = uint8_t(inBlock >> 8);
        *d++ = uint8_t(~inBlock), *d++ = uint8_t(~inBlock >> 8);
        for (uint64_t i = 0; i < inBlock; ++i) {
            uint8_t v = 0;
            if (channel >= 0) v = uint8_t(pixel(x, y) >> (16 - 8 * channel));
            if (++channel == 3) {
                channel = 0;
                if (++x == w) x = 0, ++y, channel = -1;
            } else if (channel == 0 && w == 0) {
                channel = -1, ++y;
            }
            *d++ = v;
            a = (a + v) % 65521;
            s = (s + a) % 65521;
        }
    }
    detail::putBig32(d, s << 16 | a);
    at += detail::closeChunk(at, "IDAT", size_t(idat));
    at += detail::closeChunk(at, "IEND", 0);
    size = size_t(total);
    return b;
}

}  // namespace panel
