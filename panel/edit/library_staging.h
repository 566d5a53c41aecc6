// The libraries a panel's adds in the window name, staged until the save:
// checked against the folder they go into when the add is made, so a
// refusal comes at once, and copied by install's rules only when the panel
// is saved and only while an add in effect still uses them.
#pragma once

#include "panel/edit/edit_history.h"
#include "panel/config/gauge_lookup.h"
#include "panel/basics/host_contracts.h"
#include "panel/edit/install_command.h"
#include "panel/edit/staged_libraries.h"

namespace panel {
namespace detail {

// Whether an add in effect places a gauge by `reference`.
inline bool usedByAnAdd(const char* reference, const EditHistory& history) {
    for (int i = 0; i < history.count(); ++i) {
        const PanelEdit& e = history.edits()[i];
        if (e.kind != EditKind::Add) continue;
        size_t n = 0;
        while (reference[n] && e.argument[n] == reference[n]) ++n;
        if (!reference[n] && e.argument[n] == '=') return true;
    }
    return false;
}

}  // namespace detail

// What stageLibrary() answers when it stages nothing: never an index, and
// far from the window's pick values (EditedPanel's kNewest) so that neither
// is taken for the other.
constexpr int kInFolderAlready = -1;   // the folder has the library: nothing to copy
constexpr int kStagingRefused = -1000; // refused, with the sentence

// A library to copy at the save: its index in `staged`, kInFolderAlready, or
// kStagingRefused with the sentence. With `as`, the copy goes under that
// file name, as install --as copies it.
template <InstallFiles Host>
int stageLibrary(Host& host, const char* path, const char* gauges, StagedLibraries& staged, const char* library,
                 const char* bytes, size_t size, Text& why, const char* as = nullptr) {
    SearchFolders folders;
    chooseFolders(host, path, gauges, folders);
    const GaugeFolder& into = folders.at[0];
    const char* fileName = as ? as : baseNameOf(library);
    if (const char* fault = as ? copyNameFault(as, lengthOf(into.path)) : nullptr) {
        why.str(as).str(": ").str(fault).str("; nothing added");
        return kStagingRefused;
    }
    char existing[kMaxPathChars] = {};
    if (fileNamed(host, into.path, fileName, existing, sizeof existing)) {
        char target[kSuffixedPathChars] = {};
        host.join(into.path, existing, target, sizeof target);
        bool equal = false;
        Text reason;
        if (host.same(target, bytes, size, equal, reason) && equal) return kInFolderAlready;
        why.str(target).str(" is a different library of the same name; replace it with the install command "
                            "(--replace) to place this one; nothing added");
        return kStagingRefused;
    }
    if (const StagedLibrary* s = staged.named(fileName)) {
        if (sameText(s->path, library)) return int(s - staged.at);
        why.str("another ").str(fileName).str(" is already to be copied into ").str(into.label).str(
            "; save or undo that first; nothing added");
        return kStagingRefused;
    }
    if (staged.count == StagedLibraries::kMax) {
        why.str("at most ").dec(StagedLibraries::kMax).str(" libraries wait to be copied; save to add more");
        return kStagingRefused;
    }
    copyText(staged.folder, sizeof staged.folder, into.path);
    StagedLibrary& s = staged.at[staged.count];
    s = StagedLibrary{};
    copyText(s.path, sizeof s.path, library);
    copyText(s.fileName, sizeof s.fileName, fileName);
    return staged.count++;
}

// The staged libraries that an add in effect uses, copied by install's rules.
template <InstallFiles Host, Lines Out>
bool copyStagedLibraries(Host& host, Out& out, const char* path, const char* gauges, const StagedLibraries& staged,
                         const EditHistory& history, Text& error) {
    for (int i = 0; i < staged.count; ++i) {
        const StagedLibrary& s = staged.at[i];
        if (!detail::usedByAnAdd(s.reference, history)) continue;
        size_t size = 0;
        Text why;
        char* bytes = host.readAll(s.path, size, why);
        if (!bytes) {
            error.str(s.path).str(": cannot be read (").str(why.c_str()).str("); nothing written");
            return false;
        }
        SearchFolders folders;
        chooseFolders(host, path, gauges, folders);
        // A copy under a name of its own (the window's place-again) is made as install --as makes it.
        const char* copyOf = sameFolded(s.fileName, baseNameOf(s.path)) ? nullptr : baseNameOf(s.path);
        const bool copied = copyLibrary(host, out, folders.at[0], s.fileName, bytes, size, false, false, error, copyOf);
        releaseMemory(bytes);
        if (!copied) {
            error.str("; the panel was not written");
            return false;
        }
    }
    return true;
}

}  // namespace panel
