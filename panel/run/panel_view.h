// The panel runner's records, plain: what it is asked to show, and what it
// decided about the window it shows (where each gauge line went, which
// library each uses and how that library fared). The runner keeps them; the
// listing (panel_listing.h) only reads them, through a PanelView, so its
// words cannot change what runs.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/config/gauge_lookup.h"
#include "panel/config/panel_config.h"
#include "panel/basics/panel_picture.h"
#include "panel/edit/pending_copies.h"
#include "panel/basics/text.h"

namespace panel {

// What the runner is asked to show.
struct PanelRequest {
    const char* configPath = "";          // absolute
    const char* text = "";                // the file's contents
    size_t length = 0;
    const char* gaugesFolder = nullptr;  // absolute; none: the simulator's Gauges folder, then the panel's
    int window = 0;
    // The files the window's edits bring, not yet copied: seen where they
    // will be (panel_file_view.h), so that the window shows the panel as saved.
    const PendingCopies* pending = nullptr;
    bool still = false;  // every gauge drawn still: no library loaded, no code run
};

// One library of the panel, loaded once however often it is placed. The
// gauge itself the runner keeps beside it, being of the host's type.
struct PanelInstance {
    char path[kJoinedPathChars] = {};
    char name[kGaugeNameChars] = {};
    int32_t width = 0, height = 0;  // its natural size: the background's
    bool failed = false, drawn = false, misbehaved = false;
    char why[Text::kCapacity / 2] = {};
    // Its still picture, when it does not run: 0x00RRGGBB at its natural
    // size, freed with the library; none when its bytes give none.
    bool stillAsked = false;  // still pictures were asked for: the library was never loaded
    uint32_t* stillPixels = nullptr;
    int32_t stillWidth = 0, stillHeight = 0;
    int stillLeftOut = 0;  // elements of kinds the still reader leaves out
    char stillWhy[kSentenceChars] = {};
};

// One gauge line of the shown window.
struct PanelPlacement {
    const GaugeLine* line = nullptr;
    int instance = -1;     // none: not found or unusable
    int32_t x = 0, y = 0;  // its place in units: the line's, until it is moved
    bool hasW = false, hasH = false;
    int32_t w = 0, h = 0;  // its size in units, when given: the line's, until it is sized
    PanelRect rect;
    Resolution found;
};

// The shown panel, read-only: for words about it, never for running it.
struct PanelView {
    const PanelConfig& config;
    const PanelWindowConfig* window;  // the one shown; none before a window is
    bool hasBackground;
    const char* backgroundWhy;  // why the window's background could not be used
    int32_t width, height;
    Scale scale;
    const PanelPlacement* placements;
    int placementCount;
    const PanelInstance* instances;
    bool still;  // every gauge drawn still, none loaded
};

}  // namespace panel
