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
#include "panel/edit/imported_window.h"
#include "panel/edit/panel_edit.h"

namespace panel {

// The imports of one edit command line, and what they own.
struct ImportSet {
    static constexpr int kMaxImports = 16, kMaxNotes = 64;
    ImportedWindow windows[kMaxImports];
    int count = 0;
    FollowedAlias alias[kMaxImports];          // an alias's panel, read in its place
    char* text[kMaxImports] = {};              // the other panels' bytes
    size_t length[kMaxImports] = {};
    char* body[kMaxImports] = {};              // each window's lines, as placed
    char path[kMaxImports][kJoinedPathChars] = {};  // the panel the window comes from, absolute
    const char* argument[kMaxImports] = {};    // OTHER.cfg:NN, as the command line gives it
    int number[kMaxImports] = {};              // NN
    ImportCopies copies;
    Text notes[kMaxNotes];  // the alias lines and warnings, said after the changes
    int noteCount = 0;

    ImportSet() = default;
    ~ImportSet() {
        for (int i = 0; i < count; ++i) {
            releaseMemory(text[i]);
            releaseMemory(body[i]);
        }
    }
    ImportSet(const ImportSet&) = delete;
    ImportSet& operator=(const ImportSet&) = delete;

    int notesLeftOut = 0;  // past kMaxNotes: counted, and said so in one line

