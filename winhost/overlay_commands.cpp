// The panel window's View > See-through, View > Mouse areas and Tools > Mend
// stray black, as the action table calls them, and the status line while the
// pointer moves over the picture with mouse areas shown. What they decide is
// the session's (panel/session/window_overlays.h); here only Windows is asked.
#include "winhost/preview_state.h"
#include "winhost/preview_window.h"

using panel::Text;

namespace preview {

namespace {

PanelSession* shownPanel(PreviewWindow& w) {
    PanelSession* p = w.panel();
    if (!p || !p->canLayout()) {
        MessageBeep(MB_OK);
        return nullptr;
    }
    return p;
}

void overlaid(PreviewWindow& w, PanelSession& p, bool ok) {
    refresh(w);
    checkMenus(w);
    if (!ok) report(w, p.failure());
}

}  // namespace

void toggleSeeThrough(PreviewWindow& w) {
    if (PanelSession* p = shownPanel(w)) overlaid(w, *p, p->setSeeThrough(!p->seeThrough()));
}

void toggleMouseAreas(PreviewWindow& w) {
    if (PanelSession* p = shownPanel(w)) overlaid(w, *p, p->setMouseAreas(!p->mouseAreas()));
}

void mendStrayBlack(PreviewWindow& w) {
    PanelSession* p = shownPanel(w);
    if (!p) return;
    const bool ok = p->mendStrayBlack();
    rebuild(w);
    if (!ok) report(w, p->failure());
}

void hoverStatus(PreviewWindow& w, int32_t x, int32_t y) {
    PanelSession* p = w.panel();
    if (!p || !p->mouseAreas()) return;
    p->hover(x, y);
    Text status;
    p->status(status);
    SetWindowTextA(w.status, status.c_str());
}

}  // namespace preview
