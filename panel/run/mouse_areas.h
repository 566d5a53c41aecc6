// Where clicks go, alike in both hosts (`panel ... --mouse-areas`, View >
// Mouse areas): every registered area of every running gauge outlined over
// the panel's picture in the gauge's own place and scale, one colour a gauge
// line; the listing of each area; and the part of an area that a later gauge
// line's rectangle lies over, where that gauge takes the clicks (later lines
// lie on top) and the area below is dead.
//
// An area's panel rectangle is the panel pixels whose point, mapped into the
// gauge's pixels by the stretching rule the mouse is routed by
// (panel_picture.h), falls in the area's box: exactly where a click reaches it.
// `Runner` is the panel runner: its view(), placementAt() and runningGauge().
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/panel_rules.h"
#include "panel/run/panel_view.h"

namespace panel {

struct AreaColour {
    const char* name;
    uint32_t rgb;
};
// One colour a gauge line, the line's place in its window modulo 8.
inline constexpr AreaColour kAreaColours[8] = {
    {"red", 0xFF2020},    {"green", 0x20E020},  {"blue", 0x2060FF},   {"orange", 0xFF9000},
    {"cyan", 0x00E0E0},   {"yellow", 0xFFFF00}, {"purple", 0xA040FF}, {"white", 0xFFFFFF},
};

namespace detail {

// The first of `target` pixels whose source pixel is `s` or later (0 before
// the first, `target` past the last).
constexpr int32_t firstTarget(int32_t s, int32_t target, int32_t source) {
    if (s <= 0 || source <= 0) return 0;
    const int64_t t = (int64_t(s) * target + source - 1) / source;
    return int32_t(t > target ? target : t);
}

}  // namespace detail

// An area's rectangle on the panel (width or height 0: none of it lies in the gauge).
constexpr PanelRect areaOnPanel(const PanelRect& gauge, int32_t gaugeW, int32_t gaugeH, const AreaBox& a) {
    PanelRect r;
    const int32_t x0 = detail::firstTarget(a.x, gauge.width, gaugeW),
                  x1 = detail::firstTarget(int32_t(int64_t(a.x) + a.width), gauge.width, gaugeW);
    const int32_t y0 = detail::firstTarget(a.y, gauge.height, gaugeH),
                  y1 = detail::firstTarget(int32_t(int64_t(a.y) + a.height), gauge.height, gaugeH);
    r.x = gauge.x + x0;
    r.y = gauge.y + y0;
    r.width = x1 > x0 ? x1 - x0 : 0;
    r.height = y1 > y0 ? y1 - y0 : 0;
    return r;
}

// Calls f(area number among the Area entries, its table entry, its box, its panel rectangle) for each area of placement k.
template <class Runner, class F>
void forEachArea(Runner& runner, int k, F f) {
    auto* g = runner.runningGauge(k);
    if (!g) return;
    const PanelView v = runner.view();
    const PanelPlacement& p = v.placements[k];
    const PanelInstance& in = v.instances[p.instance];
    int number = 0;
    for (size_t i = 0; i < g->areaCount(); ++i) {
        const AreaFacts facts = g->areaAt(i);
        const AreaBox a = facts.box();
        if (a.kind != layout::mouseArea::kindArea) continue;
        f(number++, facts, a, areaOnPanel(p.rect, in.width, in.height, a));
    }
}

// Each area outlined, a pixel wide, in its gauge line's colour.
template <class Runner>
void outlineMouseAreas(Runner& runner, Canvas& c) {
    for (int k = 0; k < runner.placementCount(); ++k)
        forEachArea(runner, k, [&](int, const AreaFacts&, const AreaBox&, const PanelRect& r) {
            if (r.width && r.height) outline(c, r, kAreaColours[k % 8].rgb);
        });
}

namespace detail {

inline Text& rectWords(Text& t, const PanelRect& r) {
    return t.dec(r.x).ch(',').dec(r.y).ch(' ').dec(r.width).ch('x').dec(r.height);
}

// How many of an area's pixels each later line takes, by line, into `under`.
template <class Runner>
void clicksTaken(Runner& runner, const PanelRect& r, uint32_t* under) {
    for (int32_t y = r.y; y < r.y + r.height; ++y)
        for (int32_t x = r.x; x < r.x + r.width; ++x) ++under[runner.placementAt(x, y)];
}

// "gauge03's area 0 (120,40 30x20): 180 of its 600 pixels lie under gauge05, which takes the clicks there"
inline Text& coveredWords(Text& t, const PanelView& v, int k, int number, const PanelRect& r, int later,
                          uint32_t pixels) {
    const GaugeLine& below = *v.placements[k].line;
    const GaugeLine& above = *v.placements[later].line;
    t.str(below.key.p, below.key.n).str("'s area ").dec(number).str(" (");
    rectWords(t, r).str("): ").udec(pixels).str(" of its ").dec(int64_t(r.width) * r.height).str(" pixels lie under ");
    return t.str(above.key.p, above.key.n).str(", which takes the clicks there");
}

}  // namespace detail

// The listing: each area with its panel rectangle, event kinds, cursor and
// tooltip text number, and the part of it each later line takes; a line
// that runs no code says so once.
template <class Runner, Lines Out>
void listMouseAreas(Runner& runner, Out& out) {
    const PanelView v = runner.view();
    for (int k = 0; k < v.placementCount; ++k) {
        const PanelPlacement& p = v.placements[k];
        if (p.line->skipped) continue;
        Text t;
        t.str(p.line->key.p, p.line->key.n);
        if (!runner.runningGauge(k)) {
            const bool still = p.instance >= 0 && v.instances[p.instance].stillPixels;
            out.line(t.str(still ? " is still, drawn from its records and not run, so it has no registered areas"
                                 : " does not run, so it has no registered areas"));
            continue;
        }
        int areas = 0;
        forEachArea(runner, k, [&](int number, const AreaFacts& facts, const AreaBox& a, const PanelRect& r) {
            ++areas;
            Text line;
            line.str(p.line->key.p, p.line->key.n).str("'s area ").dec(number).str(" (");
            detail::rectWords(line, r).str("): ");
            const bool press = a.eventMask & kPressBits, drag = a.eventMask & kDragBits;
            line.str(press && drag ? "press, drag" : press ? "press" : drag ? "drag" : "no press or drag");
            line.str("; cursor ").dec(int32_t(facts.words[layout::mouseArea::cursor / 4]));
            line.str("; tooltip text ").udec(facts.words[layout::mouseArea::textId / 4]);
            out.line(line.str("; outlined in ").str(kAreaColours[k % 8].name));
            uint32_t under[PanelWindowConfig::kMaxGauges] = {};
            detail::clicksTaken(runner, r, under);
            for (int later = k + 1; later < v.placementCount; ++later)
                if (under[later]) {
                    Text covered;
                    out.line(detail::coveredWords(covered, v, k, number, r, later, under[later]));
                }
        });
        if (!areas) out.line(t.str(" has no registered areas"));
    }
}

// The status line's words at panel point x, y when an area there lies under
// a later line's rectangle; false when none does.
template <class Runner>
bool coveredAreaAt(Runner& runner, int32_t x, int32_t y, Text& t) {
    const int top = runner.placementAt(x, y);
    bool said = false;
    const PanelView v = runner.view();
    for (int k = top - 1; k >= 0 && !said; --k)
        forEachArea(runner, k, [&](int number, const AreaFacts&, const AreaBox&, const PanelRect& r) {
            if (said || !r.contains(x, y)) return;
            uint32_t under[PanelWindowConfig::kMaxGauges] = {};
            detail::clicksTaken(runner, r, under);
            detail::coveredWords(t, v, k, number, r, top, under[top]);
            said = true;
        });
    return said;
}

}  // namespace panel
