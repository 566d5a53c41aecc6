// The records of the kit template: the one gauge library whose routines and
// mouse handlers are driven by data, so that `new-gauge` makes a gauge from a
// description by filling bytes, with no compiler. The 32-bit template checks
// its structs against these offsets and the writer (panel/make/) fills the
// template's bytes by them, as record_layout.h binds our gauges and the hosts.
//
// Everything lives in one record, KitRecords, whose first field is the gauge
// header that Linkage lists: the writer finds the header through Linkage and
// every other field at a fixed distance from it.
#pragma once

#include <stdint.h>

#include "frame/record_layout.h"

namespace layout::kit {

// How much one made gauge may hold; the description's reader names these.
constexpr uint32_t kMaxElements = 8;   // elements below the background
constexpr uint32_t kMaxAreas = 8;      // mouse areas
constexpr uint32_t kMaxPictures = 16;  // pictures of one icon, and value ranges of one icon
constexpr uint32_t kNameChars = 64;    // the gauge's name with its zero byte
constexpr uint32_t kModuleChars = 260; // the library's own name in its export directory

// Every element slot is a slider's size: the kinds share the head, and an
// icon's fields lie inside the slider's 168 bytes.
constexpr uint32_t kSlotSize = slider::size;
constexpr uint32_t kTableEntries = kMaxAreas + 3;  // GroupBegin, the areas, GroupEnd, EndOfTable

// The slot's word after a slider's horizontal binding, where an icon keeps
// its value callback.
namespace slot {
constexpr uint32_t horizontalCallback = 0x58;
}

// One mouse area's action, which its handler follows.
namespace action {
constexpr uint32_t kind = 0x00, eventId = 0x04, value = 0x08, axis = 0x0C, from = 0x10, to = 0x14, over = 0x18,
                   minimum = 0x1C, maximum = 0x20, limited = 0x24, binding = 0x28, answerKind = 0x2C, answer = 0x30;
constexpr uint32_t size = 0x34;
constexpr uint32_t kindNone = 0, kindSet = 1, kindStep = 2, kindDrag = 3;
constexpr uint32_t axisX = 0, axisY = 1;
constexpr uint32_t answerNumber = 0, answerEvent = 1;
constexpr int32_t overBackgroundHeight = 0;  // `over` 0: the background's height, read at every call
}  // namespace action

// One icon's value ranges: picture k for a value from lo to hi of range k;
// with no ranges the value is the picture number itself.
namespace ranges {
constexpr uint32_t count = 0x00, first = 0x04, rangeSize = 8;
constexpr uint32_t size = 4 + kMaxPictures * rangeSize;
}  // namespace ranges

// The step the gauge takes when it is initialized (the fuel selector's turn to the left).
namespace start {
constexpr uint32_t on = 0x00, eventId = 0x04, value = 0x08, size = 12;
}

constexpr uint32_t kMagic = 0x3154494B;  // "KIT1": the writer knows its template by it

// Offsets within KitRecords.
constexpr uint32_t header = 0;
constexpr uint32_t name = header + gaugeHeader::size;                         // 88
constexpr uint32_t rootList = name + kNameChars;                              // 152
constexpr uint32_t childList = rootList + 8;                                  // 160
constexpr uint32_t childListSize = 4 * (kMaxElements + 2);                    // 40: the slots, the null end, padding
constexpr uint32_t failures = childList + childListSize;                      // 200
constexpr uint32_t background = failures + failureList::size;                 // 224
constexpr uint32_t slots = background + staticImage::size;                    // 304
constexpr uint32_t table = slots + kMaxElements * kSlotSize;                  // 1648
constexpr uint32_t actions = table + kTableEntries * mouseArea::size;         // 2132
constexpr uint32_t iconRanges = actions + kMaxAreas * action::size;           // 2548
constexpr uint32_t startStep = iconRanges + kMaxElements * ranges::size;      // 3612
constexpr uint32_t moduleName = startStep + start::size;                      // 3624
constexpr uint32_t magic = moduleName + kModuleChars;                         // 3884
constexpr uint32_t size = magic + 4;                                          // 3888, a multiple of 8

}  // namespace layout::kit
