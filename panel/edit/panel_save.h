// Saving a file a builder keeps (a panel.cfg, a gauge library), alike in both
// hosts: never over a change someone else made, never half-written, and never
// without the file as it was kept beside it.
//
//   1. The new bytes go to a temporary file in the same folder (FILE.saving),
//      flushed to the disk before anything else happens.
//   2. The file on disk is compared with the bytes the edits were made on; a
//      file that changed since it was read is left alone.
//   3. The file as it was is kept as FILE.bakN, N the lowest free number from
//      1; a backup is never overwritten.
//   4. The temporary file takes the file's name.
// At every moment the old bytes are whole under the file's name or the
// backup's, and once a save reports success the new bytes are whole under the
// file's name. Windows 95 and NT 4.0 have no call that replaces a file in one
// step, so gaugehost's step 3 moves the file to the backup's name and step 4
// moves the new one in; where the host can, step 3 makes the backup a second
// name of the same bytes and step 4 replaces the file in one step.
//
// The file calls are the host's, as SaveFiles (host_contracts.h) lists them.
#pragma once

#include <stddef.h>

#include "panel/basics/host_contracts.h"
#include "panel/basics/text.h"

namespace panel {

struct SaveName {
    char path[kSuffixedPathChars] = {};
    const char* name() const { return baseNameOf(path); }  // without its folder, as answers name it
};

namespace detail {

inline void withSuffix(SaveName& out, const char* path, const char* suffix, int number = -1) {
    Text t;
    t.str(path).str(suffix);
    if (number >= 0) t.dec(number);
    size_t i = 0;
    for (; i + 1 < sizeof out.path && t.c_str()[i]; ++i) out.path[i] = t.c_str()[i];
    out.path[i] = 0;
}

// The new bytes flushed under FILE.saving; a leftover of a save that was
// stopped is ours and goes first.
template <SaveFiles Files>
bool writeTemporary(Files& files, const char* path, const char* bytes, size_t length, SaveName& temporary,
                    Text& error) {
    withSuffix(temporary, path, ".saving");
    Text why;
    if (files.exists(temporary.path) && !files.remove(temporary.path, why)) {
        error.str(temporary.path).str(" is left from an earlier save and cannot be removed (").str(why.c_str());
        error.str("); nothing written");
        return false;
    }
    if (!files.writeNew(temporary.path, bytes, length, why)) {
        Text ignored;
        files.remove(temporary.path, ignored);
        error.str(path).str(": cannot write the new bytes to ").str(temporary.path).str(" (").str(why.c_str());
        error.str("); nothing written");
        return false;
    }
    return true;
}

}  // namespace detail

// Replaces the file at `path`, which must still hold `old` (when given), with
// `bytes`; `backup` names where the file as it was is kept. False with one
// sentence naming the path and what failed.
template <SaveFiles Files>
bool saveReplacing(Files& files, const char* path, const char* old, size_t oldLength, const char* bytes,
                   size_t length, SaveName& backup, Text& error) {
    Text why;
    if (files.readOnly(path)) {
        error.str(path).str(" is read-only; nothing written");
        return false;
    }
    SaveName temporary;
    if (!detail::writeTemporary(files, path, bytes, length, temporary, error)) return false;
    Text ignored;
    bool equal = true;
    if (old && !files.same(path, old, oldLength, equal, why)) {
        files.remove(temporary.path, ignored);
        error.str(path).str(" cannot be read again before it is replaced (").str(why.c_str()).str("); nothing written");
        return false;
    }
    if (!equal) {
        files.remove(temporary.path, ignored);
        error.str(path).str(" changed on disk since it was read; nothing written");
        return false;
    }
    for (int n = 1;; ++n) {
        detail::withSuffix(backup, path, ".bak", n);
        if (!files.exists(backup.path)) break;
    }
    if (!files.keepAsBackup(path, backup.path, why)) {
        files.remove(temporary.path, ignored);
        error.str(path).str(": cannot keep the file as it was as ").str(backup.path).str(" (").str(why.c_str());
        error.str("); nothing written");
        return false;
    }
    if (!files.replace(temporary.path, path, why)) {
        error.str(path).str(": cannot put the new file in its place (").str(why.c_str()).str(")");
        Text undone;
        if (files.undoBackup(path, backup.path, undone)) {
            files.remove(temporary.path, ignored);
            error.str("; nothing written");
        } else {
            error.str("; the file as it was is ").str(backup.path).str(" and the new one ").str(temporary.path);
        }
        return false;
    }
    return true;
}

// Writes a file that must not exist yet (a library copied into a folder).
template <SaveFiles Files>
bool saveNew(Files& files, const char* path, const char* bytes, size_t length, Text& error) {
    SaveName temporary;
    if (!detail::writeTemporary(files, path, bytes, length, temporary, error)) return false;
    Text why, ignored;
    if (!files.placeNew(temporary.path, path, why)) {
        files.remove(temporary.path, ignored);
        error.str(path).str(": cannot put the new file in its place (").str(why.c_str()).str("); nothing written");
        return false;
    }
    return true;
}

}  // namespace panel
