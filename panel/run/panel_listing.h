// The words of a panel's answers, alike in both hosts so that the two
// compare by plain diff: the listing of what was opened, the answer to each
// mouse event, the report of a gauge that misbehaves and the picture's line.
// Each reads only what the runner decided (panel_view.h) and builds its line
// in the Text it is given; printing it is the caller's.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/run/panel_view.h"

namespace panel {


// A gauge's sentence without the library's path in front: the listing
// names the file already, and a path is bound to differ from host to host.
inline const char* withoutPath(const char* why, const char* path) {
    size_t n = 0;
    while (path[n] && why[n] == path[n]) ++n;
    return !path[n] && why[n] == ':' && why[n + 1] == ' ' ? why + n + 2 : why;
}

// A gauge line as the answers name it: its key, and the gauge's own name
// once its library is known.
inline Text& placementName(Text& t, const PanelView& v, int k) {
    const PanelPlacement& p = v.placements[k];
    t.str(p.line->key.p, p.line->key.n);
    if (p.instance >= 0 && v.instances[p.instance].name[0]) t.str(" (").str(v.instances[p.instance].name).ch(')');
    return t;
}

// The picture's line in every answer: its size and the fingerprint of its pixels.
inline Text& pictureLine(Text& t, const Canvas& c) {
    Fnv1a h;
    for (size_t i = 0; i < size_t(c.width) * size_t(c.height); ++i) {
        h.add(uint8_t(c.pixels[i] >> 16));
        h.add(uint8_t(c.pixels[i] >> 8));
        h.add(uint8_t(c.pixels[i]));
    }
    return t.str("picture ").dec(c.width).ch('x').dec(c.height).str(" rgb ").hex(h.value);
}

// A library that misbehaved while the panel ran, named by the first line that places it.
inline Text& misbehaviourLine(Text& t, const PanelView& v, int instance) {
    t.str("error: ");
    for (int k = 0; k < v.placementCount; ++k)
        if (v.placements[k].instance == instance) {
            placementName(t, v, k);
            break;
        }
    return t.str(": ").str(v.instances[instance].why);
}

// ---- The answer to one mouse event, in the order it is found out ----

// Where it landed: the gauge line there (k), or none (k < 0).
inline Text& pointerLine(Text& t, const PanelView& v, int32_t x, int32_t y, int k) {
    t.str("at ").dec(x).ch(',').dec(y).str(": ");
    return k < 0 ? t.str("no gauge here") : placementName(t, v, k);
}
inline Text& boxedTakesNothing(Text& t, bool still) {
    return t.str(still ? " is still and takes nothing" : " is boxed and takes nothing");
}
// The point in the gauge's own pixels.
inline Text& atGaugePoint(Text& t, int32_t x, int32_t y) {
    return t.str(" at its point ").dec(x).ch(',').dec(y).str(": ");
}
inline Text& noAreaTakes(Text& t, uint32_t bits) {
    return t.str("no area takes a ").str(bits == kDragBits ? "drag" : "press").str(" here");
}
inline Text& areaReturned(Text& t, size_t area, int32_t result) {
    return t.str("area entry ").udec(area + 1).str(" returned ").dec(result);
}

// ---- The listing of a panel just opened ----

namespace detail {

inline Text& windowLine(Text& t, const PanelWindowConfig& w) {
    t.str("window ").twoDigits(w.number).str(" \"").str(w.title.p, w.title.n).str("\" (line ").dec(w.line).str("): ");
    if (w.file.empty())
        t.str("no background");
    else
        t.str("background ").str(w.file.p, w.file.n);
    return t.str(", ").dec(w.gaugeCount).str(w.gaugeCount == 1 ? " gauge line" : " gauge lines");
}

inline Text& shownWindowLine(Text& t, const PanelView& v) {
    t.str("showing window ").twoDigits(v.window->number).str(": ");
    if (v.hasBackground)
        t.str("background ").dec(v.width).ch('x').dec(v.height);
    else if (!v.window->file.empty())
        t.str("no background (").str(v.backgroundWhy).str("), ").dec(v.width).ch('x').dec(v.height);
    else
        t.str("no background, ").dec(v.width).ch('x').dec(v.height);
    if (v.scale.units != v.scale.pixels)
        return t.str(", ").dec(v.scale.pixels).str(" pixels for ").dec(v.scale.units).str(" units");
    return t.str(", a unit a pixel");
}

// How a gauge that does not run is shown: still, with the elements left
// out counted, or boxed with the reason its bytes give no picture.
inline Text& stillWords(Text& t, const PanelInstance& in) {
    if (!in.stillPixels) return t.str("; no still picture: ").str(in.stillWhy);
    if (!in.stillAsked) t.str("; shown still");
    if (in.stillLeftOut) t.str(" (").dec(in.stillLeftOut).str(in.stillLeftOut == 1 ? " element" : " elements").str(" of other kinds left out)");
    return t;
}

inline Text& placementLine(Text& t, const PanelView& v, int k) {
    const PanelPlacement& p = v.placements[k];
    const GaugeLine& g = *p.line;
    t.str(g.key.p, g.key.n).str(" (line ").dec(g.line).str(") ").str(g.value.p, g.value.n).str(": ");
    if (g.skipped) return t.str("skipped");
    if (!p.found.found)
        t.str("not found: ").str(p.found.why);
    else
        t.str(p.found.fileName).str(" in ").str(p.found.folder).str(", gauge \"").str(p.found.gaugeName).ch('"');
    t.str("; at ").dec(p.rect.x).ch(',').dec(p.rect.y).str(" size ").dec(p.rect.width).ch('x').dec(p.rect.height);
    const PanelInstance* in = p.instance >= 0 ? &v.instances[p.instance] : nullptr;
    if (in && in->stillAsked)
        t.str(in->stillPixels ? "; still" : "; boxed");
    else if (in && in->failed)
        t.str(in->misbehaved ? "; misbehaved, boxed: " : "; unusable, boxed: ").str(in->why);
    else if (!in)
        t.str("; boxed");
    else
        t.str("; running");
    if (in && in->failed) stillWords(t, *in);
    if (g.afterGap) t.str("; after a gap, marked");
    if (!g.rest.empty()) t.str("; also \"").str(g.rest.p, g.rest.n).str("\", not used");
    return t;
}

}  // namespace detail

// Every window of the file, the one shown with its keys and each gauge line
// as it was placed, then the file's warnings.
template <class Out>
    requires Lines<Out>
void listPanel(Out& out, const PanelView& v) {
    const PanelConfig& config = v.config;
    {
        Text t;
        t.str("panel ").str(config.fileName).str(": ").dec(config.windowCount);
        out.line(t.str(config.windowCount == 1 ? " window" : " windows"));
    }
    for (int i = 0; i < config.windowCount; ++i) {
        Text t;
        out.line(detail::windowLine(t, config.windows[i]));
    }
    {
        Text t;
        out.line(detail::shownWindowLine(t, v));
    }
    if (v.still) {
        Text t;
        out.line(t.str("still pictures: every gauge drawn from its library's records, no library loaded and no code run"));
    }
    for (int i = 0; i < v.window->keyCount; ++i) {
        const KeyValue& kv = v.window->keys[i];
        Text t;
        t.str("  ").str(kv.key.p, kv.key.n).ch('=').str(kv.value.p, kv.value.n);
        out.line(t.str(" (line ").dec(kv.line).ch(')'));
    }
    for (int k = 0; k < v.placementCount; ++k) {
        Text t;
        out.line(detail::placementLine(t, v, k));
    }
    for (int i = 0; i < config.warningCount; ++i) {
        Text t;
        out.line(t.str("warning: ").str(config.warnings[i].text));
    }
    if (config.warningsLeftOut) {
        Text t;
        out.line(t.str("warning: ").dec(config.warningsLeftOut).str(" more warnings left out"));
    }
}

}  // namespace panel
