// Artwork of the fuel selector: a black background, the digits "0" and "1",
// and the handle turned left and (mirrored) right. All five share one table.
#include <cmath>
#include <string>

#include "tools/artwork/canvas.h"

namespace artwork {

namespace {

constexpr int kWidth = 100, kHeight = 92;
constexpr uint8_t kLightGrey = 7;

Canvas digitZero() {
    Canvas c(kWidth, kHeight);
    // An oval ring filling the 10 x 18 box at (28, 43).
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 10; ++x) {
            const double r = std::hypot((x - 4.5) / 5.0, (y - 8.5) / 9.0);
            if (r <= 1.0 && r >= 0.62) c.set(28 + x, 43 + y, kLightGrey);
        }
    return c;
}

Canvas digitOne() {
    Canvas c(kWidth, kHeight);
    // A stem with a flag, filling the 5 x 18 box at (25, 27).
    for (int y = 0; y < 18; ++y)
        for (int x = 2; x <= 4; ++x) c.set(25 + x, 27 + y, kLightGrey);
    for (int x = 0; x <= 1; ++x)
        for (int y = 2 - x; y <= 4 - x; ++y) c.set(25 + x, 27 + y, kLightGrey);
    return c;
}

// Distance-based lever: narrow and pointed at `tip`, broad and round at `butt`.
struct Lever {
    double tipX = 15, tipY = 19, buttX = 77, buttY = 63;
    double halfWidthAt(double s) const { return 0.8 + 8.5 * s; }
    // Returns how deep (0 edge .. 1 axis) a point lies inside, or -1 outside;
    // `side` tells above (negative) or below (positive) the axis.
    double depth(double x, double y, double& side) const {
        const double ax = buttX - tipX, ay = buttY - tipY, len = std::hypot(ax, ay);
        const double s = ((x - tipX) * ax + (y - tipY) * ay) / (len * len);
        side = ((x - tipX) * ay - (y - tipY) * ax) / len;
        if (s < 0) return -1;
        const double w = halfWidthAt(std::min(s, 1.0));
        const double dist = s <= 1 ? std::fabs(side) : std::hypot(x - buttX, y - buttY);
        return dist <= w ? 1.0 - dist / w : -1;
    }
};

Canvas handleLeft(const Ramp& cream, const Ramp& brown, const Ramp& shade) {
    Canvas c(kWidth, kHeight);
    const Lever lever;
    const double bossX = 49, bossY = 43, bossR = 9.5;
    double side = 0;
    // The shadow falls below and to the right of the handle.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double d = lever.depth(x - 3, y - 4, side);
            const bool boss = std::hypot(x - 3 - bossX, y - 4 - bossY) <= bossR;
            if (d >= 0 || boss) c.set(x, y, shade.shade(0.3 + 0.4 * noise(x, y, 23)));
        }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double d = lever.depth(x, y, side);
            if (d < 0) continue;
            if (d < 0.22)
                c.set(x, y, brown.shade(0.3 + d * 2 - (side > 0 ? 0.25 : 0)));
            else
                c.set(x, y, cream.shade(0.55 + 0.45 * d - (side > 0 ? 0.3 : 0)));
        }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double r = std::hypot(x - bossX, y - bossY) / bossR;
            if (r > 1.0) continue;
            const double light = -((x - bossX) + (y - bossY)) / (2 * bossR);
            if (r > 0.78)
                c.set(x, y, brown.shade(0.35 + light));
            else
                c.set(x, y, cream.shade(0.6 + 0.5 * light - 0.2 * r));
        }
    // A few dust specks on the dark panel.
    for (int i = 0; i < 9; ++i) {
        const int x = int(noise(i, 1, 31) * kWidth), y = int(noise(i, 2, 31) * kHeight);
        if (c.at(x, y) == 0) c.set(x, y, shade.first);
    }
    return c;
}

}  // namespace

void drawSelectorPictures(const std::string& dir) {
    Palette palette = Palette::withWindowsStaticColours();
    const Ramp cream = makeRamp(palette, {150, 128, 86}, {252, 244, 214}, 28);
    const Ramp brown = makeRamp(palette, {44, 24, 10}, {132, 82, 40}, 16);
    const Ramp shade = makeRamp(palette, {10, 9, 8}, {40, 36, 32}, 6);
    palette.fillUnused();

    Canvas(kWidth, kHeight).writeBmp(dir + "/selector_background.bmp", palette);
    digitZero().writeBmp(dir + "/selector_0.bmp", palette);
    digitOne().writeBmp(dir + "/selector_1.bmp", palette);
    const Canvas left = handleLeft(cream, brown, shade);
    left.writeBmp(dir + "/selector_left.bmp", palette);
    left.mirrored().writeBmp(dir + "/selector_right.bmp", palette);
}

}  // namespace artwork
