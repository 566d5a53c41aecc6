// What a Fix edit is made of: check's safe fixes of the text as edited so
// far. check reads the text with the editor (it renumbers gauges as the
// renumber edit does), so the editor cannot call check back; whoever asks
// for a Fix hands the editor check's mend (mendText, check/check_fixes.h)
// in its request, and the editor applies what that returns.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/basics/memory.h"
#include "panel/basics/text.h"

namespace panel {

// The mended text, and per line its line in the text mended (from 1), or 0
// for a line the fixes added.
class MendedText {
public:
    MendedText() = default;
    ~MendedText() {
        releaseMemory(text);
        releaseMemory(origin);
    }
    MendedText(const MendedText&) = delete;
    MendedText& operator=(const MendedText&) = delete;

    char* text = nullptr;
    size_t length = 0;
    int32_t* origin = nullptr;
    size_t lines = 0;
    bool changed = false;  // the bytes differ from the text mended
};

// The text read as check reads it, without the disk, and mended; `fixes` the
// number of findings with a fix (with none, `out` is left empty). False, with
// the sentence, when there is no memory or a fix cannot apply.
using Mend = bool (*)(const char* fileName, const char* text, size_t length, MendedText& out, int& fixes,
                      Text& error);

}  // namespace panel
