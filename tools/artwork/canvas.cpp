/*
 * Builds 256-entry colour tables, paints colour indices on a pixel grid and saves the two together
 * as a bitmap. A palette starts with the static colours, ramps then claim its free entries from
 * the bottom up, and a ramp turns a brightness into an index to paint with. The canvas stores
 * indices only, so writeBmp needs the same palette the ramps were allocated in. Filling the unused
 * entries must come after the last ramp, since it leaves no room for another.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace artwork {

Palette Palette::withWindowsStaticColours() {
    Palette p;
    const Rgb low[10] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                         {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    const Rgb high[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                          {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 10; ++i) {
        p.entries_[i] = low[i];
        p.entries_[246 + i] = high[i];
    }
    return p;
}

uint8_t Palette::addRamp(Rgb dark, Rgb light, int count) {
    // Checked before anything is written, so a refused ramp leaves the table as it was.
    if (count < 1 || next_ + count > 246) throw std::runtime_error("colour table has no room for another ramp");
    const int first = next_;
    for (int i = 0; i < count; ++i) {
        // A single shade would divide 0 by 0, so it takes the dark colour. With five shades from
        // 40 to 216, i = 1 gives t = 0.25 and a channel of 84.
        const double t = count == 1 ? 0.0 : double(i) / (count - 1);
        auto mix = [t](uint8_t a, uint8_t b) { return uint8_t(std::lround(a + (b - a) * t)); };
        entries_[first + i] = {mix(dark.r, light.r), mix(dark.g, light.g), mix(dark.b, light.b)};
    }
    next_ += count;
    return uint8_t(first);
}

void Palette::fillUnused() {
    const int free = 246 - next_;
    if (free > 0) addRamp({40, 40, 44}, {216, 216, 220}, free);
}

uint8_t Ramp::shade(double t) const { return uint8_t(first + std::lround(clamp01(t) * (count - 1))); }

Ramp makeRamp(Palette& palette, Rgb dark, Rgb light, int count) { return {palette.addRamp(dark, light, count), count}; }

void Canvas::set(int x, int y, uint8_t index) {
    // Points outside the canvas are dropped, so shapes may run over its edges; at() has no such
    // check.
    if (x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[size_t(y) * width_ + x] = index;
}

Canvas Canvas::mirrored() const {
    Canvas m(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) m.set(x, y, at(width_ - 1 - x, y));
    return m;
}

namespace {
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
}  // namespace

void Canvas::writeBmp(const std::string& path, const Palette& palette) const {
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8.
    const uint32_t stride = (uint32_t(width_) + 3) & ~3u;
    const uint32_t pixelOffset = 14 + 40 + 256 * 4;
    const uint32_t imageSize = stride * uint32_t(height_);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, pixelOffset + imageSize);
    put32(out, 0);
    put32(out, pixelOffset);
    put32(out, 40);
    put32(out, uint32_t(width_));
    put32(out, uint32_t(height_));  // positive: rows bottom-up
    put16(out, 1);
    put16(out, 8);
    put32(out, 0);  // BI_RGB
    put32(out, imageSize);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 256);
    put32(out, 0);
    for (int i = 0; i < 256; ++i) {
        out.push_back(palette[i].b);
        out.push_back(palette[i].g);
        out.push_back(palette[i].r);
        out.push_back(0);
    }
    for (int y = height_ - 1; y >= 0; --y) {
        for (int x = 0; x < width_; ++x) out.push_back(at(x, y));
        for (uint32_t pad = uint32_t(width_); pad < stride; ++pad) out.push_back(0);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

double noise(int x, int y, uint32_t seed) {
    // Unsigned arithmetic wraps, so negative coordinates and overflow are well defined.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits over 2^24 give a value from 0 up to, but not including, 1.
    return (h & 0xFFFFFF) / double(0x1000000);
}

// With this argument order a NaN fails the comparison in max and comes out as 0.
double clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

}  // namespace artwork

namespace artwork {
Palette mutedWindowsPalette() {
    Palette p = Palette::withWindowsStaticColours();
    // A smooth curve through 0 -> 30, 128 -> 99 and 255 -> 224.
    auto mute = [](uint8_t v) {
        const double x = v;
        return uint8_t(std::lround(30.0 + 0.31559114 * x + 0.00174587 * x * x));
    };
    // Entries 10 to 245 are left out because they are still free; ramps added later keep their
    // colours unmuted.
    for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255})
        p[i] = {mute(p[i].r), mute(p[i].g), mute(p[i].b)};
    return p;
}
}  // namespace artwork
