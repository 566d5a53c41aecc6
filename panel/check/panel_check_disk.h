// The check command's findings that need the disk, alike in both hosts: each
// window's background (there, a picture the hosts read, 8 bits a pixel), each
// gauge line's library (found where the panel command looks, holding the
// gauge the line names, placed once in the whole panel, inside its window),
// and the file an alias names. Read from the files' bytes; no gauge's code runs.
#pragma once

#include "panel/basics/bitmap_header.h"
#include "panel/config/gauge_lookup.h"
#include "panel/basics/host_contracts.h"
#include "panel/edit/copy_name.h"
#include "panel/edit/install_command.h"
#include "panel/basics/memory.h"
#include "panel/config/panel_alias.h"
#include "panel/check/missing_library_words.h"
#include "panel/check/panel_check.h"
#include "panel/check/stray_black.h"

namespace panel {

// What one file's check works in: a megabyte and more, so on the heap.
struct CheckRoom {
    static constexpr int kMaxPlaced = PanelConfig::kMaxWindows * PanelWindowConfig::kMaxGauges;
    struct Placed {
        uint64_t path = 0;  // the library's path, case folded, and its gauge's place in it, as a fingerprint
        int line = 0;
    };
    PanelConfig config;
    TextFacts facts;
    Findings found;
    bool renumber[PanelConfig::kMaxWindows] = {};  // the windows whose gauges --fix renumbers
    Placed placed[kMaxPlaced];
    int placedCount = 0;
    uint64_t strayBlack = kStrayBlackPixels;  // a pure-black region smaller than this is stray
    void reset() {
        facts = TextFacts{};
        found.count = found.leftOut = 0;
        found.folders.clear();
        for (bool& b : renumber) b = false;
        placedCount = 0;
    }
};

namespace detail {

// The folders a finding names by their words, and where they are, for the
// line said once before the findings: "the simulator's Gauges folder is
// C:\FS9\Gauges; the panel folder is C:\FS9\Aircraft\Lark\panel".
inline void namesFolders(const SearchFolders& folders, Findings& found) {
    if (found.folders.size()) return;
    bool panel = false;
    for (int i = 0; i < folders.count; ++i) {
        found.folders.str(i ? "; " : "").str(folders.at[i].label).str(" is ").str(folders.at[i].path);
        panel = panel || folders.at[i].path == folders.panel;
    }
    if (!panel) found.folders.str(folders.count ? "; " : "").str("the panel folder is ").str(folders.panel);
}

// A file of one of the folders as a finding names it: its name there (a
// folder under it included) and the folder's words, "Radio.gau in the
// simulator's Gauges folder".
inline Text& inFolder(Text& t, const char* folder, const char* label, const char* path) {
    const size_t n = lengthOf(folder);
    const bool inside = n && find(Slice{path, lengthOf(path)}, folder) == 0 && (path[n] == '/' || path[n] == '\\');
    return t.str(inside ? path + n + 1 : path).str(" in ").str(label);
}

// A library's gauge, by its path (case folded) and its place in the library's list.
inline uint64_t foldedPrint(const char* path, int index) {
    Fnv1a f;
    for (; *path; ++path) f.add(uint8_t(foldCase(*path)));
    f.add('!');
    f.add(uint8_t(index));
    return f.value;
}

// The window's background: its findings, and its size in the window's units when the hosts read it.
template <FindingFiles Files>
bool checkBackground(Files& files, const SearchFolders& folders, const PanelWindowConfig& w, Findings& found,
                     int32_t& unitsW, int32_t& unitsH, uint64_t strayBlack, Text& error) {
    unitsW = unitsH = 0;
    // Its variants for other screens (file_1024=) are copied and looked for
    // as file= is; the hosts show file= only, so a variant is only looked for.
    for (int k = 0; k < w.keyCount; ++k) {
        const KeyValue& v = w.keys[k];
        char path[kJoinedPathChars] = {};
        if (sameFolded(v.key, "file") || !isBackgroundKey(v.key) || v.value.empty() ||
            backgroundPath(files, folders.panel, v.value, path, sizeof path))
            continue;
        Text t;
        found.add(v.line, FindingKind::Fault,
                  t.str(v.key.p, v.key.n).ch('=').str(v.value.p, v.value.n).str(": there is no such file in ").str(
                      folders.panel).str("; the simulator finds no background for the screens it is for"));
    }
    if (w.file.empty()) return true;
    int line = w.line;
    for (int k = 0; k < w.keyCount; ++k)
        if (sameFolded(w.keys[k].key, "file")) line = w.keys[k].line;
    Text t, why;
    t.str(w.file.p, w.file.n);
    char wanted[kMaxPathChars] = {}, path[kJoinedPathChars] = {};
    copyText(wanted, sizeof wanted, t.c_str());
    t.clear();
    if (!backgroundPath(files, folders.panel, w.file, path, sizeof path)) {
        namesFolders(folders, found);
        found.add(line, FindingKind::Fault,
                  t.str("file=").str(wanted).str(": there is no such file in the panel folder; the simulator shows "
                                                 "the window without a background"));
        return true;
    }
    size_t size = 0;
    OwnedArray<char> bytes(files.readAll(path, size, why));
    if (!bytes) {
        error.str(path).str(": cannot be read (").str(why.c_str()).str("); nothing written");
        return false;
    }
    const uint8_t* head = reinterpret_cast<const uint8_t*>(bytes.get());
    BitmapHeader h;
    const char* unreadable = bitmapSize(head, size, h);
    if (!*unreadable) unreadable = bitmapFormat(head, size, h);
    if (*unreadable) {
        namesFolders(folders, found);
        inFolder(t.str("file=").str(wanted).str(": "), folders.panel, "the panel folder", path);
        found.add(line, FindingKind::Fault,
                  t.ch(' ').str(unreadable).str(
                      "; the hosts show the window without a background, and what the simulator shows is not known "
                      "to us"));
        return true;
    }
    if (h.bits != 8)
        found.add(line, FindingKind::Note,
                  t.str("file=").str(wanted).str(" is ").dec(h.bits).str(
                      " bits a pixel, not 8; our hosts show it, and our reading of the format says nothing of what "
                      "the simulator of this era does with it"));
    if (!checkStrayBlack(files, folders, w, head, h, line, strayBlack, found, error)) return false;
    unitsW = w.hasSize ? w.sizeW : h.width;
    unitsH = w.hasSize ? (w.hasSizeHeight ? w.sizeH : int32_t(int64_t(h.height) * w.sizeW / h.width)) : h.height;
    return true;
}

// A found line's gauge: placed once in the whole panel, inside its window.
// `where` is the line's window and the panel as the install command names
// them. False with the sentence when a file the hint looks at cannot be read.
template <FindingFiles Files>
bool placedOnceInside(Files& files, const SearchFolders& folders, const GaugeLine& g, const char* path,
                      const char* fileName, int index, CheckRoom& room, int32_t unitsW, int32_t unitsH,
                      CopyPlacement& where, Text& error) {
    Text t;
    t.str(g.key.p, g.key.n).str(": ");
    const uint64_t print = foldedPrint(path, index);
    int first = 0;
    for (int i = 0; i < room.placedCount && !first; ++i)
        if (room.placed[i].path == print) first = room.placed[i].line;
    if (first) {
        t.str(fileName).str(" is placed again (first on line ").dec(first).str("); ");
        lineAt(g, where);
        size_t shared = 0;
        if (!placeACopyWords(t, files, folders, room.config, fileName, where, "this line", error, &shared))
            return error.str("; nothing written"), false;
        room.found.add(g.line, FindingKind::Fault, t, shared);
    } else if (room.placedCount < CheckRoom::kMaxPlaced) {
        room.placed[room.placedCount++] = {print, g.line};
    }
    const bool outside = unitsW > 0 && (g.x >= unitsW || g.y >= unitsH || (g.hasW && g.x + int64_t(g.w) <= 0) ||
                                        (g.hasH && g.y + int64_t(g.h) <= 0));
    if (outside) {
        t.clear();
        room.found.add(g.line, FindingKind::Fault,
                       t.str(g.key.p, g.key.n).str(" at ").dec(g.x).ch(',').dec(g.y).str(
                           " lies wholly outside its window (").dec(unitsW).str(" by ").dec(unitsH).str(
                           " units); the simulator draws none of it"));
    }
    return true;
}

// The gauges a library holds, as a finding names them: the gauge "A", the gauges "A" and "B".
inline Text& gaugeList(Text& t, const GaugeNames& names) {
    t.str(names.count == 1 && !names.more ? "the gauge " : "the gauges ");
    for (int i = 0; i < names.count; ++i) {
        const bool last = i + 1 == names.count && !names.more;
        t.str(i == 0 ? "" : last ? " and " : ", ").ch('"').str(names.at[i]).ch('"');
    }
    return names.more ? t.str(" and more") : t;
}

inline const char* ordinalWord(int index) {
    static const char* const words[GaugeNames::kMax] = {"first", "second", "third",   "fourth",
                                                        "fifth", "sixth",  "seventh", "eighth"};
    return words[index];
}

// A gauge line's library, found as the panel command finds it. A FILE!GAUGE
// line naming a later gauge of FILE is no fault: the simulator takes any
// gauge of the library by its name. Our hosts run the first gauge only
// (gauge_lookup.h), so check says, in a note, what they do with the line.
// False with the sentence when a file cannot be read.
template <FindingFiles Files>
bool checkGauge(Files& files, const SearchFolders& folders, const GaugeLine& g, CheckRoom& room, int32_t unitsW,
                int32_t unitsH, CopyPlacement& where, Text& error) {
    Text t;
    t.str(g.key.p, g.key.n).str(": ");
    const Resolution found = resolveGauge(files, folders.at, folders.count, g);
    if (found.found)
        return placedOnceInside(files, folders, g, found.path, found.fileName, 0, room, unitsW, unitsH, where, error);
    char want[kMaxPathChars] = {}, gauge[kGaugeNameChars] = {};
    wantedByLine(g, want, gauge);
    for (int i = 0; i < folders.count && !g.file.empty(); ++i) {
        char name[kMaxPathChars] = {}, path[kJoinedPathChars] = {};
        if (!fileNamed(files, folders.at[i].path, want, name, sizeof name)) continue;
        files.join(folders.at[i].path, name, path, sizeof path);
        GaugeNames names;
        if (!files.gaugeNames(path, names)) {
            namesFolders(folders, room.found);
            inFolder(t, folders.at[i].path, folders.at[i].label, path)
                .str(" is not a gauge library the hosts can read a gauge name from; the simulator leaves the gauge out");
            room.found.add(g.line, FindingKind::Fault, t);
            return true;
        }
        int index = -1;
        for (int k = 0; k < names.count && index < 0; ++k)
            if (sameFolded(names.at[k], gauge)) index = k;
        if (index < 0) {
            namesFolders(folders, room.found);
            gaugeList(inFolder(t, folders.at[i].path, folders.at[i].label, path).str(" holds "), names);
            t.str(", not \"").str(gauge).str("\"; the simulator leaves the gauge out");
            room.found.add(g.line, FindingKind::Fault, t);
            return true;
        }
        if (!placedOnceInside(files, folders, g, path, name, index, room, unitsW, unitsH, where, error)) return false;
        if (index > 0) {
            namesFolders(folders, room.found);
            inFolder(t, folders.at[i].path, folders.at[i].label, path).str(" holds \"").str(names.at[index]);
            t.str("\" as its ").str(ordinalWord(index)).str(" gauge, which the simulator shows; our hosts run a "
                                                          "library's first gauge only (\"");
            room.found.add(g.line, FindingKind::Note,
                           t.str(names.at[0]).str("\"), so they list this line as not found and show a box in its place"));
        }
        return true;
    }
    noLibraryWords(files, folders, g, t);
    namesFolders(folders, room.found);
    room.found.add(g.line, FindingKind::Fault, t);
    return true;
}

}  // namespace detail

// The findings of the backgrounds and the gauges' libraries; false with the
// sentence when a file there cannot be read at all.
template <FindingFiles Files>
bool checkOnDisk(Files& files, const char* path, const char* gaugesFolder, CheckRoom& room, Text& error) {
    SearchFolders folders;
    chooseFolders(files, path, gaugesFolder, folders);
    CopyPlacement where;
    where.panelName = baseNameOf(path);
    where.gaugesGiven = gaugesFolder;
    for (int i = 0; i < room.config.windowCount; ++i) {
        const PanelWindowConfig& w = room.config.windows[i];
        int32_t unitsW = 0, unitsH = 0;
        if (!detail::checkBackground(files, folders, w, room.found, unitsW, unitsH, room.strayBlack, error)) return false;
        where.window = w.number;
        for (int k = 0; k < w.gaugeCount; ++k)
            if (!w.gauges[k].skipped && !detail::checkGauge(files, folders, w.gauges[k], room, unitsW, unitsH, where, error))
                return false;
    }
    return true;
}

// The file an alias names, read for check, and the room its check reads it
// in: the next alias's name lies in that room's decoded text, so it is kept
// until the next file is read.
class AliasFollower {
public:
    enum class Read { Done, Not, NoMemory };
    AliasFollower() = default;
    ~AliasFollower() { release(); }
    AliasFollower(const AliasFollower&) = delete;
    AliasFollower& operator=(const AliasFollower&) = delete;

