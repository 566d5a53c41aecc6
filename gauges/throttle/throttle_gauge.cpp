// Push-pull throttle: a plunger knob sliding along a brass shaft below a panel
// nut. The knob follows the throttle lever variable; dragging on the shaft sets
// the lever from the pointer's height.
#include "frame/gauge_routines.h"

namespace {
constexpr uint32_t kShaftBitmap = 101;
constexpr uint32_t kKnobBitmap = 102;
constexpr uint32_t kHelpText = 0xA019;
constexpr int32_t kFullTravel = 0x4000;
constexpr uint32_t kLeverUnitsPerPixel = 350;
}  // namespace

extern GaugeHeader throttleGauge;
extern StaticImageElement throttleShaft;
extern SliderElement throttleKnob;
extern MouseArea throttleMouseAreas[];
int32_t __stdcall onThrottleMouse(MousePoint* point, uint32_t mouseFlags);

using ThrottleRoutines = frame::GaugeRoutines<throttleGauge, throttleShaft, throttleMouseAreas>;

constinit ElementList throttleRootList = {{&throttleShaft.header, nullptr}};
constinit ElementList throttleKnobList = {{&throttleKnob.header, nullptr}};

constinit GaugeHeader throttleGauge =
    frame::gaugeHeader<ThrottleRoutines>("Ostrin.Lark_Throttle.gau", throttleRootList, 40);

constinit StaticImageElement throttleShaft = {
    .header = {.elementKind = layout::element::kindStaticImage,
               .resourceId = kShaftBitmap,
               .gauge = &throttleGauge,
               .nextList = &throttleKnobList,
               .drawFlags = 0x0001},
};

// -0.0035 px per lever unit: the knob rises 57.344 px over the full travel.
constinit SliderElement throttleKnob = {
    .header = {.elementKind = layout::element::kindSlider,
               .resourceId = kKnobBitmap,
               .positionX = 0,
               .positionY = 78,
               .gauge = &throttleGauge,
               .drawFlags = 0x0003},
    .verticalVar = {.token = layout::kThrottleLeverVariable},
    .verticalScale = -0.0035,
};

// The area covers the whole band the knob travels in, down to the picture's last row.
alignas(8) constinit MouseArea throttleMouseAreas[] = {
    mouseGroupBegin(kHelpText),
    mouseArea({2, 20, 87, 147}, layout::kMouseDrag, onThrottleMouse),
    mouseGroupEnd(),
    mouseEndOfTable(),
};

extern "C" {
constinit Linkage moduleLinkage = frame::linkageFor(throttleGauge);
}

// One pixel of pointer travel is 350 lever units, counted down from full
// throttle at the area's top row. The value is deliberately not limited: the
// host clamps lever commands itself. Unsigned arithmetic gives the 32-bit
// wrap for any y the host might pass, without overflow.
int32_t __stdcall onThrottleMouse(MousePoint* point, uint32_t /*mouseFlags*/) {
    const uint32_t y = static_cast<uint32_t>(point->y);
    const int32_t value = static_cast<int32_t>(uint32_t{kFullTravel} - kLeverUnitsPerPixel * y);
    frame::sendEvent(layout::kThrottleLeverCommand, value);
    return 0;
}
