// The panel command's start, alike in both hosts: the configuration record
// and the runner made on the heap (the record is about a megabyte, more than
// a stack should hold), or the command refused when there is no memory for
// them. The host is the panel runner's; `Gauge` is what its newGauge() makes.
#pragma once

#include "panel/memory.h"
#include "panel/panel_runner.h"

namespace panel {

// The runner's command (panel_runner.h); 2 with the sentence in `error`
// when it cannot be shown.
template <class Gauge, class Host>
int runPanelCommand(Host& host, const PanelRequest& r, const Case& settings, const int32_t* xs, const int32_t* ys,
                    size_t points, uint32_t bits, int zoom, const char* output, Text& error) {
    Owned<PanelConfig> config(make<PanelConfig>());
    Owned<PanelRunner<Host, Gauge>> runner(config ? make<PanelRunner<Host, Gauge>>(host, *config) : nullptr);
    if (!runner) {
        error.str(baseNameOf(r.configPath)).str(": there is no memory to open it");
        return 2;
    }
    const int status = runner->command(r, settings, xs, ys, points, bits, zoom, output);
    if (status == 2) error.str(runner->error());
    return status;
}

}  // namespace panel
