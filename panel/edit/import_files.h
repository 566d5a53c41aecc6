// The files an imported window brings with it (window_import.h): its
// background, copied beside the panel under a name no different file there
// has, and the gauge libraries its lines mean, copied where install copies
// one, by install's rules. Each is read and judged when the edit is read, so
// that a refusal comes before anything is written, and waits in the pending
// copies (pending_copies.h) until the save.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/config/gauge_lookup.h"
#include "panel/edit/copy_name.h"
#include "panel/edit/library_copy.h"
#include "panel/edit/panel_file_view.h"
#include "panel/edit/pending_copies.h"
#include "panel/edit/panel_save.h"
#include "panel/still/gauge_name.h"

namespace panel {

// Whether a name a panel gives a file leads out of the folders it is looked
// for in: an absolute path, a drive, or a "..".
inline bool climbsOut(Slice name) {
    if (name.n && (name.p[0] == '/' || name.p[0] == '\\')) return true;
    if (find(name, ":") < name.n) return true;
    size_t at = 0;
    while (at <= name.n) {
        size_t end = at;
        while (end < name.n && name.p[end] != '\\' && name.p[end] != '/') ++end;
        if (end - at == 2 && name.p[at] == '.' && name.p[at + 1] == '.') return true;
        at = end + 1;
    }
    return false;
}

// The background at `from` (its bytes owned here), copied into the panel
// folder under `leaf` when no different file there has that name (nor is to
// be copied there), else under the copy's name of copy_name.h; `chosen` the
// name it has there. False with the reason.
template <InstallFiles Files>
bool stageBackground(Files& files, PendingCopies& copies, const char* folder, const char* from, const char* leaf,
                     char* bytes, size_t size, char* chosen, size_t capacity, Text& why) {
    OwnedArray<char> held(bytes);
    PanelFileView<Files> view(files, &copies);
    CopyNameRequest r;
    r.folder = folder;
    r.name = leaf;
    r.bytes = held.get();
    r.size = size;
    r.ownName = true;
    CopyName name;
    if (chooseCopyName(view, r, name, why) != CopyNameFound::Chosen) return false;
    copyText(chosen, capacity, name.name);
    // The same bytes on the disk are left alone; the same bytes waiting to be copied there are that copy.
    const bool onDisk = name.there && !copies.named(folder, name.name);
    return copies.stage(PendingCopy::Kind::Background, onDisk ? PendingCopy::Fate::Same : PendingCopy::Fate::Copy, from,
                        folder, "the panel folder", name.name, held.release(), size, why);
}

// A library (its bytes owned here) copied into the folder install copies
// one into, under its own name: an identical file there is left alone, a
// different one refused unless `replace`. False with the reason.
template <InstallFiles Files>
bool stageImportedLibrary(Files& files, PendingCopies& copies, const GaugeFolder& into, const char* from,
                          const char* fileName, char* bytes, size_t size, bool replace, Text& why) {
    OwnedArray<char> held(bytes);
    char existing[kMaxPathChars] = {}, path[kSuffixedPathChars] = {};
    PendingCopy::Fate fate = PendingCopy::Fate::Copy;
    if (!copies.named(into.path, fileName) && fileNamed(files, into.path, fileName, existing, sizeof existing)) {
        files.join(into.path, existing, path, sizeof path);
        bool equal = false;
        Text reason;
        if (!files.same(path, held.get(), size, equal, reason))
            return why.str(path).str(": cannot be read (").str(reason.c_str()).ch(')'), false;
        if (!equal && !replace)
            return why.str(path).str(" is a different library of the same name; give --replace to replace it (the old "
                                     "one is kept beside it)"), false;
        fate = equal ? PendingCopy::Fate::Same : PendingCopy::Fate::Replace;
    }
    return copies.stage(PendingCopy::Kind::ImportedLibrary, fate, from, into.path, into.label,
                        existing[0] ? existing : fileName, held.release(), size, why);
}

}  // namespace panel
