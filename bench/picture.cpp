/*
 * Turns the stored bytes of an 8-bit bitmap into a palette and top-down pixel indices, then
 * composes such pictures in RGB and saves the result as PNG. Decoding checks the header before
 * using its sizes, so drawing can index pixels directly. Colours are looked up only when a picture
 * is blitted; joining, enlarging and writing work on plain RGB.
 */
#include "bench/picture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "bench/bytes.h"
#include "bench/errors.h"

namespace bench {

Picture decodeDib(const std::vector<uint8_t>& dib, uint32_t resourceId, const std::string& file) {
    const std::string what = file + ": bitmap " + std::to_string(resourceId) + " (" + hex(resourceId) + ") ";
    auto bad = [&](const std::string& why) { throw BadFile(what + why); };
    if (dib.size() < 40) bad("is too short to hold a bitmap header");
    Picture p;
    p.resourceId = resourceId;
    p.headerSize = le32(dib, 0);
    if (p.headerSize != 40)
        bad("does not have the 40-byte information header (it has " + std::to_string(p.headerSize) + ")");
    const int32_t width = int32_t(le32(dib, 4)), height = int32_t(le32(dib, 8));
    const uint16_t planes = le16(dib, 12), bits = le16(dib, 14);
    const uint32_t compression = le32(dib, 16);
    p.colorsUsed = le32(dib, 32);
    if (planes != 1) bad("has " + std::to_string(planes) + " planes, not 1");
    if (bits != 8) bad("has " + std::to_string(bits) + " bits per pixel, not 8");
    if (compression != 0) bad("is compressed (method " + std::to_string(compression) + ")");
    // A negative height is legal and marks rows stored top first. The lower bound also keeps the
    // negation below from overflowing.
    if (width <= 0 || width > 4096 || height == 0 || height < -4096 || height > 4096)
        bad("has an unusable size of " + std::to_string(width) + " x " + std::to_string(height));
    if (p.colorsUsed > 256) bad("claims " + std::to_string(p.colorsUsed) + " colours");
    // Zero means a full table of 256 entries. Entries beyond a shorter table keep the palette's
    // initial black, so every index byte can be looked up.
    const uint32_t colours = p.colorsUsed ? p.colorsUsed : 256;
    p.width = width;
    p.height = height < 0 ? -height : height;
    p.bottomUp = height > 0;
    // Stored rows are padded to a multiple of 4 bytes: a width of 5 gives (5 + 3) & ~3 = 8. With
    // 256 colours the pixels start at 40 + 1024 = 1064.
    const size_t stride = (size_t(width) + 3) & ~size_t(3);
    const size_t pixelsAt = 40 + size_t(colours) * 4;
    if (dib.size() < pixelsAt + stride * p.height) bad("is truncated");
    // Table entries are stored blue, green, red, spare, hence the reversed offsets.
    for (uint32_t i = 0; i < colours; ++i) p.palette[i] = {dib[40 + 4 * i + 2], dib[40 + 4 * i + 1], dib[40 + 4 * i]};
    p.pixels.resize(size_t(p.width) * p.height);
    for (int row = 0; row < p.height; ++row) {
        // In a bottom-up bitmap of height 3, stored row 0 lands in y = 2. Copying only the width
        // drops the padding.
        const int y = p.bottomUp ? p.height - 1 - row : row;
        std::copy_n(&dib[pixelsAt + stride * row], p.width, &p.pixels[size_t(y) * p.width]);
    }
    return p;
}

void blit(Image& target, const Picture& picture, int x, int y, bool transparentZero) {
    for (int py = 0; py < picture.height; ++py) {
        for (int px = 0; px < picture.width; ++px) {
            // In 64 bits: a damaged place near the end of the 32-bit range must clip, not wrap.
            const int64_t tx = int64_t(x) + px, ty = int64_t(y) + py;
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
            const uint8_t index = picture.at(px, py);
            if (transparentZero && index == 0) continue;
            target.at(int(tx), int(ty)) = picture.palette[index];
        }
    }
}

Image sideBySide(const std::vector<Image>& images, int gap) {
    int width = 0, height = 0;
    for (const auto& i : images) {
        width += i.width + gap;
        height = std::max(height, i.height);
    }
    // Every image added a gap, so one is taken off: widths 100 and 50 with gap 10 sum to 170 and
    // give 160. The max covers an empty list.
    Image out(std::max(0, width - gap), height);
    std::fill(out.pixels.begin(), out.pixels.end(), Rgb{40, 40, 48});
    int x = 0;
    for (const auto& i : images) {
        for (int y = 0; y < i.height; ++y)
            for (int ix = 0; ix < i.width; ++ix) out.at(x + ix, y) = i.at(ix, y);
        x += i.width + gap;
    }
    return out;
}

Image zoomed(const Image& image, int factor) {
    if (factor <= 1) return image;
    Image out(image.width * factor, image.height * factor);
    // Integer division repeats source pixels: at factor 3, x from 3 to 5 reads column 1.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.at(x, y) = image.at(x / factor, y / factor);
    return out;
}

void writePng(const Image& image, const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports later errors by jumping back to this setjmp, which then returns nonzero, so
    // encoding failures also end in this branch.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot encode " + path);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(&image.pixels[size_t(y) * image.width]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
}

}  // namespace bench
