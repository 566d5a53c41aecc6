// The windows imported in the window (Window > Import window...), kept
// beside the edit history until the save: each import edit's window as
// read from the other panel, and the files it brings, staged as the edit
// command stages them (window_import.h, import_files.h). An import undone
// is still kept, so that a redo copies its files again; only the imports in
// effect at the save copy anything, and a new edit after an undo lets the
// imports that could have been redone go with the edits.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/edit/edit_history.h"
#include "panel/edit/import_files.h"
#include "panel/edit/window_import.h"

namespace panel {

class WindowImports {
public:
    WindowImports() = default;
    ~WindowImports() { dropFrom(0); }
    WindowImports(const WindowImports&) = delete;
    WindowImports& operator=(const WindowImports&) = delete;

    // The import made by the history's step `step` (its set owned here from now on).
    void keep(int step, ImportSet* set) {
        dropFrom(step);
        at_[step] = set;
    }
    ImportSet* at(int step) const { return at_[step]; }
    // The imports of step `step` and after go: those edits are gone.
    void dropFrom(int step) {
        for (int i = step; i <= EditHistory::kMaxEdits; ++i) {
            unmake(at_[i]);
            at_[i] = nullptr;
        }
    }

    // The files of the imports among the first `steps` edits copied, as the
    // edit command copies them, in the order the imports were made. False
    // with the sentence; the copies placed new are taken back then.
    template <InstallFiles Files, Lines Out>
    bool copy(Files& files, Out& out, int steps, Text& error) const {
        for (int s = 1; s <= steps; ++s) {
            if (!at_[s] || copyImports(files, out, at_[s]->copies, false, error)) continue;
            takeBack(files, s - 1, error);
            error.str("; the panel was not written");
            return false;
        }
        return true;
    }
    // The files the imports among the first `steps` edits copy, seen where
    // they will be (staged_libraries.h's view): the window shows an imported
    // window as it will be once saved. Files past each list's room are left
    // out of the view, never out of the save.
    void shown(int steps, StagedLibraries& libraries, StagedLibraries& pictures) const {
        libraries.count = pictures.count = 0;
        for (int s = 1; s <= steps; ++s)
            for (int i = 0; at_[s] && i < at_[s]->copies.count; ++i) {
                const ImportCopy& c = at_[s]->copies.at[i];
                StagedLibraries& into = c.library ? libraries : pictures;
                if (c.kind == ImportCopy::Kind::Same || into.count == StagedLibraries::kMax ||
                    (into.count && !sameText(into.folder, c.folder)))
                    continue;
                copyText(into.folder, sizeof into.folder, c.folder);
                StagedLibrary& l = into.at[into.count++];
                copyText(l.path, sizeof l.path, c.from);
                copyText(l.fileName, sizeof l.fileName, c.name);
            }
    }
    // The copies the imports among the first `steps` edits placed new taken
    // back, after the panel could not be saved.
    template <InstallFiles Files>
    void takeBack(Files& files, int steps, Text& error) const {
        for (int s = 1; s <= steps; ++s)
            if (at_[s]) takeBackImports(files, at_[s]->copies, error);
    }

private:
    ImportSet* at_[EditHistory::kMaxEdits + 1] = {};
};

}  // namespace panel
