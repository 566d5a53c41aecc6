// A panel configuration in the preview window: one of its windows with its
// gauges running over the background, worked with the mouse as the panel
// runner routes it, the other windows a menu away, and layout mode, where
// gauges are picked, moved, sized, removed and added instead of worked, each
// change an edit of the file that Save writes (the shared edited panel).
#include "panel/session/check_edited.h"
#include "panel/session/edited_panel.h"
#include "winhost/runtime.h"
#include "winhost/window_document.h"

using panel::Text;

namespace {

using EditedPanel = panel::EditedPanel<NativePanelHost, NativeHost>;

class PanelDocument final : public WindowDocument, public PanelEditing, private LineSink {
public:
    explicit PanelDocument(WindowLog& log) : log_(log) { host_.sendLinesTo(this); }

    bool open(const char* path, const char* gaugesFolder) {
        char full[MAX_PATH] = {}, gauges[MAX_PATH] = {};
        fullPath(path, full, sizeof full);
        if (gaugesFolder) fullPath(gaugesFolder, gauges, sizeof gauges);
        Text why;
        size_t length = 0;
        char* text = readPanelFile(full, length, why);
        if (!text) return fail(why.c_str());
        // An alias file is followed, as the panel command follows it: the
        // window shows, edits and saves the panel the simulator shows.
        panel::FollowedAlias alias;
        Text said;
        const bool read = alias.follow(host_, full, text, length, said, why);
        const bool opened = read && (alias.followed() ? panel_.open(alias.path(), gaugesFolder ? gauges : nullptr,
                                                                    alias.text(), alias.length())
                                                      : panel_.open(full, gaugesFolder ? gauges : nullptr, text, length));
        rt::release(text);
        if (!read) return fail(why.c_str());
        if (alias.followed()) host_.line(said);
        if (!opened) return fail(why.str(full).str(": there is no memory to open it in").c_str());
        return showWindow(0);
    }

    const uint32_t* picture(int32_t& width, int32_t& height) override {
        width = canvas_.width;
        height = canvas_.height;
        return panel_.shown() ? canvas_.pixels : nullptr;
    }
    bool redraw() override {
        if (!panel_.shown()) return true;
        canvas_ = panel_.runner().draw();
        if (layoutMode_) panel_.layout().overlay(canvas_);
        return true;
    }
    // In layout mode the gauges take no mouse: the pointer picks, moves and sizes them.
    bool pointer(int32_t x, int32_t y, uint32_t bits) override {
        if (!panel_.shown()) return true;
        if (!layoutMode_)
            panel_.runner().pointer(x, y, bits);
        else if (bits == panel::kDragBits)
            panel_.drag(x, y);
        else
            panel_.press(x, y);
        return redraw();
    }
    int variables(uint32_t* tokens, int capacity) override {
        return panel_.shown() ? panel_.runner().followedVariables(tokens, capacity) : 0;
    }
    int32_t variable(uint32_t token) override { return panel_.shown() ? panel_.runner().simulation().get(token) : 0; }
    bool setVariable(uint32_t token, int32_t value) override {
        if (!panel_.shown()) return true;
        Text t;
        log_.line(t.str("set ").hex(token).str(" to ").dec(value));
        panel_.runner().set(token, value);
        return redraw();
    }
    // The file's name, and a star while it has edits not yet saved.
    const char* caption() override {
        caption_.clear();
        caption_.str(fileName());
        if (panel_.unsaved()) caption_.ch('*');
        return caption_.c_str();
    }
    PanelEditing* panel() override { return this; }

    // ---- The panel's own part (PanelEditing) ----
    const char* fileName() override { return panel::baseNameOf(panel_.path()); }

