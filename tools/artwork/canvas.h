// A tiny paint box for the gauges' 8-bit pictures: a 256-entry colour table in
// which shaded ramps are allocated, a canvas of colour indices, and a writer
// for the Windows bitmap files that the resource scripts embed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace artwork {

struct Rgb {
    uint8_t r, g, b;
};

class Palette {
public:
    // Entries 0-9 and 246-255 hold the twenty Windows static colours.
    static Palette withWindowsStaticColours();
    // A ramp of `count` shades from `dark` to `light` in the free entries 10-245;
    // returns the index of its darkest shade.
    uint8_t addRamp(Rgb dark, Rgb light, int count);
    // Fills the unused free entries with a neutral grey ramp, so no entry but 0 is black.
    void fillUnused();
    Rgb& operator[](int index) { return entries_[index]; }
    const Rgb& operator[](int index) const { return entries_[index]; }

private:
    std::array<Rgb, 256> entries_{};
    int next_ = 10;
};

// A ramp's shades as indices; shade(0..1) picks the nearest one.
struct Ramp {
    uint8_t first = 0;
    int count = 1;
    uint8_t shade(double t) const;
};
Ramp makeRamp(Palette& palette, Rgb dark, Rgb light, int count);

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height, 0) {}
    int width() const { return width_; }
    int height() const { return height_; }
    void set(int x, int y, uint8_t index);
    uint8_t at(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }
    Canvas mirrored() const;
    // Writes an 8-bit, uncompressed, bottom-up Windows bitmap with its colour table.
    void writeBmp(const std::string& path, const Palette& palette) const;

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
};

// A small deterministic noise source, so every build draws the same pixels.
double noise(int x, int y, uint32_t seed);

double clamp01(double v);

}  // namespace artwork

namespace artwork {
// The Windows static colours pulled into 30..224 on every channel (black
// stays black at entry 0 only), for pictures that must never show a pure
// black or a full white besides the transparent index 0.
Palette mutedWindowsPalette();
}  // namespace artwork
