// File > New panel...: a panel begun in the window exactly as the new-panel
// command begins one (new_panel_command.h: the same refusals, the same
// files, the same lines), its answer in the window's log; then the window
// opens the panel.cfg written, as File > Open opens one.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/edit/new_panel_command.h"

namespace panel {

// `folder` absolute; `title` null for new-panel's own. True with the new
// panel.cfg's path in `written`; false with new-panel's sentence in
// `failure`, logged as "error: SENTENCE", and nothing written.
template <InstallFiles Files, Lines Log>
bool newPanelForWindow(Files& files, Log& log, const char* folder, const char* picture, const char* title,
                       char* written, size_t capacity, Text& failure) {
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
    files.join(folder, "panel.cfg", written, capacity);
    return true;
}

}  // namespace panel
