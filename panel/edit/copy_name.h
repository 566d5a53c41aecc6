// The name a copy takes beside the file it copies, one rule wherever a copy
// is offered or made: check's finding of a library placed again, an
// import's warning of one, install's warning of a second plain install, the
// gallery's Place as a copy, and an imported background renamed on a clash.
//
// A library's gauge records are single, so the simulator shows a library at
// one place only; a copy under another name is another library. The copy is
// NAME_N.EXT, N from 2: an identical copy already in the folder that no gauge
// line of the panel names comes first (the copy is made already); else the
// lowest N whose name no gauge line of the panel names (any window, FILE!GAUGE
// or plain, case aside) and no different file in the folder has. The folder
// is seen through the panel's file view (panel_file_view.h), so the copies
// waiting for the save count as the files they will be. A file there that
// cannot be read (or no memory to read it) ends the choice with its sentence:
// no name is offered that was not looked at.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/config/gauge_lookup.h"
#include "panel/config/panel_config.h"

namespace panel {

// The last N a copy's name is tried with; beyond it a sentence says none is free.
inline constexpr int kLastCopyNumber = 999;

// NAME_N.EXT of NAME.EXT (the extension after the last dot; NAME_N of a name without one).
inline void numberedName(const char* name, int n, char* out, size_t capacity) {
    const size_t length = lengthOf(name);
    size_t dot = length;
    for (size_t i = 0; i < length; ++i)
        if (name[i] == '.') dot = i;
    Text t;
    t.str(name, dot).ch('_').dec(n).str(name + dot);
    copyText(out, capacity, t.c_str());
}

// N when `other` is NAME_N.EXT of `name`, case aside, N from 2 to
// kLastCopyNumber written as numberedName writes it; else 0.
inline int copyNumberOf(const char* name, const char* other) {
    const size_t length = lengthOf(name), otherLength = lengthOf(other);
    size_t dot = length;
    for (size_t i = 0; i < length; ++i)
        if (name[i] == '.') dot = i;
    const size_t ext = length - dot;
    if (otherLength < length + 2 || !sameFolded(Slice{other, dot}, Slice{name, dot}) || other[dot] != '_' ||
        !sameFolded(Slice{other + otherLength - ext, ext}, Slice{name + dot, ext}))
        return 0;
    const Slice digits{other + dot + 1, otherLength - ext - dot - 1};
    if (digits.empty() || digits.n > 3 || digits.p[0] == '0') return 0;
    int n = 0;
    for (size_t i = 0; i < digits.n; ++i) {
        if (digits.p[i] < '0' || digits.p[i] > '9') return 0;
        n = n * 10 + (digits.p[i] - '0');
    }
    return n >= 2 && n <= kLastCopyNumber ? n : 0;
}

struct CopyNameRequest {
    const char* folder = "";         // where the copy goes
    const char* name = "";           // the file copied, NAME.EXT
    const char* bytes = nullptr;     // its bytes
    size_t size = 0;
    const PanelConfig* panel = nullptr;  // the panel whose gauge lines' files a copy may not be; null: none
    bool ownName = false;            // NAME.EXT itself first, when the folder lacks it or holds the same bytes
};

struct CopyName {
    char name[kMaxPathChars] = {};  // as the folder spells it when a file of the same bytes is there
    bool there = false;             // the folder holds the same bytes under that name already
};

// What the choice came to: a name, none free, or a file that could not be read.
enum class CopyNameFound { Chosen, NoneFree, Unread };

namespace detail {

// Whether the file `name` of `folder` (as the view sees it) holds exactly
// `bytes`: 1 it does, 0 it does not, -1 it cannot be read (the sentence in `why`).
template <class Files>
int holdsSameBytes(Files& files, const char* folder, const char* name, const char* bytes, size_t size, Text& why) {
    char path[kSuffixedPathChars] = {};
    files.join(folder, name, path, sizeof path);
    size_t length = 0;
    Text reason;
    OwnedArray<char> there(files.readAll(path, length, reason));
    if (!there) return why.str(path).str(": cannot be read (").str(reason.c_str()).ch(')'), -1;
    bool same = length == size;
    for (size_t i = 0; same && i < size; ++i) same = there.get()[i] == bytes[i];
    return same ? 1 : 0;
}

// Every gauge line's file name (FILE.gau of FILE!GAUGE, or the plain name's), any window.
template <class F>
void forEachLineFile(const PanelConfig* panel, F f) {
    for (int w = 0; panel && w < panel->windowCount; ++w)
        for (int g = 0; g < panel->windows[w].gaugeCount; ++g) {
            char want[kMaxPathChars] = {};
            wantedFileName(panel->windows[w].gauges[g], want, sizeof want);
            f(want);
        }
}

}  // namespace detail

// The copy's name by the rule above, in `chosen`; else the sentence in `why`:
// every name up to NAME_<kLastCopyNumber> taken, or a file that cannot be read.
template <class Files>
    requires FolderFiles<Files> && ReadFiles<Files>
CopyNameFound chooseCopyName(Files& files, const CopyNameRequest& r, CopyName& chosen, Text& why) {
    chosen = CopyName{};
    char existing[kMaxPathChars] = {};
    bool ownNamed = false;
    detail::forEachLineFile(r.panel, [&](const char* want) { ownNamed = ownNamed || sameFolded(want, r.name); });
    if (r.ownName && !ownNamed) {
        const int same = fileNamed(files, r.folder, r.name, existing, sizeof existing)
                             ? detail::holdsSameBytes(files, r.folder, existing, r.bytes, r.size, why)
                             : 1;
        if (same < 0) return CopyNameFound::Unread;
        if (same) {
            copyText(chosen.name, sizeof chosen.name, existing[0] ? existing : r.name);
            chosen.there = existing[0] != 0;
            return CopyNameFound::Chosen;
        }
    }
    // One look at the folder and one at the panel's lines, each N marked.
    bool present[kLastCopyNumber + 1] = {}, named[kLastCopyNumber + 1] = {};
    files.forEachFile(r.folder, [&](const char* file) { present[copyNumberOf(r.name, file)] = true; });
    detail::forEachLineFile(r.panel, [&](const char* want) { named[copyNumberOf(r.name, want)] = true; });
    char candidate[kMaxPathChars] = {};
    for (int n = 2; n <= kLastCopyNumber; ++n) {
        if (!present[n] || named[n]) continue;
        numberedName(r.name, n, candidate, sizeof candidate);
        if (!fileNamed(files, r.folder, candidate, existing, sizeof existing)) continue;
        const int same = detail::holdsSameBytes(files, r.folder, existing, r.bytes, r.size, why);
        if (same < 0) return CopyNameFound::Unread;
        if (!same) continue;
        copyText(chosen.name, sizeof chosen.name, existing);
        chosen.there = true;
        return CopyNameFound::Chosen;
    }
    for (int n = 2; n <= kLastCopyNumber; ++n) {
        if (present[n] || named[n]) continue;
        numberedName(r.name, n, chosen.name, sizeof chosen.name);
        return CopyNameFound::Chosen;
    }
    numberedName(r.name, 2, candidate, sizeof candidate);
    why.str("every name from ").str(candidate).str(" to ");
    numberedName(r.name, kLastCopyNumber, candidate, sizeof candidate);
    why.str(candidate).str(r.panel ? " is named by a gauge line of the panel or held by a different file"
                                   : " is held by a different file");
    return CopyNameFound::NoneFree;
}

// Where a copy of a library placed already would be placed: the panel as
// the command names it (its file name: the command is run in the panel's
// folder), the gauges folder the panel was read with (null: the
// simulator's), the window's number, and the line's place and size.
struct CopyPlacement {
    const char* panelName = "";
    const char* gaugesGiven = nullptr;
    int window = 0;
    Text at;    // X,Y
    Text size;  // W or W,H; empty: none
};

// The place and size of a gauge line, as the copy's line takes them.
inline void lineAt(const GaugeLine& g, CopyPlacement& p) {
    p.at.clear();
    p.at.dec(g.x).ch(',').dec(g.y);
    p.size.clear();
    if (g.hasW) p.size.dec(g.w);
    if (g.hasH) p.size.ch(',').dec(g.h);
}

namespace detail {

// A word of a command line, in quotes when it holds a space.
inline Text& commandWord(Text& t, const char* word) {
    bool space = false;
    for (const char* p = word; *p; ++p) space = space || *p == ' ';
    return space ? t.ch('"').str(word).ch('"') : t.str(word);
}

// The separator the host's paths use, as a path of its own shows it.
inline char separatorOf(const char* path) {
    char sep = '/';
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') sep = *p;
    return sep;
}

}  // namespace detail

// The words of a library placed again, after the words that say where it
// is placed already: why the simulator shows it once, and the install
// command that places a copy under the name chooseCopyName gives, once
// `instead` ("this line", ...) is removed. The library is the first of
// `folders` that holds `fileName`, named as the command in the panel's folder
// reaches it; the copy goes where install copies it (the first folder).
// False with the sentence in `error` when a file cannot be read. `shared`,
// when given, takes the length of `t` before the words only this line's
// place gives (the command), which check's group of such findings shares.
template <class Files>
    requires FolderFiles<Files> && ReadFiles<Files>
bool placeACopyWords(Text& t, Files& files, const SearchFolders& folders, const PanelConfig& panel,
                     const char* fileName, const CopyPlacement& p, const char* instead, Text& error,
                     size_t* shared = nullptr) {
    char existing[kMaxPathChars] = {};
    int in = -1;
    for (int i = 0; i < folders.count && in < 0; ++i)
        if (fileNamed(files, folders.at[i].path, fileName, existing, sizeof existing)) in = i;
    if (in < 0) copyText(existing, sizeof existing, fileName);
    const char* folder = folders.at[in < 0 ? 0 : in].path;
    char path[kSuffixedPathChars] = {};
    files.join(folder, existing, path, sizeof path);
    size_t size = 0;
    Text why;
    OwnedArray<char> bytes(files.readAll(path, size, why));
    if (!bytes) return error.str(path).str(": cannot be read (").str(why.c_str()).ch(')'), false;
    CopyNameRequest r;
    r.folder = folders.at[0].path;
    r.name = existing;
    r.bytes = bytes.get();
    r.size = size;
    r.panel = &panel;
    CopyName copy;
    why.clear();
    const CopyNameFound found = chooseCopyName(files, r, copy, why);
    if (found == CopyNameFound::Unread) return error.str(why.c_str()), false;
    t.str("the simulator shows a library at one place only");
    if (found == CopyNameFound::NoneFree) return t.str(", and no copy of it can be named: ").str(why.c_str()), true;
    if (shared) *shared = t.size();
    t.str(": to show it here too, remove ").str(instead).str(" and place a copy: install ");
    // The library as the command, run in the panel's folder, reaches it.
    const char sep = detail::separatorOf(folders.panel);
    Text library;
    if (!sameText(folder, folders.panel)) {
        if (!p.gaugesGiven && sameText(folder, folders.gauges))
            library.str("..").ch(sep).str("..").ch(sep).str("..").ch(sep).str(baseNameOf(folder));
        else
            library.str(folder, withoutEndSeparators(folder, lengthOf(folder)));
        library.ch(sep);
    }
    detail::commandWord(t, library.str(existing).c_str()).ch(' ');
    detail::commandWord(t, p.panelName);
    if (p.window) t.str(" --window ").twoDigits(p.window);
    t.str(" --at ").str(p.at.c_str());
    if (p.size.size()) t.str(" --size ").str(p.size.c_str());
    detail::commandWord(t.str(" --as "), copy.name);
    if (p.gaugesGiven) detail::commandWord(t.str(" --gauges "), p.gaugesGiven);
    return true;
}

}  // namespace panel
