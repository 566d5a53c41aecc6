// The bench's host of a whole panel: what the shared panel runner asks of a
// host (folders, files, the background picture, the canvas and where it is
// saved), with each gauge of the panel an emulated batch host of its own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/batch_host.h"
#include "bench/panel_files.h"
#include "bench/picture.h"
#include "panel/session/edited_panel.h"
#include "panel/run/panel_command.h"

namespace bench {

class PanelHost : public PanelFiles {
public:
    // Lines go to `capture` when given, else to standard output.
    explicit PanelHost(std::string* capture = nullptr) : capture_(capture) {}

    // Through the shared code's memory, so that a test can make it run out.
    BatchHost* newGauge() {
        auto* g = panel::make<BatchHost>("");
        if (g) g->capture = capture_;
        return g;
    }
    void deleteGauge(BatchHost* g) { panel::unmake(g); }

    bool gaugeNames(const char* path, panel::GaugeNames& names);

    bool loadBackground(const char* path, int32_t& width, int32_t& height, panel::Text& why);
    const uint32_t* background() const { return background_.data(); }
    uint32_t* canvas(int32_t width, int32_t height) {
        canvas_.assign(size_t(width) * size_t(height), 0);
        return canvas_.data();
    }
    bool savePicture(const panel::Canvas& c, int zoom, const char* path, panel::Text& why);
    void line(const panel::Text& t);

    static Image image(const panel::Canvas& c);

private:
    std::string* capture_;
    std::vector<uint32_t> background_, canvas_;
};

using PanelRunner = panel::PanelRunner<PanelHost, BatchHost>;
using EditedPanel = panel::EditedPanel<PanelHost, BatchHost>;

// A panel configuration read for the runner, its paths made absolute, as
// every host hands it over.
struct PanelFile {
    std::string text, path, gauges;
    PanelFile(const std::string& config, const std::string& gaugesFolder);
    // Why the file cannot be read as a panel configuration at all, or "".
    std::string refusal;
    panel::PanelRequest request(int window) const {
        panel::PanelRequest r;
        r.configPath = path.c_str();
        r.text = text.data();
        r.length = text.size();
        r.gaugesFolder = gauges.empty() ? nullptr : gauges.c_str();
        r.window = window;
        return r;
    }
};

}  // namespace bench
