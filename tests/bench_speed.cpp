// Speed of the bench itself: a whole life cycle with a render, and mouse
// handler calls per second. Reported, not asserted.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "bench/gauge_host.h"
#include "bench/panel_files.h"
#include "bench/panel_host.h"
#include "frame/record_layout.h"
#include "panel/edit/edit_command.h"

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

void HandlerCalls(benchmark::State& state, const std::string& path) {
    bench::GaugeHost host(path);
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

}  // namespace

BENCHMARK_MAIN();
