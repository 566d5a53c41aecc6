// The one pixel format gaugehost draws and reads in: 32 bits, top row first,
// blue first in each pixel, the fourth byte unused.
#pragma once

#include <windows.h>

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
