// The panel window, as it decides, alike wherever it runs: the edited panel
// (edited_panel.h) and what the window makes of it. Layout mode and where the
// pointer goes, the shown window and the window titles, the caption and its
// star, the status line, every line of the log (a variable set, an edit's
// changes, a refusal, the check's findings, a line copied), a finding
// double-clicked, the properties dialog's fields and the changes its OK
// makes, and the questions asked before a window goes or edits are lost.
//
// gaugehost's panel document is a thin adapter from Windows messages to this
// class; the bench drives the same class to replay what the window did under
// Windows, and the native tests hold its decisions directly. What only
// Windows has (the menus, the dialogs, the clipboard, the painting) stays in
// the window.
//
// Every operation that can be refused or fail returns false with the
// sentence in failure(), and the log has it already as "error: SENTENCE".
// After every operation the picture is drawn again from the gauges, with
// layout mode's marks over it.
#pragma once

#include "panel/session/check_edited.h"
#include "panel/session/edited_panel.h"
#include "panel/session/gauge_gallery.h"
#include "panel/session/import_choice.h"
#include "panel/session/window_overlays.h"
#include "panel/session/window_properties.h"
#include "panel/check/finding_line.h"
#include "panel/config/panel_alias.h"

namespace panel {

template <class Host, class Gauge, Lines Log>
    requires EditingHost<Host, Gauge>
class WindowSession {
public:
    using Edited = EditedPanel<Host, Gauge>;

    WindowSession(Host& host, Log& log) : host_(host), log_(log), panel_(host) {}
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // The panel file read (`path` and `gaugesFolder` absolute; no folder:
    // the runner's choice) and its first window shown. An alias file is
    // followed, as the panel command follows it: the window shows, edits and
    // saves the panel the simulator shows. False with the sentence when it
    // cannot be read, or its first window cannot be shown (windowCount()
    // then says whether another one can).
    bool open(const char* path, const char* gaugesFolder, const char* text, size_t length) {
        FollowedAlias alias;
        Text said, why;
        if (!alias.follow(host_, path, text, length, said, why)) return fail(why.c_str());
        const bool opened = alias.followed() ? panel_.open(alias.path(), gaugesFolder, alias.text(), alias.length())
                                             : panel_.open(path, gaugesFolder, text, length);
        if (alias.followed()) log_.line(said);
        if (!opened) return fail(why.str(path).str(": there is no memory to open it in").c_str());
        return showWindow(0);
    }

    // ---- The picture, the pointer and the variables ----

    // The picture as last drawn; width 0 and no pixels while no window is shown.
    const Canvas& picture() const { return canvas_; }
    bool shown() const { return panel_.shown(); }
    // In layout mode the gauges take no mouse: the pointer picks, moves and sizes them.
    void pointer(int32_t x, int32_t y, uint32_t bits) {
        if (!shown()) return;
        if (!layoutMode())
            panel_.runner().pointer(x, y, bits);
        else if (bits == kDragBits)
            panel_.drag(x, y);
        else
            panel_.press(x, y);
        redraw();
    }
    int variables(uint32_t* tokens, int capacity) { return shown() ? panel_.runner().followedVariables(tokens, capacity) : 0; }
    int32_t variable(uint32_t token) { return shown() ? panel_.runner().simulation().get(token) : 0; }
    void setVariable(uint32_t token, int32_t value) {
        if (!shown()) return;
        Text t;
        log_.line(t.str("set ").hex(token).str(" to ").dec(value));
        panel_.runner().set(token, value);
        redraw();
    }
    // Draws the picture again from the gauges; false, with no picture and
    // the runner's sentence, when there is no memory for it.
    bool redraw(BlackRegions* seen = nullptr) {
        if (!shown()) {
            canvas_ = Canvas();
            return true;
        }
        panel_.runner().overlay(seeThrough_, mouseAreas_);
        canvas_ = panel_.runner().draw(seen);
        if (!canvas_.pixels) return fail(panel_.runner().error());
        if (layoutMode()) panel_.layout().overlay(canvas_);
        return true;
    }

    // ---- What the window says around the picture ----

