// What the panel window decides of where clicks go and where the sky shows
// through, beside the session (window_session.h): the listing each overlay
// logs as it is turned on, the status line over an area a later gauge
// takes the clicks from, and Tools > Mend stray black, which mends the shown
// window's background as `mend-black` does and saves it at once (a picture
// is not part of the panel's text, so it waits for no File > Save), and its
// undo, which puts the bytes as they were back by the same saving rules.
#pragma once

#include "panel/basics/black_regions.h"
#include "panel/basics/host_contracts.h"
#include "panel/config/gauge_lookup.h"
#include "panel/edit/mend_black.h"
#include "panel/edit/panel_save.h"
#include "panel/run/mouse_areas.h"
#include "panel/run/see_through.h"

namespace panel {

// The last mend while it can be taken back: the picture, where its bytes as
// they were are kept, and the mended bytes' fingerprint, so that a picture
// changed since by someone else is left alone.
struct MendRecord {
    bool held = false;
    char path[kJoinedPathChars] = {};
    SaveName backup;
    uint64_t print = 0;
    size_t length = 0;
};

// The shown window's background as the runner finds it, on disk beside the
// panel; false with the sentence when the window names none there.
template <class Files>
    requires FolderFiles<Files> && SaveFiles<Files>
bool shownBackgroundPath(Files& files, const char* panelPath, const PanelWindowConfig& w, char* out, size_t capacity,
                         Text& error) {
    if (w.file.empty()) {
        error.str("window ").twoDigits(w.number).str(" has no background to mend");
        return false;
    }
    SearchFolders folders;
    chooseFolders(files, panelPath, nullptr, folders);
    if (backgroundPath(files, folders.panel, w.file, out, capacity) && files.exists(out)) return true;
    error.str(w.file.p, w.file.n).str(": there is no such file in ").str(folders.panel).str("; nothing to mend");
    return false;
}

// Tools > Mend stray black: the picture at `path` mended and saved as
// mend-black saves it, the log saying what was done; `record` holds what
// takes it back (nothing when there was nothing to mend). False with one
// sentence and nothing written.
template <class Files, Lines Log>
    requires SaveFiles<Files> && ReadFiles<Files>
bool mendPicture(Files& files, Log& log, const char* path, MendRecord& record, Text& error) {
    MendSaved saved;
    if (!mendAndSave(files, log, path, kStrayBlackPixels, saved, error)) return false;
    if (!saved.done.pixels) return true;
    record.held = true;
    copyText(record.path, sizeof record.path, path);
    record.backup = saved.backup;
    record.print = saved.print;
    record.length = saved.length;
    return true;
}

// Undo of the mend: the bytes as they were (its backup's) saved under the
// picture's name again by the saving rules, the mended ones kept as a
// backup in turn; refused, nothing written, when the picture changed since.
template <class Files, Lines Log>
    requires SaveFiles<Files> && ReadFiles<Files>
bool undoMend(Files& files, Log& log, MendRecord& record, Text& error) {
    Text why;
    size_t now = 0, was = 0;
    OwnedArray<char> current(files.readAll(record.path, now, why));
    if (!current) {
        error.str(record.path).str(" cannot be read (").str(why.c_str()).str("); nothing written");
        return false;
    }
    if (now != record.length || bytesPrint(current.get(), now) != record.print) {
        error.str(record.path).str(" changed on disk since it was mended; nothing written");
        return false;
    }
    Text unread;
    OwnedArray<char> old(files.readAll(record.backup.path, was, unread));
    if (!old) {
        error.str(record.backup.path).str(" cannot be read (").str(unread.c_str()).str("); nothing written");
        return false;
    }
    SaveName backup;
    if (!saveReplacing(files, record.path, current.get(), now, old.get(), was, backup, error)) return false;
    Text t;
    log.line(t.str("took back the mend of ").str(baseNameOf(record.path)).str(": its bytes as they were again, the "
                                                                                "mended ones kept as ").str(backup.name()));
    record.held = false;
    return true;
}

}  // namespace panel
