// A panel being edited in the window, alike wherever it runs: the file as it
// was read, the edits made since (in any window, undone and redone), the
// files they bring, not yet copied (pending_copies.h, each tied to its edit's
// step), and one window shown as the file will read once saved. Every edit goes through the shared editor (panel_edit.h),
// so the window shows, and saves, exactly what `edit` and `install` make of
// the same edits.
//
// After each edit the shown window is read again from the edited text, its
// gauges loaded afresh and the simulation kept: the picture, the labels, the
// places the mouse reaches are the edited file's, never a guess of it. Each
// edit is applied once, to the text before it, and that text kept
// (edited_texts.h): a gesture late in a long session costs what one early does.
//
// The host is an EditingHost (host_contracts.h): the panel runner's, with
// the file calls of panel_save.h and readAll, its buffer freed with
// releaseMemory() (panel/basics/memory.h).
#pragma once

#include "panel/check/check_fixes.h"
#include "panel/edit/edit_command.h"
#include "panel/edit/edit_history.h"
#include "panel/edit/edited_texts.h"
#include "panel/check/finding_line.h"
#include "panel/basics/host_contracts.h"
#include "panel/edit/install_command.h"
#include "panel/edit/pending_copies.h"
#include "panel/run/panel_layout.h"
#include "panel/run/panel_runner.h"
#include "panel/edit/window_import.h"
#include "panel/edit/import_clashes.h"
#include "panel/basics/statuses.h"

namespace panel {

template <class Host, class Gauge>
    requires EditingHost<Host, Gauge>
class EditedPanel {
public:
    using Runner = PanelRunner<Host, Gauge>;

    explicit EditedPanel(Host& host) : host_(host) { pending_.follow(&history_); }
    ~EditedPanel() { runner_.close(); }
    EditedPanel(const EditedPanel&) = delete;
    EditedPanel& operator=(const EditedPanel&) = delete;

    // `path` and `gaugesFolder` absolute (no folder: the panel runner's
    // choice); the file's bytes are copied. False when there is no memory.
    bool open(const char* path, const char* gaugesFolder, const char* text, size_t length) {
        copyText(path_, sizeof path_, path);
        copyText(gauges_, sizeof gauges_, gaugesFolder ? gaugesFolder : "");
        hasGauges_ = gaugesFolder != nullptr;
        return texts_.start(text, length);
    }

    // Shows a window of the panel as it now reads: 0, or 2 with the sentence
    // in error(). The simulation goes on as the last window shown left it.
    int show(int window) {
        if (shown_) kept_ = runner_.simulation();
        shown_ = false;
        window_ = window;
        layout_.reset();
        if (runner_.open(request(window)) != kDone) return kUnusableFile;
        shown_ = true;
        if (everShown_) runner_.restore(kept_);
        everShown_ = true;
        return kDone;
    }
    bool shown() const { return shown_; }
    int window() const { return window_; }

    // Still pictures: every gauge drawn from its library's records, none
    // loaded and no code run, or the gauges running again. The shown window
    // is read afresh either way; 0, or 2 with the sentence.
    bool still() const { return still_; }
    int showStill(bool on) {
        still_ = on;
        return show(window_);
    }
    const char* error() const { return runner_.error(); }
    Runner& runner() { return runner_; }
    LayoutEditor<Runner>& layout() { return layout_; }
    const char* path() const { return path_; }
    PanelRequest asShown() const { return request(window_); }  // the panel as the window now reads it

    // What line `line` of the panel as it now reads is about, shown: its
    // window (another one shown as a switch shows it), and on a gauge line
    // that gauge picked. A line of nothing shown changes nothing. False, with
    // the sentence in error(), when the window cannot be shown.
    bool selectLine(int line, LineTarget& target) {
        target = targetOfLine(config_, line);
        if (target.kind == LineTarget::Kind::Nothing) return true;
        if ((!shown_ || target.window != window_) && show(target.window) != kDone) return false;
        if (target.kind == LineTarget::Kind::Gauge) layout_.pick(target.gauge);
        return true;
    }

    // ---- Layout mode's edits: each true, or false with the sentence in `why` ----