    const char* fileName() const { return baseNameOf(panel_.path()); }
    const char* path() const { return panel_.path(); }  // absolute: the panel's pictures are beside it
    // The caption's part after the program's name: the file's name, and a
    // star while it has edits not yet saved.
    void caption(Text& t) const {
        t.str(fileName());
        if (unsaved()) t.ch('*');
    }
    // Every window the file has, even when the one asked for could not be
    // shown: the builder can still go to another.
    int windowCount() { return panel_.runner().windowCount(); }
    // A window's title as the Views menu shows it, "Window NN" without one.
    void windowTitle(int i, Text& t) { shownTitle(panel_.runner().windowAt(i), t); }
    // Its item in the Window menu: the title, and a star while it has edits not yet saved.
    void windowItem(int i, Text& t) {
        windowTitle(i, t);
        if (panel_.windowEdited(i)) t.str(" *");
    }
    int shownWindow() const { return panel_.window(); }
    // The status line: in layout mode the picked gauge's line, or what to do; else nothing.
    void status(Text& t) {
        if (!layoutMode()) {
            if (mouseAreas() && hovering_) coveredAreaAt(panel_.runner(), hoverX_, hoverY_, t);
            return;
        }
        if (!pickedLine(t))
            t.str("Layout: drag a gauge to move it, its corner handle to size it; Del removes it; drop a .gau to add one");
    }
    // The picked gauge's line as the panel now reads it; false with none picked.
    bool pickedLine(Text& t) { return layoutMode() && panel_.layout().line(t); }
    // Edit > Copy gauge line, once the line is on the clipboard.
    void copied(const Text& line) {
        Text l;
        log_.line(l.str("copied ").str(line.c_str()));
    }
    // The question before the shown window goes with its gauges.
    void removeQuestion(Text& t) {
        Text title;
        windowTitle(shownWindow(), title);
        t.str("Remove window ").twoDigits(shownWindow()).str(" (").str(title.c_str()).str(") and its gauges from ").str(
            fileName()).str("? The windows after it move down one number.");
    }
    // The question before unsaved edits would be lost.
    void saveQuestion(Text& t) const { t.str("Save the changes to ").str(fileName()).str("?"); }
    const char* failure() const { return failure_.c_str(); }

    // ---- Windows, layout mode, still pictures ----

    // Another window of the panel as it now reads, its gauges loaded afresh;
    // the simulation goes on as it was, as it does in the simulator. Layout
    // mode stays as it was, with nothing picked.
    bool showWindow(int i) {
        const bool ok = panel_.show(i) == 0 || fail(panel_.error());
        layoutMode_ = layoutMode_ && shown();  // a window that could not be shown leaves layout mode
        Text why;
        panel_.release(why);
        const bool drew = redraw();
        return ok && drew;
    }
    bool canLayout() const { return shown(); }
    bool layoutMode() const { return layoutMode_ && canLayout(); }
    // A gesture under way ends without an edit.
    void setLayoutMode(bool on) {
        layoutMode_ = on && canLayout();
        Text why;
        panel_.release(why);
        redraw();
    }
    bool stillPictures() const { return panel_.still(); }
    bool setStillPictures(bool on) { return drawn(panel_.showStill(on) == 0 || fail(panel_.error())); }

    // ---- Where the sky shows through and where clicks go (window_overlays.h) ----

    bool seeThrough() const { return seeThrough_ && shown(); }
    bool mouseAreas() const { return mouseAreas_ && shown(); }
    // View > See-through and Mouse areas: drawn from now on, the panel command's listing logged when turned on.
    bool setSeeThrough(bool on) {
        seeThrough_ = on && shown();
        BlackRegions seen;
        if (!redraw(seeThrough_ ? &seen : nullptr)) return false;
        if (seeThrough_) listSeeThrough(log_, panel_.runner().view(), seen);
        return true;
    }
    bool setMouseAreas(bool on) {
        mouseAreas_ = on && shown();
        if (mouseAreas_) listMouseAreas(panel_.runner(), log_);
        return redraw();
    }
    // The pointer over the picture, for the status line.
    void hover(int32_t x, int32_t y) {
        hovering_ = true;
        hoverX_ = x;
        hoverY_ = y;
    }
    // Tools > Mend stray black: the shown background mended and saved as mend-black does; Undo takes it back.
    bool mendStrayBlack() {
        char picture[kJoinedPathChars] = {};
        Text error;
        if (!shown()) return fail("show a window of the panel to mend its background");
        const PanelWindowConfig& w = panel_.runner().windowAt(shownWindow());
        if (!shownBackgroundPath(host_, panel_.path(), w, picture, sizeof picture, error) ||
            !mendPicture(host_, log_, picture, mend_, error))
            return drawn(fail(error.c_str()));
        return showWindow(shownWindow());  // its background read again
    }

