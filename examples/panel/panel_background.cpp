// Artwork of the example panel's background: a painted metal panel with a
// recessed well for each control, rivets in the corners and a placard strip.
#include <cmath>
#include <string>

#include "tools/artwork/canvas.h"

namespace artwork {

void drawExamplePanelBackground(const std::string& dir) {
    Palette palette = Palette::withWindowsStaticColours();
    const Ramp paint = makeRamp(palette, {52, 60, 68}, {104, 114, 124}, 24);
    const Ramp well = makeRamp(palette, {22, 24, 28}, {48, 52, 58}, 10);
    const Ramp rivet = makeRamp(palette, {70, 72, 76}, {200, 202, 206}, 12);
    const Ramp placard = makeRamp(palette, {150, 140, 110}, {222, 212, 180}, 8);
    palette.fillUnused();

    constexpr int kWidth = 360, kHeight = 200;
    Canvas c(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            c.set(x, y, paint.shade(0.55 - 0.25 * y / kHeight + 0.12 * noise(x, y / 3, 41) + 0.04 * noise(x, y, 7)));
    // Wells behind the three controls, a little larger than the gauges.
    const int wells[][4] = {{10, 10, 103, 179}, {122, 34, 82, 125}, {222, 54, 112, 104}};
    for (const auto& w : wells)
        for (int y = w[1]; y < w[1] + w[3]; ++y)
            for (int x = w[0]; x < w[0] + w[2]; ++x) {
                const bool edge = x == w[0] || y == w[1];
                c.set(x, y, well.shade(edge ? 0.0 : 0.5 + 0.3 * noise(x, y, 13)));
            }
    // The placard under the selector.
    for (int y = 168; y < 186; ++y)
        for (int x = 230; x < 326; ++x) c.set(x, y, placard.shade(0.6 + 0.3 * noise(x, y, 23)));
    // Rivets: shaded discs in the corners.
    const int rivets[][2] = {{5, 5}, {kWidth - 6, 5}, {5, kHeight - 6}, {kWidth - 6, kHeight - 6}};
    for (const auto& r : rivets)
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (dx * dx + dy * dy <= 9) c.set(r[0] + dx, r[1] + dy, rivet.shade(0.7 - 0.1 * (dx + dy)));
    c.writeBmp(dir + "/panel_background.bmp", palette);
}

}  // namespace artwork
