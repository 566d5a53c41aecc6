// Mixture lever: a red knob sliding in a slotted quadrant. The knob follows
// the mixture lever variable over exactly 85 pixels; a press or drag on the
// quadrant sets the lever from the pointer's height, scaled by the quadrant
// picture's height.
#include "frame/gauge_routines.h"

namespace {
constexpr uint32_t kQuadrantBitmap = 0x1000;
constexpr uint32_t kKnobBitmap = 0x1200;
constexpr uint32_t kMixtureDrawFlag = 0x4000;
// The press's scale, not the lever's travel: the knob is drawn at -85/16384
// px per unit, the press counts 16484 (100 more), then 1.2 of that, so the
// top of the quadrant sends 19780 and the simulation clamps it to full rich.
// The whole travel lies in the lower 83% of the quadrant, and a press on the
// knob's centre at full rich (row 13 of the 76, the knob drawn from row 0)
// sends 16396 and leaves the lever at full rich; with 16384 here that press
// would send 16297 and pull the lever off it. The value is the gauge's
// behaviour, pinned by the handler tables of its tests: it is not a slip to
// mend.
constexpr int32_t kUnitsPerHeight = 16484;
}  // namespace

extern GaugeHeader mixtureGauge;
extern StaticImageElement mixtureSlot;
extern SliderElement mixtureKnob;
extern MouseArea mixtureMouseAreas[];
int32_t __stdcall onMixtureMouse(MousePoint* point, uint32_t mouseFlags);

using MixtureRoutines = frame::GaugeRoutines<mixtureGauge, mixtureSlot, mixtureMouseAreas>;

constinit ElementList mixtureRootList = {{&mixtureSlot.header, nullptr}};
constinit ElementList mixtureKnobList = {{&mixtureKnob.header, nullptr}};

constinit GaugeHeader mixtureGauge = frame::gaugeHeader<MixtureRoutines>("Varnel_T8_MIX", mixtureRootList, 40);

constinit StaticImageElement mixtureSlot = {
    .header = {.elementKind = layout::element::kindStaticImage,
               .resourceId = kQuadrantBitmap,
               .gauge = &mixtureGauge,
               .nextList = &mixtureKnobList,
               .drawFlags = kMixtureDrawFlag | 0x0001},
};

// Exactly -85/16384 px per lever unit: from y 85 at cut-off to 0 at full rich.
constinit SliderElement mixtureKnob = {
    .header = {.elementKind = layout::element::kindSlider,
               .resourceId = kKnobBitmap,
               .positionX = 6,
               .positionY = 85,
               .gauge = &mixtureGauge,
               .drawFlags = kMixtureDrawFlag | 0x0003},
    .verticalVar = {.token = layout::kMixtureLeverVariable},
    .verticalScale = -85.0 / 16384.0,
};

// The area reaches below the 76-row picture; rows there set cut-off.
alignas(8) constinit MouseArea mixtureMouseAreas[] = {
    mouseGroupBegin(),
    mouseArea({0, 0, 45, 100}, layout::kMousePress | layout::kMouseDrag, onMixtureMouse),
    mouseGroupEnd(),
    mouseEndOfTable(),
};

extern "C" {
constinit Linkage moduleLinkage = frame::linkageFor(mixtureGauge);
}

namespace {

// The lever value for row y of a quadrant h rows high: q = 16484 (h - y) / h,
// then 1.2 q, each truncated toward zero, raised to 0 when negative. In
// integers 1.2 q truncated is q + q / 5 exactly, which keeps the result
// independent of the caller's x87 precision and rounding. The differences and
// the product wrap as 32-bit arithmetic does; a value past the 32-bit range
// saturates instead of wrapping to a nonsense lever position.
int32_t mixtureValue(int32_t height, int32_t y) {
    const uint32_t d = static_cast<uint32_t>(height) - static_cast<uint32_t>(y);
    const int32_t p = static_cast<int32_t>(d * static_cast<uint32_t>(kUnitsPerHeight));
    if (p <= 0) return 0;
    const int32_t q = p / height;
    const int32_t fifth = q / 5;
    if (q > INT32_MAX - fifth) return INT32_MAX;
    return q + fifth;
}

}  // namespace

// A host that broke its promise (no picture attached, or an empty one) gets no
// command: sending 0 would pull the lever to cut-off, which no pilot asked for.
int32_t __stdcall onMixtureMouse(MousePoint* point, uint32_t /*mouseFlags*/) {
    const ImageInfo* image = mixtureSlot.image;
    if (image == nullptr || image->height <= 0) return 1;
    frame::sendEvent(layout::kMixtureLeverCommand, mixtureValue(image->height, point->y));
    return 1;
}
