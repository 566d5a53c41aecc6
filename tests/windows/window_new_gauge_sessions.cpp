// The window driver's session of a gauge made from pictures in the window:
// File > New gauge... answered with a description, the made gauge shown and
// worked; the description and a picture changed on disk and Reload gauge
// shows the change; then a fault put in the description, which Reload
// refuses with its sentence, the gauge left on the screen. Its steps go to
// OUT/new_gauge_steps.txt; the test makes the same gauges in the bench from
// the same files and compares the pictures, the caption, the message, the
// log and every file the window left (the made library and its backup).
#include "tests/windows/driver_session.h"

using namespace driver;

int workNewGauge(const std::string& gaugehost) {
    steps = std::fopen((out + "/new_gauge_steps.txt").c_str(), "w");
    if (!steps) return 2;
    const std::string description = "out/newgauge/mixture.gauge";
    Session made;
    if (!made.open(gaugehost, "Varnel_T8_FSEL.gau", "newgauge")) return 1;
    if (!made.newGauge(description)) return 1;
    made.title();
    made.capture();
    made.setTrack(0, 8192);
    made.capture();
    // The knob moved up and drawn anew (the throttle's knob over the mixture's).
    if (!made.change(description, "at=6,85", "at=6,70")) return 1;
    if (!made.copyOver("out/newgauge/throttle_knob.bmp", "out/newgauge/mixture_knob.bmp")) return 1;
    made.command(kMenuReloadGauge, "reload");
    made.title();
    made.capture();
    made.setTrack(0, 4096);
    made.capture();
    // An axis that is neither x nor y: the sentence, and the gauge stays.
    if (!made.change(description, "drag=MixtureLeverCommand,y,", "drag=MixtureLeverCommand,z,")) return 1;
    PostMessageA(made.main, WM_COMMAND, MAKEWPARAM(kMenuReloadGauge, 0), 0);
    if (!made.answer(IDOK, "reload refused")) return 1;
    made.title();
    made.capture();
    made.close();
    std::fclose(steps);
    return 0;
}
