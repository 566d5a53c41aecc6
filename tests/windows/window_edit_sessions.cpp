// The window driver's sessions of the panel window's own edits of a panel:
// the Window menu's dialogs on copies of the panel of many windows (a new
// window, its properties, a gauge dropped on it, saved; another window
// removed, undone and redone, saved; another panel's window imported, saved,
// then a new panel begun and opened in its place), then Tools > Check panel on the odd panel, its
// findings double-clicked, Tools > Fix panel, undone and redone, saved; and
// Edit > Add gauge...'s gallery on the example panel. Their steps go to
// OUT/window_edits_steps.txt (the gallery's to OUT/gallery_steps.txt); the
// test replays them in the bench and compares every file the window saved,
// the pictures and the log.
#include "tests/windows/driver_session.h"

using namespace driver;

// Three sessions on copies of the panel of many windows, each its own group
// (each under two minutes on a busy PC, and run in PCs of their own).
// Points are the panel's pixels.
int workWindowEdits(const std::string& gaugehost) {
    steps = std::fopen((out + "/window_edits_steps.txt").c_str(), "a");
    if (!steps) return 2;
    Session many;
    if (!many.openPanel(gaugehost, "window out/windows/many/panel.cfg --gauges out/windows/many/gauges", "windows_many"))
        return 1;
    many.layout(true);
    // A pop-up: its title, then its background, size, place, hidden and ident.
    if (!many.newWindow("Autopilot")) return 1;
    many.title();
    many.capture();
    Session::Properties p;
    p.title = "Autopilot";
    p.file = "radio_stack.bmp";
    p.size = "120,40";
    p.position = 2;
    p.visible = 0;
    p.ident = "AUTOPILOT";
    if (!many.properties(p)) return 1;
    many.capture();
    // The mixture lever dropped on it: three pixels a unit, at 10,7 units.
    if (!many.drop("out/windows/many/gauges/Varnel_T8_MIX.gau", 30, 21)) return 1;
    many.status();
    many.capture();
    // The properties dialog again: it shows what the file now holds.
    p.ident = "AUTOPILOT";
    if (!many.properties(p)) return 1;
    many.command(kMenuSave, "save");
    many.title();
    many.close();
    std::fclose(steps);
    return 0;
}

// Window 01 removed, once the builder says yes; then undone and redone, saved.
int workWindowRemove(const std::string& gaugehost) {
    steps = std::fopen((out + "/window_edits_steps.txt").c_str(), "a");
    if (!steps) return 2;
    Session removing;
    if (!removing.openPanel(gaugehost, "window out/windows/remove/panel.cfg --gauges out/windows/remove/gauges",
                            "windows_remove"))
        return 1;
    removing.window(1);
    PostMessageA(removing.main, WM_COMMAND, MAKEWPARAM(kMenuRemoveWindow, 0), 0);
    if (!removing.answer(IDYES, "remove-window")) return 1;
    removing.capture();
    removing.command(kMenuUndo, "undo");
    removing.capture();
    removing.command(kMenuRedo, "redo");
    removing.capture();
    removing.title();
    removing.command(kMenuSave, "save");
    removing.title();
    removing.close();
    std::fclose(steps);
    return 0;
}

// The example's window imported: one edit, its picture and libraries copied
// at the save; then Fix, which finds nothing to mend, and a new panel begun
// and opened in its place.
int workWindowImport(const std::string& gaugehost) {
    steps = std::fopen((out + "/window_edits_steps.txt").c_str(), "a");
    if (!steps) return 2;
    Session many;
    if (!many.openPanel(gaugehost, "window out/windows/import/panel.cfg --gauges out/windows/import/gauges",
                        "windows_import"))
        return 1;
    if (!many.importWindow("out/windows/other/panel.cfg", 0)) return 1;
    many.title();
    many.capture();
    many.command(kMenuSave, "save");
    many.title();
    // A panel with nothing check can mend: Fix says so, and keeps no edit.
    PostMessageA(many.main, WM_COMMAND, MAKEWPARAM(kMenuFix, 0), 0);
    if (!many.answer(IDOK, "fix refused")) return 1;
    many.title();
    // A panel begun around the other panel's picture, opened in its place.
    if (!many.newPanel("out/windows/other/panel_background.bmp", "out/windows/newpanel")) return 1;
    many.title();
    many.capture();
    many.close();
    std::fclose(steps);
    return 0;
}

// The odd panel's faults, found, shown and mended in the window.
int workCheckAndFix(const std::string& gaugehost) {
    steps = std::fopen((out + "/window_edits_steps.txt").c_str(), "a");
    if (!steps) return 2;
    Session odd;
    if (!odd.openPanel(gaugehost, "window out/windows/fix/panel.cfg --gauges odd/gauges", "windows_fix")) return 1;
    odd.command(kMenuCheck, "check");
    // gauge08 after the gap in window 00's numbers: picked in layout mode.
    if (!odd.doubleClickFinding("panel.cfg:20:")) return 1;
    odd.status();
    odd.capture();
    // Window 01's missing background: that window shown.
    if (!odd.doubleClickFinding("panel.cfg:27:")) return 1;
    odd.capture();
    // Every safe fix as one edit: window 03 behind the gap becomes 02.
    odd.command(kMenuFix, "fix");
    odd.title();
    odd.window(2);
    odd.capture();
    odd.command(kMenuUndo, "undo");
    odd.title();
    odd.command(kMenuRedo, "redo");
    odd.command(kMenuSave, "save");
    odd.title();
    // What is left to mend by hand.
    odd.command(kMenuCheck, "check");
    odd.close();
    std::fclose(steps);
    return 0;
}

// Edit > Add gauge...'s gallery on the example panel: the selector, placed
// already, placed again as a copy; the throttle placed again as itself;
// undone, redone and saved. The copy is made at the save.
int workGallery(const std::string& gaugehost) {
    steps = std::fopen((out + "/gallery_steps.txt").c_str(), "w");
    if (!steps) return 2;
    Session example;
    if (!example.openPanel(gaugehost, "window out/gallery/sim/Aircraft/Example/panel/panel.cfg", "gallery")) return 1;
    example.layout(true);
    if (!example.gallery("fsel", IDYES)) return 1;
    example.status();
    example.capture();
    if (!example.gallery("throttle", IDNO)) return 1;
    example.status();
    example.capture();
    example.command(kMenuUndo, "undo");
    example.command(kMenuRedo, "redo");
    example.command(kMenuSave, "save");
    example.title();
    example.close();
    std::fclose(steps);
    return 0;
}