    // The path an alias names from the file at `from`: the one rule, panel_alias.h's.
    template <JoinPaths Files>
    static void target(Files& files, const char* from, Slice alias, char* out, size_t capacity) {
        aliasTarget(files, from, alias, out, capacity);
    }

    // Reads the file `facts`' alias names, with room to decode it; Not with
    // the finding's sentence in `said` when it cannot be read or is not to be
    // followed (a loop), NoMemory when there is no room for it.
    template <AliasFiles Files>
    Read follow(Files& files, const char* from, const TextFacts& facts, AliasTrail& trail, Text& said) {
        char next[kJoinedPathChars] = {};
        target(files, from, facts.alias, next, sizeof next);
        Text shown;
        shown.str(facts.alias.p, facts.alias.n).str("\\panel.cfg");
        if (!trail.step(next, said.str("its alias names "))) return Read::Not;
        said.clear();
        release();
        copyText(path, sizeof path, next);
        copyText(shownName, sizeof shownName, shown.c_str());
        Text why;
        text = files.readAll(path, length, why);
        if (!text && find(Slice{why.c_str(), why.size()}, "there is no memory") == 0) return Read::NoMemory;
        if (!text) {
            said.str(path).str(" cannot be read (").str(why.c_str()).str("); the simulator finds no panel there");
            return Read::Not;
        }
        decoded = makeArray<char>(length + 1);
        renumbered = makeArray<char>(length + 1);
        return decoded && renumbered ? Read::Done : Read::NoMemory;
    }

    char path[kJoinedPathChars] = {};
    char shownName[kMaxPathChars] = {};
    char* text = nullptr;
    size_t length = 0;
    char *decoded = nullptr, *renumbered = nullptr;

private:
    void release() {
        releaseMemory(text);
        releaseMemory(decoded);
        releaseMemory(renumbered);
        text = decoded = renumbered = nullptr;
    }
};

}  // namespace panel
