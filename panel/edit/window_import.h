// --import-window OTHER.cfg:NN read for the edit command: the other panel
// read as the hosts read a panel (an alias followed to the panel it names),
// its window NN found, its lines handed to the editor (imported_window.h), and
// the files they name staged to be copied at the save (import_files.h).
//
// Everything that can refuse the import is decided here, before any edit is
// applied: the argument, the other file (missing, too large, unreadable,
// UTF-16 or otherwise no panel, an alias that leads nowhere or round in a
// loop, the target itself), the window, a background or library named by a
// path that leads out of the other panel's folders, and a library of the same
// name and other bytes where it would be copied (unless --replace). What is
// only odd is said in a warning, and the window is copied all the same: a
// background or library found nowhere.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/config/gauge_lookup.h"
#include "panel/config/panel_alias.h"
#include "panel/config/panel_config.h"
#include "panel/edit/import_files.h"
#include "panel/edit/panel_file_view.h"
#include "panel/edit/imported_window.h"
#include "panel/edit/import_warnings.h"
#include "panel/edit/panel_edit.h"

namespace panel {

// Another panel read whole, as the hosts read one (at most 1 MiB), for an
// import of its windows: refused when it is the panel `target` being edited
// (the same file, by whatever name or link),
// an alias followed to the panel it names, and refused when that is the
// target. The one rule of the edit command's --import-window and of Window >
// Import window...'s list (import_choice.h).
class OtherPanel {
public:
    OtherPanel() = default;
    ~OtherPanel() { releaseMemory(text_); }
    OtherPanel(const OtherPanel&) = delete;
    OtherPanel& operator=(const OtherPanel&) = delete;

    // `path` absolute, `shown` as the builder gave it; false with the reason, which names the file.
    template <EditFiles Files>
    bool read(Files& files, const char* path, const char* shown, const char* target, Text& why) {
        copyText(path_, sizeof path_, path);
        if (files.sameFile(path, target)) return why.str(shown).str(samePanelWords(path, target)), false;
        if (!files.exists(path)) return why.str(shown).str(": there is no such file"), false;
        Text reason;
        text_ = files.readAll(path, length_, reason);
        if (!text_) return why.str(shown).str(": cannot be read (").str(reason.c_str()).ch(')'), false;
        if (length_ > PanelConfig::kMaxFileBytes)
            return why.str(shown).str(": is larger than 1 MiB, too large for a panel configuration"), false;
        Text said;
        if (!alias_.follow(files, path, text_, length_, said, why)) return false;
        if (!alias_.followed()) return true;
        copyText(path_, sizeof path_, alias_.path());
        if (alias_.length() > PanelConfig::kMaxFileBytes)
            return why.str(path_).str(": is larger than 1 MiB, too large for a panel configuration"), false;
        if (files.sameFile(path_, target)) return why.str(shown).str(" is an alias of the panel being edited"), false;
        return true;
    }
    // The panel whose windows these are (an alias followed), and its bytes.
    const char* path() const { return path_; }
    bool followed() const { return alias_.followed(); }
    const char* text() const { return alias_.followed() ? alias_.text() : text_; }
    size_t length() const { return alias_.followed() ? alias_.length() : length_; }

private:
    // The panel is known by the file its path reaches (FullPaths::sameFile),
    // so a link or a second name of it is refused as the name itself is.
    static const char* samePanelWords(const char* path, const char* target) {
        return sameFolded(path, target) ? " is the panel being edited" : " is another name of the panel being edited";
    }

    char path_[kJoinedPathChars] = {};
    char* text_ = nullptr;
    size_t length_ = 0;
    FollowedAlias alias_;
};

// The imports of one edit command line (or one of the window's), and what
// they own; the files they bring wait in `copies` until the save.
struct ImportSet : ImportWarnings {
    // One --import-window OTHER.cfg:NN.
    struct Import {
        ImportedWindow window;          // what the editor places
        OtherPanel from;                // the panel it comes from, read
        char* body = nullptr;           // its lines, as placed
        const char* argument = nullptr; // OTHER.cfg:NN, as the command line gives it
        int number = 0;                 // NN
        Import() = default;
        ~Import() { releaseMemory(body); }
        Import(const Import&) = delete;
        Import& operator=(const Import&) = delete;
    };
    Import at[kMaxImports];
    int count = 0;
    PendingCopies* copies = nullptr;

    ImportSet() = default;
    ImportSet(const ImportSet&) = delete;
    ImportSet& operator=(const ImportSet&) = delete;

