// The panel command, alike in both hosts: the panel opened, the settings
// made, each point pressed or dragged in turn, the variables that changed,
// and the picture's line (the picture saved when asked).
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/config/panel_alias.h"
#include "panel/run/panel_listing.h"
#include "panel/run/panel_runner.h"
#include "panel/basics/statuses.h"

namespace panel {

// The overlays a panel command draws and lists (`--see-through`, `--mouse-areas`).
struct Overlays {
    bool seeThrough = false, mouseAreas = false;
};

// With a runner already made: 0 or 1 as the runner's status, or 2 with the
// sentence in `error` when the panel cannot be shown, drawn or its picture
// not saved.
template <class Host, class Gauge>
    requires PanelHost<Host, Gauge>
int panelCommand(PanelRunner<Host, Gauge>& runner, Host& host, const PanelRequest& r, const Case& settings,
                 const int32_t* xs, const int32_t* ys, size_t points, uint32_t bits, int zoom, const char* output,
                 Text& error, Overlays overlays = {}) {
    if (runner.open(r) != 0) {
        error.str(runner.error());
        return kUnusableFile;
    }
    // Every setting made before the gauges are updated, once.
    if (settings.settings) {
        Variables settled = runner.simulation();
        for (int i = 0; i < settings.settings; ++i) settled.set(settings.tokens[i], settings.values[i]);
        runner.restore(settled);
    }
    const Variables before = runner.simulation();
    for (size_t p = 0; p < points; ++p) runner.pointer(xs[p], ys[p], bits);
    const Variables& after = runner.simulation();
    for (const auto& v : kVariables)
        if (after.get(v.token) != before.get(v.token)) {
            Text t;
            host.line(variableChange(t, v.token, before.get(v.token), after.get(v.token)));
        }
    runner.overlay(overlays.seeThrough, overlays.mouseAreas);
    BlackRegions seen;
    const Canvas c = runner.draw(overlays.seeThrough ? &seen : nullptr);
    if (!c.pixels) {
        error.str(runner.error());
        return kUnusableFile;
    }
    if (overlays.seeThrough) listSeeThrough(host, runner.view(), seen);
    if (overlays.mouseAreas) listMouseAreas(runner, host);
    {
        Text t;
        host.line(pictureLine(t, c));
    }
    if (output && *output) {
        Text why;
        if (!host.savePicture(c, zoom, output, why)) {
            error.str(why.c_str());
            return kUnusableFile;
        }
    }
    return runner.status();
}

// The command's start: the configuration record and the runner made on the
// heap (the record is about a megabyte, more than a stack should hold), or
// the command refused when there is no memory for them. `Gauge` is what the
// host's newGauge() makes. An alias file is followed to the panel the
// simulator shows for it, and the listing says so first.
template <class Gauge, class Host>
    requires PanelHost<Host, Gauge>
int runPanelCommand(Host& host, const PanelRequest& asked, const Case& settings, const int32_t* xs, const int32_t* ys,
                    size_t points, uint32_t bits, int zoom, const char* output, Text& error, Overlays overlays = {}) {
    FollowedAlias alias;
    Text said;
    if (!alias.follow(host, asked.configPath, asked.text, asked.length, said, error)) return kUnusableFile;
    PanelRequest r = asked;
    if (alias.followed()) {
        host.line(said);
        r.configPath = alias.path();
        r.text = alias.text();
        r.length = alias.length();
    }
    Owned<PanelConfig> config(make<PanelConfig>());
    Owned<PanelRunner<Host, Gauge>> runner(config ? make<PanelRunner<Host, Gauge>>(host, *config) : nullptr);
    if (!runner) {
        error.str(baseNameOf(r.configPath)).str(": there is no memory to open it");
        return kUnusableFile;
    }
    return panelCommand(*runner, host, r, settings, xs, ys, points, bits, zoom, output, error, overlays);
}

}  // namespace panel
