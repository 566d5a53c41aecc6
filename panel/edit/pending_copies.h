// The files a panel's edits bring along, waiting for the save: one record of
// them for the edit and install commands and the panel window alike. Each
// entry is tied to the history step that made it (the window's undo and
// redo), and the save copies the entries whose steps are in effect, by
// install's rules (library_copy.h), just before the panel is saved; a save
// that fails takes back the copies it placed new, and only those.
//
// The kinds of entry are the files an edit can bring: a library added (Edit >
// Add gauge, a drop), a library placed again as a copy under a new name (the
// gallery, install --as), an imported window's background and an imported
// window's library (window_import.h). One edit may stage many entries, all
// tied to its one step: a window's resolution variants of its background
// (file_1024= beside file=) are more Background entries of the import's step.
// The next kind of file is one more kind here, staged where its edit is made;
// the save, the undo and the view of the panel's files (panel_file_view.h)
// take it as they take the others.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/basics/statuses.h"
#include "panel/config/gauge_lookup.h"
#include "panel/edit/edit_history.h"
#include "panel/edit/library_copy.h"

namespace panel {

struct PendingCopy {
    enum class Kind { AddedLibrary, LibraryCopy, Background, ImportedLibrary };
    // What the folder holds of that name when the entry is made: nothing
    // (Copy), the same bytes (Same: said at the save, nothing copied), or a
    // different file an import replaces (Replace: the old one kept beside it).
    enum class Fate { Copy, Same, Replace };
    static constexpr int kNotYet = -1;  // made by the edit being made, not yet in the history

    Kind kind = Kind::AddedLibrary;
    Fate fate = Fate::Copy;
    int step = kNotYet;                  // the history step that made it (1 the first)
    char from[kJoinedPathChars] = {};    // where it is, absolute
    char folder[kJoinedPathChars] = {};  // where it goes
    const char* label = "";              // that folder, as the answers name it
    char name[kMaxPathChars] = {};       // its name there
    // As read when its edit was made; null for a library an add in the
    // window places, read from where it is at the save, as it is then.
    char* bytes = nullptr;
    size_t size = 0;

    // The name it is copied from, said when the copy takes a name of its own
    // ("copied A into F as B"); null when it keeps its name.
    const char* copyOf() const {
        const char* leaf = baseNameOf(from);
        return kind == Kind::ImportedLibrary || sameFolded(leaf, name) ? nullptr : leaf;
    }
};

class PendingCopies {
public:
    // Every file waiting for one save, of every kind, whatever edit brought it.
    static constexpr int kMax = 64;

    PendingCopies() = default;
    ~PendingCopies() { dropFrom(0); }
    PendingCopies(const PendingCopies&) = delete;
    PendingCopies& operator=(const PendingCopies&) = delete;

    int count() const { return count_; }
    const PendingCopy& at(int i) const { return at_[i]; }

    // The one rule of undo and redo: an entry counts while its step is among
    // the history's edits in effect, or while its edit is being made. A
    // record that follows no history (the command line's) counts every entry.
    void follow(const EditHistory* history) { history_ = history; }
    bool counts(const PendingCopy& c) const {
        return c.step == PendingCopy::kNotYet || !history_ || c.step <= history_->count();
    }

    // The entry in effect that goes into `folder` as `name`, case aside; null when none.
    const PendingCopy* named(const char* folder, const char* name) const {
        for (int i = 0; i < count_; ++i)
            if (counts(at_[i]) && sameFolded(at_[i].folder, folder) && sameFolded(at_[i].name, name)) return &at_[i];
        return nullptr;
    }
    // Whether an entry in effect takes `name` in any folder.
    bool takes(const char* name) const {
        for (int i = 0; i < count_; ++i)
            if (counts(at_[i]) && sameFolded(at_[i].name, name)) return true;
        return false;
    }

    // `bytes` (owned here from now on) to be copied into `folder` as `name`
    // by the edit being made: a file of the same bytes already waiting there
    // is that one; false with the reason when another file of that name waits
    // there, or the record is full.
    bool stage(PendingCopy::Kind kind, PendingCopy::Fate fate, const char* from, const char* folder, const char* label,
               const char* name, char* bytes, size_t size, Text& why) {
        OwnedArray<char> held(bytes);
        if (const PendingCopy* c = named(folder, name)) {
            if (sameBytes(*c, bytes, size)) return true;
            why.str("another ").str(name).str(" is already to be copied into ").str(label).str(" (from ").str(c->from).ch(')');
            return false;
        }
        if (count_ == kMax) return why.str("at most ").dec(kMax).str(" files wait to be copied at one save"), false;
        PendingCopy& c = at_[count_++];
        c = PendingCopy{};
        c.kind = kind;
        c.fate = fate;
        copyText(c.from, sizeof c.from, from);
        copyText(c.folder, sizeof c.folder, folder);
        c.label = label;
        copyText(c.name, sizeof c.name, name);
        c.bytes = held.release();
        c.size = size;
        return true;
    }
    static bool sameBytes(const PendingCopy& c, const char* bytes, size_t size) {
        bool equal = c.bytes && bytes && c.size == size;
        for (size_t i = 0; equal && i < size; ++i) equal = c.bytes[i] == bytes[i];
        return equal;
    }

