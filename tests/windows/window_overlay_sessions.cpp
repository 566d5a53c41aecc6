// The window driver's session of where the sky shows through and where clicks
// go: the overlays' panel (a picture of stray black under three gauges, one
// over another's area) with View > See-through and View > Mouse areas turned
// on, the pointer over the dead part of an area, then Tools > Mend stray
// black, undone, and made again. Its steps go to OUT/overlays_steps.txt; the
// test replays them in the bench and compares the pictures, the status line,
// the log and the mended picture with what mend-black writes.
#include "tests/windows/driver_session.h"

using namespace driver;

// Points are the panel's pixels.
int workOverlays(const std::string& gaugehost) {
    steps = std::fopen((out + "/overlays_steps.txt").c_str(), "w");
    if (!steps) return 2;
    Session overlays;
    if (!overlays.openPanel(gaugehost, "window out/overlays/panel.cfg", "overlays")) return 1;
    overlays.zoom(2);
    overlays.command(kMenuSeeThrough, "see-through on");
    overlays.capture();
    overlays.command(kMenuMouseAreas, "mouse-areas on");
    overlays.capture();
    // Over the selector's right area, where the second mixture lever lies on top.
    overlays.mouse(WM_MOUSEMOVE, 0, 50, 20);
    note("hover 50 20");
    note("hover-status " + textOf(GetDlgItem(overlays.main, kIdStatus)));
    overlays.command(kMenuMendBlack, "mend");
    overlays.title();
    overlays.capture();
    overlays.command(kMenuUndo, "undo");
    overlays.capture();
    overlays.command(kMenuMendBlack, "mend");
    overlays.command(kMenuSeeThrough, "see-through off");
    overlays.capture();
    overlays.close();
    std::fclose(steps);
    return 0;
}
