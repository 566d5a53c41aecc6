// A gauge library's bytes copied into a folder by install's rules, alike for
// the install command, the window's added libraries and an imported window's
// files: an identical file there is left alone, a different one refused
// unless replaced (the old one kept beside it), and each copy said in the
// same words.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/config/gauge_lookup.h"
#include "panel/edit/panel_save.h"

namespace panel {

// What is wrong with `name` as the file name of a copy (--as), or null: it
// must be a plain file name ending in .gau that Windows keeps as written and
// a gauge line can carry (FILE!GAUGE splits at '!', the line's values at ',',
// and the value loses a leading space). Windows drops a trailing space or dot
// of a name or of its part before the extension, and takes a device's name
// before any dot for the device, so the simulator would look for another file.
// With `folderChars`, the length of the folder the copy goes into, the joined
// path must also fit in Windows' path limit.
inline const char* copyNameFault(const char* name, size_t folderChars = 0) {
    const size_t n = lengthOf(name);
    if (n && (name[n - 1] == ' ' || name[n - 1] == '.'))
        return "ends in a space or a dot, which Windows drops from a file name";
    if (!endsWithFolded(name, ".gau")) return "is not a file name ending in .gau";
    if (n == 4) return "has no name before .gau";
    if (n > 255) return "is longer than the 255 characters Windows allows a file name";
    if (folderChars && folderChars + 1 + n >= kMaxPathChars)
        return "would make the copy's path longer than the 259 characters Windows allows a path";
    for (const char* p = name; *p; ++p) {
        if (*p == '/' || *p == '\\') return "names a folder; give a plain file name (the copy goes where install copies the library)";
        if (p[0] == '.' && p[1] == '.') return "holds \"..\"";
        if (uint8_t(*p) < 32 || *p == '<' || *p == '>' || *p == ':' || *p == '"' || *p == '|' || *p == '?' ||
            *p == '*')
            return "holds a character Windows forbids in file names";
        if (*p == '!' || *p == ',') return "holds '!' or ',', which a gauge line cannot carry in a file name";
    }
    if (name[0] == ' ') return "begins with a space, which the gauge line would lose";
    if (name[n - 5] == ' ' || name[n - 5] == '.')
        return "has a space or a dot before .gau, which Windows drops from a file name";
    // Windows keeps these names for devices, whatever follows the first dot.
    size_t first = 0;
    while (name[first] != '.') ++first;
    const Slice stem{name, first};
    static const char* const kDevices[] = {"con", "prn", "aux", "nul"};
    for (const char* d : kDevices)
        if (sameFolded(stem, d)) return "is a name Windows keeps for a device";
    if (stem.n == 4 && (sameFolded(Slice{name, 3}, "com") || sameFolded(Slice{name, 3}, "lpt")) && name[3] >= '1' &&
        name[3] <= '9')
        return "is a name Windows keeps for a device";
    return nullptr;
}


// A library's bytes into the folder the panel searches first, under its own
// file name: an identical file there is left alone, a different one refused
// unless `replace` (the old one kept as NAME.gau.bakN). False with the sentence.
// With `copyOf` (the library's own name), the bytes go under `fileName` as a
// copy, and a different file of that name is refused even so. `placedNew`,
// when given, tells whether the copy is a file the folder did not hold.
template <InstallFiles Files, Lines Out>
bool copyLibrary(Files& files, Out& out, const GaugeFolder& into, const char* fileName, const char* library,
                 size_t size, bool replace, bool dryRun, Text& error, const char* copyOf = nullptr,
                 bool* placedNew = nullptr) {
    Text t, why;
    char existing[kMaxPathChars] = {};
    fileNamed(files, into.path, fileName, existing, sizeof existing);
    char target[kSuffixedPathChars] = {};
    files.join(into.path, existing[0] ? existing : fileName, target, sizeof target);
    bool equal = false;
    if (existing[0] && !files.same(target, library, size, equal, why)) {
        error.str(target).str(": cannot be read (").str(why.c_str()).str("); nothing copied");
        return false;
    }
    if (existing[0] && equal) {
        out.line(t.str(existing).str(" is already in ").str(into.label).str(", the same file"));
    } else if (existing[0] && copyOf) {
        error.str(target).str(" is a different file of that name; --as never replaces a file, give another name; "
                              "nothing copied");
        return false;
    } else if (existing[0] && !replace) {
        error.str(target).str(" is a different library of the same name; give --replace to replace it (the old one is "
                              "kept beside it); nothing copied");
        return false;
    } else if (dryRun) {
        t.str(existing[0] ? "would replace " : "would copy ").str(copyOf ? copyOf : fileName).str(" into ").str(into.label);
        if (copyOf) t.str(" as ").str(fileName);
        out.line(t);
    } else if (existing[0]) {
        SaveName backup;
        if (!saveReplacing(files, target, nullptr, 0, library, size, backup, error)) return false;
        out.line(t.str("replaced ").str(existing).str(" in ").str(into.label).str("; the old one is ").str(backup.name()));
    } else {
        if (!saveNew(files, target, library, size, error)) return false;
        if (placedNew) *placedNew = true;
        if (copyOf) t.str("copied ").str(copyOf).str(" into ").str(into.label).str(" as ").str(fileName);
        else t.str("copied ").str(fileName).str(" into ").str(into.label);
        out.line(t);
    }
    return true;
}

}  // namespace panel
