// Which library a panel's gauge line means, decided alike by both hosts.
//
// FILE!GAUGE is the library FILE.gau and, in it, the gauge whose header name
// is GAUGE. A plain NAME is the library NAME.gau (NAME itself when it ends in
// .gau), or else the library whose gauge is named NAME. File and gauge names
// match without regard to case, as on Windows. The folders are searched in
// order; where several libraries in one folder hold a gauge of that name, the
// first file name in folded-case order wins, so the answer never depends on
// the order in which a file system lists a folder.
//
// A gauge's name is read from the file's bytes (the Linkage export, its first
// gauge header, the header's name), without running any of its code. Only a
// library's first gauge counts here: it is the one both hosts load and run
// (and draw still), so a FILE!GAUGE line naming a later gauge of FILE is not
// found, and check says so beside its own reading (panel_check_disk.h).
// Freestanding: the host lists folders and reads files, as LookupFiles
// (host_contracts.h) lists.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/basics/host_contracts.h"
#include "panel/still/gauge_name.h"
#include "panel/config/panel_config.h"
#include "panel/basics/text.h"

namespace panel {

// A folder to search, and the words the listing uses for it.
struct GaugeFolder {
    const char* path = "";
    const char* label = "";
};

struct Resolution {
    bool found = false;
    char path[kJoinedPathChars] = {};      // of the library, to load
    char fileName[kMaxPathChars] = {};  // as the folder holds it
    char gaugeName[kGaugeNameChars] = {};
    const char* folder = "";  // the folder's label
    char why[kSentenceChars] = {};       // when not found: one sentence
};

// The file of that name in a folder, case aside (of two alike but for case,
// the first in byte order, as the lookup takes it); false when there is none.
// The lookup, the check, the install and the staging of an added library
// all find a file so.
template <FolderFiles Files>
bool fileNamed(Files& files, const char* folder, const char* fileName, char* out, size_t capacity) {
    out[0] = 0;
    files.forEachFile(folder, [&](const char* name) {
        if (sameFolded(name, fileName) && (!out[0] || beforeFolded(name, out))) copyText(out, capacity, name);
    });
    return out[0] != 0;
}

// Whether a window's key names one of its backgrounds: file=, or its variant
// for another screen, file_ and digits (file_1024=, the larger screen's).
// The import copies each, and check names each one missing.
inline bool isBackgroundKey(Slice key) {
    if (sameFolded(key, "file")) return true;
    if (key.n < 6 || !sameFolded(Slice{key.p, 5}, "file_")) return false;
    for (size_t i = 5; i < key.n; ++i)
        if (key.p[i] < '0' || key.p[i] > '9') return false;
    return true;
}

// A window's file= picture, found as Windows finds it: beside panel.cfg, or
// in a folder under it when the value names one ('\\' or '/'), the file's
// name case aside. False, with `path` the plain joined path, when there is none.
template <FolderFiles Files>
bool backgroundPath(Files& files, const char* panelFolder, Slice value, char* path, size_t capacity) {
    char wanted[kMaxPathChars] = {}, folder[kJoinedPathChars] = {}, name[kMaxPathChars] = {};
    Text t;
    copyText(wanted, sizeof wanted, t.str(value.p, value.n).c_str());
    size_t cut = 0;
    for (size_t i = 0; wanted[i]; ++i)
        if (wanted[i] == '\\' || wanted[i] == '/') cut = i + 1;
    const char* leaf = wanted + cut;
    if (cut) {
        wanted[cut - 1] = 0;
        files.join(panelFolder, wanted, folder, sizeof folder);
    } else {
        copyText(folder, sizeof folder, panelFolder);
    }
    const bool found = *leaf && fileNamed(files, folder, leaf, name, sizeof name);
    files.join(folder, found ? name : leaf, path, capacity);
    return found;
}

// The folders a panel's gauges are looked for in, in order: the folder
// given, or else the simulator's Gauges folder (an aircraft's panel folder is
// SIMULATOR/Aircraft/AIRCRAFT/panel) when there is one, then the panel folder.
struct SearchFolders {
    char panel[kJoinedPathChars] = {}, gauges[kJoinedPathChars] = {};
    GaugeFolder at[2];
    int count = 0;
};

// The folder of a path; steps folders up as often as asked ("" past the top).
inline void parentFolder(const char* path, char* out, size_t capacity, int up = 1) {
    copyText(out, capacity, path);
    for (int i = 0; i < up; ++i) {
        char* cut = nullptr;
        for (char* p = out; *p; ++p)
            if (*p == '/' || *p == '\\') cut = p;
        if (!cut) {
            out[0] = 0;
            return;
        }
        *cut = 0;
        if (!out[0]) {  // the root of a Unix path
            out[0] = '/';
            out[1] = 0;
        }
    }
}

// A path as the gauges listing and the import's warnings name it: relative
// to the folder `simulator` when it lies in it, '/' between folders on every
// host, so both hosts' words compare; whole otherwise. True when relative.
inline bool shownPath(const char* simulator, const char* path, char* out, size_t capacity) {
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    // A root (C:\, /) keeps its separator: the rest of the path follows it.
    const size_t n = withoutEndSeparators(simulator, lengthOf(simulator));
    const bool root = n && separator(simulator[n - 1]);
    size_t i = 0;
    while (i < n && foldCase(path[i]) == foldCase(simulator[i])) ++i;
    const bool inside = n && i == n && (root ? path[i] != 0 : separator(path[i]));
    copyText(out, capacity, inside ? path + i + (root ? 0 : 1) : path);
    for (char* p = out; *p; ++p)
        if (*p == '\\') *p = '/';
    return inside;
}

// The simulator's folder of a panel folder SIMULATOR/Aircraft/NAME/panel
// (Aircraft case aside, as Windows finds it); false, and "", for a panel
// folder elsewhere.
inline bool simulatorOf(const char* panelFolder, char* out, size_t capacity) {
    char aircraft[kJoinedPathChars] = {};
    parentFolder(panelFolder, aircraft, sizeof aircraft, 2);
    out[0] = 0;
    if (!aircraft[0] || !sameFolded(baseNameOf(aircraft), "Aircraft")) return false;
    parentFolder(aircraft, out, capacity);
    return out[0] != 0;
}

// `configPath` absolute; `gaugesFolder` absolute or null.
template <FolderFiles Files>
void chooseFolders(Files& files, const char* configPath, const char* gaugesFolder, SearchFolders& s) {
    s.count = 0;
    parentFolder(configPath, s.panel, sizeof s.panel);
    if (gaugesFolder) {
        copyText(s.gauges, sizeof s.gauges, gaugesFolder);
        s.at[s.count++] = {s.gauges, "the gauges folder given"};
        return;
    }
    char simulator[kJoinedPathChars] = {};
    parentFolder(s.panel, simulator, sizeof simulator, 3);
    if (simulator[0]) {
        files.join(simulator, "Gauges", s.gauges, sizeof s.gauges);
        if (files.isFolder(s.gauges)) s.at[s.count++] = {s.gauges, "the simulator's Gauges folder"};
    }
    s.at[s.count++] = {s.panel, "the panel folder"};
}

// The library file a gauge line names: FILE.gau of FILE!GAUGE, or the plain
// name's (NAME.gau, or NAME itself when it ends in .gau).
inline void wantedFileName(const GaugeLine& g, char* want, size_t capacity) {
    const Slice stem = g.file.empty() ? g.gauge : g.file;
    Text t;
    t.str(stem.p, stem.n);
    copyText(want, capacity - 4, t.c_str());
    if (!endsWithFolded(want, ".gau")) copyText(want + lengthOf(want), 5, ".gau");
}

template <LookupFiles Files>
Resolution resolveGauge(Files& files, const GaugeFolder* folders, int folderCount, const GaugeLine& g) {
    Resolution r;
    char want[kMaxPathChars] = {}, gauge[kGaugeNameChars] = {};
    wantedFileName(g, want, sizeof want);
    Text t;
    copyText(gauge, sizeof gauge, t.str(g.gauge.p, g.gauge.n).c_str());

    auto foldersText = [&](Text& out) -> Text& {
        for (int i = 0; i < folderCount; ++i) out.str(i == 0 ? "" : i + 1 == folderCount ? " or " : ", ").str(folders[i].label);
        return out;
    };
    auto take = [&](const GaugeFolder& f, const char* name, const char* gaugeName) {
        r.found = true;
        copyText(r.fileName, sizeof r.fileName, name);
        copyText(r.gaugeName, sizeof r.gaugeName, gaugeName);
        files.join(f.path, name, r.path, sizeof r.path);
        r.folder = f.label;
    };
    for (int i = 0; i < folderCount && !r.found; ++i) {
        char match[kMaxPathChars] = {};
        files.forEachFile(folders[i].path, [&](const char* name) {
            if (sameFolded(name, want) && (!match[0] || beforeFolded(name, match)))
                copyText(match, sizeof match, name);
        });
        if (!match[0]) continue;
        char path[kJoinedPathChars] = {};
        files.join(folders[i].path, match, path, sizeof path);
        GaugeNames names;
        const bool named = files.gaugeNames(path, names);
        const char* name = names.at[0];
        if (!g.file.empty() && (!named || !sameFolded(name, gauge))) {
            t.clear();
            t.str(match).str(" in ").str(folders[i].label);
            if (named)
                t.str(" holds the gauge \"").str(name).str("\", not \"").str(gauge).str("\"");
            else
                t.str(" is not a gauge library the host can read a gauge name from");
            copyText(r.why, sizeof r.why, t.c_str());
            return r;
        }
        take(folders[i], match, named ? name : "");
    }
    if (r.found) return r;
    if (!g.file.empty()) {
        t.clear();
        foldersText(t.str("there is no ").str(want).str(" in "));
        copyText(r.why, sizeof r.why, t.c_str());
        return r;
    }
    // A plain name that is no file name: the library whose gauge has that name.
    for (int i = 0; i < folderCount && !r.found; ++i) {
        char match[kMaxPathChars] = {}, matchName[kGaugeNameChars] = {};
        files.forEachFile(folders[i].path, [&](const char* name) {
            if (!endsWithFolded(name, ".gau") || (match[0] && !beforeFolded(name, match))) return;
            char path[kJoinedPathChars] = {};
            files.join(folders[i].path, name, path, sizeof path);
            GaugeNames names;
            const char* inside = names.at[0];
            if (files.gaugeNames(path, names) && sameFolded(inside, gauge)) {
                copyText(match, sizeof match, name);
                copyText(matchName, sizeof matchName, inside);
            }
        });
        if (match[0]) take(folders[i], match, matchName);
    }
    if (!r.found) {
        t.clear();
        foldersText(t.str("there is no ").str(want).str(", and no library whose gauge is named \"").str(gauge).str(
            "\", in "));
        copyText(r.why, sizeof r.why, t.c_str());
    }
    return r;
}

}  // namespace panel
