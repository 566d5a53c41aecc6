// A gauge's still picture, read from its library's bytes alone: no code is
// run, no relocation applied. Most gauges on a real panel come from other
// makers and call services our hosts do not offer; their records and
// pictures still say what the gauge looks like at rest, and that is what a
// host can show instead of a box.
//
// The reader follows Linkage to the first gauge header (version 610), its
// root element list and the element tree through the head every element
// kind shares, and finds each drawn element's bitmap among the library's
// resources. Pointers in the records are virtual addresses at the library's
// preferred base; each one is checked against the file's sections.
//
// A record that lies past a section's raw data, inside its virtual size,
// reads as zeros: that is what the loader maps there before any code runs,
// so it is what the gauge's code would find too. A picture's pixels must lie
// in the file, since they are read in place.
//
// Freestanding, like the rest of panel/: one allocation (the element list),
// through allocateOrNull.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/basics/text.h"

namespace panel {

// The most a tree may hold before the reader calls it damaged: deeper or
// larger than any gauge's, small enough that a hostile library is read
// quickly. The bench's own reader allows the same depth and list length.
constexpr int kStillMaxDepth = 8;                // levels of lists below the root
constexpr int kStillMaxElements = 256;           // elements in the whole tree
constexpr int kStillMaxListEntries = 64;         // entries of one list before its null end
constexpr uint32_t kStillMaxSections = 96;       // the Windows loader takes no more
constexpr int kStillMaxPicture = 4096;           // widest and tallest bitmap, as the bench decodes
constexpr uint64_t kStillMaxPainted = 1u << 26;  // pixels painted in all, clipped to the gauge

// An 8-bit paletted bitmap as it lies in the file: read in place.
struct StillBitmap {
    uint32_t resourceId = 0;
    int32_t width = 0, height = 0;
    bool bottomUp = true;
    uint32_t colours = 0;                            // palette entries; an index past them is black
    size_t paletteAt = 0, pixelsAt = 0, stride = 0;  // file offsets and the row length
};

struct StillElement {
    uint32_t address = 0;  // as the records store it, at the preferred base
    uint32_t kind = 0, resourceId = 0;
    int32_t x = 0, y = 0;       // where it is drawn (a slider: its row at value 0)
    int depth = 0;              // 0: the root
    bool known = false;         // a static picture, slider or icon; others are left out
    bool drawn = false;         // it paints `bitmap`
    uint32_t pictureCount = 0;  // an icon's
    StillBitmap bitmap;
};

// The gauge as read. It reads pixels from the bytes it was read from, which
// must outlive it.
class StillGauge {
public:
    StillGauge() = default;
    ~StillGauge();
    StillGauge(const StillGauge&) = delete;
    StillGauge& operator=(const StillGauge&) = delete;

    const uint8_t* bytes = nullptr;
    size_t size = 0;
    StillElement* elements = nullptr;  // the tree in drawing order; [0] is the root
    int count = 0;
    int leftOut = 0;           // elements of kinds not ours to read
    bool outOfMemory = false;  // not read for want of memory, not for a fault of the file
    int32_t width() const { return count ? elements[0].bitmap.width : 0; }
    int32_t height() const { return count ? elements[0].bitmap.height : 0; }
};

// Reads the gauge of a library's bytes into `out` (emptied first). False,
// with one sentence in `why` that the caller prefixes with the file's name,
// when there is no picture to draw.
bool readStillGauge(const uint8_t* bytes, size_t size, StillGauge& out, Text& why);

// "static picture", "slider", "icon" or "kind N (left out)".
void stillKindName(uint32_t kind, Text& out);

// One line of `inspect`: the element's kind, bitmap, place and picture size,
// indented by its depth.
void describeStillElement(const StillElement& e, Text& line);

}  // namespace panel
