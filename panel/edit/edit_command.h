// The edit command of both hosts, in the same words and statuses: the edits
// applied in the order given, each changed line listed as a diff lists it,
// then the save (or, for a dry run, nothing written). A window imported from
// another panel (--import-window) brings its files, copied just before the
// save and named in the answer, with warnings of what it shares with the panel.
//
// Status 0 saved, or nothing to change; 2 refused, with one sentence and
// nothing written (an alias file among them: its windows are not the ones
// the simulator shows, so the sentence names the file that holds those). The host's files are EditFiles, the output Lines
// (host_contracts.h).
#pragma once

#include "panel/basics/code_page.h"
#include "panel/basics/host_contracts.h"
#include "panel/config/gauge_lookup.h"
#include "panel/basics/memory.h"
#include "panel/config/panel_alias.h"
#include "panel/config/panel_config.h"
#include "panel/edit/import_clashes.h"
#include "panel/edit/import_files.h"
#include "panel/edit/panel_edit.h"
#include "panel/edit/panel_save.h"
#include "panel/edit/pending_copies.h"
#include "panel/edit/window_import.h"
#include "panel/basics/statuses.h"
#include "panel/basics/text.h"

namespace panel {

struct EditRequest {
    const char* path = "";  // the configuration, as the command line names it
    const char* fullPath = nullptr;  // absolute, where an alias's panel is found from (null: path)
    const char* text = "";  // its bytes, as read
    size_t length = 0;
    const PanelEdit* edits = nullptr;
    int count = 0;
    bool dryRun = false;
    bool replace = false;  // an import may replace a different library of the same name (kept as a backup)
    Mend mend = nullptr;  // what a fix among the edits is made with (check's mendText, check_fixes.h)
    // The windows the import-window edits place, read by runEdit (window_import.h).
    ImportedWindow* const* imports = nullptr;
    int importCount = 0;
    ArgumentText arguments = ArgumentText::Ansi;  // how the host's command line hands over the titles and values
};

// The request's titles and values (--title, --add-window, --set) as the
// panel holds them, in its code page (code_page.h): the edits with them, in
// room of their own. The other edits' arguments are names and numbers,
// passed as given.
class PanelTextEdits {
public:
    explicit PanelTextEdits(const EditRequest& r)
        : request_(r), edits_(makeArray<PanelEdit>(size_t(r.count) + 1)), texts_(makeArray<char>(bytesOf(r))) {}
    PanelTextEdits(const PanelTextEdits&) = delete;
    PanelTextEdits& operator=(const PanelTextEdits&) = delete;

    // False with the sentence naming the edit and the file, nothing written.
    bool read(Text& error) {
        const EditRequest& r = request_;
        if (!edits_ || !texts_)
            return error.str(baseNameOf(r.path)).str(": there is no memory to read the edits; nothing written"), false;
        char* at = texts_.get();
        for (int i = 0; i < r.count; ++i) {
            PanelEdit& e = edits_.get()[i];
            e = r.edits[i];
            const EditKind k = e.kind;
            if (k != EditKind::Title && k != EditKind::AddWindow && k != EditKind::Set) continue;
            Text why;
            if (!panelTextOf(r.arguments, e.argument, at, why))
                return editName(error.str(baseNameOf(r.path)).str(": "), e).str(": ").str(why.c_str()).str(
                           "; nothing written"), false;
            e.argument = at;
            at += lengthOf(at) + 1;
        }
        return true;
    }
    const PanelEdit* edits() const { return edits_.get(); }

private:
    static size_t bytesOf(const EditRequest& r) {
        size_t bytes = 1;
        for (int i = 0; i < r.count; ++i) bytes += lengthOf(r.edits[i].argument) + 1;
        return bytes;
    }

    const EditRequest& request_;
    OwnedArray<PanelEdit> edits_;
    OwnedArray<char> texts_;
};

// The editor's room for a request's edits, on the heap: a configuration is
// about a megabyte, more than a stack should hold. The request must outlive it.
class OwnedEditRoom {
public:
    explicit OwnedEditRoom(const EditRequest& r)
        : request_(r),
          textCapacity_(EditRoom::textNeeded(r.length, r.edits, r.count, r.imports, r.importCount)),
          lineCapacity_(EditRoom::linesNeeded(r.text, r.length, r.edits, r.count, r.imports, r.importCount)),
          text_(makeArray<char>(2 * textCapacity_)),
          origin_(makeArray<int32_t>(2 * lineCapacity_)),
          config_(make<PanelConfig>()) {
        room.text[0] = text_;
        room.text[1] = text_ + textCapacity_;
        room.textCapacity = textCapacity_;
        room.origin[0] = origin_;
        room.origin[1] = origin_ + lineCapacity_;
        room.lineCapacity = lineCapacity_;
        room.mend = r.mend;
        room.imports = r.imports;
        room.importCount = r.importCount;
    }
    ~OwnedEditRoom() {
        releaseMemory(text_);
        releaseMemory(origin_);
        unmake(config_);
    }
    OwnedEditRoom(const OwnedEditRoom&) = delete;
    OwnedEditRoom& operator=(const OwnedEditRoom&) = delete;
    // The request's edits applied in the room, `result` pointing into it;
    // false with one sentence when there was no memory for the room or an
    // edit cannot apply. Every editing of a request goes through here.
    bool apply(EditResult& result, Text& error) {
        const EditRequest& r = request_;
        if (!text_ || !origin_ || !config_) return noMemoryToEdit(r.path, error);
        return applyEdits(r.text, r.length, baseNameOf(r.path), r.edits, r.count, *config_, room, result, error);
    }

