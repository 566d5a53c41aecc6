// Artwork of the throttle: the panel nut with its shaft (bitmap 101) and the
// plunger knob seen end-on (bitmap 102). Each picture has its own colour table.
#include <cmath>
#include <string>

#include "tools/artwork/canvas.h"

namespace artwork {

namespace {

// A flat-topped hexagon filling columns 15-75 and rows 2-61.
bool insideNut(double dx, double dy) {
    const double halfWidth = 30.5, halfHeight = 29.9;
    if (std::fabs(dy) > halfHeight) return false;
    return std::fabs(dx) <= halfWidth - std::fabs(dy) * (halfWidth / 2) / halfHeight;
}

void drawShaft(const std::string& dir) {
    Palette palette = Palette::withWindowsStaticColours();
    const Ramp steel = makeRamp(palette, {46, 48, 54}, {232, 234, 238}, 24);
    const Ramp brass = makeRamp(palette, {74, 52, 14}, {250, 226, 142}, 24);
    const Ramp shadow = makeRamp(palette, {12, 12, 16}, {60, 60, 66}, 6);
    palette.fillUnused();

    Canvas c(91, 167);
    const double cx = 45.0, cy = 31.5;
    for (int y = 2; y <= 61; ++y) {
        for (int x = 15; x <= 75; ++x) {
            const double dx = x - cx, dy = y - cy;
            if (!insideNut(dx, dy)) continue;
            const double r = std::hypot(dx, dy);
            // Flats lit from the upper left, a bevel at the rim, a machined ring face.
            double t = 0.55 - (dx + dy) / 110.0;
            if (!insideNut(dx * 1.12, dy * 1.12)) t += (dx + dy < 0) ? 0.25 : -0.3;
            if (r <= 24 && r >= 12) t = 0.5 + 0.35 * std::cos(std::atan2(dy, dx) + 2.4) + 0.05 * std::sin(r * 1.7);
            if (r > 24 && r <= 25.5) t = 0.15;
            if (r < 12) t = 0.25 - r / 80.0;
            t += 0.04 * (noise(x, y, 11) - 0.5);
            c.set(x, y, steel.shade(t));
        }
    }
    // The brass shaft leaves the nut's centre and runs down to row 87,
    // round in section: bright left of its middle, dark at both edges.
    for (int y = 32; y <= 87; ++y) {
        for (int x = 35; x <= 54; ++x) {
            const double u = (x - 44.5) / 10.0;
            double t = 0.95 - 0.9 * std::pow(std::fabs(u + 0.3), 1.6);
            if (y < 40) t *= 0.55 + 0.45 * (y - 32) / 8.0;  // shadow of the nut's bore
            c.set(x, y, brass.shade(t));
        }
    }
    for (int x = 36; x <= 53; ++x) c.set(x, 87, shadow.shade(0.7));
    c.writeBmp(dir + "/throttle_shaft.bmp", palette);
}

void drawKnob(const std::string& dir) {
    Palette palette = Palette::withWindowsStaticColours();
    const Ramp body = makeRamp(palette, {6, 8, 20}, {70, 82, 120}, 20);
    const Ramp face = makeRamp(palette, {120, 124, 130}, {226, 228, 232}, 24);
    const Ramp glint = makeRamp(palette, {236, 238, 242}, {254, 254, 254}, 4);
    palette.fillUnused();

    Canvas c(91, 87);
    const double cx = 44.5;
    // The body: a rounded block covering columns 19-70 and rows 5-77.
    for (int y = 5; y <= 77; ++y) {
        for (int x = 19; x <= 70; ++x) {
            const double rx = std::max(0.0, std::fabs(x - cx) - 11.5);
            const double ry = std::max(0.0, std::fabs(y - 41.0) - 21.0);
            const double d = std::hypot(rx, ry);
            if (d > 15.0) continue;
            double t = 0.55 - 0.45 * std::pow(d / 15.0, 2.0) - (x - cx) / 120.0 - (y - 41) / 160.0;
            c.set(x, y, body.shade(t));
        }
    }
    // The pale face, a dished disc with a bright glint at its upper left.
    for (int y = 12; y <= 66; ++y) {
        for (int x = 22; x <= 67; ++x) {
            const double dx = (x - cx) / 20.5, dy = (y - 38.0) / 24.0;
            const double r = std::hypot(dx, dy);
            if (r > 1.0) continue;
            double t = 0.75 - 0.35 * r * r - (dx + dy) * 0.18;
            if (r > 0.9) t = 0.25;
            c.set(x, y, face.shade(t));
            if (std::hypot(dx + 0.38, dy + 0.42) < 0.16)
                c.set(x, y, glint.shade(1.0 - std::hypot(dx + 0.38, dy + 0.42) * 5));
        }
    }
    c.writeBmp(dir + "/throttle_knob.bmp", palette);
}

}  // namespace

void drawThrottlePictures(const std::string& dir) {
    drawShaft(dir);
    drawKnob(dir);
}

}  // namespace artwork
