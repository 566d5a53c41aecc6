// What the preview window shows: one gauge library, or one window of a panel
// configuration with its gauges on it. The window owns the controls, the zoom
// and the message loop; a document owns the gauges and their picture.
#pragma once

#include <stdint.h>

#include "panel/text.h"
#include "winhost/native_host.h"
#include "winhost/native_panel.h"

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
    // After a false from above: the sentence for the message box (the log has it already).
    const char* failure() const { return failure_.c_str(); }

    // A panel's windows, by number; a gauge has none.
    virtual int windowCount() { return 0; }
    virtual void windowTitle(int, panel::Text&) {}
    virtual int shownWindow() { return 0; }
    virtual bool showWindow(int) { return false; }

    // Layout mode and the panel's edits; a gauge has neither. Each false
    // after a refusal or a failure, with the sentence in failure().
    virtual bool canLayout() { return false; }
    virtual void setLayoutMode(bool) {}
    // The picked gauge's line as the panel now reads it; false with none picked.
    virtual bool pickedLine(panel::Text&) { return false; }
    virtual bool release() { return true; }  // the button is up: a move or a sizing is an edit
    virtual bool nudge(int32_t, int32_t) { return true; }
    virtual bool removePicked() { return false; }
    // A library's gauge added with its top-left corner at a picture pixel.
    virtual bool addGauge(const char*, int32_t, int32_t) { return false; }
    virtual bool canUndo() { return false; }
    virtual bool canRedo() { return false; }
    virtual bool undo() { return true; }
    virtual bool redo() { return true; }
    // Every edit of every window written to the file; the log says what was written.
    virtual bool save() { return true; }
    virtual bool unsaved() { return false; }
    virtual bool windowEdited(int) { return false; }
    virtual const char* fileName() { return caption(); }

protected:
    panel::Text failure_;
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
