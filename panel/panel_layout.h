// Layout mode, alike in both hosts: every gauge's rectangle outlined with its
// gaugeNN label, a gauge picked and dragged (or nudged a unit at a time) to
// another place, and the gauge line as it would then read, for the builder to
// paste into the file. The file itself is never written.
//
// Places are kept in the file's units, and every rectangle is computed from
// them by the panel's own rule, so the picture always shows exactly what the
// copied line will give in the simulator.
#pragma once

#include "panel/panel_config.h"
#include "panel/panel_picture.h"
#include "panel/panel_runner.h"

namespace panel {

constexpr uint32_t kLayoutColour = 0x00E0FF;    // every gauge's outline in layout mode
constexpr uint32_t kSelectedColour = 0xFFFFFF;  // the picked gauge's
constexpr uint32_t kLabelBacking = 0x000000;

// Panel pixels to units, to the nearest unit (halves away from zero): a drag
// of a few pixels on a panel of two pixels a unit still moves the gauge.
constexpr int32_t toUnits(int32_t pixels, Scale s) {
    const int64_t p = int64_t(pixels) * s.units;
    const int64_t v = p >= 0 ? (2 * p + s.pixels) / (2 * s.pixels) : -((-2 * p + s.pixels) / (2 * s.pixels));
    return int32_t(v < -kFarOff ? -kFarOff : v > kFarOff ? kFarOff : v);
}

// The gauge line with X and Y replaced and everything else as written: the
// key, the reference in its form, the spacing, the size and what follows it.
inline Text& movedLine(Text& t, const GaugeLine& g, int32_t x, int32_t y) {
    const detail::Fields f(g.value);
    t.str(g.key.p, g.key.n).ch('=');
    if (f.count < 3) return t.str(g.value.p, g.value.n);  // a skipped line: as written
    const char* afterX = f.at[1].p + f.at[1].n;
    const char* afterY = f.at[2].p + f.at[2].n;
    t.str(g.value.p, size_t(f.at[1].p - g.value.p)).dec(x);
    t.str(afterX, size_t(f.at[2].p - afterX)).dec(y);
    return t.str(afterY, size_t(g.value.p + g.value.n - afterY));
}

template <class Runner>
class LayoutEditor {
public:
    explicit LayoutEditor(Runner& runner) : runner_(runner) {}

    // A new panel or window: nothing picked.
    void reset() {
        selected_ = -1;
        dragging_ = false;
    }
    int selected() const { return selected_; }

    // The button goes down at panel point x, y: the topmost gauge there is
    // picked (none: nothing is), and a drag may follow.
    void press(int32_t x, int32_t y) {
        selected_ = runner_.placementAt(x, y);
        dragging_ = selected_ >= 0;
        if (!dragging_) return;
        pressX_ = x;
        pressY_ = y;
        startX_ = runner_.unitX(selected_);
        startY_ = runner_.unitY(selected_);
    }
    // The pointer moved with the button down: the picked gauge follows it.
    void drag(int32_t x, int32_t y) {
        if (!dragging_) return;
        const Scale s = runner_.scale();
        runner_.moveTo(selected_, startX_ + toUnits(x - pressX_, s), startY_ + toUnits(y - pressY_, s));
    }
    void release() { dragging_ = false; }

    // An arrow key: the picked gauge moves by whole units.
    void nudge(int32_t dx, int32_t dy) {
        if (selected_ < 0) return;
        runner_.moveTo(selected_, runner_.unitX(selected_) + dx, runner_.unitY(selected_) + dy);
    }

    // The picked gauge's line as it would now read; false with none picked.
    bool line(Text& t) const {
        if (selected_ < 0) return false;
        movedLine(t, runner_.lineOf(selected_), runner_.unitX(selected_), runner_.unitY(selected_));
        return true;
    }

    // Over the composed panel: each drawn gauge's outline and its key, the
    // picked one last, so that it shows on top.
    void overlay(Canvas& c) const {
        for (int k = 0; k < runner_.placementCount(); ++k)
            if (k != selected_) mark(c, k, kLayoutColour);
        if (selected_ >= 0) mark(c, selected_, kSelectedColour);
    }

private:
    void mark(Canvas& c, int k, uint32_t rgb) const {
        const GaugeLine& g = runner_.lineOf(k);
        if (g.skipped) return;
        const PanelRect r = runner_.rectOf(k);
        outline(c, r, rgb);
        // The key on a dark strip inside the top left corner, clipped to the gauge.
        const PanelRect strip = {r.x + 1, r.y + 1, int32_t(g.key.n) * 4 + 1, 7};
        for (int32_t y = strip.y; y < strip.y + strip.height; ++y)
            for (int32_t x = strip.x; x < strip.x + strip.width; ++x)
                if (r.contains(x, y) && x < r.x + r.width - 1 && y < r.y + r.height - 1) c.set(x, y, kLabelBacking);
        lettering(c, PanelRect{r.x + 1, r.y + 1, r.width - 2, r.height - 2}, r.x + 2, r.y + 2, g.key.p, g.key.n, rgb);
    }

    Runner& runner_;
    int selected_ = -1;
    bool dragging_ = false;
    int32_t pressX_ = 0, pressY_ = 0, startX_ = 0, startY_ = 0;
};

}  // namespace panel
