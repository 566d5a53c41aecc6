// The files an imported window brings with it (window_import.h): its
// background, copied beside the panel under a name no different file there
// has, and the gauge libraries its lines mean, copied where install copies
// one, by install's rules. Each is read and judged when the edit is read, so
// that a refusal comes before anything is written, and copied only at the
// save (copyImports).
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/config/gauge_lookup.h"
#include "panel/edit/library_copy.h"
#include "panel/edit/staged_libraries.h"
#include "panel/edit/panel_save.h"
#include "panel/still/gauge_name.h"

namespace panel {

// A file an import copies at the save.
struct ImportCopy {
    enum class Kind { Copy, Same, Replace };
    Kind kind = Kind::Copy;
    bool library = false;
    char from[kJoinedPathChars] = {};    // where it is, absolute
    char folder[kJoinedPathChars] = {};  // where it goes
    const char* label = "";              // that folder, as the answers name it
    char name[kMaxPathChars] = {};       // its name there
    char* bytes = nullptr;               // as read
    size_t size = 0;
};

struct ImportCopies {
    static constexpr int kMax = 64;
    ImportCopy at[kMax];
    int count = 0;
    ~ImportCopies() {
        for (int i = 0; i < count; ++i) releaseMemory(at[i].bytes);
    }
    ImportCopy* named(const char* folder, const char* name) {
        for (int i = 0; i < count; ++i)
            if (sameFolded(at[i].folder, folder) && sameFolded(at[i].name, name)) return &at[i];
        return nullptr;
    }
    int libraries() const {
        int n = 0;
        for (int i = 0; i < count; ++i) n += at[i].library && at[i].kind != ImportCopy::Kind::Same;
        return n;
    }
};

// A host's files seen as the gauge lookup sees them (LookupFiles): the gauges
// a library holds read from its bytes, as the hosts read them. A library
// that cannot be read is kept, so that the import can be refused with it.
template <class Files>
    requires FolderFiles<Files> && ReadFiles<Files>
class ReadGaugeNames {
public:
    explicit ReadGaugeNames(Files& files) : files_(files) {}
    template <class F>
    void forEachFile(const char* folder, F f) {
        files_.forEachFile(folder, f);
    }
    void join(const char* folder, const char* name, char* out, size_t capacity) { files_.join(folder, name, out, capacity); }
    bool gaugeNames(const char* path, GaugeNames& names) {
        names = GaugeNames{};
        size_t size = 0;
        Text why;
        OwnedArray<char> bytes(files_.readAll(path, size, why));
        if (!bytes) {
            if (failure_.size() == 0) failure_.str(path).str(": cannot be read (").str(why.c_str()).ch(')');
            return false;
        }
        return gaugeNamesInFile(reinterpret_cast<const uint8_t*>(bytes.get()), size, names);
    }
    // The first library that could not be read, or "".
    const Text& failure() const { return failure_; }

private:
    Files& files_;
    Text failure_;
};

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

namespace detail {

inline bool sameBytes(const ImportCopy& c, const char* bytes, size_t size) {
    bool equal = c.size == size;
    for (size_t i = 0; equal && i < size; ++i) equal = c.bytes[i] == bytes[i];
    return equal;
}

// `bytes` (owned) to be copied into `folder` as `name`: a copy there already
// of the same bytes is left as it is; false with the reason when another file
// of that name is to be copied there.
inline bool stageCopy(ImportCopies& copies, ImportCopy::Kind kind, bool library, const char* from, const char* folder,
                      const char* label, const char* name, char* bytes, size_t size, Text& why) {
    OwnedArray<char> held(bytes);
    if (const ImportCopy* c = copies.named(folder, name)) {
        if (detail::sameBytes(*c, bytes, size)) return true;
        why.str("another ").str(name).str(" is already to be copied into ").str(label).str(" (from ").str(c->from).ch(')');
        return false;
    }
    if (copies.count == ImportCopies::kMax)
        return why.str("one edit command copies at most ").dec(ImportCopies::kMax).str(" files"), false;
    ImportCopy& c = copies.at[copies.count++];
    c = ImportCopy{};
    c.kind = kind;
    c.library = library;
    copyText(c.from, sizeof c.from, from);
    copyText(c.folder, sizeof c.folder, folder);
    c.label = label;
    copyText(c.name, sizeof c.name, name);
    c.bytes = held.release();
    c.size = size;
    return true;
}

// NAME_N.EXT of NAME.EXT.
inline void suffixedName(const char* name, int n, char* out, size_t capacity) {
    const size_t length = lengthOf(name);
    size_t dot = length;
    for (size_t i = 0; i < length; ++i)
        if (name[i] == '.') dot = i;
    Text t;
    t.str(name, dot).ch('_').dec(n).str(name + dot);
    copyText(out, capacity, t.c_str());
}

}  // namespace detail

// The background at `from` (its bytes owned here), copied into the panel
// folder under `leaf` or, when a different file has that name there (or is
// to be copied there), the lowest NAME_N.EXT from 2 that no different file
// has; `chosen` the name it has there. False with the reason.
template <InstallFiles Files>
bool stageBackground(Files& files, ImportCopies& copies, const char* folder, const char* from, const char* leaf,
                     char* bytes, size_t size, char* chosen, size_t capacity, Text& why) {
    OwnedArray<char> held(bytes);
    for (int n = 1; n < 1000; ++n) {
        char name[kMaxPathChars] = {}, existing[kMaxPathChars] = {}, path[kSuffixedPathChars] = {};
        if (n == 1)
            copyText(name, sizeof name, leaf);
        else
            detail::suffixedName(leaf, n, name, sizeof name);
        if (const ImportCopy* c = copies.named(folder, name)) {
            if (!detail::sameBytes(*c, bytes, size)) continue;
            copyText(chosen, capacity, c->name);
            return true;
        }
        ImportCopy::Kind kind = ImportCopy::Kind::Copy;
        if (fileNamed(files, folder, name, existing, sizeof existing)) {
            files.join(folder, existing, path, sizeof path);
            bool equal = false;
            Text reason;
            if (!files.same(path, bytes, size, equal, reason))
                return why.str(path).str(": cannot be read (").str(reason.c_str()).ch(')'), false;
            if (!equal) continue;
            kind = ImportCopy::Kind::Same;
            copyText(name, sizeof name, existing);
        }
        copyText(chosen, capacity, name);
        return detail::stageCopy(copies, kind, false, from, folder, "the panel folder", name, held.release(), size, why);
    }
    return why.str("every name from ").str(leaf).str(" to its _999 is taken by a different file"), false;
}

// A library (its bytes owned here) copied into the folder install copies
// one into, under its own name: an identical file there is left alone, a
// different one refused unless `replace`. False with the reason.
template <InstallFiles Files>
bool stageImportedLibrary(Files& files, ImportCopies& copies, const GaugeFolder& into, const char* from,
                          const char* fileName, char* bytes, size_t size, bool replace, Text& why) {
    OwnedArray<char> held(bytes);
    char existing[kMaxPathChars] = {}, path[kSuffixedPathChars] = {};
    ImportCopy::Kind kind = ImportCopy::Kind::Copy;
    if (!copies.named(into.path, fileName) && fileNamed(files, into.path, fileName, existing, sizeof existing)) {
        files.join(into.path, existing, path, sizeof path);
        bool equal = false;
        Text reason;
        if (!files.same(path, bytes, size, equal, reason))
            return why.str(path).str(": cannot be read (").str(reason.c_str()).ch(')'), false;
        if (!equal && !replace)
            return why.str(path).str(" is a different library of the same name; give --replace to replace it (the old "
                                     "one is kept beside it)"), false;
        kind = equal ? ImportCopy::Kind::Same : ImportCopy::Kind::Replace;
    }
    if (!detail::stageCopy(copies, kind, true, from, into.path, into.label, existing[0] ? existing : fileName,
                           held.release(), size, why))
        return false;
    if (copies.libraries() > StagedLibraries::kMax)
        return why.str("one edit command copies at most ").dec(StagedLibraries::kMax).str(" libraries"), false;
    return true;
}

// The staged files copied, in the order staged, by install's rules (a dry
// run says what it would copy). False with the sentence; the files this call
// placed new are taken back then, so the folder is as it was.
template <InstallFiles Files, Lines Out>
bool copyImports(Files& files, Out& out, const ImportCopies& copies, bool dryRun, Text& error) {
    int done = 0;
    for (; done < copies.count; ++done) {
        const ImportCopy& c = copies.at[done];
        GaugeFolder into;
        into.path = c.folder;
        into.label = c.label;
        const char* leaf = baseNameOf(c.from);
        const bool renamed = !c.library && !sameFolded(leaf, c.name);
        if (!copyLibrary(files, out, into, c.name, c.bytes, c.size, c.kind == ImportCopy::Kind::Replace, dryRun, error,
                         renamed ? leaf : nullptr))
            break;
    }
    if (done == copies.count) return true;
    for (int i = 0; i < done; ++i) {
        const ImportCopy& c = copies.at[i];
        if (c.kind != ImportCopy::Kind::Copy || dryRun) continue;
        char path[kSuffixedPathChars] = {};
        files.join(c.folder, c.name, path, sizeof path);
        Text why;
        if (!files.remove(path, why)) error.str(" (").str(path).str(" was copied and cannot be removed: ").str(why.c_str()).ch(')');
    }
    return false;
}

// The copies placed new taken back, after the panel could not be saved.
template <InstallFiles Files>
void takeBackImports(Files& files, const ImportCopies& copies, Text& error) {
    for (int i = 0; i < copies.count; ++i) {
        const ImportCopy& c = copies.at[i];
        if (c.kind != ImportCopy::Kind::Copy) continue;
        char path[kSuffixedPathChars] = {};
        files.join(c.folder, c.name, path, sizeof path);
        Text why;
        if (!files.remove(path, why)) error.str(" (").str(path).str(" was copied and cannot be removed: ").str(why.c_str()).ch(')');
    }
}

}  // namespace panel