    // The windows the editor places, each by its place here (EditRoom::imports).
    void windows(ImportedWindow* (&out)[kMaxImports]) {
        for (int k = 0; k < count; ++k) out[k] = &at[k].window;
    }
};

namespace detail {

// OTHER.cfg:NN split at its last colon (a Windows path has one of its own);
// false with the reason.
inline bool importArgument(const char* argument, Text& file, int& number, Text& why) {
    const Slice all = trim(Slice{argument, lengthOf(argument)});
    size_t colon = all.n;
    for (size_t i = 0; i < all.n; ++i)
        if (all.p[i] == ':') colon = i;
    int64_t n = 0;
    bool digits = colon + 1 < all.n && all.n - colon - 1 <= 6;
    for (size_t i = colon + 1; digits && i < all.n; ++i) {
        digits = all.p[i] >= '0' && all.p[i] <= '9';
        n = n * 10 + (all.p[i] - '0');
    }
    if (colon == 0 || colon == all.n || !digits)
        return why.str("give the other panel and its window as OTHER.cfg:NN"), false;
    if (n > 99) return why.str("window ").dec(n).str(" is past 99, the highest two digits number"), false;
    file.str(all.p, colon);
    number = int(n);
    return true;
}

// A background's value as the other panel writes it, and the name its copy
// has beside the target ("" when the line stays as it is).
struct RenamedValue {
    Slice value;
    char name[kMaxPathChars] = {};
};

// The window's lines in the other panel: its section line, and the lines
// after it through its last keyed one, with the bytes of each renamed
// background's value replaced by the name of its copy.
inline bool windowLines(const char* text, size_t length, const PanelWindowConfig& w, const RenamedValue* renamed,
                        int renamedCount, ImportedWindow& out, char*& body, Text& why) {
    size_t bodyFrom = 0, bodyTo = 0, lines = 0;
    ConfigLines all(text, length);
    for (ConfigLine l; all.next(l);) {
        if (l.number == w.line) {
            out.header = text + l.start;
            out.headerLength = l.textEnd - l.start;
            bodyFrom = bodyTo = l.end;
        } else if (l.number > w.line && l.number <= w.lastLine) {
            bodyTo = l.textEnd;
            ++lines;
        }
    }
    if (out.headerLength > Text::kCapacity - 16)
        return why.str("its section line is longer than ").dec(Text::kCapacity - 16).str(" bytes"), false;
    out.digitsFrom = size_t(w.name.p - out.header) + 6;
    out.digitsTo = size_t(w.name.p - out.header) + w.name.n;
    size_t names = 0;
    for (int r = 0; r < renamedCount; ++r) names += lengthOf(renamed[r].name);
    body = makeArray<char>(bodyTo - bodyFrom + names + 1);
    if (!body) return why.str("there is no memory to copy its lines"), false;
    size_t n = 0;
    for (size_t i = bodyFrom; i < bodyTo; ++i) {
        const RenamedValue* at = nullptr;
        for (int r = 0; r < renamedCount && !at; ++r)
            if (renamed[r].value.p == text + i && renamed[r].name[0]) at = &renamed[r];
        if (at) {
            for (const char* c = at->name; *c; ++c) body[n++] = *c;
            i += at->value.n - 1;
            continue;
        }
        body[n++] = text[i];
    }
    out.body = body;
    out.bodyLength = n;
    out.bodyLines = lines;
    return true;
}

// The backgrounds of window `w` staged: file= and each of its variants for
// other screens (file_1024=), every one copied beside the target under its
// own name, or renamed as a clash renames a background (NAME_2); `renamed`
// (room for one a key of the window) the values and their copies' names.
// False with the reason.
template <EditFiles Files>
bool importBackgrounds(Files& files, ImportSet& set, const char* otherFolder, const char* targetFolder, const char* shown,
                       const char* prefix, const PanelWindowConfig& w, RenamedValue* renamed, int& count, Text& why) {
    count = 0;
    for (int k = 0; k < w.keyCount; ++k) {
        const KeyValue& line = w.keys[k];
        if (!isBackgroundKey(line.key) || line.value.empty()) continue;
        RenamedValue& r = renamed[count++];
        r.value = line.value;
        Text t, key;
        t.str(line.value.p, line.value.n);
        key.str(line.key.p, line.key.n);
        if (climbsOut(line.value))
            return why.str(key.c_str()).ch('=').str(t.c_str()).str(" lies outside the folder of ").str(shown).str(
                       "; copy it by hand"), false;
        char path[kJoinedPathChars] = {};
        if (!backgroundPath(files, otherFolder, line.value, path, sizeof path)) {
            set.note().str("warning: ").str(prefix).str("there is no ").str(t.c_str()).str(" beside ").str(baseNameOf(shown)).str(
                "; its ").str(key.c_str()).str("= line is copied all the same");
            continue;
        }
        size_t size = 0;
        Text reason;
        char* bytes = files.readAll(path, size, reason);
        if (!bytes) return why.str(path).str(": cannot be read (").str(reason.c_str()).ch(')'), false;
        char chosen[kMaxPathChars] = {};
        if (!stageBackground(files, *set.copies, targetFolder, path, baseNameOf(t.c_str()), bytes, size, chosen,
                             sizeof chosen, why))
            return false;
        // The value stays as written when the copy has its name (case aside); else it is the copy's name.
        if (!sameFolded(t.c_str(), chosen)) copyText(r.name, sizeof r.name, chosen);
    }
    return true;
}

// The libraries of window `w`'s lines, staged to be copied where install
// copies; false with the reason. The simulator loads the file a line names,
// whatever the hosts can read of it, so every such file found in the other
// panel's folders (in the lookup's order) goes with the window: one the hosts
// cannot read a gauge name from, or whose gauge is not the line's (most
// third-party radio stacks), with a note that the hosts will not show it. A
// plain name that is no file's is the library whose gauge has that name, as
// the hosts find it.
template <EditFiles Files>
bool importLibraries(Files& files, ImportSet& set, const char* otherPath, const char* targetPath, bool replace,
                     const PanelWindowConfig& w, int k, const char* prefix, Text& why) {
    SearchFolders from, to;
    chooseFolders(files, otherPath, nullptr, from);
    chooseFolders(files, targetPath, nullptr, to);
    PanelFileView<Files> lookup(files);
    lookup.readNamesFromBytes();
    for (int i = 0; i < w.gaugeCount; ++i) {
        const GaugeLine& g = w.gauges[i];
        if (g.skipped) continue;
        const Slice stem = g.file.empty() ? g.gauge : g.file;
        Text t;
        t.str(g.key.p, g.key.n).str(": ").str(stem.p, stem.n);
        if (climbsOut(stem)) return why.str(t.c_str()).str(" lies outside the other panel's folders; copy it by hand"), false;
        char want[kMaxPathChars] = {}, fileName[kMaxPathChars] = {}, path[kJoinedPathChars] = {};
        wantedFileName(g, want, sizeof want);
        for (int f = 0; f < from.count && !fileName[0]; ++f)
            if (fileNamed(files, from.at[f].path, want, fileName, sizeof fileName))
                files.join(from.at[f].path, fileName, path, sizeof path);
        if (!fileName[0]) {
            const Resolution found = resolveGauge(lookup, from.at, from.count, g);
            if (lookup.failure().size()) return why.str(lookup.failure().c_str()), false;
            if (!found.found) {
                set.lineWarning(k, g.number, found.why);
                continue;
            }
            copyText(fileName, sizeof fileName, found.fileName);
            copyText(path, sizeof path, found.path);
        }
        size_t size = 0;
        Text reason;
        char* bytes = files.readAll(path, size, reason);
        if (!bytes) return why.str(path).str(": cannot be read (").str(reason.c_str()).ch(')'), false;
        GaugeNames names;
        const bool named = gaugeNamesInFile(reinterpret_cast<const uint8_t*>(bytes), size, names);
        const Slice gauge = g.file.empty() ? Slice{} : g.gauge;
        if (!named || (gauge.n && !sameFolded(gauge, names.at[0]))) {
            Text& n = set.note().str("note: ").str(prefix).str(g.key.p, g.key.n).str(": ").str(fileName).str(
                " is copied as the line names it, but the hosts ");
            if (named)
                n.str("read its gauge as \"").str(names.at[0]).str("\", not \"").str(gauge.p, gauge.n).str("\", so they");
            else
                n.str("cannot read a gauge name from it, so they");
            n.str(" will not show it");
        }
        if (!stageImportedLibrary(files, *set.copies, to.at[0], path, fileName, bytes, size, replace, why)) return false;
    }
    return true;
}

// OTHER.cfg:NN as the warnings name it: OTHER.cfg (`path`, whole) from the
// target's panel folder when it lies in it, else from the target's
// simulator's folder, else as given; NN as given.
inline void shownImport(const char* targetFolder, const char* path, ImportSet& set, int k) {
    const char* argument = set.at[k].argument;
    const char* colon = argument;
    for (const char* p = argument; *p; ++p)
        if (*p == ':') colon = p;
    char file[kJoinedPathChars] = {}, simulator[kJoinedPathChars] = {};
    if (shownPath(targetFolder, path, file, sizeof file)) {
    } else if (simulatorOf(targetFolder, simulator, sizeof simulator) && shownPath(simulator, path, file, sizeof file)) {
        set.fromSimulator[k] = true;
        copyText(set.simulator, sizeof set.simulator, simulator);
    } else {
        Text t;
        copyText(file, sizeof file, t.str(argument, size_t(colon - argument)).c_str());
    }
    copyText(set.shown[k], sizeof set.shown[k], Text().str(file).str(colon).c_str());
}

// One import read: false with the reason (after "--import-window ARG: ").
template <EditFiles Files>
bool readImport(Files& files, ImportSet& set, int k, const char* targetPath, bool replace, Text& why) {
    ImportSet::Import& in = set.at[k];
    Text file;
    if (!importArgument(in.argument, file, in.number, why)) return false;
    const char* shown = file.c_str();
    char path[kJoinedPathChars] = {};
    files.fullPath(shown, path, sizeof path);
    if (!in.from.read(files, path, shown, targetPath, why)) return false;
    const char* text = in.from.text();
    const size_t length = in.from.length();
    if (in.from.followed()) {
        set.note().str(shown).str(": alias of ").str(in.from.path()).str(": its window ").twoDigits(in.number).str(
            " is imported");
        shown = in.from.path();
    }
    Owned<PanelConfig> config(make<PanelConfig>());
    if (!config) return why.str(shown).str(": there is no memory to read it"), false;
    if (!readPanelConfig(text, length, baseNameOf(shown), *config, why)) return false;
    const int n = in.number;
    if (n >= config->windowCount)
        return why.str(shown).str(" has no window ").twoDigits(n).str(" (it has ").dec(config->windowCount).str(
                   config->windowCount == 1 ? " window)" : " windows)"), false;
    const PanelWindowConfig& w = config->windows[n];
    ImportedWindow& out = in.window;
    if (w.title.empty()) {
        Text title;
        shownTitle(w, title);
        copyText(out.title, sizeof out.title, title.c_str());
    } else {
        Text reason;
        if (!usableTitle(w.title, reason))
            return why.str(shown).str(": the title of window ").twoDigits(n).str(" is no title this panel can hold (")
                       .str(reason.c_str()).ch(')'), false;
        copyText(out.title, sizeof out.title, Text().str(w.title.p, w.title.n).c_str());
    }
    char otherFolder[kJoinedPathChars] = {}, targetFolder[kJoinedPathChars] = {};
    parentFolder(in.from.path(), otherFolder, sizeof otherFolder);
    parentFolder(targetPath, targetFolder, sizeof targetFolder);
    shownImport(targetFolder, path, set, k);
    Text prefix;
    prefix.str(baseNameOf(targetPath)).str(": --import-window ").str(set.shown[k]).str(": ");
    OwnedArray<RenamedValue> renamed(makeArray<RenamedValue>(PanelWindowConfig::kMaxKeys));
    if (!renamed) return why.str(shown).str(": there is no memory to copy its lines"), false;
    int renamedCount = 0;
    if (!importBackgrounds(files, set, otherFolder, targetFolder, shown, prefix.c_str(), w, renamed.get(), renamedCount,
                           why))
        return false;
    if (!importLibraries(files, set, in.from.path(), targetPath, replace, w, k, prefix.c_str(), why)) return false;
    return windowLines(text, length, w, renamed.get(), renamedCount, out, in.body, why);
}

}  // namespace detail

// Every --import-window of the edits read; false with one sentence naming
// the target and the import, and nothing written or copied.
template <EditFiles Files>
bool readImports(Files& files, const PanelEdit* edits, int count, const char* path, const char* fullPath, bool replace,
                 ImportSet& set, Text& error) {
    char target[kJoinedPathChars] = {};
    if (fullPath)
        copyText(target, sizeof target, fullPath);
    else
        files.fullPath(path, target, sizeof target);
    for (int i = 0; i < count; ++i) {
        if (edits[i].kind != EditKind::ImportWindow) continue;
        Text why;
        if (set.count == ImportSet::kMaxImports)
            why.str("one edit command imports at most ").dec(ImportSet::kMaxImports).str(" windows");
        else
            set.at[set.count].argument = edits[i].argument;
        if (why.size() == 0 && detail::readImport(files, set, set.count++, target, replace, why)) continue;
        error.str(baseNameOf(path)).str(": --import-window ").str(edits[i].argument).str(": ").str(why.c_str()).str(
            "; nothing written");
        return false;
    }
    return true;
}

}  // namespace panel
