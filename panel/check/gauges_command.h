// The gauges command of both hosts, in the same words and statuses: every
// gauge library of a simulator folder (its Gauges folder, and the libraries
// each aircraft keeps beside its panel.cfg), one a line in name order, case
// aside: what it holds, its natural size, how our hosts show it, and under
// it every gauge line of every aircraft's panel that means it, as written,
// so a builder sees which panels use a library, whether it can go, and what
// another panel's numbers for it are. Then every gauge line that means no
// library, in check's words, and the files that could not be read.
//
// The libraries are read from their bytes, never loaded: no code runs, so
// a folder of other makers' libraries is listed safely and quickly. Our
// hosts run a library's first gauge, and show its still face where it
// cannot run; the listing says what face that would be.
//
// The walk has a fixed depth: SIMFOLDER/Gauges (or the folder given) and
// SIMFOLDER/Aircraft/NAME/panel, each listed once, so a folder that links
// back into itself cannot lead it round. A library longer than 16 MiB is
// named and not read.
//
// Status 0, kFindings when a gauge line means no library, 2 when the
// simulator folder cannot be listed, the sheet is named neither .png nor
// .bmp or cannot be saved, or there is no memory (one sentence, no sheet
// written). The sheet's format is its name's (picture_file.h) in both hosts.
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/basics/memory.h"
#include "panel/basics/statuses.h"
#include "panel/check/gauge_lines.h"
#include "panel/basics/grown.h"
#include "panel/check/gauge_shelf.h"
#include "panel/config/panel_alias.h"
#include "panel/config/panel_config.h"
#include "panel/still/contact_sheet.h"
#include "panel/still/picture_file.h"

