// Test driver for gaugehost's preview window, run under Wine with an X
// virtual frame buffer: opens the window on each gauge and on two panels,
// works it as a user would (messages to its trackbars, menus and view, as the
// system sends them), and after each step captures the picture's part of the
// screen. It writes what it did to OUT/window_steps.txt (the gauges) and
// OUT/panel_steps.txt (the panels), so the test can replay every step in the
// bench and compare the pictures, the log, the status bar and the clipboard.
//
// The layout sessions edit staged copies and save them; their steps go to
// OUT/layout_steps.txt, and the test compares the saved files with the bench's.
//
// The Window menu's dialogs and check in the window are window_edit_sessions.cpp's,
// a gauge made from a description window_new_gauge_sessions.cpp's.
//
//   window_driver.exe GAUGEHOST GAUGEHOSTW OUT gauges|panels|panels-odd|panels-refused|layout|layout-odd|windows|
//                     windows-remove|windows-import|check|gallery|overlays|new-gauge
#include "tests/windows/driver_session.h"

using namespace driver;

// The panels: the example where a simulator keeps it (its gauges in the
// simulator's Gauges folder), then (workOddPanel) the odd panel with a
// gauges folder of its own. Points are the panel's pixels.
int workPanels(const std::string& gaugehost) {
    steps = std::fopen((out + "/panel_steps.txt").c_str(), "w");
    if (!steps) return 2;
    const std::string example = "sim/Aircraft/Example/panel/panel.cfg";

    Session panel;
    if (!panel.openPanel(gaugehost, "window " + example, "example")) return 1;
    panel.capture();
    panel.setTrack(1, 8192);  // the mixture lever: the trackbars follow the table of variables
    panel.capture();
    // The throttle's shaft (the throttle at 16,16): pressed, then dragged down.
    panel.press(61, 56);
    panel.drag(61, 56);
    panel.drag(61, 66);
    panel.capture();
    panel.drag(61, 86);
    panel.release(61, 86);
    panel.capture();
    // The selector (at 228,60): its right half, then its left.
    panel.click(288, 90);
    panel.capture();
    panel.click(248, 90);
    panel.capture();
    panel.zoom(2);
    panel.capture();
    // At 4 times the panel is larger than the virtual screen: it scrolls.
    panel.zoom(4);
    panel.scroll();
    panel.captureVisible();
    panel.zoom(1);
    // Layout mode: the mixture lever (at 128,40) dragged 12 right and 8 down.
    panel.layout(true);
    panel.capture();
    panel.status();
    panel.press(150, 60);
    panel.drag(162, 68);
    panel.release(162, 68);
    panel.capture();
    panel.status();
    panel.copyLine();
    panel.arrow(VK_RIGHT);
    panel.status();
    panel.capture();
    panel.layout(false);
    panel.capture();
    panel.close("panel_screenshot.bmp", IDNO);  // the move is not for the shared files
    std::fclose(steps);
    return 0;
}

// The odd panel; its steps follow the example's.
int workOddPanel(const std::string& gaugehost) {
    steps = std::fopen((out + "/panel_steps.txt").c_str(), "a");
    if (!steps) return 2;
    // Two pixels a unit; warnings, boxes and a second window.
    Session odd;
    if (!odd.openPanel(gaugehost, "window odd/panel.cfg --gauges odd/gauges", "odd")) return 1;
    odd.capture();
    odd.click(40, 40);
    odd.click(250, 120);
    odd.capture();
    odd.window(1);
    odd.capture();
    odd.setTrack(0, 12288);
    odd.capture();
    odd.zoom(3);
    odd.capture();
    odd.zoom(1);
    odd.window(0);
    odd.capture();
    // Still pictures: every gauge drawn from its records and none running,
    // then the gauges running again.
    odd.still(true);
    odd.capture();
    odd.still(false);
    // gauge08 (at 110,40 units) dragged 7 right and 3 up: 4 and -2 units,
    // then a unit right and a unit down by the arrow keys.
    odd.layout(true);
    odd.press(230, 90);
    odd.drag(237, 87);
    odd.release(237, 87);
    odd.status();
    odd.arrow(VK_RIGHT);
    odd.arrow(VK_DOWN);
    odd.status();
    odd.copyLine();
    odd.capture();
    odd.close("", IDNO);
    std::fclose(steps);
    return 0;
}

