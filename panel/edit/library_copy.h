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

// The words of one library placed twice in a panel, for check's finding and
// an import's warning alike: why the simulator shows it once, then `also`,
// then the install line that shows it twice from a copy under a new name
// (STEM_2.gau), `options` the line's words between the panel and --as.
inline Text& placedTwiceWords(Text& t, const char* file, const char* panel, const char* options, const char* also = "") {
    const size_t stem = lengthOf(file) - (endsWithFolded(file, ".gau") ? 4 : 0);
    t.str("a library's gauge records are single, so the simulator shows it at one place only; ").str(also);
    t.str("to show it twice, install a copy under a new name (install ").str(file).ch(' ').str(panel).str(options);
    return t.str(" --as ").str(file, stem).str("_2.gau)");
}

}  // namespace panel
