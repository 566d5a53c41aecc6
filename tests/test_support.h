// Shared helpers of the gauge tests: where the built libraries are, the
// second load base, byte-level copies of a library for bad-file cases, and
// the files a test makes.
//
// Every file and folder a test program makes goes in the temporary folder
// under a name temporary() gives (STEM-PID), and all of them are removed when
// the program ends, its tests passed or failed. GAUGE_TESTS_KEEP=1 keeps them
// for a look at a failure; the program then says where they are.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/errors.h"
#include "bench/gauge_host.h"
#include "bench/panel_host.h"
#include "frame/record_layout.h"

namespace testing_support {

inline const std::string kThrottle = std::string(GAUGE_DIR) + "/Ostrin.Lark_Throttle.gau";
inline const std::string kMixture = std::string(GAUGE_DIR) + "/Varnel_T8_MIX.gau";
inline const std::string kSelector = std::string(GAUGE_DIR) + "/Varnel_T8_FSEL.gau";
inline std::string fixture(const std::string& name) { return std::string(FIXTURE_DIR) + "/" + name + ".gau"; }

// A base far from every preferred one, so relocations must do their work.
constexpr uint32_t kSecondBase = 0x10000000;

// Every behaviour test runs at the preferred base and at the second one.
inline const std::vector<std::optional<uint32_t>> kBases = {std::nullopt, kSecondBase};
inline std::string baseName(const std::optional<uint32_t>& base) { return base ? "SecondBase" : "PreferredBase"; }

inline bench::HostOptions at(std::optional<uint32_t> base) {
    bench::HostOptions o;
    o.base = base;
    return o;
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A file of `bytes`, its folder made first.
inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Every file under `root`, by its path from there, with its bytes: a folder
// tree as a value, to compare before and after.
inline std::map<std::string, std::string> treeOf(const std::filesystem::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[std::filesystem::relative(e.path(), root).string()] = readFile(e.path());
    return files;
}

// The bench's host of the gauges listing, its contact sheet kept in memory
// as well as saved.
struct SheetHost : bench::PanelHost {
    std::vector<uint32_t> sheet;
    int32_t width = 0, height = 0;
    bool savePicture(const panel::Canvas& c, int zoom, const char* path, panel::Text& why) {
        sheet.assign(c.pixels, c.pixels + size_t(c.width) * size_t(c.height));
        width = c.width;
        height = c.height;
        return bench::PanelHost::savePicture(c, zoom, path, why);
    }
};

// What this program made in the temporary folder, removed as it ends.
class TemporaryFiles {
public:
    static TemporaryFiles& made() {
        static TemporaryFiles files;
        return files;
    }
    std::filesystem::path add(const std::string& stem, const std::string& extension) {
        const auto path = std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()) + extension);
        paths_.insert(path);
        return path;
    }
    ~TemporaryFiles() {
        if (getpid() != owner_) return;  // a forked child leaves its parent's files alone
        const char* keep = std::getenv("GAUGE_TESTS_KEEP");
        for (const auto& p : paths_) {
            std::error_code ignored;
            if (!std::filesystem::exists(p, ignored)) continue;
            if (keep && std::string(keep) == "1")
                std::cerr << "GAUGE_TESTS_KEEP=1: kept " << p.string() << "\n";
            else
                std::filesystem::remove_all(p, ignored);
        }
    }

private:
    TemporaryFiles() = default;
    const pid_t owner_ = getpid();
    std::set<std::filesystem::path> paths_;
};

// The temporary folder's STEM-PID (a folder, or a file with `extension`),
// removed when the program ends.
inline std::filesystem::path temporary(const std::string& stem, const std::string& extension = "") {
    return TemporaryFiles::made().add(stem, extension);
}

// NAME in the temporary folder's STEM-PID, empty (made afresh), removed when the program ends.
inline std::filesystem::path emptyFolder(const std::string& stem, const std::string& name) {
    const auto dir = temporary(stem) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string writeTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto dir = temporary("gauge-tests");
    std::filesystem::create_directories(dir);
    const auto path = (dir / name).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// A BMP file of the hosts' kind: 8 or 24 bits a pixel, bottom-up, of one
// dark blue (20, 40, 60), not the pure black the simulator keys out: a
// picture all of whose pixels showed the outside view would be a finding of
// check's in every test that only needs a background.
inline std::string bitmap(int width, int height, int bits) {
    const int stride = (width * bits / 8 + 3) & ~3, colours = bits == 8 ? 256 : 0;
    const int offBits = 54 + 4 * colours, size = offBits + stride * height;
    std::string b(size_t(size), '\0');
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + size_t(i)] = char(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, uint32_t(size), 4);
    put(10, uint32_t(offBits), 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, uint32_t(bits), 2);
    const char blue[3] = {60, 40, 20};  // blue, green, red, as the file holds them
    if (bits == 8) {
        for (int c = 0; c < 3; ++c) b[54 + size_t(c)] = blue[c];  // every pixel is entry 0
    } else {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) b[size_t(offBits + stride * y + 3 * x + c)] = blue[c];
    }
    return b;
}