// gaugehostw.exe, and panels the window refuses; their steps follow the others'.
int workPanelsRefused(const std::string& gaugehost, const std::string& gaugehostw) {
    steps = std::fopen((out + "/panel_steps.txt").c_str(), "a");
    if (!steps) return 2;
    const std::string example = "sim/Aircraft/Example/panel/panel.cfg";
    Session windowsProgram;
    if (!windowsProgram.openPanel(gaugehostw, example, "gaugehostw")) return 1;
    windowsProgram.capture();
    windowsProgram.close();

    Session missing;
    if (!missing.openRefused(gaugehost, "missing.cfg", "missing")) return 1;
    missing.close();

    // A first window that cannot be shown: a message box, and the Window menu
    // still reaches the second.
    Session bigFirst;
    if (!bigFirst.openRefused(gaugehost, "odd/big_first_window/panel.cfg --gauges odd/gauges", "big_first")) return 1;
    bigFirst.view = GetDlgItem(GetDlgItem(bigFirst.main, kIdViewport), kIdView);
    bigFirst.window(1);
    bigFirst.capture();
    bigFirst.close();
    std::fclose(steps);
    return 0;
}

// Layout mode's edits, saved: the example placed as a simulator keeps it
// (the mixture lever not in its Gauges folder but in another folder), then
// the odd panel's two windows, a file changed on disk, and the question
// before unsaved edits are lost. Points are the panel's pixels.
int workLayoutExample(const std::string& gaugehost) {
    steps = std::fopen((out + "/layout_steps.txt").c_str(), "w");
    if (!steps) return 2;
    Session example;
    if (!example.openPanel(gaugehost, "window out/layout/sim/Aircraft/Example/panel/panel.cfg", "layout_example"))
        return 1;
    example.layout(true);
    // The throttle (at 16,16) dragged 10 right and 4 down.
    example.press(60, 100);
    example.drag(65, 102);
    example.drag(70, 104);
    example.release(70, 104);
    example.status();
    // The selector (228,60, 100x92) picked, then its size handle dragged 20 left.
    example.click(260, 100);
    example.press(325, 149);
    example.drag(305, 139);
    example.release(305, 139);
    example.status();
    example.capture();
    // The mixture lever removed; the selector's key becomes gauge01 at once.
    example.click(150, 60);
    example.command(kMenuRemove, "remove");
    example.capture();
    // The mixture lever dropped from another folder, then undone and redone.
    if (!example.drop("out/layout/elsewhere/Varnel_T8_MIX.gau", 140, 30)) return 1;
    example.status();
    example.capture();
    example.command(kMenuUndo, "undo");
    example.capture();
    example.command(kMenuRedo, "redo");
    example.title();
    example.command(kMenuSave, "save");
    example.title();
    example.capture();
    // The README's picture: layout mode, the selector picked with its handle.
    example.click(260, 100);
    example.capture();
    example.screenshot("layout_screenshot.bmp");
    // Outside layout mode the gauges take the mouse where they now are.
    example.layout(false);
    example.click(290, 90);
    example.capture();
    example.close();
    std::fclose(steps);
    return 0;
}

// The odd panel's steps follow the example's in the same file.
int workLayoutOdd(const std::string& gaugehost) {
    steps = std::fopen((out + "/layout_steps.txt").c_str(), "a");
    if (!steps) return 2;
    Session odd;
    if (!odd.openPanel(gaugehost, "window out/layout/odd/panel.cfg --gauges odd/gauges", "layout_odd")) return 1;
    odd.layout(true);
    // Window 00, two pixels a unit: gauge08 a unit right by the arrow key.
    odd.click(230, 90);
    odd.arrow(VK_RIGHT);
    odd.status();
    // Window 01: its mixture lever 20 right and 10 down; then back to 00.
    odd.window(1);
    odd.press(10, 10);
    odd.drag(30, 20);
    odd.release(30, 20);
    odd.status();
    odd.capture();
    odd.window(0);
    odd.capture();
    odd.title();
    odd.command(kMenuSave, "save");
    odd.title();
    // Another edit; the file changes on disk; the save is refused and the edit stays.
    odd.click(230, 90);
    odd.arrow(VK_DOWN);
    odd.modify("out/layout/odd/panel.cfg");
    PostMessageA(odd.main, WM_COMMAND, MAKEWPARAM(kMenuSave, 0), 0);
    if (!odd.answer(IDOK, "save refused")) return 1;
    odd.title();
    odd.capture();
    // Closing asks: Cancel keeps the window, Don't Save leaves the file as it is.
    PostMessageA(odd.main, WM_CLOSE, 0, 0);
    if (!odd.answer(IDCANCEL, "answer cancel")) return 1;
    odd.title();
    odd.close("", IDNO);
    std::fclose(steps);
    return 0;
}

