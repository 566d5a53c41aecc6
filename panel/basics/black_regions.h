// Pure black (0, 0, 0) in a picture, in regions of 8-connected pixels: what
// the simulator keys out of a window's background, so that the outside view
// shows there. The overlay of the panel's picture, check's finding of stray
// black and the mend all see the same regions, so they are found once, here.
//
// A region is found from runs of black pixels along each row, joined with
// the runs of the row above that touch them, side or corner. The runs take
// memory as the picture's black does (none at all without black), through
// allocateOrNull; a caller that gets false says there is no memory.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/basics/bitmap_header.h"
#include "panel/basics/memory.h"
#include "panel/basics/text.h"

namespace panel {

struct BlackRegion {
    int32_t x = 0, y = 0, width = 0, height = 0;  // its bounding box
    uint64_t pixels = 0;
};

// "5 pixels at 10,20 3x2": a region as every listing and finding names it.
inline Text& regionWords(Text& t, const BlackRegion& r) {
    t.udec(r.pixels).str(r.pixels == 1 ? " pixel at " : " pixels at ").dec(r.x).ch(',').dec(r.y);
    return t.ch(' ').dec(r.width).ch('x').dec(r.height);
}

class BlackRegions {
public:
    BlackRegions() = default;
    ~BlackRegions() { releaseMemory(runs_); }
    BlackRegions(const BlackRegions&) = delete;
    BlackRegions& operator=(const BlackRegions&) = delete;

    // The regions of a picture of width x height pixels, `black(x, y)`
    // telling a pixel, the top row first. False when there is no memory.
    template <class IsBlack>
    bool find(int32_t width, int32_t height, IsBlack black) {
        releaseMemory(runs_);
        runs_ = nullptr;
        runCount_ = 0;
        regionCount_ = 0;
        pixels_ = 0;
        size_t wanted = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (black(x, y) && (x == 0 || !black(x - 1, y))) ++wanted;
        if (!wanted) return true;
        runs_ = makeArray<Run>(wanted);
        if (!runs_) return false;
        size_t above = 0, aboveEnd = 0;  // the runs of the row above not yet passed, and its end
        for (int32_t y = 0; y < height; ++y) {
            const size_t rowStart = runCount_;
            for (int32_t x = 0; x < width;) {
                if (!black(x, y)) {
                    ++x;
                    continue;
                }
                const size_t i = runCount_++;
                Run& r = runs_[i];
                r.y = y;
                r.x0 = x;
                while (x < width && black(x, y)) ++x;
                r.x1 = x;
                r.parent = i;
                // A run above touches this one, side or corner, when it
                // reaches from x0 - 1 to x1; one that ends before passes the
                // later runs of this row too. The last that touches may touch
                // the next run as well, so it is not passed.
                while (above < aboveEnd && runs_[above].x1 < r.x0) ++above;
                for (size_t a = above; a < aboveEnd && runs_[a].x0 <= r.x1; ++a) join(a, i);
            }
            above = rowStart;
            aboveEnd = runCount_;
        }
        for (size_t i = 0; i < runCount_; ++i) {
            Run& r = runs_[i];
            r.parent = rootOf(i);  // straight to the root from now on
            Run& root = runs_[r.parent];
            BlackRegion& g = root.region;
            const int64_t n = r.x1 - r.x0;
            if (!g.pixels) {
                g = {r.x0, r.y, int32_t(n), 1, 0};
                ++regionCount_;
            } else {
                const int32_t left = g.x < r.x0 ? g.x : r.x0;
                const int32_t right = g.x + g.width > r.x1 ? g.x + g.width : r.x1;
                g.x = left;
                g.width = right - left;
                g.height = r.y - g.y + 1;
            }
            g.pixels += uint64_t(n);
            pixels_ += uint64_t(n);
        }
        return true;
    }

    int regionCount() const { return int(regionCount_); }
    uint64_t pixels() const { return pixels_; }

    // Each region, in the order of its first pixel, top row first.
    template <class F>
    void forEachRegion(F f) const {
        for (size_t i = 0; i < runCount_; ++i)
            if (runs_[i].parent == i) f(runs_[i].region);
    }

    // Each region a rectangle covers at least in part, with how many of its
    // pixels lie in it: f(region, pixels), in the order of forEachRegion. One
    // pass over the runs, however many regions there are.
    template <class F>
    void forEachCovered(const PanelRect& r, F f) {
        for (size_t i = 0; i < runCount_; ++i) runs_[i].under = 0;
        for (size_t i = 0; i < runCount_; ++i) {
            const Run& run = runs_[i];
            if (run.y < r.y || int64_t(run.y) >= int64_t(r.y) + r.height) continue;
            const int64_t left = run.x0 > r.x ? run.x0 : r.x;
            const int64_t right = int64_t(run.x1) < int64_t(r.x) + r.width ? run.x1 : int64_t(r.x) + r.width;
            if (right > left) runs_[run.parent].under += uint64_t(right - left);
        }
        for (size_t i = 0; i < runCount_; ++i)
            if (runs_[i].parent == i && runs_[i].under) f(runs_[i].region, runs_[i].under);
    }

    // Each run of black: its row, its first pixel and the one past its
    // last, and the region it belongs to.
    template <class F>
    void forEachRun(F f) const {
        for (size_t i = 0; i < runCount_; ++i) f(runs_[i].y, runs_[i].x0, runs_[i].x1, runs_[rootOf(i)].region);
    }

private:
    struct Run {
        int32_t y = 0, x0 = 0, x1 = 0;  // x1: one past the last pixel
        size_t parent = 0;
        BlackRegion region;  // the whole region's, at its root
        uint64_t under = 0;  // at its root: the region's pixels in the rectangle forEachCovered was given
    };

    size_t rootOf(size_t i) const {
        while (runs_[i].parent != i) i = runs_[i].parent;
        return i;
    }
    // The earlier root stays the root, so a region's root is its first run.
    void join(size_t a, size_t b) {
        size_t ra = rootOf(a), rb = rootOf(b);
        while (runs_[a].parent != ra) {
            const size_t next = runs_[a].parent;
            runs_[a].parent = ra;
            a = next;
        }
        if (ra == rb) return;
        if (ra < rb)
            runs_[rb].parent = ra;
        else
            runs_[ra].parent = rb;
    }

    Run* runs_ = nullptr;
    size_t runCount_ = 0, regionCount_ = 0;
    uint64_t pixels_ = 0;
};

// A BMP's pixels as the hosts show them, told black or not: at 8 bits a
// pixel every palette entry that is (0, 0, 0) is black whatever its index,
// and an index past the palette shows black as well.
struct BitmapBlack {
    const uint8_t* bytes = nullptr;
    BitmapHeader h;
    bool blackIndex[256] = {};

    BitmapBlack(const uint8_t* b, const BitmapHeader& header) : bytes(b), h(header) {
        for (int i = 0; i < 256 && h.bits == 8; ++i) {
            const uint8_t* p = bytes + h.paletteAt + 4 * size_t(i);
            blackIndex[i] = uint64_t(i) >= h.colours || (p[0] == 0 && p[1] == 0 && p[2] == 0);
        }
    }
    // Where a pixel lies in the file, the top row first.
    size_t at(int32_t x, int32_t y) const {
        const int32_t row = h.bottomUp ? h.height - 1 - y : y;
        return h.pixelsAt + h.stride * size_t(row) + size_t(x) * size_t(h.bits / 8);
    }
    bool operator()(int32_t x, int32_t y) const {
        const uint8_t* p = bytes + at(x, y);
        return h.bits == 8 ? blackIndex[*p] : p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
};

}  // namespace panel
