// Decoded gauge pictures: 8-bit palettised bitmaps as the host loads them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Picture {
    uint32_t resourceId = 0;
    int width = 0, height = 0;
    uint32_t headerSize = 0, colorsUsed = 0;
    bool bottomUp = true;
    std::array<Rgb, 256> palette{};
    std::vector<uint8_t> pixels;  // row-major, top row first
    uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Decodes an 8-bit uncompressed DIB. Throws BadFile naming `file` and the resource.
Picture decodeDib(const std::vector<uint8_t>& dib, uint32_t resourceId, const std::string& file);

// An RGB canvas that gauge pictures are composed onto and written as PNG.
struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(size_t(w) * h) {}
    Rgb& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Draws `picture` with its top-left corner at (x, y); index 0 is left out when `transparentZero`.
void blit(Image& target, const Picture& picture, int x, int y, bool transparentZero);

// Places images side by side with a gap, on a dark strip.
Image sideBySide(const std::vector<Image>& images, int gap);

Image zoomed(const Image& image, int factor);

void writePng(const Image& image, const std::string& path);

}  // namespace bench
