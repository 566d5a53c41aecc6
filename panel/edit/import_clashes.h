// What an imported window may clash with in the panel it joins, said after
// the edits are applied, on the text as it will be saved (after the warnings
// of its gauge lines, import_warnings.h, which name them where that text
// has them): an ident another
// window has (the simulator tells windows apart by it), and a library the
// panel already places (a library's gauge records are single, so the
// simulator shows it at one place only). Neither refuses the import: the
// builder hears of it with the command line that mends it. An edit after the
// import that mends it (--set ident=...) leaves nothing to say.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/config/gauge_lookup.h"
#include "panel/config/panel_config.h"
#include "panel/edit/copy_name.h"
#include "panel/edit/import_files.h"
#include "panel/edit/panel_edit.h"
#include "panel/edit/panel_file_view.h"
#include "panel/edit/window_import.h"

namespace panel {
namespace detail {

inline Slice identOf(const PanelWindowConfig& w) {
    for (int k = 0; k < w.keyCount; ++k)
        if (sameFolded(w.keys[k].key, "ident")) return w.keys[k].value;
    return Slice{};
}

// An ident no window has: one above the highest whole number among them for
// a number, else IDENT_N from 2.
inline void freeIdent(const PanelConfig& c, Slice ident, Text& out) {
    int32_t n = 0;
    if (parseWhole(ident, n)) {
        int64_t highest = n;
        for (int i = 0; i < c.windowCount; ++i)
            if (int32_t v = 0; parseWhole(identOf(c.windows[i]), v) && v > highest) highest = v;
        out.dec(highest + 1);
        return;
    }
    for (int suffix = 2;; ++suffix) {
        Text t;
        t.str(ident.p, ident.n).ch('_').dec(suffix);
        bool taken = false;
        for (int i = 0; i < c.windowCount && !taken; ++i) taken = sameIdent(identOf(c.windows[i]), Slice{t.c_str(), t.size()});
        if (!taken) {
            out.str(t.c_str());
            return;
        }
    }
}

template <Lines Out>
void warnOfIdents(Out& out, const char* target, const PanelConfig& c, const ImportSet& set) {
    for (int k = 0; k < set.count; ++k) {
        const int n = set.at[k].window.placedAs;
        if (n < 0 || n >= c.windowCount) continue;
        const Slice ident = identOf(c.windows[n]);
        if (ident.empty()) continue;
        for (int i = 0; i < c.windowCount; ++i) {
            if (i == n || !sameIdent(identOf(c.windows[i]), ident)) continue;
            Text t;
            set.warning(out, t, target, k).str("the new window ");
            t.twoDigits(n).str(" has ident=").str(ident.p, ident.n).str(", as window ").twoDigits(i).str(
                " has; two windows must not share one: give it another with --window ").twoDigits(n).str(" --set ident=");
            freeIdent(c, ident, t);
            out.line(t);
            break;
        }
    }
}

inline int importedAs(const ImportSet& set, int window) {
    for (int k = 0; k < set.count; ++k)
        if (set.at[k].window.placedAs == window) return k;
    return -1;
}

}  // namespace detail

// The clashes of the imported windows with the panel as edited (`text`),
// each in a warning; false with the sentence only when there was no memory
// to look, or a library could not be read.
template <EditFiles Files, Lines Out>
bool warnOfImportClashes(Files& files, Out& out, const char* path, const char* fullPath, const char* text,
                         size_t length, const ImportSet& set, Text& error) {
    if (!set.count) return true;
    const char* name = baseNameOf(path);
    Owned<PanelConfig> c(make<PanelConfig>());
    if (!c) return error.str(name).str(": there is no memory to look at the imported windows; nothing written"), false;
    Text why;
    if (!readPanelConfig(text, length, name, *c, why)) return true;  // the editor's text is a panel: not reached
    int placedAs[ImportSet::kMaxImports] = {};
    for (int k = 0; k < ImportSet::kMaxImports; ++k) placedAs[k] = k < set.count ? set.at[k].window.placedAs : -1;
    set.sayLineWarnings(out, name, *c, placedAs);
    detail::warnOfIdents(out, name, *c, set);

    // Every gauge line's library, as the panel will find it once the copies are in.
    char target[kJoinedPathChars] = {};
    if (fullPath)
        copyText(target, sizeof target, fullPath);
    else
        files.fullPath(path, target, sizeof target);
    SearchFolders folders;
    chooseFolders(files, target, nullptr, folders);
    PanelFileView<Files> lookup(files, set.copies);
    lookup.readNamesFromBytes();
    int lines = 0;
    for (int w = 0; w < c->windowCount; ++w) lines += c->windows[w].gaugeCount;
    OwnedArray<char> found(makeArray<char>(size_t(lines) * kJoinedPathChars + 1));
    if (!found) return error.str(name).str(": there is no memory to look at the imported windows; nothing written"), false;
    auto at = [&](int line) { return found.get() + size_t(line) * kJoinedPathChars; };
    int line = 0;
    for (int w = 0; w < c->windowCount; ++w)
        for (int g = 0; g < c->windows[w].gaugeCount; ++g, ++line) {
            const GaugeLine& l = c->windows[w].gauges[g];
            if (l.skipped) continue;
            const Resolution r = resolveGauge(lookup, folders.at, folders.count, l);
            if (r.found) copyText(at(line), kJoinedPathChars, r.path);
        }
    if (lookup.failure().size()) return error.str(lookup.failure().c_str()).str("; nothing written"), false;
    line = 0;
    for (int w = 0; w < c->windowCount; ++w) {
        const int k = detail::importedAs(set, w);
        for (int g = 0; g < c->windows[w].gaugeCount; ++g, ++line) {
            if (k < 0 || !at(line)[0]) continue;
            // The first other line of the same library, not in an imported window after this line.
            int other = 0, otherWindow = -1, otherGauge = -1;
            for (int v = 0; v < c->windowCount && otherWindow < 0; ++v)
                for (int h = 0; h < c->windows[v].gaugeCount && otherWindow < 0; ++h, ++other) {
                    const bool later = v > w || (v == w && h >= g);
                    if (other == line || !sameFolded(at(other), at(line)) || (later && detail::importedAs(set, v) >= 0))
                        continue;
                    otherWindow = v;
                    otherGauge = h;
                }
            if (otherWindow < 0) continue;
            const GaugeLine& l = c->windows[w].gauges[g];
            const GaugeLine& m = c->windows[otherWindow].gauges[otherGauge];
            const char* file = baseNameOf(at(line));
            Text t;
            set.warning(out, t, name, k).str(l.key.p, l.key.n);
            t.str(" of the new window ").twoDigits(w).str(" places ").str(file).str(", which window ").twoDigits(otherWindow);
            t.str(" places already (").str(m.key.p, m.key.n).str("); ");
            CopyPlacement where;
            where.panelName = name;
            where.window = c->windows[w].number;
            lineAt(l, where);
            if (!placeACopyWords(t, lookup, folders, *c, file, where, "this line", error))
                return error.str("; nothing written"), false;
            out.line(t);
        }
    }
    return true;
}

}  // namespace panel
