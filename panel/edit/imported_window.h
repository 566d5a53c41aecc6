// A window of another panel as the editor places it (--import-window): the
// lines read from the other panel.cfg, ready for the editor to put after the
// target's highest window. The reading, the files beside it and the checks
// are the edit command's (window_import.h); the editor only places what it is
// handed, so it stays free of files as the rest of it is.
#pragma once

#include <stddef.h>

#include "panel/basics/text.h"

namespace panel {

// A title is one line of a menu, and the simulator's menus hold 255 bytes.
inline constexpr size_t kMaxTitleBytes = 255;

struct ImportedWindow {
    // Its [WindowNN] line as the other panel writes it, without its ending;
    // the editor writes its own number over the digits [digitsFrom, digitsTo).
    const char* header = "";
    size_t headerLength = 0, digitsFrom = 0, digitsTo = 0;
    // The lines after it through its last line that holds a key, byte for
    // byte but for the value of file= when the copy of the background takes
    // another name; the editor ends each line as the target's line it follows.
    const char* body = "";
    size_t bodyLength = 0, bodyLines = 0;
    char title[kMaxTitleBytes + 1] = {};  // its title line's value
    // The number the editor gave it, after the edits so far (-1: none, or a
    // later edit removed it).
    int placedAs = -1;

    // What placing it may add to a text, beyond an edit's own allowance: the
    // body, a CR for each of its lines, the header and a title line.
    size_t bytesAdded() const { return bodyLength + bodyLines + headerLength + kMaxTitleBytes + 64; }
    size_t linesAdded() const { return bodyLines + 2; }
};

}  // namespace panel