    // A line to say, or a spare one past the last that is only counted.
    Text& note() {
        if (noteCount == kMaxNotes) return ++notesLeftOut, spare_.clear(), spare_;
        return notes[noteCount++];
    }
    // The lines said of the panel `path`, and how many more were left out.
    template <Lines Out>
    void sayNotes(Out& out, const char* path) const {
        for (int i = 0; i < noteCount; ++i) out.line(notes[i]);
        if (!notesLeftOut) return;
        Text t;
        out.line(t.str("warning: ").str(baseNameOf(path)).str(": ").dec(notesLeftOut).str(
            " more warnings of the imported windows are left out"));
    }

private:
    Text spare_;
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

// A panel file read whole, as the hosts read one (at most 1 MiB); null with the reason.
template <EditFiles Files>
char* readOtherPanel(Files& files, const char* path, const char* shown, size_t& length, Text& why) {
    if (!files.exists(path)) return why.str(shown).str(": there is no such file"), nullptr;
    Text reason;
    char* text = files.readAll(path, length, reason);
    if (!text) return why.str(shown).str(": cannot be read (").str(reason.c_str()).ch(')'), nullptr;
    if (length > PanelConfig::kMaxFileBytes) {
        releaseMemory(text);
        return why.str(shown).str(": is larger than 1 MiB, too large for a panel configuration"), nullptr;
    }
    return text;
}

// The window's lines in the other panel: its section line, and the lines
// after it through its last keyed one, with `value` (the bytes of file='s
// value, when given) replaced by `name`.
inline bool windowLines(const char* text, size_t length, const PanelWindowConfig& w, Slice value, const char* name,
                        ImportedWindow& out, char*& body, Text& why) {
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
    const size_t nameLength = lengthOf(name);
    body = makeArray<char>(bodyTo - bodyFrom + nameLength + 1);
    if (!body) return why.str("there is no memory to copy its lines"), false;
    size_t n = 0;
    for (size_t i = bodyFrom; i < bodyTo; ++i) {
        if (value.p == text + i && nameLength) {
            for (size_t k = 0; k < nameLength; ++k) body[n++] = name[k];
            i += value.n - 1;
            continue;
        }
        body[n++] = text[i];
    }
    out.body = body;
    out.bodyLength = n;
    out.bodyLines = lines;
    return true;
}

// The background of window `w` staged, `name` the name its copy has beside
// the target ("" when the file= line stays as it is); false with the reason.
template <EditFiles Files>
bool importBackground(Files& files, ImportSet& set, const char* otherFolder, const char* targetFolder, const char* shown,
                      const PanelWindowConfig& w, Slice& value, char* name, size_t capacity, Text& warning, Text& why) {
    value = Slice{};
    for (int k = 0; k < w.keyCount; ++k)
        if (sameFolded(w.keys[k].key, "file")) value = w.keys[k].value;
    if (value.empty()) return true;
    Text t;
    t.str(value.p, value.n);
    if (climbsOut(value))
        return why.str("file=").str(t.c_str()).str(" lies outside the folder of ").str(shown).str("; copy it by hand"), false;
    char path[kJoinedPathChars] = {};
    if (!backgroundPath(files, otherFolder, value, path, sizeof path)) {
        warning.str("there is no ").str(t.c_str()).str(" beside ").str(shown).str("; its file= line is copied all the same");
        return true;
    }
    size_t size = 0;
    Text reason;
    char* bytes = files.readAll(path, size, reason);
    if (!bytes) return why.str(path).str(": cannot be read (").str(reason.c_str()).ch(')'), false;
    const char* leaf = baseNameOf(t.c_str());
    char chosen[kMaxPathChars] = {};
    if (!stageBackground(files, set.copies, targetFolder, path, leaf, bytes, size, chosen, sizeof chosen, why)) return false;
    // The value stays as written when the copy has its name (case aside); else it is the copy's name.
    if (!sameFolded(t.c_str(), chosen)) copyText(name, capacity, chosen);
    return true;
}

// The libraries of window `w`'s lines, found as the other panel's hosts find
// them, staged to be copied where install copies; false with the reason.
template <EditFiles Files>
bool importLibraries(Files& files, ImportSet& set, const char* otherPath, const char* targetPath, bool replace,
                     const PanelWindowConfig& w, const char* prefix, Text& why) {
    SearchFolders from, to;
    chooseFolders(files, otherPath, nullptr, from);
    chooseFolders(files, targetPath, nullptr, to);
    ReadGaugeNames<Files> lookup(files);
    for (int i = 0; i < w.gaugeCount; ++i) {
        const GaugeLine& g = w.gauges[i];
        if (g.skipped) continue;
        const Slice stem = g.file.empty() ? g.gauge : g.file;
        Text t;
        t.str(g.key.p, g.key.n).str(": ").str(stem.p, stem.n);
        if (climbsOut(stem)) return why.str(t.c_str()).str(" lies outside the other panel's folders; copy it by hand"), false;
        const Resolution found = resolveGauge(lookup, from.at, from.count, g);
        if (lookup.failure().size()) return why.str(lookup.failure().c_str()), false;
        if (!found.found) {
            set.note().str("warning: ").str(prefix).str(g.key.p, g.key.n).str(": ").str(found.why).str(
                "; the line is copied all the same");
            continue;
        }
        size_t size = 0;
        Text reason;
        char* bytes = files.readAll(found.path, size, reason);
        if (!bytes) return why.str(found.path).str(": cannot be read (").str(reason.c_str()).ch(')'), false;
        if (!stageImportedLibrary(files, set.copies, to.at[0], found.path, found.fileName, bytes, size, replace, why))
            return false;
    }
    return true;
}

// One import read: false with the reason (after "--import-window ARG: ").
template <EditFiles Files>
bool readImport(Files& files, ImportSet& set, int k, const char* targetPath, bool replace, Text& why) {
    Text file;
    if (!importArgument(set.argument[k], file, set.number[k], why)) return false;
    const char* shown = file.c_str();
    files.fullPath(shown, set.path[k], sizeof set.path[k]);
    if (sameFolded(set.path[k], targetPath)) return why.str(shown).str(" is the panel being edited"), false;
    set.text[k] = readOtherPanel(files, set.path[k], shown, set.length[k], why);
    if (!set.text[k]) return false;
    const char* text = set.text[k];
    size_t length = set.length[k];
    Text said;
    if (!set.alias[k].follow(files, set.path[k], text, length, said, why)) return false;
    if (set.alias[k].followed()) {
        text = set.alias[k].text();
        length = set.alias[k].length();
        copyText(set.path[k], sizeof set.path[k], set.alias[k].path());
        set.note().str(shown).str(": alias of ").str(set.path[k]).str(": its window ").twoDigits(set.number[k]).str(
            " is imported");
        if (length > PanelConfig::kMaxFileBytes)
            return why.str(set.path[k]).str(": is larger than 1 MiB, too large for a panel configuration"), false;
        if (sameFolded(set.path[k], targetPath)) return why.str(shown).str(" is an alias of the panel being edited"), false;
        shown = set.path[k];
    }
    Owned<PanelConfig> config(make<PanelConfig>());
    if (!config) return why.str(shown).str(": there is no memory to read it"), false;
    if (!readPanelConfig(text, length, baseNameOf(shown), *config, why)) return false;
    const int n = set.number[k];
    if (n >= config->windowCount)
        return why.str(shown).str(" has no window ").twoDigits(n).str(" (it has ").dec(config->windowCount).str(
                   config->windowCount == 1 ? " window)" : " windows)"), false;
    const PanelWindowConfig& w = config->windows[n];
    ImportedWindow& out = set.windows[k];
    if (w.title.empty()) {
        Text title;
        copyText(out.title, sizeof out.title, title.str("Window ").twoDigits(n).c_str());
    } else {
        Text reason;
        if (!usableTitle(w.title, reason))
            return why.str(shown).str(": the title of window ").twoDigits(n).str(" is no title this panel can hold (")
                       .str(reason.c_str()).ch(')'), false;
        copyText(out.title, sizeof out.title, Text().str(w.title.p, w.title.n).c_str());
    }
    char otherFolder[kJoinedPathChars] = {}, targetFolder[kJoinedPathChars] = {}, name[kMaxPathChars] = {};
    parentFolder(set.path[k], otherFolder, sizeof otherFolder);
    parentFolder(targetPath, targetFolder, sizeof targetFolder);
    Text prefix, warning;
    prefix.str(baseNameOf(targetPath)).str(": --import-window ").str(set.argument[k]).str(": ");
    Slice value;
    if (!importBackground(files, set, otherFolder, targetFolder, shown, w, value, name, sizeof name, warning, why))
        return false;
    if (warning.size()) set.note().str("warning: ").str(prefix.c_str()).str(warning.c_str());
    if (!importLibraries(files, set, set.path[k], targetPath, replace, w, prefix.c_str(), why)) return false;
    return windowLines(text, length, w, value, name, out, set.body[k], why);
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
            set.argument[set.count] = edits[i].argument;
        if (why.size() == 0 && detail::readImport(files, set, set.count++, target, replace, why)) continue;
        error.str(baseNameOf(path)).str(": --import-window ").str(edits[i].argument).str(": ").str(why.c_str()).str(
            "; nothing written");
        return false;
    }
    return true;
}

}  // namespace panel
