// What the preview window shows: one gauge library, or one window of a panel
// configuration with its gauges on it. The window owns the controls, the zoom
// and the message loop; a document owns the gauges and their picture.
#pragma once

#include <stdint.h>

#include "panel/session/window_session.h"
#include "panel/basics/text.h"
#include "winhost/native_host.h"
#include "winhost/native_panel.h"

// The window's log pane, where the documents write.
class WindowLog : public LineSink {
public:
    void line(const panel::Text& t) override = 0;

protected:
    ~WindowLog() = default;
};

// A panel's own part: its windows, layout mode and edits, as the shared
// window session decides them (panel/session/window_session.h).
using PanelSession = panel::WindowSession<NativePanelHost, NativeHost, WindowLog>;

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
    // After a false from above: the sentence for the message box (the log
    // has it already). A panel's session has its own for its operations.
    virtual const char* failure() const { return failure_.c_str(); }

    // The panel's own part: its windows, layout mode and edits; null for a
    // gauge, which has none of them. One question instead of a defaulted
    // virtual for each, so that a gauge says nothing about a panel's actions
    // and a new one of those touches only the session.
    virtual PanelSession* panel() { return nullptr; }

protected:
    panel::Text failure_;
};

// Opens a document on a file; null, with the message box's sentence in `why`
// (and the log told), when it cannot be shown at all. A panel whose first
// window cannot be shown is opened all the same, with `why` said.
WindowDocument* openGaugeDocument(const char* path, WindowLog& log, panel::Text& why);
WindowDocument* openPanelDocument(const char* path, const char* gaugesFolder, WindowLog& log, panel::Text& why);