    void press(int32_t x, int32_t y) {
        if (shown_) layout_.press(x, y);
    }
    void drag(int32_t x, int32_t y) {
        if (shown_) layout_.drag(x, y);
    }
    // The button is up: a move or a sizing becomes an edit of the file.
    bool release(Text& why) {
        if (!shown_) return true;
        const int k = layout_.selected();
        switch (layout_.release()) {
            case Gesture::Moved: return commit(EditKind::Move, moveArgument(runner_, k), k, why);
            case Gesture::Sized: return commit(EditKind::Size, sizeArgument(runner_, k), k, why);
            case Gesture::None: return true;
        }
        return true;
    }
    // An arrow key: the picked gauge a unit over, as an edit.
    bool nudge(int32_t dx, int32_t dy, Text& why) {
        const int k = layout_.selected();
        if (!shown_ || k < 0) return true;
        const int32_t x = runner_.unitX(k), y = runner_.unitY(k);
        // At the edge of the units a key moves nothing: no edit.
        if (!layout_.nudge(dx, dy) || (runner_.unitX(k) == x && runner_.unitY(k) == y)) return true;
        return commit(EditKind::Move, moveArgument(runner_, k), k, why);
    }
    // The picked gauge's line goes; the later keys move down one.
    bool removePicked(Text& why) {
        const int k = layout_.selected();
        if (!shown_ || k < 0) {
            why.str("pick a gauge to remove it");
            return false;
        }
        Text argument;
        const GaugeLine& g = runner_.lineOf(k);
        return commit(EditKind::Remove, argument.str(g.key.p, g.key.n), -1, why);
    }
    // A library's gauge placed with its top-left corner at panel point x, y,
    // in the line install would write; the library is copied when the panel
    // is saved, and meanwhile shown from where it is. `gauge` names one of
    // its gauges (null: its first); `as` copies it under that file name at
    // the save and writes AS!GAUGE, as install --as does.
    bool add(const char* library, int32_t x, int32_t y, Text& why, const char* gauge = nullptr, const char* as = nullptr) {
        if (!shown_) {
            why.str("show a window of the panel to add a gauge to it");
            return false;
        }
        if (const char* fault = as ? copyNameFault(as) : nullptr) {
            why.str(as).str(": ").str(fault).str("; nothing added");
            return false;
        }
        size_t size = 0;
        Text reason;
        char* bytes = host_.readAll(library, size, reason);
        if (!bytes) {
            why.str(library).str(": cannot be read (").str(reason.c_str()).str("); nothing added");
            return false;
        }
        char first[kGaugeNameChars] = {};
        if (!gaugeNameInFile(reinterpret_cast<const uint8_t*>(bytes), size, first, sizeof first)) {
            releaseMemory(bytes);
            why.str(library).str(": is not a gauge library the host can read a gauge name from; nothing added");
            return false;
        }
        if (!gauge) gauge = first;
        // Staged for the edit being made: commit() ties it to the edit's step, or drops it with the edit.
        if (!stageAddedLibrary(host_, path_, hasGauges_ ? gauges_ : nullptr, pending_, library, bytes, size, why, as))
            return false;
        Text argument;
        if (as)
            argument.str(as, lengthOf(as) - 4).ch('!').str(gauge);
        else
            referenceFor(runner_.windowAt(window_), baseNameOf(library), gauge, argument);
        const Scale s = runner_.scale();
        argument.ch('=').dec(toUnits(x, s)).ch(',').dec(toUnits(y, s));
        return commit(EditKind::Add, argument, kNewest, why);
    }

    // ---- Window edits of the shown window: each true, or false with the editor's sentence ----

