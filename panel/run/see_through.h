// Where the sky shows through, alike in both hosts (`panel ... --see-through`,
// View > See-through): the simulator keys pure black (0, 0, 0) out of a
// window's background, and the outside view shows there. Every such pixel
// that no gauge draws over is painted with a fixed 8x8 checker of two sky
// colours; every other pixel stays as drawn. A gauge's own black is left
// alone: whether the simulator keys it too is not known to us.
//
// While the picture is composed the runner marks each pure-black pixel of the
// background in the canvas word's unused top byte; a gauge's drawing writes
// whole words, so the mark stays only where no gauge drew. The marks are
// read (for the listing) and painted over before the picture is handed on,
// so the overlay costs one pass over the pixels and no memory of its own.
#pragma once

#include "panel/basics/black_regions.h"
#include "panel/basics/host_contracts.h"
#include "panel/run/panel_view.h"

namespace panel {

constexpr uint32_t kSeeThroughMark = 0x01000000;
constexpr uint32_t kSkyDark = 0x60A0E0;   // (96, 160, 224)
constexpr uint32_t kSkyLight = 0xA0D0F0;  // (160, 208, 240)
constexpr int32_t kSkySquare = 8;         // the checker's squares, in pixels
constexpr int kSeeThroughListed = 64;     // regions the listing names one by one

// A background pixel as the canvas takes it, marked when it is pure black.
constexpr uint32_t seeThroughBackground(uint32_t rgb) {
    rgb &= 0xFFFFFF;
    return rgb ? rgb : kSeeThroughMark;
}

constexpr uint32_t skyAt(int32_t x, int32_t y) {
    return ((x / kSkySquare) + (y / kSkySquare)) % 2 ? kSkyLight : kSkyDark;
}

// The marked pixels found as regions, when `seen` is given (false when there
// is no memory for them), then painted with the checker.
inline bool paintSeeThrough(Canvas& c, BlackRegions* seen) {
    bool found = true;
    if (seen)
        found = seen->find(c.width, c.height, [&](int32_t x, int32_t y) {
            return (c.pixels[size_t(y) * size_t(c.width) + size_t(x)] & kSeeThroughMark) != 0;
        });
    for (int32_t y = 0; y < c.height; ++y) {
        uint32_t* row = c.pixels + size_t(y) * size_t(c.width);
        for (int32_t x = 0; x < c.width; ++x)
            if (row[x] & kSeeThroughMark) row[x] = skyAt(x, y);
    }
    return found;
}

// The listing: the shown window's see-through pixels in all, then each
// region with its box, in the order of its first pixel, top row first.
template <Lines Out>
void listSeeThrough(Out& out, const PanelView& v, const BlackRegions& seen) {
    Text t;
    t.str("see-through: window ").twoDigits(v.window->number).str(": ");
    if (!v.hasBackground) {
        out.line(t.str("no background, so no pure black for the outside view to show through"));
        return;
    }
    if (!seen.regionCount()) {
        out.line(t.str("no pure black that no gauge draws over; the outside view shows nowhere"));
        return;
    }
    t.str("the outside view shows at ").udec(seen.pixels()).str(seen.pixels() == 1 ? " pixel" : " pixels");
    t.str(", in ").dec(seen.regionCount()).str(seen.regionCount() == 1 ? " region" : " regions");
    out.line(t.str(" (pure black of the background that no gauge draws over, 8-connected)"));
    int listed = 0;
    uint64_t leftPixels = 0;
    seen.forEachRegion([&](const BlackRegion& r) {
        if (listed++ >= kSeeThroughListed) {
            leftPixels += r.pixels;
            return;
        }
        Text line;
        out.line(regionWords(line.str("  region ").dec(listed).str(": "), r));
    });
    if (listed > kSeeThroughListed) {
        t.clear();
        t.str("  and ").dec(listed - kSeeThroughListed).str(" more regions, ").udec(leftPixels).str(" pixels in all");
        out.line(t);
    }
}

}  // namespace panel