    // ---- Edits: each one edit of the file, undone, redone and saved with the others ----

    bool release() { return edited(panel_.release(why_.cleared())); }  // the button is up: a move or a sizing
    bool nudge(int32_t dx, int32_t dy) { return edited(panel_.nudge(dx, dy, why_.cleared())); }
    // The window's button up, arrow keys and Remove gauge as they come. Each
    // counts only in layout mode: outside it the gauges had the press, and
    // the keys are the window's own (NotLayout: nothing changes, nothing is drawn).
    enum class Taken { NotLayout, Edited, Refused };
    Taken buttonUp() { return inLayout([&] { return release(); }); }
    Taken arrowKey(int32_t dx, int32_t dy) { return inLayout([&] { return nudge(dx, dy); }); }
    Taken removeGauge() { return inLayout([&] { return removePicked(); }); }
    bool removePicked() { return edited(panel_.removePicked(why_.cleared())); }
    // A library's gauge (its path absolute) with its top-left corner at a picture pixel.
    bool add(const char* library, int32_t x, int32_t y) { return edited(panel_.add(library, x, y, why_.cleared())); }
    // Edit > Add gauge...: the gallery of the libraries the panel as now
    // edited reaches (gauge_gallery.h), to unmake() when done; null, with the
    // sentence, when no window is shown or there is no memory. The host
    // lists folders entry by entry, as the gauges listing's does.
    GaugeGallery<Host>* openGallery()
        requires FolderEntries<Host>
    {
        if (!shown()) return fail("show a window of the panel to add a gauge to it"), nullptr;
        auto* g = make<GaugeGallery<Host>>(host_);
        Text error;
        if (g && g->open(panel_.asShown(), error)) return g;
        unmake(g);
        if (!g) error.str(fileName()).str(": there is no memory to list its libraries");
        return fail(error.c_str()), nullptr;
    }
    // The gallery's Place: one add of the shown window, its gauge's top-left
    // corner at picture pixel x, y (the window passes the top-left of what it
    // has in view: 0, 0 unscrolled); a copy is made at the save, as install --as makes it.
    bool place(const GalleryPlacement& p, int32_t x = 0, int32_t y = 0) {
        return edited(panel_.add(p.library, x, y, why_.cleared(), p.gauge, p.as[0] ? p.as : nullptr));
    }
    bool addWindow(const char* title) { return edited(panel_.addWindow(title, why_.cleared())); }
    // KEY=VALUE in the shown window's section; an empty value removes the key's line.
    bool setProperty(const char* key, const char* value) { return edited(setWindowProperty(panel_, key, value, why_)); }
    bool retitle(const char* title) { return edited(panel_.retitle(title, why_.cleared())); }
    bool removeWindow() { return edited(panel_.removeWindow(why_.cleared())); }
    // Every fix check --fix would make of the panel as now edited, as one edit.
    bool fix() { return edited(panel_.fix(why_.cleared())); }