    // The edit being made is the history's `step`: its entries are tied to
    // it, and the entries of the steps it replaces (undone, never to be
    // redone now) go.
    void tie(int step) {
        keep([&](const PendingCopy& c) { return c.step == PendingCopy::kNotYet || c.step < step; });
        for (int i = 0; i < count_; ++i)
            if (at_[i].step == PendingCopy::kNotYet) at_[i].step = step;
    }
    // The edit being made was refused: what it staged goes.
    void dropNew() {
        keep([](const PendingCopy& c) { return c.step != PendingCopy::kNotYet; });
    }
    // The entries of step `step` and after go (0: every one, after a save).
    void dropFrom(int step) {
        keep([&](const PendingCopy& c) { return c.step != PendingCopy::kNotYet && c.step < step; });
    }

private:
    template <class Keep>
    void keep(Keep k) {
        int kept = 0;
        for (int i = 0; i < count_; ++i) {
            if (!k(at_[i])) {
                releaseMemory(at_[i].bytes);
                at_[i].bytes = nullptr;
                continue;
            }
            if (kept != i) {
                at_[kept] = at_[i];
                at_[i].bytes = nullptr;
            }
            ++kept;
        }
        count_ = kept;
    }

    PendingCopy at_[kMax];
    int count_ = 0;
    const EditHistory* history_ = nullptr;
};

// The save, one sequence for the edit and install commands and the window:
// the entries in effect copied in the order they were made (a dry run says
// what it would copy), then `save` (the panel saved, 0 or a status); when a
// copy or the save fails, the files this save placed new are removed again,
// so that the folders are as they were. A failed copy's sentence is
// copyLibrary's, `refused` (what was not written) after it.
template <InstallFiles Files, Lines Out, class Save>
int saveWithCopies(Files& files, Out& out, const PendingCopies& pending, bool dryRun, const char* refused, Text& error,
                   Save save) {
    bool placedNew[PendingCopies::kMax] = {};
    int done = 0;
    bool copied = true;
    for (; done < pending.count() && copied; ++done) {
        const PendingCopy& c = pending.at(done);
        if (!pending.counts(c)) continue;
        // A file an earlier entry of this save copied there is not said twice.
        bool again = false;
        for (int i = 0; i < done && !again; ++i)
            again = pending.counts(pending.at(i)) && sameFolded(pending.at(i).folder, c.folder) &&
                    sameFolded(pending.at(i).name, c.name);
        if (again) continue;
        size_t size = c.size;
        Text why;
        OwnedArray<char> read(c.bytes ? nullptr : files.readAll(c.from, size, why));
        if (!c.bytes && !read) {
            error.str(c.from).str(": cannot be read (").str(why.c_str()).ch(')');
            copied = false;
            break;
        }
        GaugeFolder into;
        into.path = c.folder;
        into.label = c.label;
        copied = copyLibrary(files, out, into, c.name, c.bytes ? c.bytes : read.get(), size,
                             c.fate == PendingCopy::Fate::Replace, dryRun, error, c.copyOf(), &placedNew[done]);
    }
    const int status = copied ? save() : kUnusableFile;
    if (status == kDone || dryRun) return status;
    for (int i = 0; i < done; ++i) {
        if (!placedNew[i]) continue;
        const PendingCopy& c = pending.at(i);
        char path[kSuffixedPathChars] = {};
        files.join(c.folder, c.name, path, sizeof path);
        Text why;
        if (!files.remove(path, why)) error.str(" (").str(path).str(" was copied and cannot be removed: ").str(why.c_str()).ch(')');
    }
    if (!copied) error.str(refused);
    return status;
}

// A library an add in the window places (its bytes, as read for the add,
// owned here from now on), staged by the edit being made: checked against
// the folder it goes into, so that a refusal comes at once, and nothing
// staged when the folder holds it already; read again at the save. With
// `as`, the copy goes under that file name, as install --as copies it. False
// with the sentence.
template <InstallFiles Host>
bool stageAddedLibrary(Host& host, const char* path, const char* gauges, PendingCopies& pending, const char* library,
                       char* bytes, size_t size, Text& why, const char* as = nullptr) {
    OwnedArray<char> held(bytes);
    SearchFolders folders;
    chooseFolders(host, path, gauges, folders);
    const GaugeFolder& into = folders.at[0];
    const char* fileName = as ? as : baseNameOf(library);
    char existing[kMaxPathChars] = {};
    if (fileNamed(host, into.path, fileName, existing, sizeof existing)) {
        char target[kSuffixedPathChars] = {};
        host.join(into.path, existing, target, sizeof target);
        bool equal = false;
        Text reason;
        if (host.same(target, held.get(), size, equal, reason) && equal) return true;
        why.str(target).str(" is a different library of the same name; replace it with the install command "
                            "(--replace) to place this one; nothing added");
        return false;
    }
    if (const PendingCopy* c = pending.named(into.path, fileName)) {
        if (sameText(c->from, library)) return true;
        why.str("another ").str(fileName).str(" is already to be copied into ").str(into.label).str(
            "; save or undo that first; nothing added");
        return false;
    }
    const PendingCopy::Kind kind = as ? PendingCopy::Kind::LibraryCopy : PendingCopy::Kind::AddedLibrary;
    return pending.stage(kind, PendingCopy::Fate::Copy, library, into.path, into.label, fileName, nullptr, 0, why);
}

}  // namespace panel
