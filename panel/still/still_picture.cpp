/*
 * Paints a gauge, already read from a library's bytes, into an array of 32-bit pixels.
 * stillPictureOf reads the gauge and hands it to drawStillPicture, which allocates the canvas and
 * has paint copy each drawn element in list order, so a later element covers an earlier one. Both
 * functions empty the output first, so a failure leaves null pixels and a size of 0 by 0.
 */
#include "panel/still/still_picture.h"

#include "panel/basics/memory.h"
#include "panel/basics/panel_rules.h"

namespace panel {

namespace {

// One picture at its place, clipped to the canvas; index 0 is left out
// unless it is the background.
void paint(const StillGauge& g, const StillElement& e, bool isBackground, StillPicture& out) {
    const StillBitmap& b = e.bitmap;
    const uint8_t* palette = g.bytes + b.paletteAt;
    // The range is in the picture's own coordinates: at x = -5, painting starts at its column 5,
    // which lands on canvas column 0. 64 bits keep the negation from overflowing.
    const int64_t x0 = e.x < 0 ? -int64_t(e.x) : 0, y0 = e.y < 0 ? -int64_t(e.y) : 0;
    // On a canvas 100 wide, a picture 30 wide at x = 90 ends at its column 10. One wholly outside
    // gets an empty range.
    const int64_t x1 = int64_t(out.width) - e.x < b.width ? int64_t(out.width) - e.x : b.width;
    const int64_t y1 = int64_t(out.height) - e.y < b.height ? int64_t(out.height) - e.y : b.height;
    for (int64_t py = y0; py < y1; ++py) {
        // A bottom-up bitmap stores its last row first: with height 10, top row 0 is stored row 9.
        const int64_t row = b.bottomUp ? b.height - 1 - py : py;
        const uint8_t* source = g.bytes + b.pixelsAt + b.stride * size_t(row);
        uint32_t* target = out.pixels + size_t(e.y + py) * size_t(out.width);
        for (int64_t px = x0; px < x1; ++px) {
            const uint8_t index = source[px];
            if (!drawsIndex(index, isBackground)) continue;
            // The colour table is blue, green, red, reserved; an index past it is black.
            uint32_t rgb = 0;
            if (index < b.colours) {
                const uint8_t* c = palette + 4 * size_t(index);
                rgb = uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
            }
            target[e.x + px] = rgb;
        }
    }
}

}  // namespace

StillPicture::~StillPicture() { releaseMemory(pixels); }

bool drawStillPicture(const StillGauge& gauge, StillPicture& out, Text& why) {
    releaseMemory(out.pixels);
    out.pixels = nullptr;
    out.width = out.height = 0;
    out.outOfMemory = false;
    if (!gauge.count) {
        why.str("there is no gauge read to draw");
        return false;
    }
    const int32_t width = gauge.width(), height = gauge.height();
    out.pixels = makeArray<uint32_t>(size_t(width) * size_t(height));
    if (!out.pixels) {
        out.outOfMemory = true;
        why.str("there is no memory to draw its still picture");
        return false;
    }
    // Set before painting, since paint clips against this size and would draw nothing at 0 by 0.
    out.width = width;
    out.height = height;
    for (int i = 0; i < gauge.count; ++i)
        if (gauge.elements[i].drawn) paint(gauge, gauge.elements[i], i == 0, out);
    return true;
}

bool stillPictureOf(const uint8_t* bytes, size_t size, StillPicture& out, int& leftOut, Text& why) {
    StillGauge gauge;
    leftOut = 0;
    // A failed read returns before drawStillPicture can empty the output, so the old picture must
    // go here.
    releaseMemory(out.pixels);
    out.pixels = nullptr;
    out.width = out.height = 0;
    out.outOfMemory = false;
    if (!readStillGauge(bytes, size, gauge, why)) {
        out.outOfMemory = gauge.outOfMemory;
        return false;
    }
    if (!drawStillPicture(gauge, out, why)) return false;
    leftOut = gauge.leftOut;
    return true;
}

}  // namespace panel