inline uint32_t peOffset(const std::vector<uint8_t>& b) {
    uint32_t v;
    std::memcpy(&v, &b[0x3C], 4);
    return v;
}

// The file offset of a loaded address, for patching a copy of a library.
inline size_t fileOffsetOf(const bench::GaugeHost& host, uint32_t address) {
    const uint32_t rva = address - host.module().base;
    const bench::PeSection* s = host.file().sectionAt(rva);
    if (!s) throw std::runtime_error("no section holds that address");
    return s->rawPointer + (rva - s->rva);
}

inline int32_t signedWord(bench::GaugeHost& host, uint32_t address) { return int32_t(host.machine().read32(address)); }

// Randomly damaged copies of a real library: whatever the damage, the bench
// either runs the gauge or says what is wrong as a bad file or a gauge fault;
// it never crashes and never fails in some third, unexplained way. Each copy
// is started with `token` set to a value from 0 to 4, drawn, pressed and killed.
struct DamageTally {
    int refused = 0, faulted = 0, ran = 0;
};
inline void runDamagedCopies(const std::vector<uint8_t>& original, unsigned seed, int copies, uint32_t token,
                             DamageTally& tally) {
    std::mt19937 random(seed);
    for (int copy = 0; copy < copies; ++copy) {
        auto bytes = original;
        const int damage = 1 << (random() % 7);
        for (int i = 0; i < damage; ++i) {
            const size_t at = random() % 4 ? random() % 0x3000 : random() % bytes.size();
            bytes[at] = uint8_t(random());
        }
        const std::string path = writeTemp("damaged.gau", bytes);
        try {
            bench::GaugeHost host(path);
            host.dllMain(1);
            host.start({{token, int32_t(random() % 5)}});
            host.draw();
            host.press(20, 30, layout::kMousePress);
            host.run(panel::Routine::Kill);
            ++tally.ran;
        } catch (const bench::BadFile&) {
            ++tally.refused;
        } catch (const bench::GaugeFault&) {
            ++tally.faulted;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "seed " << seed << ", copy " << copy << ": " << e.what();
        }
    }
}

// Runs the gaugebench command, in `folder` when one is given (a command line
// an answer prints, with paths relative to it); returns its exit status and
// what it printed.
struct CommandResult {
    int status;
    std::string output;
};
inline CommandResult runBench(const std::string& args, const std::filesystem::path& folder = {}) {
    const auto out = temporary("gauge-bench", ".txt").string();
    const std::string there = folder.empty() ? "" : "cd '" + folder.string() + "' && ";
    const int raw = std::system((there + GAUGEBENCH + " " + args + " > " + out + " 2>&1").c_str());
    std::ifstream in(out);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(std::istreambuf_iterator<char>(in), {})};
}

// A panel run in the bench as the panel command runs it: its answer, its
// status and its picture (at zoom 1).
struct PanelRun {
    int status = 0;
    std::string output, error;
    bench::Image picture;
};
struct PanelPoint {
    int32_t x, y;
};
inline PanelRun runPanel(const std::string& config, const std::string& gauges = "", int window = 0,
                         const std::vector<std::pair<uint32_t, int32_t>>& settings = {},
                         const std::vector<PanelPoint>& points = {}, uint32_t bits = layout::kMousePress,
                         bool still = false, panel::Overlays overlays = {}) {
    PanelRun run;
    const bench::PanelFile file(config, gauges);
    if (!file.refusal.empty()) {
        run.status = 2;
        run.error = file.refusal;
        return run;
    }
    panel::PanelRequest r = file.request(window);
    r.still = still;
    panel::Case c;
    for (const auto& [token, value] : settings) {
        c.tokens[c.settings] = token;
        c.values[c.settings++] = value;
    }
    std::vector<int32_t> xs, ys;
    for (const auto& p : points) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    bench::PanelHost host(&run.output);
    auto cfg = std::make_unique<panel::PanelConfig>();
    auto runner = std::make_unique<bench::PanelRunner>(host, *cfg);
    panel::Text why;
    run.status =
        panel::panelCommand(*runner, host, r, c, xs.data(), ys.data(), xs.size(), bits, 1, nullptr, why, overlays);
    run.error = why.c_str();
    if (run.status != 2) run.picture = bench::PanelHost::image(runner->draw());
    return run;
}

// A PNG's pixels as a real reader (libpng) reads them, 0x00RRGGBB, or empty when it cannot.
inline std::vector<uint32_t> pngPixels(const std::vector<uint8_t>& bytes, int32_t& width, int32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = int32_t(image.width);
    height = int32_t(image.height);
    std::vector<uint32_t> out(rgb.size() / 3);
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    return out;
}

}  // namespace testing_support
