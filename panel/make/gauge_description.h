// A gauge described in a builder's text, NAME.gauge, read with the one
// grammar of lines (config_lines.h), as panel.cfg is:
//
//   [Gauge]     name=, size=, background=, and optionally resource=, flags=,
//               tooltip= (the area group's text number), start=COMMAND,VALUE
//               (a command sent whenever the gauge is initialized), failures=yes
//   [ElementN]  N from 1: kind=still|slider|icon, at=X,Y, resource=, flags=,
//               failures=yes; a still or a slider picture=FILE; a slider
//               variable=, scale= (pixels a unit, a decimal or A/B) and axis=y|x (y);
//               an icon variable= and picture1= ... pictureK=, and either
//               range1=LO,HI ... rangeK= (picture k for a value in range k) or
//               none (the value is the picture number)
//   [AreaN]     N from 1: box=X,Y,W,H, cursor=, tooltip=, events=press|drag|both,
//               answer=NUMBER|event, and one action: set=COMMAND,VALUE;
//               step=COMMAND,AMOUNT,MIN,MAX (variable= when the command is
//               not one the hosts know); drag=COMMAND,x|y,FROM,TO,OVER with
//               OVER a count of pixels or `height` (the background's), and
//               limits=MIN,MAX
//
// Variables and commands go by the names the hosts know (panel_rules.h) or by
// number. Every refusal is one sentence: "FILE, line N: what is wrong".
// Freestanding: the description refers to its text, which the caller keeps.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frame/kit_layout.h"
#include "panel/basics/text.h"
#include "panel/config/config_lines.h"

namespace panel::gaugekit {

namespace K = layout::kit;

// A picture a description names: the file, and the line that names it.
struct PictureName {
    Slice file;
    int line = 0;
};

struct ElementDescription {
    enum class Kind { Still, Slider, Icon };
    Kind kind = Kind::Still;
    int line = 0;  // its section's
    int32_t x = 0, y = 0;
    uint32_t resource = 0;
    uint32_t drawFlags = 0x0003;
    bool failures = false;
    uint32_t token = 0;
    double scale = 0;
    uint32_t axis = K::action::axisY;  // a slider's
    PictureName pictures[K::kMaxPictures];
    uint32_t pictureCount = 0;
    struct Range {
        int32_t lo = 0, hi = 0;
    } ranges[K::kMaxPictures];
    uint32_t rangeCount = 0;
};

struct AreaDescription {
    int line = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t cursor = 5;
    uint32_t textId = 0;
    uint32_t eventMask = 0;  // 0 until read: the action's own then
    uint32_t action = K::action::kindNone;
    uint32_t eventId = 0;
    int32_t value = 0;  // set's value, step's amount
    uint32_t axis = K::action::axisY;
    int32_t from = 0, to = 0, over = 1;
    bool limited = false;
    int32_t minimum = 0, maximum = 0;
    uint32_t token = 0;  // a step's variable
    uint32_t answerKind = K::action::answerNumber;
    int32_t answer = 0;
};

struct GaugeDescription {
    Slice name;
    uint32_t defaultSize = 40;
    PictureName background;
    uint32_t backgroundResource = 0x1000;
    uint32_t backgroundFlags = 0x0001;
    bool backgroundFailures = false;
    uint32_t groupText = 0;
    bool start = false;
    uint32_t startEvent = 0;
    int32_t startValue = 0;
    ElementDescription elements[K::kMaxElements];
    uint32_t elementCount = 0;
    AreaDescription areas[K::kMaxAreas];
    uint32_t areaCount = 0;
};

// Reads `text` (the file `path`'s bytes) into `out`; false with the sentence
// in `why`. The pictures are named, not read: readGaugePictures reads them.
bool readGaugeDescription(const char* path, const char* text, size_t length, GaugeDescription& out, Text& why);

// A decimal ("-0.0035") or a fraction of whole numbers ("-85/16384") as the
// float64 nearest it, worked out in integers so that both hosts, whatever
// their floating-point unit, get the same bits.
bool parseScale(Slice s, double& out);

}  // namespace panel::gaugekit
