// The install command of both hosts, in the same words and statuses: a gauge
// library copied into the folder the panel command searches first for it, and
// its gauge line added to a window, so that the panel shows it at once.
//
// The library's gauge name is read from its bytes as the panel command reads
// it; a file the host cannot read one from is refused before anything is
// copied. An identical file already in the folder is left alone; a different
// one of the same name is refused unless `replace`, which keeps it as
// NAME.gau.bakN. The line takes the reference form most of the window's gauge
// lines use (FILE!GAUGE or the gauge name alone; the name alone when none do
// or it is a tie), and FILE!GAUGE whenever the name alone would not find this
// library first.
//
// The host's files are InstallFiles (host_contracts.h).
#pragma once

#include "panel/basics/host_contracts.h"
#include "panel/edit/edit_command.h"
#include "panel/edit/library_copy.h"
#include "panel/edit/pending_copies.h"
#include "panel/config/gauge_lookup.h"
#include "panel/basics/statuses.h"

namespace panel {

struct InstallRequest {
    const char* library = "";     // as the command line names it
    const char* configPath = "";  // absolute
    const char* text = "";        // the configuration's bytes, as read
    size_t length = 0;
    const char* gaugesFolder = nullptr;  // absolute; null: where the panel command looks first
    int window = 0;
    const char* place = "";  // X,Y
    const char* size = "";   // W or W,H, or ""
    bool replace = false, dryRun = false;
    const char* as = nullptr;  // the copy's file name (--as), or null
};

// Whether a line giving the gauge's name alone finds the library `fileName`:
// it looks for NAME.gau (or NAME itself when it ends in .gau) first.
inline bool nameAloneFinds(const char* fileName, const char* gaugeName) {
    Text named;
    named.str(gaugeName);
    if (!endsWithFolded(gaugeName, ".gau")) named.str(".gau");
    return sameFolded(named.c_str(), fileName);
}

// The reference a new line takes in window `w` for the gauge `gaugeName` of
// the library `fileName`: the gauge's name alone when that finds the library
// and the window's lines mostly go without a file, else FILE!GAUGE. The
// install command and the window's added gauge write it alike.
inline void referenceFor(const PanelWindowConfig& w, const char* fileName, const char* gaugeName, Text& ref) {
    int withFile = 0, alone = 0;
    for (int i = 0; i < w.gaugeCount; ++i) {
        if (w.gauges[i].gauge.empty()) continue;
        (w.gauges[i].file.empty() ? alone : withFile) += 1;
    }
    Text stem;
    stem.str(fileName);
    size_t stemLength = stem.size();
    if (endsWithFolded(fileName, ".gau")) stemLength -= 4;
    if (withFile <= alone && nameAloneFinds(fileName, gaugeName))
        ref.str(gaugeName);
    else
        ref.str(fileName, stemLength).ch('!').str(gaugeName);
}

template <InstallFiles Files, Lines Out>
int runInstall(Files& files, Out& out, const InstallRequest& r, Text& error) {
    Text t, why;
    // An alias file's windows are not shown: the gauge would go where no one sees it.
    if (refuseAlias(files, r.configPath, r.configPath, r.text, r.length, "nothing copied", error)) return kUnusableFile;
    if (const char* fault = r.as ? copyNameFault(r.as) : nullptr) {
        error.str("--as ").str(r.as).str(": ").str(fault).str("; nothing copied");
        return kUnusableFile;
    }
    // The library, and its gauge's name.
    size_t size = 0;
    char* library = files.readAll(r.library, size, why);
    if (!library) {
        error.str(r.library).str(": cannot be read (").str(why.c_str()).str("); nothing copied");
        return kUnusableFile;
    }
    char gauge[kGaugeNameChars] = {};
    if (!gaugeNameInFile(reinterpret_cast<const uint8_t*>(library), size, gauge, sizeof gauge)) {
        releaseMemory(library);
        error.str(r.library).str(": is not a gauge library the host can read a gauge name from; nothing copied");
        return kUnusableFile;
    }
    const char* fileName = r.as ? r.as : baseNameOf(r.library);
    SearchFolders folders;
    chooseFolders(files, r.configPath, r.gaugesFolder, folders);
    const GaugeFolder& into = folders.at[0];
    if (const char* fault = r.as ? copyNameFault(r.as, lengthOf(into.path)) : nullptr) {
        releaseMemory(library);
        error.str("--as ").str(r.as).str(": ").str(fault).str("; nothing copied");
        return kUnusableFile;
    }

    // The line, planned before anything is copied: a panel it cannot go into refuses the install.
    Text placedAgain;  // the warning of a library placed already, or empty
    PanelEdit add;
    add.kind = EditKind::Add;
    add.window = r.window;
    Text argument;
    {
        auto config = make<PanelConfig>();
        if (!config) {
            releaseMemory(library);
            error.str(r.configPath).str(": there is no memory to read it; nothing copied");
            return kUnusableFile;
        }
        if (!readPanelConfig(r.text, r.length, baseNameOf(r.configPath), *config, why)) {
            unmake(config);
            releaseMemory(library);
            error.str(why.c_str()).str("; nothing copied");
            return kUnusableFile;
        }
        // A plain install of a library the panel places already adds a line the
        // simulator cannot show: a library's gauge records are single.
        for (int i = 0; i < config->windowCount && !r.as && !placedAgain.size(); ++i)
            for (int k = 0; k < config->windows[i].gaugeCount && !placedAgain.size(); ++k) {
                const GaugeLine& g = config->windows[i].gauges[k];
                char want[kMaxPathChars] = {};
                wantedFileName(g, want, sizeof want);
                if (g.skipped || !sameFolded(want, fileName)) continue;
                placedAgain.str("warning: ").str(fileName).str(" is placed in this panel already, on line ").dec(g.line)
                    .str(" (").str(g.key.p, g.key.n).str(" of window ").twoDigits(config->windows[i].number)
                    .str("); the simulator shows a library at one place only; to show it twice, place a copy: install ")
                    .str(baseNameOf(r.library)).str(" ").str(baseNameOf(r.configPath)).str(" --window ").dec(r.window).str(" --at ").str(r.place)
                    .str(" --as ").str(fileName, lengthOf(fileName) - (endsWithFolded(fileName, ".gau") ? 4 : 0)).str("_2.gau");
            }
        if (r.as)
            argument.str(r.as, lengthOf(r.as) - 4).ch('!').str(gauge);
        else if (r.window >= 0 && r.window < config->windowCount)
            referenceFor(config->windows[r.window], fileName, gauge, argument);
        else
            argument.str(gauge);
        unmake(config);
    }
    argument.ch('=').str(r.place);
    if (*r.size) argument.ch(',').str(r.size);
    add.argument = argument.c_str();
    EditRequest edit;
    edit.path = r.configPath;
    edit.text = r.text;
    edit.length = r.length;
    edit.edits = &add;
    edit.count = 1;
    edit.dryRun = r.dryRun;
    OwnedEditRoom room(edit);
    EditResult result;
    struct Held {
        Text lines[8];
        int count = 0;
        void line(const Text& l) {
            if (count < 8) lines[count++].str(l.c_str());
        }
    };
    auto held = make<Held>();
    auto finish = [&](int status) {
        unmake(held);
        releaseMemory(library);
        return status;
    };
    if (!held) {
        noMemoryToEdit(r.configPath, error);
        error.str("; nothing copied");
        return finish(2);
    }
    if (!editedBytes(*held, edit, room, result, error)) {
        error.str("; nothing copied");
        return finish(2);
    }

    // The library waits as an edit's copy does, and is copied by the one save of them all.
    Owned<PendingCopies> copies(make<PendingCopies>());
    if (!copies) {
        noMemoryToEdit(r.configPath, error);
        error.str("; nothing copied");
        return finish(2);
    }
    const PendingCopy::Kind kind = r.as ? PendingCopy::Kind::LibraryCopy : PendingCopy::Kind::AddedLibrary;
    const PendingCopy::Fate fate = r.replace ? PendingCopy::Fate::Replace : PendingCopy::Fate::Copy;
    char* bytes = library;
    library = nullptr;  // the record's now
    if (!copies->stage(kind, fate, r.library, into.path, into.label, fileName, bytes, size, error)) return finish(2);
    const int status = saveWithCopies(files, out, *copies, r.dryRun, "", error, [&] {
        for (int i = 0; i < held->count; ++i) out.line(held->lines[i]);
        return saveEdited(files, out, edit, result, error);
    });
    if (status == kDone && placedAgain.size()) out.line(placedAgain);
    return finish(status);
}

}  // namespace panel
