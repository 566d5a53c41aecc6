// The one pixel format gaugehost draws and reads in: 32 bits, top row first,
// blue first in each pixel, the fourth byte unused.
#pragma once

#include <windows.h>

#include "panel/basics/text.h"
#include "winhost/runtime.h"

inline BITMAPINFO topDown32(int width, int height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// The fingerprint of such pixels, over their red, green, blue.
inline uint64_t fingerprintBgra(const uint8_t* pixels, size_t count) {
    panel::Fnv1a h;
    for (size_t i = 0; i < count; ++i) {
        h.add(pixels[4 * i + 2]);
        h.add(pixels[4 * i + 1]);
        h.add(pixels[4 * i]);
    }
    return h.value;
}

// Writes such pixels as a 32-bit top-down BMP file, each pixel `zoom` times
// over in both directions: file header, information header, pixels.
inline bool writeBmp32(const char* path, const uint8_t* bgra, int width, int height, int zoom) {
    const int w = width * zoom, h = height * zoom;
    BITMAPINFO bi = topDown32(w, h);
    const size_t pixelBytes = size_t(w) * size_t(h) * 4;
    const size_t total = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + pixelBytes;
    auto* data = static_cast<uint8_t*>(rt::allocate(total));
    if (!data) return false;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfSize = DWORD(total);
    fh.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    memcpy(data, &fh, sizeof fh);
    memcpy(data + sizeof fh, &bi.bmiHeader, sizeof(BITMAPINFOHEADER));
    uint8_t* out = data + fh.bfOffBits;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            memcpy(out + (size_t(y) * size_t(w) + size_t(x)) * 4,
                   bgra + (size_t(y / zoom) * size_t(width) + size_t(x / zoom)) * 4, 4);
    const bool ok = rt::writeFile(path, data, total);
    rt::release(data);
    return ok;
}
