// How a panel's picture is made, written once for both hosts so that they
// draw the same pixels: the scale from the configuration's units to the
// background's pixels, each gauge's rectangle, the nearest-neighbour stretch,
// and the outlined box (with its reference in a tiny built-in font) that
// stands in for a gauge the host cannot show. Pixels are 0x00RRGGBB words,
// top row first. Freestanding: no allocation, no library.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace panel {

constexpr int kMaxPanelPixels = 4096;  // widest and tallest background or panel

// Pixels per unit: background width / size_mm width (1/1 without size_mm).
struct Scale {
    int32_t pixels = 1, units = 1;
};

// Far enough off any panel that a place beyond it draws nothing either, and
// near enough that place + size never overflows.
constexpr int32_t kFarOff = 1 << 20;

// Units to pixels, rounded down (toward minus infinity), so that a gauge's
// place never depends on the sign's rounding.
constexpr int32_t toPixels(int32_t units, Scale s) {
    const int64_t p = int64_t(units) * s.pixels;
    const int64_t v = p >= 0 ? p / s.units : -((-p + s.units - 1) / s.units);
    return int32_t(v < -kFarOff ? -kFarOff : v > kFarOff ? kFarOff : v);
}

struct PanelRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    constexpr bool contains(int32_t px, int32_t py) const {
        return px >= x && py >= y && int64_t(px) < int64_t(x) + width && int64_t(py) < int64_t(y) + height;
    }
};

// A gauge's rectangle on the panel: its place scaled; its size as given
// (W alone keeps the gauge's own aspect), else its natural size, scaled.
// Never below one pixel, never above the largest panel.
constexpr PanelRect placeGauge(int32_t x, int32_t y, bool hasW, int32_t w, bool hasH, int32_t h, int32_t naturalW,
                               int32_t naturalH, Scale s) {
    PanelRect r;
    r.x = toPixels(x, s);
    r.y = toPixels(y, s);
    if (hasW && hasH) {
        r.width = toPixels(w, s);
        r.height = toPixels(h, s);
    } else if (hasW) {
        r.width = toPixels(w, s);
        r.height = naturalW > 0 ? int32_t(int64_t(naturalH) * r.width / naturalW) : 0;
    } else {
        r.width = toPixels(naturalW, s);
        r.height = toPixels(naturalH, s);
    }
    auto bound = [](int32_t v) { return v < 1 ? 1 : v > kMaxPanelPixels ? kMaxPanelPixels : v; };
    r.width = bound(r.width);
    r.height = bound(r.height);
    return r;
}

// The stretching rule: target pixel t of a span of `target` pixels takes
// source pixel floor(t * source / target). The same rule maps a panel point
// back into a gauge's own pixels.
constexpr int32_t sourcePixel(int32_t t, int32_t target, int32_t source) {
    return int32_t(int64_t(t) * source / target);
}

struct Canvas {
    uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    void set(int32_t x, int32_t y, uint32_t rgb) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * size_t(width) + size_t(x)] = rgb;
    }
};

// Copies a picture of sw x sh pixels into `r`, stretched by the rule above,
// clipped to the canvas.
inline void stretchInto(Canvas& c, const PanelRect& r, const uint32_t* source, int32_t sw, int32_t sh) {
    for (int32_t ty = 0; ty < r.height; ++ty) {
        const int32_t y = r.y + ty;
        if (y < 0 || y >= c.height) continue;
        const uint32_t* row = source + size_t(sourcePixel(ty, r.height, sh)) * size_t(sw);
        for (int32_t tx = 0; tx < r.width; ++tx) c.set(r.x + tx, y, row[sourcePixel(tx, r.width, sw)] & 0xFFFFFF);
    }
}

constexpr uint32_t kBoxColour = 0xFF00FF;   // a gauge the host cannot show
constexpr uint32_t kMarkColour = 0xFFD800;  // a gauge drawn after a gap in the gauge numbers