    // A new window numbered one above the highest, shown once it is added.
    bool addWindow(const char* title, Text& why) {
        if (!shown_) return why.str("show a window of the panel to add another"), false;
        const int added = runner_.windowCount();  // the file numbers the new window, one above the highest
        return commit(EditKind::AddWindow, Text().str(title), -1, why, added);
    }
    // KEY=VALUE in the shown window's section, a key it lacks added; a
    // background not beside the panel is warned of, as edit warns of it.
    bool setProperty(const char* key, const char* value, Text& why) {
        const Text argument = Text().str(key).ch('=').str(value);
        if (!shown_ || !commit(EditKind::Set, argument, -1, why)) return false;
        EditRequest r;
        r.path = path_;
        r.edits = &history_.edits()[history_.count() - 1];
        r.count = 1;
        warnOfMissingBackgrounds(host_, host_, r);
        return true;
    }
    bool unsetProperty(const char* key, Text& why) { return shown_ && commit(EditKind::Unset, Text().str(key), -1, why); }
    bool retitle(const char* title, Text& why) { return shown_ && commit(EditKind::Title, Text().str(title), -1, why); }
    // The shown window goes (never 00: the editor says why); the one before it is shown.
    bool removeWindow(Text& why) {
        return shown_ && commit(EditKind::RemoveWindow, Text(), -1, why, window_ > 0 ? window_ - 1 : 0);
    }
    // Every fix check --fix would make of the panel as now edited, as one edit.
    bool fix(Text& why) { return shown_ && commit(EditKind::Fix, Text(), -1, why); }
    // OTHER.cfg:NN (the other panel's path absolute) imported as the edit
    // command imports it, one window above the highest, shown once it is in;
    // its files are copied at the save. What the edit command says of it
    // after its changes (an alias followed, a file found nowhere, what the
    // new window shares with the panel) goes to `out`; a refusal is the
    // command's sentence and changes nothing.
    template <Lines Out>
    bool importWindow(const char* argument, Out& out, Text& why) {
        if (!shown_) return why.str("show a window of the panel to import another"), false;
        Owned<ImportSet> set(make<ImportSet>());
        if (!set) return why.str(baseNameOf(path_)).str(": there is no memory to read the window to import"), false;
        PanelEdit e;
        e.kind = EditKind::ImportWindow;
        e.argument = argument;
        const int added = runner_.windowCount(), from = window_, step = history_.count() + 1;
        // Its files wait with the others, staged for the edit being made, so
        // that the window shows the new one with them.
        set->copies = &pending_;
        if (!readImports(host_, &e, 1, path_, path_, false, *set, why)) {
            pending_.dropNew();
            return false;
        }
        if (!commit(EditKind::ImportWindow, Text().str(argument), -1, why, added, &set->at[0].window)) return false;
        set->at[0].argument = history_.edits()[step - 1].argument;
        set->sayNotes(out, path_);
        const EditedText& now = texts_.at(step);
        // No memory to look, or a library unreadable: the import is taken back.
        if (!warnOfImportClashes(host_, out, path_, path_, now.text, now.length, *set, why)) return takeBack(step, from);
        return true;
    }
    // A property of the shown window as the file writes it, a comment after it left out; false without one.
    bool property(const char* key, Text& value) const {
        if (!shown_) return false;
        const PanelWindowConfig& w = runner_.windowAt(window_);
        const Slice k{key, lengthOf(key)};
        for (int i = 0; i < w.keyCount; ++i) {
            if (!sameFolded(w.keys[i].key, k)) continue;
            const Slice v = w.keys[i].value;
            const Slice bare = trim(Slice{v.p, find(v, "//")});
            value.str(bare.p, bare.n);
            return true;
        }
        return false;
    }

    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    // Undoes the last edit in effect and shows its window.
    bool undo(Text& why) {
        if (!history_.canUndo()) return true;
        const int window = history_.edits()[history_.count() - 1].window;
        history_.undo();
        return reshow(window, -1, why);
    }
    bool redo(Text& why) {
        const int before = shown_ ? runner_.windowCount() : 0;
        if (!history_.redo()) return true;
        return reshow(windowShownAfter(history_.edits()[history_.count() - 1], before), -1, why);
    }

    bool unsaved() const { return history_.unsaved(); }
    bool windowEdited(int window) const { return history_.windowEdited(window); }

