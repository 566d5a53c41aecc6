// File > New panel...: a panel begun in the window exactly as the new-panel
// command begins one (new_panel_command.h: the same refusals, the same
// files, the same lines), its answer in the window's log; then the window
// opens the panel.cfg written, as File > Open opens one.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/edit/new_panel_command.h"

namespace panel {

// What the window opens once the panel is written: the new panel.cfg, with
// the gauges folder the window was started with (--gauges), which every
// panel it opens keeps; none when it was started without one.
struct NewPanelOpening {
    char path[kJoinedPathChars] = {};
    char gauges[kJoinedPathChars] = {};
    const char* gaugesFolder() const { return gauges[0] ? gauges : nullptr; }
};

// `folder` absolute; `title` null for new-panel's own; `windowGauges` the
// window's --gauges (null: none). True with what to open in `next`; false
// with new-panel's sentence in `failure`, logged as "error: SENTENCE", and
// nothing written.
template <InstallFiles Files, Lines Log>
bool newPanelForWindow(Files& files, Log& log, const char* folder, const char* picture, const char* title,
                       const char* windowGauges, NewPanelOpening& next, Text& failure) {
    NewPanelRequest r;
    r.folder = folder;
    r.picture = picture;
    r.title = title;
    failure.clear();
    if (runNewPanel(files, log, r, failure) != kDone) {
        Text t;
        log.line(t.str("error: ").str(failure.c_str()));
        return false;
    }
    files.join(folder, "panel.cfg", next.path, sizeof next.path);
    copyText(next.gauges, sizeof next.gauges, windowGauges ? windowGauges : "");
    return true;
}

}  // namespace panel