    EditRoom room;

private:
    const EditRequest& request_;
    size_t textCapacity_, lineCapacity_;
    char* text_;
    int32_t* origin_;
    PanelConfig* config_;
};

// The edits applied and the changes listed; false with the sentence when one cannot apply.
template <Lines Out>
bool editedBytes(Out& out, const EditRequest& r, OwnedEditRoom& room, EditResult& result, Text& error) {
    if (!room.apply(result, error)) return false;
    listChanges(r.text, r.length, result, out);
    return true;
}

// The edited file saved (a dry run saves nothing); 0 or 2, as the command ends.
template <SaveFiles Files, Lines Out>
int saveEdited(Files& files, Out& out, const EditRequest& r, const EditResult& result, Text& error) {
    Text t;
    if (!result.changed) {
        out.line(t.str("nothing to change; nothing written"));
        return kDone;
    }
    if (r.dryRun) {
        out.line(t.str("dry run; nothing written"));
        return kDone;
    }
    SaveName backup;
    if (!saveReplacing(files, r.path, r.text, r.length, result.text, result.length, backup, error)) return kUnusableFile;
    out.line(t.str("saved ").str(baseNameOf(r.path)).str("; the file as it was is ").str(backup.name()));
    return kDone;
}

// A background the builder may not have copied yet is written as given (the
// simulator looks for it beside the panel when it shows the window), with a
// warning so that a mistyped name is heard of.
template <SaveFiles Files, Lines Out>
void warnOfMissingBackgrounds(Files& files, Out& out, const EditRequest& r) {
    for (int i = 0; i < r.count; ++i) {
        const PanelEdit& e = r.edits[i];
        if (e.kind != EditKind::Set) continue;
        const Slice all = trim(Slice{e.argument, lengthOf(e.argument)});
        const size_t eq = find(all, "=");
        if (eq == all.n || !sameFolded(trim(Slice{all.p, eq}), "file")) continue;
        const Slice name = trim(Slice{all.p + eq + 1, all.n - eq - 1});
        const char* base = baseNameOf(r.path);
        Text path, t;
        path.str(r.path, size_t(base - r.path)).str(name.p, name.n);
        if (files.exists(path.c_str())) continue;
        t.str("warning: ").str(base).str(": --set ").str(all.p, all.n);
        if (e.window == PanelEdit::kAddedWindow)
            t.str(" in the new window");
        else if (e.window)
            t.str(" in window ").twoDigits(e.window);
        t.str(": there is no ").str(name.p, name.n).str(" beside ").str(base).str("; the line is written all the same");
        out.line(t);
    }
}

// An --import-window among the edits is read first, with every file it
// brings (window_import.h), so that a refusal comes before anything is
// written; its files are copied just before the panel is saved, and taken
// back when the save fails.
template <EditFiles Files, Lines Out>
int runEdit(Files& files, Out& out, const EditRequest& request, Text& error) {
    if (refuseAlias(files, request.fullPath ? request.fullPath : request.path, request.path, request.text,
                    request.length, "nothing written", error))
        return kUnusableFile;
    EditRequest r = request;
    PanelTextEdits texts(request);
    if (!texts.read(error)) return kUnusableFile;
    r.edits = texts.edits();
    bool importing = false;
    for (int i = 0; i < r.count; ++i) importing = importing || r.edits[i].kind == EditKind::ImportWindow;
    Owned<ImportSet> imports(importing ? make<ImportSet>() : nullptr);
    Owned<PendingCopies> copies(importing ? make<PendingCopies>() : nullptr);
    if (importing && (!imports || !copies)) {
        error.str(baseNameOf(r.path)).str(": there is no memory to read the windows to import; nothing written");
        return kUnusableFile;
    }
    ImportedWindow* placed[ImportSet::kMaxImports] = {};
    if (imports) {
        imports->copies = copies.get();
        if (!readImports(files, r.edits, r.count, r.path, r.fullPath, r.replace, *imports, error)) return kUnusableFile;
        imports->windows(placed);
        r.imports = placed;
        r.importCount = imports->count;
    }
    OwnedEditRoom room(r);
    EditResult result;
    if (!editedBytes(out, r, room, result, error)) return kUnusableFile;
    if (imports) {
        imports->sayNotes(out, r.path);
        if (!warnOfImportClashes(files, out, r.path, r.fullPath, result.text, result.length, *imports, error))
            return kUnusableFile;
    }
    warnOfMissingBackgrounds(files, out, r);
    auto save = [&] { return saveEdited(files, out, r, result, error); };
    if (!imports || !result.changed) return save();
    return saveWithCopies(files, out, *copies, r.dryRun, "; the panel was not written", error, save);
}

}  // namespace panel
