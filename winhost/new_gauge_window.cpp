// File > New gauge... and File > Reload gauge: a description made into a
// gauge library beside it and shown in the preview window
// (panel/session/new_gauge_window.h decides; here only Windows is asked).
#include "panel/make/kit_template.h"
#include "panel/session/new_gauge_window.h"
#include "winhost/native_files.h"
#include "winhost/native_panel.h"
#include "winhost/preview_state.h"
#include "winhost/preview_window.h"

namespace preview {

namespace {

// The description the last made gauge was made from, for Reload, and the
// library's name, which the window's caption holds while it shows that gauge.
char gMadeFrom[MAX_PATH] = {};
char gMadeName[MAX_PATH] = {};

void makeAndShow(PreviewWindow& w, const char* description) {
    char path[MAX_PATH] = {}, written[MAX_PATH] = {};
    panel::copyText(path, sizeof path, description);
    panel::NewGaugeRequest r;
    r.description = path;
    r.kit = panel::gaugekit::kKitTemplate;
    r.kitLength = panel::gaugekit::kKitTemplateLength;
    NativeFiles files;
    panel::Text failure;
    const auto leave = [&] {
        panel::unmake(w.doc);
        w.doc = nullptr;
    };
    if (!panel::newGaugeForWindow(files, w, r, leave, written, sizeof written, failure)) {
        rebuild(w);
        return report(w, failure.c_str());
    }
    openPath(w, written, true);
    panel::copyText(gMadeFrom, sizeof gMadeFrom, path);
    panel::copyText(gMadeName, sizeof gMadeName, panel::baseNameOf(written));
}

}  // namespace

bool madeGaugeShown(PreviewWindow& w) {
    return gMadeFrom[0] && w.doc && !w.panel() && panel::sameText(w.doc->caption(), gMadeName);
}

void newGaugeByDialog(PreviewWindow& w) {
    char description[MAX_PATH], full[MAX_PATH] = {};
    if (!askForFile(w.main, description, sizeof description,
                    {.filter = "Gauge descriptions (*.gauge)\0*.gauge\0All files (*.*)\0*.*\0",
                     .title = kNewGaugeCaption,
                     .keepsFolder = false}))
        return;
    if (!mayLeave(w)) return;
    fullPath(description, full, sizeof full);
    gMadeFrom[0] = 0;
    makeAndShow(w, full);
}

void reloadGauge(PreviewWindow& w) {
    if (!madeGaugeShown(w)) return;
    makeAndShow(w, gMadeFrom);
}

}  // namespace preview
