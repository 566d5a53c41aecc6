#include "bench/panel_host.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>

#include "bench/bytes.h"
#include "bench/errors.h"
#include "panel/config/gauge_lookup.h"

namespace bench {

namespace {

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

PanelFile::PanelFile(const std::string& config, const std::string& gaugesFolder)
    : path(std::filesystem::absolute(config).lexically_normal().string()),
      gauges(gaugesFolder.empty() ? "" : std::filesystem::absolute(gaugesFolder).lexically_normal().string()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(config, ec)) {
        refusal = config + ": there is no such file";
        return;
    }
    if (std::filesystem::file_size(config, ec) > panel::PanelConfig::kMaxFileBytes) {
        refusal = config + ": is larger than 1 MiB, too large for a panel configuration";
        return;
    }
    std::ifstream in(config, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PanelHost::gaugeNames(const char* path, panel::GaugeNames& names) {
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
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || le32(b, 14) < 40) {
        why.str(name.c_str()).str(" is not a BMP picture");
        return false;
    }
    const uint32_t offBits = le32(b, 10);
    const int32_t w = int32_t(le32(b, 18)), h = int32_t(le32(b, 22));
    const uint16_t bits = le16(b, 28);
    const uint32_t compression = le32(b, 30), used = le32(b, 46);
    if (w <= 0 || h == 0 || h == INT32_MIN) {
        why.str(name.c_str()).str(" has an unusable size");
        return false;
    }
    width = w;
    height = h < 0 ? -h : h;
    if (width > panel::kMaxPanelPixels || height > panel::kMaxPanelPixels) return true;
    if ((bits != 8 && bits != 24) || compression != 0) {
        why.str(name.c_str()).str(" is not an uncompressed 8-bit or 24-bit BMP picture");
        return false;
    }
    const size_t stride = (size_t(width) * bits / 8 + 3) & ~size_t(3);
    const size_t paletteAt = 14 + le32(b, 14), colours = bits == 8 ? (used ? used : 256) : 0;
    if (colours > 256 || paletteAt + 4 * colours > b.size() || offBits > b.size() ||
        b.size() - offBits < stride * size_t(height)) {
        why.str(name.c_str()).str(" is truncated");
        return false;
    }
    background_.assign(size_t(width) * size_t(height), 0);
    for (int32_t row = 0; row < height; ++row) {
        const int32_t y = h > 0 ? height - 1 - row : row;
        const uint8_t* src = &b[offBits + stride * size_t(row)];
        for (int32_t x = 0; x < width; ++x) {
            if (bits == 8 && src[x] >= colours) continue;  // outside the palette: black
            const uint8_t* px = bits == 24 ? src + 3 * x : &b[paletteAt + 4 * size_t(src[x])];
            background_[size_t(y) * size_t(width) + size_t(x)] = uint32_t(px[2]) << 16 | uint32_t(px[1]) << 8 | px[0];
        }
    }
    return true;
}

bool BatchHost::panel(const panel::Case& c) {
    PanelHost host(capture);
    const PanelFile file(c.path, c.gauges);
    if (!file.refusal.empty()) {
        line(panel::Text().str("error: ").str(file.refusal.c_str()));
        return false;
    }
    const std::string picture = c.name[0] && !outDir_.empty() ? outDir_ + "/" + c.name + ".png" : "";
    panel::Text error;
    const int status = panel::runPanelCommand<BatchHost>(host, file.request(c.window), c, c.xs, c.ys, size_t(c.points),
                                                         c.flags, 1, picture.empty() ? nullptr : picture.c_str(), error);
    if (status == 2) line(panel::Text().str("error: ").str(error.c_str()));
    return status == 0;
}

Image PanelHost::image(const panel::Canvas& c) {
    Image image(c.width, c.height);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = {uint8_t(c.pixels[i] >> 16), uint8_t(c.pixels[i] >> 8), uint8_t(c.pixels[i])};
    return image;
}

bool PanelHost::savePicture(const panel::Canvas& c, int zoom, const char* path, panel::Text& why) {
    try {
        writePng(zoomed(image(c), zoom), path);
        return true;
    } catch (const std::exception& e) {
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
