// Speed of the bench itself: a whole life cycle with a render, and mouse
// handler calls per second. Reported, not asserted.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <unistd.h>

#include "bench/gauge_host.h"
#include "bench/panel_files.h"
#include "bench/panel_host.h"
#include "frame/record_layout.h"
#include "panel/check/gauges_command.h"
#include "panel/edit/edit_command.h"
#include "panel/make/kit_template.h"
#include "panel/make/new_gauge_command.h"
#include "panel/session/gauge_gallery.h"

namespace {

const std::string kThrottle = std::string(GAUGE_DIR) + "/Ostrin.Lark_Throttle.gau";
const std::string kMixture = std::string(GAUGE_DIR) + "/Varnel_T8_MIX.gau";
const std::string kSelector = std::string(GAUGE_DIR) + "/Varnel_T8_FSEL.gau";

void LifeCycleAndRender(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        bench::GaugeHost host(path);
        host.dllMain(1);
        host.start();
        host.run(bench::Routine::Draw);
        benchmark::DoNotOptimize(host.draw());
        host.run(bench::Routine::Kill);
    }
}
BENCHMARK_CAPTURE(LifeCycleAndRender, throttle, kThrottle)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LifeCycleAndRender, mixture, kMixture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LifeCycleAndRender, selector, kSelector)->Unit(benchmark::kMillisecond);

std::string madeFrom(const std::string& description);