int main(int argc, char** argv) {
    const std::string part = argc == 5 ? argv[4] : "";
    const char* parts[] = {"gauges",         "panels",         "panels-odd", "panels-refused", "layout",
                           "layout-odd",     "windows",        "windows-remove", "windows-import", "check",
                           "gallery",        "overlays",       "new-gauge"};
    bool known = false;
    for (const char* p : parts) known = known || part == p;
    if (argc != 5 || !known) {
        std::fprintf(stderr,
                     "usage: window_driver GAUGEHOST GAUGEHOSTW OUT "
                     "gauges|panels|panels-odd|panels-refused|layout|layout-odd|windows|windows-remove|windows-import|"
                     "check|gallery|overlays|new-gauge\n");
        return 2;
    }
    const std::string gaugehost = argv[1], gaugehostw = argv[2];
    out = argv[3];
    sessionName = part;
    lastNote = GetTickCount();
    CreateDirectoryA(out.c_str(), nullptr);
    // Several command lines, each well inside the PC's limit of one command.
    if (part == "panels") return workPanels(gaugehost);
    if (part == "panels-odd") return workOddPanel(gaugehost);
    if (part == "panels-refused") return workPanelsRefused(gaugehost, gaugehostw);
    if (part == "layout") return workLayoutExample(gaugehost);
    if (part == "layout-odd") return workLayoutOdd(gaugehost);
    if (part == "windows") return workWindowEdits(gaugehost);
    if (part == "windows-remove") return workWindowRemove(gaugehost);
    if (part == "windows-import") return workWindowImport(gaugehost);
    if (part == "new-gauge") return workNewGauge(gaugehost);
    if (part == "check") return workCheckAndFix(gaugehost);
    if (part == "gallery") return workGallery(gaugehost);
    if (part == "overlays") return workOverlays(gaugehost);
    steps = std::fopen((out + "/window_steps.txt").c_str(), "w");
    if (!steps) return 2;

    Session throttle;
    if (!throttle.open(gaugehost, "Ostrin.Lark_Throttle.gau", "throttle")) return 1;
    throttle.capture();
    throttle.setTrack(0, 8192);
    throttle.capture();
    // A press on the shaft, then a drag down it: the area takes drags only.
    throttle.press(45, 40);
    throttle.drag(45, 40);
    throttle.drag(45, 50);
    throttle.capture();
    throttle.drag(45, 70);
    throttle.release(45, 70);
    throttle.capture();
    throttle.close();

    Session mixture;
    if (!mixture.open(gaugehost, "Varnel_T8_MIX.gau", "mixture")) return 1;
    mixture.setTrack(0, 4096);
    mixture.capture();
    mixture.press(10, 38);
    mixture.release(10, 38);
    mixture.capture();
    mixture.press(20, 5);
    mixture.drag(20, 60);
    mixture.release(20, 60);
    mixture.capture();
    mixture.close();

    Session selector;
    if (!selector.open(gaugehost, "Varnel_T8_FSEL.gau", "selector")) return 1;
    selector.capture();
    selector.press(60, 30);
    selector.release(60, 30);
    selector.capture();
    selector.press(20, 30);
    selector.release(20, 30);
    selector.capture();
    selector.press(40, 30);
    selector.release(40, 30);
    selector.setTrack(0, 1);
    selector.capture();
    selector.setTrack(0, 3);
    selector.capture();
    selector.zoom(2);
    selector.capture();
    selector.close("window_screenshot.bmp");

    Session refused;
    if (!refused.openRefused(gaugehost, "no_linkage.gau", "refused")) return 1;
    refused.close();
    // A library whose entry point never returns: stopped inside the loader
    // after the runaway limit, reported, and the window goes on.
    Session runaway;
    if (!runaway.openRefused(gaugehost, "hangs_at_load.gau", "runaway")) return 1;
    runaway.close();
    std::fclose(steps);
    return 0;
}