namespace panel {

struct GaugesRequest {
    const char* simulator = "";          // absolute
    const char* gaugesFolder = nullptr;  // absolute, or null: SIMFOLDER/Gauges
    const char* sheet = nullptr;         // the contact sheet's file, or null
};

namespace detail {

// Every aircraft's panel folder, in folded name order, and the panel.cfg in it.
struct AircraftPanel {
    char folder[kJoinedPathChars] = {};  // "" when the aircraft has none
    char config[kJoinedPathChars] = {};  // "" when the folder holds none
    uint64_t configBytes = 0;
};

// The entry of a folder named `name`, case aside (of two alike but for case,
// the first in byte order, as fileNamed takes a file), joined to `parent`
// in `out`; false when there is none. `bytes` takes a file's length.
template <GaugesFiles Files>
bool entryNamed(Files& files, const char* parent, const char* name, bool folder, char* out, size_t capacity,
                uint64_t& bytes) {
    char found[kMaxPathChars] = {};
    const bool listed = files.forEachEntry(parent, [&](const FolderEntry& e) {
        if (e.folder == folder && sameFolded(e.name, name) && (!found[0] || beforeFolded(e.name, found))) {
            copyText(found, sizeof found, e.name);
            bytes = e.bytes;
        }
    });
    if (listed && found[0]) files.join(parent, found, out, capacity);
    return listed && found[0];
}

// SIMFOLDER/Aircraft/NAME/panel and the panel.cfg in it, the folders' and
// the file's names case aside as Windows finds them; false when there is no memory.
template <GaugesFiles Files>
bool findPanels(Files& files, const char* simulator, Grown<AircraftPanel>& panels, GaugeLines& said) {
    char aircraft[kJoinedPathChars] = {};
    uint64_t bytes = 0;
    if (!entryNamed(files, simulator, "Aircraft", true, aircraft, sizeof aircraft, bytes)) return true;
    bool room = true;
    const bool listed = files.forEachEntry(aircraft, [&](const FolderEntry& e) {
        if (!e.folder || !room) return;
        AircraftPanel* p = panels.add();
        if (!p) {
            room = false;
            return;
        }
        files.join(aircraft, e.name, p->folder, sizeof p->folder);
    });
    Text t;
    if (!room) return false;
    if (!listed) return said.problem(t.str("Aircraft: cannot be listed; no aircraft's panel is listed"));
    panels.sort([](const AircraftPanel& a, const AircraftPanel& b) { return beforeFolded(a.folder, b.folder); });
    for (int i = 0; i < panels.count(); ++i) {
        AircraftPanel& p = panels.at(i);
        char plane[kJoinedPathChars] = {};
        copyText(plane, sizeof plane, p.folder);
        if (!entryNamed(files, plane, "panel", true, p.folder, sizeof p.folder, bytes)) {
            p.folder[0] = 0;
            continue;
        }
        entryNamed(files, p.folder, "panel.cfg", false, p.config, sizeof p.config, p.configBytes);
    }
    return true;
}

}  // namespace detail

template <GaugesFiles Files, Lines Out>
int runGauges(Files& files, Out& out, const GaugesRequest& r, Text& error) {
    char simulatorShown[kMaxPathChars] = {};
    copyText(simulatorShown, sizeof simulatorShown, baseNameOf(r.simulator));
    // The sheet's format is its name's: a name that asks for neither would get a file no viewer opens as named.
    if (r.sheet && pictureFormatOf(r.sheet) == PictureFormat::Other) {
        error.str(r.sheet).str(": a contact sheet is a .png or a .bmp file, by its name's ending; nothing written");
        return kUnusableFile;
    }
    if (!files.forEachEntry(r.simulator, [](const FolderEntry&) {})) {
        error.str(r.simulator).str(": cannot be listed as a folder; nothing listed");
        return kUnusableFile;
    }
    // A folder with neither a Gauges nor an Aircraft folder is no simulator's:
    // listing it would say "0 libraries" of a folder that was never the one meant.
    {
        char found[kJoinedPathChars] = {};
        uint64_t bytes = 0;
        bool holdsLibraries = false;
        files.forEachEntry(r.simulator, [&](const FolderEntry& e) {
            holdsLibraries = holdsLibraries || (!e.folder && endsWithFolded(e.name, ".gau"));
        });
        if (!r.gaugesFolder && !detail::entryNamed(files, r.simulator, "Gauges", true, found, sizeof found, bytes) &&
            !detail::entryNamed(files, r.simulator, "Aircraft", true, found, sizeof found, bytes)) {
            error.str(r.simulator).str(": holds neither a Gauges nor an Aircraft folder, so it is no simulator folder");
            if (holdsLibraries || sameFolded(baseNameOf(r.simulator), "Gauges")) {
                char parent[kJoinedPathChars] = {};
                parentFolder(r.simulator, parent, sizeof parent);
                error.str("; it looks like a Gauges folder: list its simulator folder, ").str(parent);
            }
            error.str("; nothing listed");
            return kUnusableFile;
        }
    }
    auto noMemory = [&] {
        error.str(simulatorShown).str(": there is no memory to list its gauges; nothing written");
        return kUnusableFile;
    };
    Owned<GaugeShelf> shelf(make<GaugeShelf>());
    Owned<GaugeLines> lines(make<GaugeLines>());
    Owned<Grown<detail::AircraftPanel>> panels(make<Grown<detail::AircraftPanel>>());
    Owned<PanelConfig> config(make<PanelConfig>());
    if (!shelf || !lines || !panels || !config) return noMemory();

    // 1. The folders: the shared one, then each aircraft's panel folder.
    char gauges[kJoinedPathChars] = {}, shown[kJoinedPathChars] = {};
    if (r.gaugesFolder)
        copyText(gauges, sizeof gauges, r.gaugesFolder);
    else
        files.join(r.simulator, "Gauges", gauges, sizeof gauges);
    Text t;
    if (files.isFolder(gauges)) {
        shownPath(r.simulator, gauges, shown, sizeof shown);
        bool listed = false;
        if (!shelf->addFolder(files, gauges, shown, listed)) {
            if (listed) return noMemory();
            if (!lines->problem(t.str(shown).str(": cannot be listed; its libraries are left out"))) return noMemory();
        }
    } else if (r.gaugesFolder) {
        error.str(r.gaugesFolder).str(": there is no such folder; nothing listed");
        return kUnusableFile;
    }
    if (!detail::findPanels(files, r.simulator, *panels, *lines)) return noMemory();
    for (int i = 0; i < panels->count(); ++i) {
        const detail::AircraftPanel& p = panels->at(i);
        if (!p.folder[0]) continue;
        shownPath(r.simulator, p.folder, shown, sizeof shown);
        bool listed = false;
        t.clear();
        if (!shelf->addFolder(files, p.folder, shown, listed)) {
            if (listed) return noMemory();
            if (!lines->problem(t.str(shown).str(": cannot be listed; its libraries and panel are left out")))
                return noMemory();
        }
    }
    if (!shelf->finish()) return noMemory();

    // 2. Each library read once, its face drawn on the sheet.
    ContactSheet sheet;
    if (r.sheet && !sheet.make(shelf->count())) {
        error.str(simulatorShown)
            .str(": there is no memory to draw a contact sheet of ")
            .dec(shelf->count())
            .str(" libraries; nothing written");
        return kUnusableFile;
    }
    for (int i = 0; i < shelf->count(); ++i) {
        ShelfLibrary& l = shelf->at(shelf->ordered(i));
        StillPicture face;
        if (!readShelfLibrary(files, l, r.sheet ? &face : nullptr, error)) return kUnusableFile;
        if (r.sheet) sheet.draw(i, l.face ? face.pixels : nullptr, face.width, face.height, l.shown, lengthOf(l.shown));
    }

    // 3. Every panel's gauge lines, each under the library it means.
    PanelFileView<Files, GaugeShelf> lookup(files, nullptr, shelf.get());
    for (int i = 0; i < panels->count(); ++i) {
        const detail::AircraftPanel& p = panels->at(i);
        if (!p.config[0]) continue;
        if (!detail::readPanelLines(files, lookup, *shelf, r.simulator, r.gaugesFolder, p.config, p.configBytes,
                                    *config, *lines, error))
            return kUnusableFile;
    }

    // 4. The words, then the sheet.
    if (!detail::printGauges(out, *shelf, *lines, panels->count())) return noMemory();
    Text why;
    if (r.sheet && !files.savePicture(sheet.canvas(), 1, r.sheet, why)) {
        error.str(r.sheet).str(": the sheet cannot be saved (").str(why.c_str()).ch(')');
        return kUnusableFile;
    }
    return lines->meaningNothing() ? kFindings : kDone;
}

}  // namespace panel