    // Every window the file has, even when the one asked for could not be
    // shown: the builder can still go to another.
    int windowCount() override { return panel_.runner().windowCount(); }
    void windowTitle(int i, Text& t) override {
        const panel::PanelWindowConfig& w = panel_.runner().windowAt(i);
        if (w.title.empty())
            t.str("Window ").twoDigits(w.number);
        else
            t.str(w.title.p, w.title.n);
    }
    int shownWindow() override { return panel_.window(); }
    // Another window of the panel as it now reads, its gauges loaded afresh;
    // the simulation goes on as it was, as it does in the simulator.
    bool showWindow(int i) override {
        if (panel_.show(i) != 0) return fail(panel_.error());
        return redraw();
    }

    bool canLayout() override { return panel_.shown(); }
    bool stillPictures() override { return panel_.still(); }
    bool setStillPictures(bool on) override {
        if (panel_.showStill(on) != 0) return fail(panel_.error());
        return redraw();
    }
    void setLayoutMode(bool on) override {
        layoutMode_ = on;
        Text why;
        panel_.release(why);
        redraw();
    }
    bool pickedLine(Text& t) override { return panel_.shown() && panel_.layout().line(t); }
    bool release() override { return edited(panel_.release(why_.cleared())); }
    bool nudge(int32_t dx, int32_t dy) override { return edited(panel_.nudge(dx, dy, why_.cleared())); }
    bool removePicked() override { return edited(panel_.removePicked(why_.cleared())); }
    bool addGauge(const char* library, int32_t x, int32_t y) override {
        char full[MAX_PATH] = {};
        fullPath(library, full, sizeof full);
        return edited(panel_.add(full, x, y, why_.cleared()));
    }
    bool addWindow(const char* title) override { return edited(panel_.addWindow(title, why_.cleared())); }
    bool windowProperty(const char* key, Text& value) override { return panel_.property(key, value); }
    bool setWindowProperty(const char* key, const char* value) override {
        if (!*value) return edited(panel_.unsetProperty(key, why_.cleared()));
        return edited(panel_.setProperty(key, value, why_.cleared()));
    }
    bool retitleWindow(const char* title) override { return edited(panel_.retitle(title, why_.cleared())); }
    bool removeWindow() override { return edited(panel_.removeWindow(why_.cleared())); }
    const char* path() override { return panel_.path(); }
    bool canUndo() override { return panel_.canUndo(); }
    bool canRedo() override { return panel_.canRedo(); }
    bool undo() override { return edited(panel_.undo(why_.cleared())); }
    bool redo() override { return edited(panel_.redo(why_.cleared())); }
    bool save() override {
        Text error;
        if (panel_.save(log_, error) != 0) return fail(error.c_str());
        return true;
    }
    bool unsaved() override { return panel_.unsaved(); }
    bool checkPanel() override {
        Text error;
        return panel::checkEdited(panel_, host_, log_, error) != panel::kUnusableFile || fail(error.c_str());
    }
    bool showFinding(const char* logLine, panel::LineTarget::Kind& found) override {
        panel::LineTarget target;
        const bool shown = panel_.selectLine(panel::findingLine(logLine, fileName()), target);
        found = target.kind;
        return shown ? redraw() : fail(panel_.error());
    }
    bool fixPanel() override { return edited(panel_.fix(why_.cleared())); }
    bool windowEdited(int i) override { return panel_.windowEdited(i); }

private:
    // What the panel runner, the editor and the save say goes to the log.
    void line(const Text& t) override { log_.line(t); }

    bool edited(bool ok) {
        redraw();
        return ok || fail(why_.c_str());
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

    WindowLog& log_;
    NativePanelHost host_;
    EditedPanel panel_{host_};
    bool layoutMode_ = false;
    panel::Canvas canvas_;
    Text caption_;
    Why why_;
};

}  // namespace

WindowDocument* openPanelDocument(const char* path, const char* gaugesFolder, WindowLog& log, Text& why) {
    auto* d = new PanelDocument(log);
    why.clear();
    if (d->open(path, gaugesFolder)) return d;
    why.str(d->failure());
    // A first window that cannot be shown still leaves the others a menu away.
    if (d->windowCount() > 0) return d;
    delete d;
    return nullptr;
}
