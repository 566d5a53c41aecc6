// Layout mode's gestures, alike in both hosts: every gauge's rectangle
// outlined with its gaugeNN label, a gauge picked and dragged (or nudged a
// unit at a time) to another place, or sized by the handle at its
// bottom-right corner. While a gesture lasts only the runner's placement
// changes; once it ends, release() says what changed, and the panel's editor
// (edited_panel.h) turns that into an edit of the file.
//
// Places and sizes are kept in the file's units, and every rectangle is
// computed from them by the panel's own rule, so the picture always shows
// exactly what the edited line gives in the simulator.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/panel_picture.h"
#include "panel/config/panel_config.h"
#include "panel/run/panel_runner.h"

namespace panel {

constexpr uint32_t kLayoutColour = 0x00E0FF;    // every gauge's outline in layout mode
constexpr uint32_t kSelectedColour = 0xFFFFFF;  // the picked gauge's
constexpr uint32_t kLabelBacking = 0x000000;
constexpr int32_t kHandlePixels = 6;  // the size handle's side

// What a gesture changed, once the button is up.
enum class Gesture { None, Moved, Sized };

// The size handle: a square inside the gauge's bottom-right corner.
constexpr PanelRect sizeHandle(PanelRect r) {
    return {r.x + r.width - kHandlePixels, r.y + r.height - kHandlePixels, kHandlePixels, kHandlePixels};
}

// Panel pixels to units, to the nearest unit (halves away from zero): a drag
// of a few pixels on a panel of two pixels a unit still moves the gauge.
constexpr int32_t toUnits(int32_t pixels, Scale s) {
    const int64_t p = int64_t(pixels) * s.units;
    const int64_t v = p >= 0 ? (2 * p + s.pixels) / (2 * s.pixels) : -((-2 * p + s.pixels) / (2 * s.pixels));
    return int32_t(v < -kFarOff ? -kFarOff : v > kFarOff ? kFarOff : v);
}

// The edits a gesture on placement k makes, as the editor takes them:
// KEY=X,Y for a move, KEY=W[,H] for a sizing, in the file's units.
template <PlacedUnits Runner>
Text moveArgument(const Runner& runner, int k) {
    Text a;
    const GaugeLine& g = runner.lineOf(k);
    a.str(g.key.p, g.key.n).ch('=').dec(runner.unitX(k)).ch(',').dec(runner.unitY(k));
    return a;
}
template <PlacedUnits Runner>
Text sizeArgument(const Runner& runner, int k) {
    Text a;
    const GaugeLine& g = runner.lineOf(k);
    a.str(g.key.p, g.key.n).ch('=').dec(runner.unitW(k));
    if (runner.hasUnitH(k)) a.ch(',').dec(runner.unitH(k));
    return a;
}

template <LayoutRunner Runner>
class LayoutEditor {
public:
    explicit LayoutEditor(Runner& runner) : runner_(runner) {}

    // A new panel or window: nothing picked.
    void reset() {
        selected_ = -1;
        dragging_ = sizing_ = false;
    }
    int selected() const { return selected_; }
    // The panel was read again after an edit: the same gauge picked (-1: none).
    void pick(int k) {
        reset();
        selected_ = k >= 0 && k < runner_.placementCount() ? k : -1;
    }

    // The button goes down at panel point x, y: on the picked gauge's size
    // handle a sizing begins; elsewhere the topmost gauge there is picked
    // (none: nothing is), and a move may follow.
    void press(int32_t x, int32_t y) {
        pressX_ = x;
        pressY_ = y;
        if (selected_ >= 0 && sizeHandle(runner_.rectOf(selected_)).contains(x, y)) {
            const Scale s = runner_.scale();
            const PanelRect r = runner_.rectOf(selected_);
            startW_ = runner_.hasUnitW(selected_) ? runner_.unitW(selected_) : toUnits(r.width, s);
            startH_ = runner_.hasUnitH(selected_) ? runner_.unitH(selected_) : toUnits(r.height, s);
            startX_ = runner_.unitX(selected_);
            startY_ = runner_.unitY(selected_);
            sizing_ = true;
            return;
        }
        selected_ = runner_.placementAt(x, y);
        dragging_ = selected_ >= 0;
        if (!dragging_) return;
        startX_ = runner_.unitX(selected_);
        startY_ = runner_.unitY(selected_);
        startW_ = runner_.unitW(selected_);
        startH_ = runner_.unitH(selected_);
    }
    // The pointer moved with the button down: the picked gauge follows it,
    // or its size does.
    void drag(int32_t x, int32_t y) {
        const Scale s = runner_.scale();
        if (sizing_)
            runner_.sizeTo(selected_, startW_ + toUnits(x - pressX_, s), startH_ + toUnits(y - pressY_, s));
        else if (dragging_)
            runner_.moveTo(selected_, startX_ + toUnits(x - pressX_, s), startY_ + toUnits(y - pressY_, s));
    }
    // The button is up: what the gesture changed.
    Gesture release() {
        const bool wasSizing = sizing_, wasDragging = dragging_;
        dragging_ = sizing_ = false;
        if (wasSizing && !sameSize()) return Gesture::Sized;
        if (wasSizing) runner_.unsize(selected_);  // a line without a size keeps none
        if (wasDragging && (runner_.unitX(selected_) != startX_ || runner_.unitY(selected_) != startY_))
            return Gesture::Moved;
        return Gesture::None;
    }

    // An arrow key: the picked gauge moves by whole units; false with none picked.
    bool nudge(int32_t dx, int32_t dy) {
        if (selected_ < 0 || runner_.lineOf(selected_).skipped) return false;
        runner_.moveTo(selected_, runner_.unitX(selected_) + dx, runner_.unitY(selected_) + dy);
        return true;
    }

    // The picked gauge's line as the panel now reads it; false with none picked.
    bool line(Text& t) const {
        if (selected_ < 0) return false;
        const GaugeLine& g = runner_.lineOf(selected_);
        t.str(g.key.p, g.key.n).ch('=').str(g.value.p, g.value.n);
        return true;
    }

    // Over the composed panel: each drawn gauge's outline and its key, the
    // picked one last, so that it shows on top, with its size handle.
    void overlay(Canvas& c) const {
        for (int k = 0; k < runner_.placementCount(); ++k)
            if (k != selected_) mark(c, k, kLayoutColour);
        if (selected_ < 0 || runner_.lineOf(selected_).skipped) return;
        mark(c, selected_, kSelectedColour);
        const PanelRect h = sizeHandle(runner_.rectOf(selected_));
        for (int32_t y = h.y; y < h.y + h.height; ++y)
            for (int32_t x = h.x; x < h.x + h.width; ++x) c.set(x, y, kSelectedColour);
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

    bool sameSize() const {
        return runner_.unitW(selected_) == startW_ && (!runner_.hasUnitH(selected_) || runner_.unitH(selected_) == startH_);
    }

    Runner& runner_;
    int selected_ = -1;
    bool dragging_ = false, sizing_ = false;
    int32_t pressX_ = 0, pressY_ = 0, startX_ = 0, startY_ = 0, startW_ = 0, startH_ = 0;
};

}  // namespace panel
