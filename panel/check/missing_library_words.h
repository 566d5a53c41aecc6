// The words of a gauge line whose library is in none of the folders, alike
// for check's finding and the gauges listing's line: the file and gauge the
// line wants, the folders looked in, and where the file may be instead (in
// another aircraft's panel folder, or under a name one letter off).
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/check/panel_check.h"
#include "panel/config/gauge_lookup.h"

namespace panel {
namespace detail {

// A library of the folders one letter off the name wanted (case aside), or "".
template <FindingFiles Files>
void nearestName(Files& files, const SearchFolders& folders, const char* want, char* out, size_t capacity,
                 const char*& folder) {
    out[0] = 0;
    char stem[kMaxPathChars] = {};
    copyText(stem, sizeof stem, want);
    if (endsWithFolded(stem, ".gau")) stem[lengthOf(stem) - 4] = 0;
    for (int i = 0; i < folders.count && !out[0]; ++i) {
        files.forEachFile(folders.at[i].path, [&](const char* name) {
            if (!endsWithFolded(name, ".gau")) return;
            char other[kMaxPathChars] = {};
            copyText(other, sizeof other, name);
            other[lengthOf(other) - 4] = 0;
            if (oneLetterOff(stem, other) && (!out[0] || beforeFolded(name, out))) copyText(out, capacity, name);
        });
        if (out[0]) folder = folders.at[i].label;
    }
}

// The library file a gauge line wants (FILE, or the gauge's name, with
// ".gau") and the gauge it names.
inline void wantedByLine(const GaugeLine& g, char (&want)[kMaxPathChars], char (&gauge)[kGaugeNameChars]) {
    wantedFileName(g, want, sizeof want);
    Text piece;
    copyText(gauge, sizeof gauge, piece.str(g.gauge.p, g.gauge.n).c_str());
}

// Another aircraft's panel folder that holds `want`, case aside: the first
// aircraft in folded name order, as "Aircraft\\NAME\\panel" (the folders' names
// as found) in `where`, the file's own name in `name`; false when none does.
// `own` takes this panel's aircraft as "Aircraft\\NAME\\panel". Only a host
// that lists folders can tell.
template <FindingFiles Files>
bool otherAircraftHolding(Files& files, const SearchFolders& folders, const char* want, Text& where, Text& own,
                          char (&name)[kMaxPathChars]) {
    if constexpr (!FolderEntries<Files>) {
        return false;
    } else {
        char aircraft[kJoinedPathChars] = {}, plane[kJoinedPathChars] = {};
        parentFolder(folders.panel, plane, sizeof plane);
        parentFolder(plane, aircraft, sizeof aircraft);
        // Only a panel of an aircraft of the simulator has other aircraft beside it.
        if (!aircraft[0] || !plane[0] || !sameFolded(baseNameOf(aircraft), "Aircraft")) return false;
        own.str(baseNameOf(aircraft)).ch('\\').str(baseNameOf(plane)).ch('\\').str(baseNameOf(folders.panel));
        char chosen[kMaxPathChars] = {};
        files.forEachEntry(aircraft, [&](const FolderEntry& e) {
            if (!e.folder || sameFolded(e.name, baseNameOf(plane)) || (chosen[0] && !beforeFolded(e.name, chosen))) return;
            char other[kJoinedPathChars] = {}, panelFolder[kJoinedPathChars] = {}, found[kMaxPathChars] = {};
            files.join(aircraft, e.name, other, sizeof other);
            files.join(other, "panel", panelFolder, sizeof panelFolder);
            if (!fileNamed(files, panelFolder, want, found, sizeof found)) return;
            copyText(chosen, sizeof chosen, e.name);
            copyText(name, sizeof name, found);
            where.clear();
            where.str(baseNameOf(aircraft)).ch('\\').str(e.name).ch('\\').str(baseNameOf(panelFolder));
        });
        return chosen[0] != 0;
    }
}

// The words of a gauge line whose library is in none of the folders, with
// the nearest name there: check's finding, and the gauges listing's line.
template <FindingFiles Files>
Text& noLibraryWords(Files& files, const SearchFolders& folders, const GaugeLine& g, Text& t) {
    char want[kMaxPathChars] = {}, gauge[kGaugeNameChars] = {};
    wantedByLine(g, want, gauge);
    t.str("there is no ").str(want);
    if (g.file.empty()) t.str(", nor a library whose gauge is named \"").str(gauge).str("\",");
    t.str(" in ");
    for (int i = 0; i < folders.count; ++i) t.str(i == 0 ? "" : i + 1 == folders.count ? " or " : ", ").str(folders.at[i].label);
    t.str("; the simulator leaves the gauge out");
    // Not `near`: that is a macro wherever windows.h was included first.
    char nearest[kMaxPathChars] = {};
    const char* in = "";
    nearestName(files, folders, want, nearest, sizeof nearest, in);
    Text other, own;
    char name[kMaxPathChars] = {};
    if (otherAircraftHolding(files, folders, want, other, own, name)) {
        // The simulator looks in this aircraft's own folder and Gauges, never another aircraft's.
        t.str("; ").str(other.c_str()).str(" holds ").str(name).str(
             ", another aircraft's: copy it beside this panel, in the simulator's folder: copy ")
            .str(other.c_str()).ch('\\').str(name).ch(' ').str(own.c_str());
    } else if (nearest[0]) {
        t.str("; the nearest name there is ").str(nearest).str(" (in ").str(in).ch(')');
    }
    return t;
}

}  // namespace detail
}  // namespace panel
