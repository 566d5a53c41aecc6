// The names of a gauge library's gauges, read from the file's bytes (the
// Linkage export, its null-ended list of gauge headers, each header's name)
// without running any of its code, so both hosts can tell a library by its
// gauges before they load it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/basics/text.h"

namespace panel {

// Every gauge a library lists, in the list's order, bounded: a library of
// this era holds a gauge or a few, and a longer list is told by `more`.
struct GaugeNames {
    static constexpr int kMax = 8;
    char at[kMax][kGaugeNameChars] = {};
    int count = 0;
    bool more = false;  // the list goes on past kMax, or past an entry whose name cannot be read
};

// False when the bytes are no 32-bit library with a Linkage export and a
// first gauge whose name ends inside the file; the later gauges' names
// follow it while each can be read.
bool gaugeNamesInFile(const uint8_t* b, size_t size, GaugeNames& names);

// The first gauge's name alone (the gauge the hosts run). False as above, or
// when `capacity` is zero or too small for the name.
bool gaugeNameInFile(const uint8_t* b, size_t size, char* out, size_t capacity);

}  // namespace panel