inline void outline(Canvas& c, const PanelRect& r, uint32_t rgb) {
    for (int32_t x = 0; x < r.width; ++x) {
        c.set(r.x + x, r.y, rgb);
        c.set(r.x + x, r.y + r.height - 1, rgb);
    }
    for (int32_t y = 0; y < r.height; ++y) {
        c.set(r.x, r.y + y, rgb);
        c.set(r.x + r.width - 1, r.y + y, rgb);
    }
}

// A 3 x 5 pixel font: five rows of three bits, the top row in the highest bits.
struct Glyph {
    char c;
    uint16_t rows;
};
inline constexpr Glyph kGlyphs[] = {
    {'A', 0b010'101'111'101'101}, {'B', 0b110'101'110'101'110}, {'C', 0b011'100'100'100'011},
    {'D', 0b110'101'101'101'110}, {'E', 0b111'100'110'100'111}, {'F', 0b111'100'110'100'100},
    {'G', 0b011'100'101'101'011}, {'H', 0b101'101'111'101'101}, {'I', 0b111'010'010'010'111},
    {'J', 0b001'001'001'101'010}, {'K', 0b101'101'110'101'101}, {'L', 0b100'100'100'100'111},
    {'M', 0b101'111'111'101'101}, {'N', 0b110'101'101'101'101}, {'O', 0b010'101'101'101'010},
    {'P', 0b110'101'110'100'100}, {'Q', 0b010'101'101'110'011}, {'R', 0b110'101'110'101'101},
    {'S', 0b011'100'010'001'110}, {'T', 0b111'010'010'010'010}, {'U', 0b101'101'101'101'111},
    {'V', 0b101'101'101'101'010}, {'W', 0b101'101'111'111'101}, {'X', 0b101'101'010'101'101},
    {'Y', 0b101'101'010'010'010}, {'Z', 0b111'001'010'100'111}, {'0', 0b111'101'101'101'111},
    {'1', 0b010'110'010'010'111}, {'2', 0b110'001'010'100'111}, {'3', 0b110'001'010'001'110},
    {'4', 0b101'101'111'001'001}, {'5', 0b111'100'110'001'110}, {'6', 0b011'100'111'101'111},
    {'7', 0b111'001'010'010'010}, {'8', 0b111'101'111'101'111}, {'9', 0b111'101'111'001'110},
    {'.', 0b000'000'000'000'010}, {'_', 0b000'000'000'000'111}, {'-', 0b000'000'111'000'000},
    {'!', 0b010'010'010'000'010}, {'(', 0b001'010'010'010'001}, {')', 0b100'010'010'010'100},
    {'/', 0b001'001'010'100'100}, {':', 0b000'010'000'010'000}, {'?', 0b110'001'010'000'010},
    {' ', 0},
};

constexpr uint16_t glyphRows(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return g.rows;
    return 0b110'001'010'000'010;  // '?'
}

// Writes text from (x, y), four pixels a character, wrapping at the box's
// right edge and clipped to the box.
inline void lettering(Canvas& c, const PanelRect& box, int32_t x, int32_t y, const char* text, size_t length,
                      uint32_t rgb) {
    int32_t cx = x, cy = y;
    for (size_t i = 0; i < length; ++i) {
        if (cx + 3 > box.x + box.width - 2) {
            cx = x;
            cy += 6;
        }
        const uint16_t rows = glyphRows(text[i]);
        for (int32_t row = 0; row < 5; ++row)
            for (int32_t col = 0; col < 3; ++col)
                if ((rows >> (3 * (4 - row) + (2 - col))) & 1) {
                    const int32_t px = cx + col, py = cy + row;
                    if (box.contains(px, py)) c.set(px, py, rgb);
                }
        cx += 4;
    }
}

// The stand-in for a gauge the host cannot show: an outline, and its reference.
inline void boxWithReference(Canvas& c, const PanelRect& r, const char* ref, size_t length) {
    outline(c, r, kBoxColour);
    lettering(c, r, r.x + 2, r.y + 2, ref, length, kBoxColour);
}

}  // namespace panel