// `description`: the gauge made from it instead, beside its original.
void HandlerCalls(benchmark::State& state, const std::string& path, const std::string& description = "") {
    bench::GaugeHost host(description.empty() ? path : madeFrom(description));
    host.start();
    const uint32_t handler = host.mouseTable()[1].handler;
    int32_t y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(host.callHandler(handler, 3, y++ % 100, layout::kMousePress));
        if (host.commands.size() > 4096) host.commands.clear(), host.calls.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(HandlerCalls, throttle, kThrottle);
BENCHMARK_CAPTURE(HandlerCalls, mixture, kMixture);
BENCHMARK_CAPTURE(HandlerCalls, selector, kSelector);
BENCHMARK_CAPTURE(HandlerCalls, throttle_made, kThrottle, std::string("throttle.gauge"));
BENCHMARK_CAPTURE(HandlerCalls, mixture_made, kMixture, std::string("mixture.gauge"));
BENCHMARK_CAPTURE(HandlerCalls, selector_made, kSelector, std::string("fuel_selector.gauge"));

// One frame of the example panel once it is open: every gauge updated and
// drawn, and the picture composed with its stretched gauge.
// The example panel opened from its files, its gauges running or still.
struct OpenExample {
    std::string config = std::string(EXAMPLE_DIR) + "/panel.cfg", text, lines;
    bench::PanelHost host{&lines};
    std::unique_ptr<panel::PanelConfig> cfg = std::make_unique<panel::PanelConfig>();
    std::unique_ptr<bench::PanelRunner> runner = std::make_unique<bench::PanelRunner>(host, *cfg);
    bool open(benchmark::State& state, bool still) {
        std::ifstream in(config, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        panel::PanelRequest r;
        r.configPath = config.c_str();
        r.text = text.data();
        r.length = text.size();
        r.gaugesFolder = GAUGE_DIR;
        r.still = still;
        if (runner->open(r) == 0) return true;
        state.SkipWithError(runner->error());
        return false;
    }
};

void ExamplePanelFrame(benchmark::State& state) {
    OpenExample example;
    if (!example.open(state, false)) return;
    int32_t value = 0;
    for (auto _ : state) {
        example.runner->set(layout::kThrottleLeverVariable, value = (value + 997) % 16384);
        benchmark::DoNotOptimize(example.runner->draw().pixels);
    }
}
BENCHMARK(ExamplePanelFrame)->Unit(benchmark::kMillisecond);

// The example panel from its files to its first picture: read, every gauge
// found, and then either loaded and run (running) or read still from its
// library's bytes with none of its code run (still).
void ExamplePanelFirstPicture(benchmark::State& state, bool still) {
    for (auto _ : state) {
        OpenExample example;
        if (!example.open(state, still)) return;
        benchmark::DoNotOptimize(example.runner->draw().pixels);
    }
}
BENCHMARK_CAPTURE(ExamplePanelFirstPicture, running, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExamplePanelFirstPicture, still, true)->Unit(benchmark::kMillisecond);

// A save of the example panel as the edit command makes it: a gauge moved,
// the file read back and compared, the backup kept, the new file flushed to
// the disk and put in place. Each round takes the file as the last one left it.
void ExamplePanelSave(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("gauge-save-speed-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "panel.cfg").string();
    std::filesystem::copy_file(std::string(EXAMPLE_DIR) + "/panel.cfg", path);
    bench::PanelFiles files;
    struct Quiet {
        void line(const panel::Text&) {}
    } out;
    int round = 0;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string place = "gauge01=" + std::to_string(100 + round++ % 50) + ",40";
        panel::PanelEdit move;
        move.argument = place.c_str();
        panel::EditRequest r;
        r.path = path.c_str();
        r.text = text.data();
        r.length = text.size();
        r.edits = &move;
        r.count = 1;
        panel::Text error;
        if (panel::runEdit(files, out, r, error) != 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();  // one backup, as on a builder's first save
        std::filesystem::remove(path + ".bak1");
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(ExamplePanelSave)->Unit(benchmark::kMillisecond);

// One move in layout mode on the panel of many windows, after the number of
// earlier edits less one that the argument gives (a Fix among them): what a
// gesture costs late in a long session against its cost at the start. Each
// round's move is undone outside the timing, so every round finds as many.
void EditedPanelGesture(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("gauge-gesture-speed-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "panel.cfg").string();
    // A gap in the radio stack's gauge numbers, for Fix to close.
    std::ifstream in(MANY_WINDOWS_PANEL, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    text.replace(text.find("gauge02=Bendix_King_Radio!KT76C"), 8, "gauge03=");
    std::ofstream(path, std::ios::binary) << text;
    for (const char* name : {"panel_background.bmp", "radio_stack.bmp", "quadrant.bmp", "mini.bmp"})
        std::filesystem::copy_file(std::string(EXAMPLE_DIR) + "/panel_background.bmp", dir / name);
    std::string lines;
    bench::PanelHost host(&lines);
    auto edited = std::make_unique<bench::EditedPanel>(host);
    panel::Text why;
    const auto fail = [&](const char* what) {
        state.SkipWithError((std::string(what) + ": " + why.c_str() + edited->error()).c_str());
        std::filesystem::remove_all(dir);
    };
    if (!edited->open(path.c_str(), GAUGE_DIR, text.data(), text.size()) || edited->show(0) != 0) return fail("open");
    for (int64_t i = 1; i < state.range(0); ++i) {
        edited->layout().pick(1);
        const bool made = i == state.range(0) / 2 ? edited->fix(why) : edited->nudge(i % 2 ? 1 : -1, 0, why);
        if (!made) return fail("an earlier edit");
    }
    const panel::PanelRect r = edited->runner().rectOf(0);
    const int32_t x = r.x + r.width / 2, y = r.y + r.height / 2;
    for (auto _ : state) {
        edited->press(x, y);
        edited->drag(x + 6, y + 4);
        edited->drag(x + 12, y + 8);
        if (!edited->release(why)) return fail("the move");
        state.PauseTiming();
        if (!edited->undo(why)) return fail("the undo");
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(EditedPanelGesture)->Arg(1)->Arg(256)->Unit(benchmark::kMillisecond);

// The gauges listing of a simulator folder of N libraries (our three and
// the fixtures, copied under other names) and N/10 aircraft, each panel of
// 20 gauge lines naming libraries by file name and by FILE!GAUGE, listed
// with its contact sheet: the cost should grow as N does.
void GaugesFolder(benchmark::State& state) {
    namespace fs = std::filesystem;
    const int n = int(state.range(0));
    const fs::path sim = fs::temp_directory_path() / ("gauge-folder-speed-" + std::to_string(getpid()));
    fs::remove_all(sim);
    fs::create_directories(sim / "Gauges");
    const std::string fixtures = FIXTURE_DIR;
    const std::vector<std::string> sources = {kThrottle,
                                              kMixture,
                                              kSelector,
                                              fixtures + "/two_gauges.gau",
                                              fixtures + "/still_other_kinds.gau",
                                              fixtures + "/still_deep.gau",
                                              fixtures + "/still_missing_bitmap.gau",
                                              fixtures + "/no_linkage.gau"};
    for (int i = 0; i < n; ++i)
        fs::copy_file(sources[size_t(i) % sources.size()], sim / "Gauges" / ("Lib" + std::to_string(i) + ".gau"));
    for (int p = 0; p < n / 10; ++p) {
        const fs::path folder = sim / "Aircraft" / ("Plane" + std::to_string(p)) / "panel";
        fs::create_directories(folder);
        std::ofstream cfg(folder / "panel.cfg");
        cfg << "[Window00]\nsize_mm=640\n";
        for (int k = 0; k < 20; ++k) {
            const int lib = (p * 20 + k) % n;
            cfg << "gauge" << (k < 10 ? "0" : "") << k << "=Lib" << lib << (k % 2 ? "!Varnel_T8_MIX" : "") << ", "
                << k * 10 << ", " << k * 5 << "\n";
        }
    }
    const std::string simulator = sim.string(), sheet = (sim / "sheet.png").string();
    for (auto _ : state) {
        bench::PanelHost host;
        std::string lines;
        struct Kept {
            std::string& text;
            void line(const panel::Text& t) { text += t.c_str(), text += '\n'; }
        } out{lines};
        panel::GaugesRequest r;
        r.simulator = simulator.c_str();
        r.sheet = sheet.c_str();
        panel::Text error;
        const int status = panel::runGauges(host, out, r, error);
        if (status == panel::kUnusableFile) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetComplexityN(n);
    fs::remove_all(sim);
}
BENCHMARK(GaugesFolder)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Edit > Add gauge...'s gallery on a Gauges folder of 1000 libraries (our
// three, copied under other names): its items from the folder's names
// alone, then with the one face a list shows first drawn, then with every
// face drawn, which the gallery leaves until each item comes into view.
void GalleryOpen(benchmark::State& state) {
    namespace fs = std::filesystem;
    const int faces = int(state.range(0));
    const fs::path root = fs::temp_directory_path() / ("gauge-gallery-speed-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Gauges");
    const std::string sources[] = {kThrottle, kMixture, kSelector};
    for (int i = 0; i < 1000; ++i)
        fs::copy_file(sources[i % 3], root / "Gauges" / ("Lib" + std::to_string(i) + ".gau"));
    std::ofstream(root / "panel.cfg") << "[Window00]\nsize_mm=640\n";
    const std::string cfg = (root / "panel.cfg").string(), gauges = (root / "Gauges").string();
    const std::string text = "[Window00]\nsize_mm=640\n";
    for (auto _ : state) {
        bench::PanelHost host;
        panel::GaugeGallery<bench::PanelHost> gallery(host);
        panel::PanelRequest r;
        r.configPath = cfg.c_str();
        r.text = text.data();
        r.length = text.size();
        r.gaugesFolder = gauges.c_str();
        panel::Text error;
        bool ok = gallery.open(r, error);
        panel::GalleryFace face;
        for (int i = 0; ok && i < faces && i < gallery.count(); ++i) ok = gallery.face(i, face, error);
        if (!ok) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(face.pixels);
    }
    fs::remove_all(root);
}
BENCHMARK(GalleryOpen)->ArgName("faces")->Arg(0)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond);

// Gauges made from pictures: making one from its description and pictures
// (read, judged, filled and laid out, not written), and the frame of a made
// gauge (its update and drawing) beside its original's.
struct Kit {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bench-speed-kit-" + std::to_string(getpid()));
    Kit() {
        std::filesystem::create_directories(folder);
        for (const auto& e : std::filesystem::directory_iterator(EXAMPLE_KIT_DIR))
            std::filesystem::copy_file(e.path(), folder / e.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        for (const auto& e : std::filesystem::directory_iterator(ARTWORK_DIR))
            if (e.path().extension() == ".bmp")
                std::filesystem::copy_file(e.path(), folder / e.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
    }
    ~Kit() { std::filesystem::remove_all(folder); }
    // The library a description makes, written beside it.
    std::string made(const std::string& description) {
        const std::string path = (folder / description).string(), out = path.substr(0, path.size() - 6) + ".gau";
        panel::NewGaugeRequest r;
        r.description = path.c_str();
        r.output = out.c_str();
        r.kit = panel::gaugekit::kKitTemplate;
        r.kitLength = panel::gaugekit::kKitTemplateLength;
        bench::PanelFiles files;
        struct Quiet {
            void line(const panel::Text&) {}
        } quiet;
        panel::Text error;
        char written[panel::kMaxPathChars];
        if (panel::runNewGauge(files, quiet, r, written, sizeof written, error)) throw std::runtime_error(error.c_str());
        return out;
    }
};
Kit& kit() {
    static Kit k;
    return k;
}
std::string madeFrom(const std::string& description) { return kit().made(description); }

void NewGauge(benchmark::State& state, const std::string& description) {
    const std::string path = (kit().folder / description).string();
    panel::NewGaugeRequest r;
    r.description = path.c_str();
    r.kit = panel::gaugekit::kKitTemplate;
    r.kitLength = panel::gaugekit::kKitTemplateLength;
    bench::PanelFiles files;
    for (auto _ : state) {
        panel::MadeGauge made;
        panel::Text error;
        if (!panel::makeGauge(files, r, "made.gau", made, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(made.bytes);
    }
}
BENCHMARK_CAPTURE(NewGauge, throttle, std::string("throttle.gauge"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NewGauge, mixture, std::string("mixture.gauge"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NewGauge, selector, std::string("fuel_selector.gauge"))->Unit(benchmark::kMillisecond);

// One frame as a panel runs it: the variable moved, the tree updated, the gauge drawn.
void GaugeFrame(benchmark::State& state, const std::string& original, const std::string& description, uint32_t token) {
    bench::GaugeHost host(description.empty() ? original : madeFrom(description));
    host.start();
    int32_t v = 0;
    for (auto _ : state) {
        host.simulation().set(token, v = (v + 97) % 16384);
        host.run(bench::Routine::Update);
        benchmark::DoNotOptimize(host.draw());
        if (host.calls.size() > 4096) host.calls.clear();
    }
}
BENCHMARK_CAPTURE(GaugeFrame, throttle_original, kThrottle, std::string(), layout::kThrottleLeverVariable);
BENCHMARK_CAPTURE(GaugeFrame, throttle_made, kThrottle, std::string("throttle.gauge"), layout::kThrottleLeverVariable);
BENCHMARK_CAPTURE(GaugeFrame, mixture_original, kMixture, std::string(), layout::kMixtureLeverVariable);
BENCHMARK_CAPTURE(GaugeFrame, mixture_made, kMixture, std::string("mixture.gauge"), layout::kMixtureLeverVariable);
BENCHMARK_CAPTURE(GaugeFrame, selector_original, kSelector, std::string(), layout::kSelectorVariable);
BENCHMARK_CAPTURE(GaugeFrame, selector_made, kSelector, std::string("fuel_selector.gauge"), layout::kSelectorVariable);
// The overlays over the frame they are drawn on: the main window of the
// panel of many windows on a 1024 x 768 background (its lower part painted
// pure black as a windscreen, with a scatter of stray black pixels), every
// gauge updated and the picture composed, plain (Frame), with where the sky
// shows through (SeeThrough) and with every mouse area outlined (MouseAreas).
// Each overlay should cost no more than the frame it is drawn over.
struct ManyWindowsOverlaid {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gauge-overlay-speed-" + std::to_string(getpid()));
    std::string config, text, lines;
    bench::PanelHost host{&lines};
    std::unique_ptr<panel::PanelConfig> cfg = std::make_unique<panel::PanelConfig>();
    std::unique_ptr<bench::PanelRunner> runner = std::make_unique<bench::PanelRunner>(host, *cfg);
    ManyWindowsOverlaid() {
        namespace fs = std::filesystem;
        fs::remove_all(dir);
        fs::create_directories(dir);
        config = (dir / "panel.cfg").string();
        fs::copy_file(MANY_WINDOWS_PANEL, config);
        const int w = 1024, h = 768;
        const size_t stride = size_t(w) * 3;
        std::string b(54 + stride * h, '\0');
        auto put = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (8 * i));
        };
        b[0] = 'B', b[1] = 'M';
        put(2, uint32_t(b.size()));
        put(10, 54);
        put(14, 40);
        put(18, uint32_t(w));
        put(22, uint32_t(h));
        b[26] = 1, b[28] = 24;
        for (int y = 0; y < h; ++y)  // bottom-up: the windscreen is the top rows
            for (int x = 0; x < w; ++x) {
                const bool black = y > h - 200 || (x * 7 + y * 13) % 997 == 0;
                if (!black) b[54 + stride * size_t(y) + 3 * size_t(x)] = char(90 + x % 50);
            }
        for (const char* name : {"panel_background.bmp", "radio_stack.bmp", "quadrant.bmp", "mini.bmp"})
            std::ofstream(dir / name, std::ios::binary) << b;
        for (const auto& g : {kThrottle, kMixture, kSelector}) fs::copy_file(g, dir / fs::path(g).filename());
        std::ifstream in(config, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~ManyWindowsOverlaid() {
        runner.reset();
        std::filesystem::remove_all(dir);
    }
    bool open(benchmark::State& state, bool seeThrough, bool mouseAreas) {
        panel::PanelRequest r;
        r.configPath = config.c_str();
        r.text = text.data();
        r.length = text.size();
        if (runner->open(r) != 0) {
            state.SkipWithError(runner->error());
            return false;
        }
        runner->overlay(seeThrough, mouseAreas);
        return true;
    }
};

void OverlaidFrame(benchmark::State& state, bool seeThrough, bool mouseAreas) {
    ManyWindowsOverlaid panel;
    if (!panel.open(state, seeThrough, mouseAreas)) return;
    int32_t value = 0;
    for (auto _ : state) {
        panel.runner->set(layout::kThrottleLeverVariable, value = (value + 997) % 16384);
        benchmark::DoNotOptimize(panel.runner->draw().pixels);
    }
}
void Frame(benchmark::State& state) { OverlaidFrame(state, false, false); }
void SeeThrough(benchmark::State& state) { OverlaidFrame(state, true, false); }
void MouseAreas(benchmark::State& state) { OverlaidFrame(state, false, true); }
BENCHMARK(Frame)->Unit(benchmark::kMillisecond);
BENCHMARK(SeeThrough)->Unit(benchmark::kMillisecond);
BENCHMARK(MouseAreas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
