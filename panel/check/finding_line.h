// A finding double-clicked in the panel window's log: the line of the panel
// file it names, and what that line is in the panel as the window reads it,
// so the window can show it. Both questions are answered here once, over the
// reader's records, so that the bench holds them under test.
//
// A finding reads "NAME:LINE: what is wrong; ..." (check_command.h). Only a
// NAME that is the panel file's own base name (case aside, as Windows names
// files) is this file's: an aliased panel's findings name another file.
#pragma once

#include <stdint.h>

#include "panel/config/panel_config.h"

namespace panel {

// What a line of the panel file is about, in the windows the reader shows.
struct LineTarget {
    enum class Kind { Nothing, Window, Gauge };
    Kind kind = Kind::Nothing;
    int window = -1;  // the window's index, which is its number: the reader's windows have no gap
    // A gauge line's index among the window's gauges (number order, not the
    // file's, and not its NN once a number is missing): the runner places
    // every one of them in that order, skipped ones too, so it is the index
    // of its placement, what the layout editor picks.
    int gauge = -1;
};

// The line number a log line names as a finding of the file `fileName`
// (a base name), or 0 for any other line.
inline int findingLine(const char* logLine, const char* fileName) {
    if (!*fileName) return 0;
    const char* p = logLine;
    for (const char* n = fileName; *n; ++n, ++p)
        if (!*p || foldCase(*p) != foldCase(*n)) return 0;
    if (*p++ != ':') return 0;
    const char* digits = p;
    int64_t line = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if ((line = line * 10 + (*p - '0')) > INT32_MAX) return 0;
    return p != digits && *p == ':' ? int(line) : 0;
}

// What line `line` (from 1) of the text `c` was read from is about:
//  - a gauge line the reader counts and can place: that gauge of its window;
//  - any other line of a window's section, from its [WindowNN] line to its
//    last key (a key, a gauge line given twice or skipped as unusable, a
//    line without '='): that window;
//  - a windowNN title line of [Window Titles] for a window the panel has:
//    that window;
//  - anything else (a window after a gap in the numbers, a section given
//    again, comments and blanks between sections, other sections): nothing.
inline LineTarget targetOfLine(const PanelConfig& c, int line) {
    LineTarget t;
    if (line <= 0) return t;
    for (int i = 0; i < c.windowCount; ++i) {
        const PanelWindowConfig& w = c.windows[i];
        if (line < w.line || line > w.lastLine) continue;
        t.kind = LineTarget::Kind::Window;
        t.window = i;
        for (int k = 0; k < w.gaugeCount; ++k)
            if (w.gauges[k].line == line && !w.gauges[k].skipped) {
                t.kind = LineTarget::Kind::Gauge;
                t.gauge = k;
            }
        return t;
    }
    for (int k = 0; k < c.titleLineCount; ++k) {
        const TitleLine& title = c.titleLines[k];
        if (title.line != line || title.number >= c.windowCount) continue;
        t.kind = LineTarget::Kind::Window;
        t.window = title.number;
    }
    return t;
}

}  // namespace panel
