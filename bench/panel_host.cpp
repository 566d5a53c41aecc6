/*
 * Gives the shared panel runner its files, background, canvas output and text lines, and runs
 * whole panels as batch cases. A PanelFile reads the configuration first, and its refusal must be
 * checked before a request is made from it. The background is decoded into one 32-bit pixel per
 * point, red in the high colour byte, and the finished canvas is read back in the same layout when
 * it is saved.
 */
#include "bench/panel_host.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "bench/errors.h"
#include "panel/basics/bitmap_header.h"
#include "panel/basics/statuses.h"
#include "panel/still/picture_file.h"
#include "panel/config/gauge_lookup.h"

namespace bench {

namespace {

// Returns an empty vector for a file that cannot be opened, is empty or is larger than the limit,
// so a caller sees one answer for all three. The size is measured by seeking to the end before any
// memory is taken.
std::vector<uint8_t> readBytes(const char* path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes;
    if (!in) return bytes;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size <= 0 || size_t(size) > limit) return bytes;
    in.seekg(0);
    bytes.resize(size_t(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    return bytes;
}

}  // namespace

// A refused file leaves `text` empty and the reason in `refusal`; nothing is thrown for a missing
// file or one that is too large.
PanelFile::PanelFile(const std::string& config, const std::string& gaugesFolder)
    : path(std::filesystem::absolute(config).lexically_normal().string()),
      gauges(gaugesFolder.empty() ? "" : std::filesystem::absolute(gaugesFolder).lexically_normal().string()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(config, ec)) {
        refusal = config + ": there is no such file";
        return;
    }
    // The size is tested before reading, so an oversized file never reaches memory.
    if (std::filesystem::file_size(config, ec) > panel::PanelConfig::kMaxFileBytes) {
        refusal = config + ": is larger than 1 MiB, too large for a panel configuration";
        return;
    }
    std::ifstream in(config, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PanelHost::gaugeNames(const char* path, panel::GaugeNames& names) {
    // At most 16 MiB is read; a larger file is passed on as zero bytes.
    const auto bytes = readBytes(path, 16u << 20);
    return panel::gaugeNamesInFile(bytes.data(), bytes.size(), names);
}

// A background as Windows reads a BMP file: 8-bit palettised or 24-bit,
// uncompressed, bottom-up or top-down. Its size is told before any pixel is
// read, so that a panel too large to show is refused without reading it.
bool PanelHost::loadBackground(const char* path, int32_t& width, int32_t& height, panel::Text& why) {
    const std::string name = std::filesystem::path(path).filename().string();
    const auto b = readBytes(path, 256u << 20);
    if (b.empty()) {
        why.str("there is no file ").str(name.c_str());
        return false;
    }
    panel::BitmapHeader h;
    if (const char* unreadable = panel::unshowableBitmap(b.data(), b.size(), b.size(), h); *unreadable) {
        why.str(name.c_str()).ch(' ').str(unreadable);
        return false;
    }
    width = h.width;
    height = h.height;
    // Success with the size set but no pixels decoded: background_ keeps what it held before, so
    // the caller must judge the size first.
    if (h.tooLarge()) return true;
    background_.assign(size_t(width) * size_t(height), 0);
    for (int32_t row = 0; row < height; ++row) {
        const int32_t y = h.bottomUp ? height - 1 - row : row;
        const uint8_t* src = &b[h.pixelsAt + h.stride * size_t(row)];
        for (int32_t x = 0; x < width; ++x) {
            if (h.bits == 8 && src[x] >= h.colours) continue;  // outside the palette: black
            const uint8_t* px = h.bits == 24 ? src + 3 * x : &b[h.paletteAt + 4 * size_t(src[x])];
            // Both palette entries and 24-bit pixels hold blue, green, red in that order, so the
            // bytes 10 20 30 (hex) become 0x302010.
            background_[size_t(y) * size_t(width) + size_t(x)] = uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
        }
    }
    return true;
}

// Each case gets a fresh PanelHost, so no background or canvas carries over, while its lines go to
// the same capture as this host's.
bool BatchHost::panel(const panel::Case& c) {
    PanelHost host(capture);
    const PanelFile file(c.path, c.gauges);
    if (!file.refusal.empty()) {
        line(panel::Text().str("error: ").str(file.refusal.c_str()));
        return false;
    }
    // A picture is saved only for a named case with an output folder set; otherwise the path stays
    // empty and is passed as null.
    const std::string picture = c.name[0] && !outDir_.empty() ? outDir_ + "/" + c.name + ".png" : "";
    panel::Text error;
    const int status = panel::runPanelCommand<BatchHost>(host, file.request(c.window), c, c.xs, c.ys, size_t(c.points),
                                                         c.flags, 1, picture.empty() ? nullptr : picture.c_str(), error);
    // Only an unusable file has its error printed here; any other status but kDone just makes the
    // case fail.
    if (status == panel::kUnusableFile) line(panel::Text().str("error: ").str(error.c_str()));
    return status == panel::kDone;
}

Image PanelHost::image(const panel::Canvas& c) {
    Image image(c.width, c.height);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = {uint8_t(c.pixels[i] >> 16), uint8_t(c.pixels[i] >> 8), uint8_t(c.pixels[i])};
    return image;
}

bool PanelHost::savePicture(const panel::Canvas& c, int zoom, const char* path, panel::Text& why) {
    // A .bmp name gets a BMP, in gaugehost's bytes; any other name a PNG.
    if (panel::pictureFormatOf(path) == panel::PictureFormat::Bmp) {
        size_t size = 0;
        uint8_t* bytes = panel::pictureFileBytes(c, zoom, panel::PictureFormat::Bmp, size);
        if (!bytes) return why.str("there is no memory for the picture's bytes"), false;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
        panel::releaseMemory(bytes);
        // One check covers the opening, the writing and the flushing, since a failure of any of
        // them leaves the stream in a failed state.
        if (!out.flush()) return why.str("cannot write ").str(path), false;
        return true;
    }
    try {
        writePng(zoomed(image(c), zoom), path);
        return true;
    } catch (const std::exception& e) {
        // The PNG path reports by exception, which is turned here into the false-and-reason answer
        // that the BMP path gives.
        why.str(e.what());
        return false;
    }
}

void PanelHost::line(const panel::Text& t) {
    if (capture_)
        *capture_ += std::string(t.c_str()) + "\n";
    else
        std::cout << t.c_str() << "\n";
}

}  // namespace bench