    // Window > Import window...: the other panel's windows (`other` absolute)
    // listed in `choice`, their pictures drawn by its own host; false with
    // the sentence when it cannot be read or is this panel, and nothing changes.
    bool importChoices(const char* other, ImportChoice<Host, Gauge>& choice) {
        Text why;
        if (choice.read(host_, other, panel_.path(), why)) return true;
        Text t;
        t.str(fileName()).str(": --import-window ").str(other).str(": ").str(why.c_str()).str("; nothing written");
        return fail(t.c_str());
    }
    // Its window `number` imported as `edit --import-window OTHER.cfg:NN`
    // imports it: one edit, undone and redone with the others, its
    // background and libraries copied at the save; the new window is shown.
    // The edit command's warnings go to the log; a refusal is its sentence.
    bool importWindow(const char* other, int number) {
        Text argument;
        argument.str(other).ch(':').twoDigits(number);
        if (!edited(panel_.importWindow(argument.c_str(), log_, why_.cleared()))) return false;
        Text t, title;
        windowTitle(shownWindow(), title);
        log_.line(t.str("imported window ").twoDigits(number).str(" of ").str(other).str(" as window ").twoDigits(
            shownWindow()).str(" (").str(title.c_str()).ch(')'));
        return true;
    }
    bool canUndo() const { return mend_.held || panel_.canUndo(); }
    bool canRedo() const { return panel_.canRedo(); }
    bool undo() {
        if (!mend_.held) return edited(panel_.undo(why_.cleared()));
        Text error;
        if (!undoMend(host_, log_, mend_, error)) return drawn(fail(error.c_str()));
        return showWindow(shownWindow());
    }
    bool redo() { return edited(panel_.redo(why_.cleared())); }
    bool unsaved() const { return panel_.unsaved(); }

    // The properties dialog's fields from the shown window.
    void properties(WindowProperties& p) {
        windowTitle(shownWindow(), p.title);
        readWindowProperties(panel_, p);
    }
    // The dialog's OK: each changed field one edit, in the dialog's order,
    // each undone on its own; an emptied field removes its line. The first
    // the editor refuses is said and not kept, and the fields after it are
    // left as the file has them.
    // The panel is drawn once, after the last: each edit reads the panel
    // again, and drawing it between them (its gauges run) is time for nothing.
    bool applyProperties(const WindowProperties& was, const WindowProperties& now) {
        return edited(applyWindowProperties(panel_, was, now, why_));
    }

    // Every edit of every window written to the file; the log says what was written.
    bool save() {
        Text error;
        return drawn(panel_.save(log_, error) == 0 || fail(error.c_str()));
    }

    // ---- Check ----

    // Tools > Check panel: the check command's findings of the panel as now
    // edited, into the log; nothing written.
    bool check() {
        Text error;
        return checkEdited(panel_, host_, log_, error) != kUnusableFile || fail(error.c_str());
    }
    // A line of the log double-clicked: when it is a finding of this panel's
    // file, what its line is about is shown (its window; on a gauge line that
    // gauge picked, in layout mode, which it turns on), and `found` says
    // which; Nothing for any other line, and nothing changes.
    bool showFinding(const char* logLine, LineTarget::Kind& found) {
        LineTarget target;
        const bool shown = panel_.selectLine(findingLine(logLine, fileName()), target);
        found = target.kind;
        if (!shown) return drawn(fail(panel_.error()));
        if (found == LineTarget::Kind::Gauge && !layoutMode()) setLayoutMode(true);  // as View > Layout turns it on
        return drawn(true);
    }

    // The edited panel itself, for what the window reads of it and for tests.
    Edited& edited() { return panel_; }

private:
    template <class Edit>
    Taken inLayout(Edit edit) {
        return !layoutMode() ? Taken::NotLayout : edit() ? Taken::Edited : Taken::Refused;
    }
    bool drawn(bool ok) {
        const bool drew = redraw();
        return ok && drew;
    }
    bool edited(bool ok) {
        if (ok) mend_.held = false;  // the mend is no longer the last thing done
        return drawn(ok || fail(why_.c_str()));
    }
    bool fail(const char* why) {
        failure_.clear();
        failure_.str(why);
        Text t;
        log_.line(t.str("error: ").str(why));
        return false;
    }

    // A sentence to fill afresh for each edit.
    struct Why : Text {
        Text& cleared() {
            clear();
            return *this;
        }
    };

    Host& host_;
    Log& log_;
    Edited panel_;
    bool layoutMode_ = false, seeThrough_ = false, mouseAreas_ = false, hovering_ = false;
    int32_t hoverX_ = 0, hoverY_ = 0;
    MendRecord mend_;
    Canvas canvas_;
    Text failure_;
    Why why_;
};

}  // namespace panel
