// What the preview window shows: one gauge library, or one window of a panel
// configuration with its gauges on it. The window owns the controls, the zoom
// and the message loop; a document owns the gauges and their picture.
#pragma once

#include <stdint.h>

#include "panel/check/finding_line.h"
#include "panel/basics/text.h"
#include "winhost/native_host.h"
#include "winhost/native_panel.h"

class PanelEditing;

class WindowDocument {
public:
    virtual ~WindowDocument() = default;

    // The picture as last drawn: top row first, 0x00RRGGBB words (what a
    // top-down 32-bit DIB holds); null when there is nothing to show.
    virtual const uint32_t* picture(int32_t& width, int32_t& height) = 0;
    // Draws the picture again from the gauges.
    virtual bool redraw() = 0;
    // A mouse event at a picture pixel, through the gauges' own mouse areas.
    virtual bool pointer(int32_t x, int32_t y, uint32_t bits) = 0;
    // The variables the gauges follow (at most `capacity`), and their values.
    virtual int variables(uint32_t* tokens, int capacity) = 0;
    virtual int32_t variable(uint32_t token) = 0;
    virtual bool setVariable(uint32_t token, int32_t value) = 0;
    // The caption's part after "gaugehost - ".
    virtual const char* caption() = 0;
    // After a false from above or from the panel's part: the sentence for
    // the message box (the log has it already).
    const char* failure() const { return failure_.c_str(); }

    // The panel's own part: its windows, layout mode and edits; null for a
    // gauge, which has none of them. One question instead of a defaulted
    // virtual for each, so that a gauge says nothing about a panel's actions
    // and a new one of those touches only PanelEditing and the panel.
    virtual PanelEditing* panel() { return nullptr; }

protected:
    panel::Text failure_;
};

// What only a panel document has. Each false after a refusal or a failure,
// with the sentence in the document's failure(). The window never deletes
// through it: the document owns it.
class PanelEditing {
public:
    // The panel's windows, by number.
    virtual int windowCount() = 0;
    virtual void windowTitle(int i, panel::Text& title) = 0;
    virtual int shownWindow() = 0;
    virtual bool showWindow(int i) = 0;
    virtual bool windowEdited(int i) = 0;

    // Layout mode, where the pointer picks, moves and sizes gauges; none
    // while no window of the panel is shown.
    virtual bool canLayout() = 0;
    // Still pictures: every gauge drawn from its records, no code run.
    virtual bool stillPictures() = 0;
    virtual bool setStillPictures(bool on) = 0;
    virtual void setLayoutMode(bool on) = 0;
    // The picked gauge's line as the panel now reads it; false with none picked.
    virtual bool pickedLine(panel::Text& line) = 0;
    virtual bool release() = 0;  // the button is up: a move or a sizing is an edit
    virtual bool nudge(int32_t dx, int32_t dy) = 0;
    virtual bool removePicked() = 0;
    // A library's gauge added with its top-left corner at a picture pixel.
    virtual bool addGauge(const char* library, int32_t x, int32_t y) = 0;
    // The shown window's own edits: a new window (then shown), a property
    // set (an empty value removes its line), its title, the window removed
    // (never 00; the one before it is shown then).
    virtual bool addWindow(const char* title) = 0;
    virtual bool windowProperty(const char* key, panel::Text& value) = 0;  // false: the section has no such line
    virtual bool setWindowProperty(const char* key, const char* value) = 0;
    virtual bool retitleWindow(const char* title) = 0;
    virtual bool removeWindow() = 0;
    virtual const char* path() = 0;  // the panel file's, absolute: its pictures are beside it
    virtual bool canUndo() = 0;
    virtual bool canRedo() = 0;
    virtual bool undo() = 0;
    virtual bool redo() = 0;
    // Every edit of every window written to the file; the log says what was written.
    virtual bool save() = 0;
    virtual bool unsaved() = 0;
    // The check command's findings of the panel as now edited, into the log; nothing written.
    virtual bool checkPanel() = 0;
    // Every fix check --fix would make of the panel as now edited, as one edit.
    virtual bool fixPanel() = 0;
    // A line of the log double-clicked: when it is a finding of this panel's
    // file, what its line is about is shown (its window; on a gauge line
    // that gauge picked), and `found` says which; Nothing for any other line.
    virtual bool showFinding(const char* logLine, panel::LineTarget::Kind& found) = 0;
    virtual const char* fileName() = 0;

protected:
    ~PanelEditing() = default;
};

// The window's log pane, where the documents write.
class WindowLog : public LineSink {
public:
    void line(const panel::Text& t) override = 0;

protected:
    ~WindowLog() = default;
};

// Opens a document on a file; null, with the message box's sentence in `why`
// (and the log told), when it cannot be shown at all. A panel whose first
// window cannot be shown is opened all the same, with `why` said.
WindowDocument* openGaugeDocument(const char* path, WindowLog& log, panel::Text& why);
WindowDocument* openPanelDocument(const char* path, const char* gaugesFolder, WindowLog& log, panel::Text& why);
