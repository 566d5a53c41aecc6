// Artwork of the mixture lever: the slotted quadrant (bitmap 0x1000) and the
// red knob (bitmap 0x1200), sharing one muted colour table.
#include <cmath>
#include <string>

#include "tools/artwork/canvas.h"

namespace artwork {

void drawMixturePictures(const std::string& dir) {
    Palette palette = mutedWindowsPalette();
    const Ramp metal = makeRamp(palette, {110, 112, 118}, {224, 224, 224}, 20);
    const Ramp slot = makeRamp(palette, {30, 30, 32}, {72, 72, 78}, 10);
    const Ramp surface = makeRamp(palette, {32, 32, 36}, {88, 86, 92}, 12);
    const Ramp dash = makeRamp(palette, {150, 150, 140}, {214, 214, 200}, 6);
    const Ramp red = makeRamp(palette, {90, 30, 30}, {224, 96, 84}, 24);
    const Ramp pale = makeRamp(palette, {224, 150, 140}, {224, 220, 214}, 8);
    palette.fillUnused();

    // The quadrant: metal strip, slot with its dashed centre line, speckled surface.
    Canvas quadrant(47, 76);
    for (int y = 0; y < 76; ++y) {
        for (int x = 0; x < 47; ++x) {
            if (x <= 6) {
                quadrant.set(x, y, metal.shade(0.9 - x * 0.08 + 0.06 * noise(x, y, 3) - y * 0.002));
            } else if (x <= 9) {
                quadrant.set(x, y, slot.shade(0.8 - (x - 7) * 0.3));  // the strip's bevel into the slot
            } else if (x <= 21) {
                quadrant.set(x, y, slot.shade(0.15 + 0.1 * noise(x, y, 5) + (x == 21 ? 0.4 : 0.0)));
            } else if (noise(x, y, 9) < 0.62) {
                quadrant.set(x, y, 0);  // the surface's pores show the panel through
            } else {
                quadrant.set(x, y, surface.shade(noise(x, y, 17)));
            }
        }
    }
    // Dashes down the slot's middle; near the top they widen to the right.
    for (int y = 1; y < 76; ++y) {
        if (y % 6 >= 4) continue;
        const int width = y < 14 ? 2 + (14 - y) / 2 : 2;
        for (int x = 15; x < 15 + width && x <= 21; ++x) quadrant.set(x, y, dash.shade(1.0 - 0.2 * (x - 15)));
    }
    quadrant.writeBmp(dir + "/mixture_quadrant.bmp", palette);

    // The knob: a red rounded block, lit from the upper right.
    Canvas knob(23, 27);
    for (int y = 0; y < 27; ++y) {
        for (int x = 0; x < 23; ++x) {
            const double rx = std::max(0.0, std::fabs(x - 11.0) - 6.5);
            const double ry = std::max(0.0, std::fabs(y - 13.0) - 8.5);
            if (std::hypot(rx, ry) > 4.6) continue;  // only the corners stay clear
            const double t = 0.55 + (x - 11.0) / 40.0 - (y - 13.0) / 36.0 - 0.3 * std::hypot(rx, ry) / 4.6;
            knob.set(x, y, red.shade(t));
            const double h = std::hypot((x - 16.0) / 3.2, (y - 6.0) / 2.4);
            if (h < 1.0) knob.set(x, y, pale.shade(1.0 - h));
        }
    }
    knob.writeBmp(dir + "/mixture_knob.bmp", palette);
}

}  // namespace artwork
