// The aircraft's panel configuration file (panel.cfg), as both hosts read it.
//
// INI-like text: [Section] lines and key=value lines, section names and keys
// without regard to case, blanks around '=' and ',' and at line ends ignored,
// // or ; first on a line for a comment, and a // after any value ends it.
// CR LF or LF, a last line without an ending and ANSI bytes above 127 all read.
//
// [Window Titles] holds windowNN=Title. The panel's windows are [Window00],
// [Window01], ... from 00 upward until the first missing number. A window has
//   file=NAME.bmp            its background, beside the configuration file
//   size_mm=W[,H]            the units of its gauge lines (default: background pixels)
//   gaugeNN=REF, X, Y[, W[, H]][, more]   REF: GAUGE, or FILE!GAUGE
// and any other keys, which are kept and listed.
//
// An odd file is read as far as it can be, with one warning a line naming the
// file, the line and what is wrong: a key given twice (the first counts, as
// Windows' profile functions read it), a gap in the gauge numbers (the gauges
// after it are still drawn, marked), a line without '=', a gauge line without
// a number for X or Y or with a size of zero or less (skipped).
//
// Freestanding like the rest of panel/: the configuration refers into the
// text it was read from (which must outlive it), and allocates nothing.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/config/config_lines.h"
#include "panel/basics/text.h"

namespace panel {

struct KeyValue {
    int line = 0;
    Slice key, value;
    int again = 0;  // the line the key is given again on, the first time (0: given once)
};

// One gaugeNN line of a window.
struct GaugeLine {
    int line = 0;    // in the file, from 1
    int number = 0;  // the NN of gaugeNN
    Slice key;       // gaugeNN as written
    Slice value;     // as written, without a trailing comment
    Slice written;   // the whole line as written, tabs and comment included (ends trimmed)
    Slice ref;       // GAUGE or FILE!GAUGE
    Slice file;      // FILE of FILE!GAUGE; empty for a plain name
    Slice gauge;     // GAUGE
    int32_t x = 0, y = 0, w = 0, h = 0;
    bool hasW = false, hasH = false;
    Slice xText, yText, wText, hText;  // the numbers as written (W, H when there): what an edit replaces
    Slice rest;             // what follows H: kept and listed, not used
    bool skipped = false;   // unusable as written (a warning says why)
    bool afterGap = false;  // a gauge number before it is missing
};

// A gaugeNN key line of a window as written, kept also where the reader does
// not count it (a number given twice, a line past the gauges it holds), so an
// edit that renumbers the window's gauges renumbers every line of them.
struct GaugeKeyLine {
    int line = 0;
    int number = 0;
    Span key;  // gaugeNN as written, as offsets into the text
};

struct PanelWindowConfig {
    static constexpr int kMaxKeys = 48, kMaxGauges = 128, kMaxGaugeKeyLines = 2 * kMaxGauges;
    int number = 0;
    int line = 0;  // of its [WindowNN] line
    Slice name;    // WindowNN as its section line writes it: what a renumbering patches
    Slice title, file;
    bool hasSize = false, hasSizeHeight = false;
    int32_t sizeW = 0, sizeH = 0;
    KeyValue keys[kMaxKeys];  // every key but the gauge lines, the first of each, in file order
    int keyCount = 0;
    GaugeLine gauges[kMaxGauges];  // in number order
    int gaugeCount = 0;
    GaugeKeyLine gaugeKeyLines[kMaxGaugeKeyLines];  // every gaugeNN line of the section, in file order
    int gaugeKeyLineCount = 0;
    int lastLine = 0;  // the section's last line that is neither blank nor a comment (else its [WindowNN] line)
};

// A window's title as the hosts name it (the Window menu, the import's
// list, an imported window's new title line): its line of [Window Titles],
// else "Window NN".
inline void shownTitle(const PanelWindowConfig& w, Text& t) {
    if (w.title.empty())
        t.str("Window ").twoDigits(w.number);
    else
        t.str(w.title.p, w.title.n);
}

// A windowNN line of [Window Titles] as written, every one of them (a number
// given twice too, a number past the panel's windows), so an edit that
// renumbers the windows renumbers every title line of them.
struct TitleLine {
    int line = 0;
    int number = 0;
    Span key;     // windowNN as written, as offsets into the text
    Slice value;  // the title as the reader reads it
};

struct ConfigWarning {
    int line = 0;
    char text[240] = {};
};

struct PanelConfig {
    static constexpr int kMaxWindows = 32, kMaxWarnings = 64;
    static constexpr size_t kMaxFileBytes = 1024 * 1024;
    char fileName[64] = {};  // the configuration file's own name, as warnings name it
    PanelWindowConfig windows[kMaxWindows];  // 00, 01, ... without a gap
    int windowCount = 0;
    ConfigWarning warnings[kMaxWarnings];
    int warningCount = 0, warningsLeftOut = 0;
    Slice titles[kMaxWindows];  // from [Window Titles], by window number
    static constexpr int kMaxTitleLines = 2 * kMaxWindows;
    TitleLine titleLines[kMaxTitleLines];  // in file order
    int titleLineCount = 0;
    int titlesLine = 0;      // the first [Window Titles] line, or 0 when the file has none
    int titlesLastLine = 0;  // the last line of [Window Titles] that holds a key (else its section line)
};

// Reads the configuration. False, with one sentence in `error`, when the text
// describes no panel (no [Window00]); odd lines only add warnings.
bool readPanelConfig(const char* text, size_t length, const char* fileName, PanelConfig& c, Text& error);

// The line of the first [VCockpitNN] section, the virtual cockpit's, or 0:
// a panel of those alone has no 2D window, and every command that needs one
// says so in these words (`vcOnly`, after the file's name).
int virtualCockpitLine(const char* text, size_t length);
Text& vcOnly(Text& t, int line);

}  // namespace panel
