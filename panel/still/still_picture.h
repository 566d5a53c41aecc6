// A gauge's still picture drawn, from what readStillGauge() read: the root's
// picture at its place, then every drawn element in tree order, as the hosts
// draw a running gauge with every variable at 0. Colour index 0 is
// transparent on every picture but the root's. The running hosts draw no
// static picture below the root (no gauge of ours has one); the still draws
// it by the same rule as the others, since other makers' gauges do.
//
// Pixels are 0x00RRGGBB words, top row first, at the gauge's natural size
// (its root picture's); the parts the root's place leaves uncovered are black.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/basics/panel_picture.h"
#include "panel/still/still_gauge.h"
#include "panel/basics/text.h"

namespace panel {

class StillPicture {
public:
    StillPicture() = default;
    ~StillPicture();
    StillPicture(const StillPicture&) = delete;
    StillPicture& operator=(const StillPicture&) = delete;

    uint32_t* pixels = nullptr;  // made by makeArray, freed with the picture
    int32_t width = 0, height = 0;
    bool outOfMemory = false;  // not drawn for want of memory, not for a fault of the file
    uint32_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    Canvas canvas() const { return {pixels, width, height}; }
};

// Draws `gauge` into `out` (emptied first). False, with one sentence in
// `why`, when there is no memory for its pixels.
bool drawStillPicture(const StillGauge& gauge, StillPicture& out, Text& why);

// Reads and draws in one step; `leftOut` takes the count of elements left out.
bool stillPictureOf(const uint8_t* bytes, size_t size, StillPicture& out, int& leftOut, Text& why);

}  // namespace panel