    // Every edit of every window in one save: the files the edits in effect
    // bring copied by install's rules (pending_copies.h), then the file by the
    // saving rules (a backup kept, never over a change made on disk). 0 saved
    // or nothing to save, 2 refused with the sentence; a refused save leaves
    // the edits as they were, and the folders too.
    template <Lines Out>
    int save(Out& out, Text& error) {
        Text t, why;
        if (!history_.unsaved()) {
            out.line(t.str("nothing to change; nothing written"));
            return kDone;
        }
        // Before any library is copied: the file must still be the one edited.
        bool equal = false;
        const EditedText& read = texts_.at(0);
        if (!host_.same(path_, read.text, read.length, equal, why)) {
            error.str(path_).str(": cannot be read (").str(why.c_str()).str("); nothing written");
            return kUnusableFile;
        }
        if (!equal) {
            error.str(path_).str(" changed on disk since it was read; nothing written");
            return kUnusableFile;
        }
        // The text at hand is what the file becomes: no edit is applied again.
        EditRequest r;
        r.path = path_;
        r.text = read.text;
        r.length = read.length;
        const EditResult result = texts_.result(history_.count());
        listChanges(r.text, r.length, result, out);
        // The files just before the file, as the edit command copies them.
        const int status = saveWithCopies(host_, out, pending_, false, "; the panel was not written", error,
                                          [&] { return saveEdited(host_, out, r, result, error); });
        if (status != kDone) return status;
        texts_.saved(history_.count());
        history_.saved();
        pending_.dropFrom(0);
        return kDone;
    }

private:
    static constexpr int kNewest = -2;  // pick the window's last line after the edit

    PanelRequest request(int window) const {
        PanelRequest r;
        r.configPath = path_;
        const EditedText& now = texts_.at(history_.count());
        r.text = now.text;
        r.length = now.length;
        r.gaugesFolder = hasGauges_ ? gauges_ : nullptr;
        r.window = window;
        r.pending = &pending_;
        r.still = still_;
        return r;
    }

    // The edit taken into the history and the window read again; an edit
    // the editor refuses goes again, with its sentence.
    bool commit(EditKind kind, const Text& argument, int pick, Text& why, int shownAfter = -1,
                ImportedWindow* import = nullptr) {
        const int show = shownAfter < 0 ? window_ : shownAfter, from = window_;
        PanelEdit e;
        e.kind = kind;
        e.window = window_;
        e.argument = argument.c_str();
        if (!history_.push(e)) {
            pending_.dropNew();
            why.str(baseNameOf(path_)).str(": the window keeps at most ").dec(EditHistory::kMaxEdits)
                .str(" edits; save them to go on");
            reshow(window_, layout_.selected(), why);
            return false;
        }
        const int step = history_.count();
        pending_.tie(step);  // the copies of the edits that could have been redone go with them
        if (texts_.make(step, history_.edits()[step - 1], path_, mendText, why, import) && reshow(show, pick, why))
            return true;
        return takeBack(step, from);
    }
    // The last edit (the history's `step`) taken back, window `from` shown
    // again as it was: false, the edit's sentence kept.
    bool takeBack(int step, int from) {
        history_.forgetLast();
        pending_.dropFrom(step);
        Text again;
        reshow(from, -1, again);
        texts_.dropFrom(step);  // the runner's lines point into the text before it again
        return false;
    }

    // The window shown from the text of the edits in effect.
    bool reshow(int window, int pick, Text& why) {
        // The window shown, read again with its libraries still loaded;
        // another window is shown afresh, as a switch shows it.
        const int status = shown_ && window == window_ ? runner_.reread(request(window)) : show(window);
        if (status != 0) {
            shown_ = false;
            why.str(runner_.error());
            return false;
        }
        shown_ = true;
        layout_.pick(pick == kNewest ? runner_.placementCount() - 1 : pick);
        return true;
    }

    Host& host_;
    PanelConfig config_;
    Runner runner_{host_, config_};
    LayoutEditor<Runner> layout_{runner_};
    EditHistory history_;
    PendingCopies pending_;  // the files the edits bring, each tied to its step
    char path_[kJoinedPathChars] = {}, gauges_[kJoinedPathChars] = {};
    bool hasGauges_ = false, shown_ = false, everShown_ = false, still_ = false;
    int window_ = 0;
    EditedTexts texts_;
    Variables kept_;
};

}  // namespace panel
