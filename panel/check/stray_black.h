// check's findings of a window's pure black (panel_check_disk.h calls it for
// each window with a background the hosts read): the outside view shows
// wherever the background is (0, 0, 0). Regions of pure black smaller than
// the threshold (64 pixels unless `--stray-black N` says otherwise) are
// stray, a paint program's edges, shadows and text, and make one fault; the
// larger ones are taken as the openings meant and listed in a note; a gauge
// line whose rectangle covers only part of an opening is named in a note of its
// own, as a gauge placed half over a windscreen.
#pragma once

#include "panel/basics/black_regions.h"
#include "panel/basics/host_contracts.h"
#include "panel/config/gauge_lookup.h"
#include "panel/check/panel_check.h"
#include "panel/edit/mend_black.h"
#include "panel/still/still_gauge.h"

namespace panel {

namespace detail {

constexpr int kRegionsNamed = 3;  // the largest few a finding names

// The largest `named` regions for which `take` holds, largest first (the first met among equals), into `out`.
template <class Take>
int largestRegions(const BlackRegions& regions, Take take, BlackRegion* out, int named) {
    int n = 0;
    regions.forEachRegion([&](const BlackRegion& r) {
        if (!take(r)) return;
        int at = n < named ? n++ : named;
        if (at == named && out[named - 1].pixels >= r.pixels) return;
        if (at == named) at = named - 1;
        while (at > 0 && out[at - 1].pixels < r.pixels) {
            out[at] = out[at - 1];
            --at;
        }
        out[at] = r;
    });
    return n;
}

// A gauge line's rectangle in the background's pixels, as the hosts place it,
// when its size is known: given whole on the line, or its library's root picture.
template <FindingFiles Files>
bool lineRect(Files& files, const SearchFolders& folders, const GaugeLine& g, Scale s, PanelRect& r) {
    int32_t w = 0, h = 0;
    if (!(g.hasW && g.hasH)) {
        const Resolution found = resolveGauge(files, folders.at, folders.count, g);
        if (!found.found) return false;
        Text why;
        size_t size = 0;
        OwnedArray<char> bytes(files.readAll(found.path, size, why));
        StillGauge still;
        if (!bytes || !readStillGauge(reinterpret_cast<const uint8_t*>(bytes.get()), size, still, why)) return false;
        w = still.width();
        h = still.height();
    }
    r = placeGauge(g.x, g.y, g.hasW, g.w, g.hasH, g.h, w, h, s);
    return true;
}

}  // namespace detail

// The findings of one window's background, its bytes `bytes` judged readable
// (`h`); `line` is its file= line. False when there is no memory to look.
template <FindingFiles Files>
bool checkStrayBlack(Files& files, const SearchFolders& folders, const PanelWindowConfig& w, const uint8_t* bytes,
                     const BitmapHeader& h, int line, uint64_t smallerThan, Findings& found, Text& error) {
    if (h.tooLarge()) return true;
    BlackRegions regions;
    if (!regions.find(h.width, h.height, BitmapBlack(bytes, h))) {
        error.str(w.file.p, w.file.n).str(": there is no memory to find its pure black; nothing written");
        return false;
    }
    if (!regions.regionCount()) return true;
    const auto small = [&](const BlackRegion& r) { return r.pixels < smallerThan; };
    const auto large = [&](const BlackRegion& r) { return r.pixels >= smallerThan; };
    BlackRegion named[detail::kRegionsNamed];
    uint64_t strayPixels = 0;
    regions.forEachRegion([&](const BlackRegion& r) { strayPixels += small(r) ? r.pixels : 0; });
    Text t;
    if (const int stray = detail::largestRegions(regions, small, named, detail::kRegionsNamed)) {
        int count = 0;
        regions.forEachRegion([&](const BlackRegion& r) { count += small(r) ? 1 : 0; });
        t.str("file=").str(w.file.p, w.file.n).str(" has ").dec(count).str(count == 1 ? " region" : " regions");
        t.str(" of pure black smaller than ").udec(smallerThan).str(" pixels (").udec(strayPixels);
        t.str(strayPixels == 1 ? " pixel" : " pixels").str(" in all), and the outside view shows through them; the largest: ");
        for (int i = 0; i < stray; ++i) regionWords(t.str(i ? ", " : ""), named[i]);
        t.str("; mend-black ").str(w.file.p, w.file.n).str(" repaints them a step off black");
        found.add(line, FindingKind::Fault, t);
    }
    BlackRegion openings[detail::kRegionsNamed];
    if (const int listed = detail::largestRegions(regions, large, openings, detail::kRegionsNamed)) {
        int count = 0;
        regions.forEachRegion([&](const BlackRegion& r) { count += large(r) ? 1 : 0; });
        t.clear();
        t.str("file=").str(w.file.p, w.file.n).str(" has ").dec(count).str(count == 1 ? " opening" : " openings");
        t.str(" of pure black, where the outside view shows: ");
        for (int i = 0; i < listed; ++i) regionWords(t.str(i ? ", " : ""), openings[i]);
        if (count > listed) t.str(", and ").dec(count - listed).str(" smaller");
        found.add(line, FindingKind::Note, t);
    }
    const Scale s = w.hasSize && w.sizeW > 0 && w.sizeW != h.width ? Scale{h.width, w.sizeW} : Scale{};
    for (int k = 0; k < w.gaugeCount; ++k) {
        const GaugeLine& g = w.gauges[k];
        PanelRect r;
        if (g.skipped || !detail::lineRect(files, folders, g, s, r)) continue;
        regions.forEachCovered(r, [&](const BlackRegion& region, uint64_t under) {
            if (under == region.pixels || small(region)) return;  // a stray has its finding already
            t.clear();
            t.str(g.key.p, g.key.n).str(" (").dec(r.x).ch(',').dec(r.y).ch(' ').dec(r.width).ch('x').dec(r.height);
            t.str(") covers ").udec(under).str(" of the ").udec(region.pixels).str(" pixels of the pure black at ");
            t.dec(region.x).ch(',').dec(region.y).ch(' ').dec(region.width).ch('x').dec(region.height);
            t.str("; the outside view shows around it");
            found.add(g.line, FindingKind::Note, t);
        });
    }
    return true;
}

}  // namespace panel
