// Fuel selector: one of four pictures chosen by the selector variable, a
// left and a right area that turn the selector, and a start step that turns
// it to the left whenever a placement of the gauge is initialized.
#include "frame/gauge_routines.h"

namespace {
constexpr uint32_t kBackgroundBitmap = 0x1000;
constexpr uint32_t kFirstPicture = 0x2000;  // pictures 0-3 at 0x2000, 0x2003, 0x2006, 0x2009
constexpr uint32_t kPictureCount = 4;
}  // namespace

extern GaugeHeader selectorGauge;
extern StaticImageElement selectorBackground;
extern IconElement selectorHandle;
extern MouseArea selectorMouseAreas[];
double __stdcall selectorPicture(VarBinding* binding);
int32_t __stdcall onSelectorLeft(MousePoint* point, uint32_t mouseFlags);
int32_t __stdcall onSelectorRight(MousePoint* point, uint32_t mouseFlags);
void sendSelectorLeft();

using SelectorRoutines = frame::GaugeRoutines<selectorGauge, selectorBackground, selectorMouseAreas, sendSelectorLeft>;

constinit ElementList selectorRootList = {{&selectorBackground.header, nullptr}};
constinit ElementList selectorHandleList = {{&selectorHandle.header, nullptr}};
constinit FailureList selectorFailures = {{2, 0, 0, 0, 0, 0}};

constinit GaugeHeader selectorGauge = frame::gaugeHeader<SelectorRoutines>("Varnel_T8_FSEL", selectorRootList, 16);

constinit StaticImageElement selectorBackground = {
    .header = {.elementKind = layout::element::kindStaticImage,
               .resourceId = kBackgroundBitmap,
               .gauge = &selectorGauge,
               .nextList = &selectorHandleList,
               .drawFlags = 0x0001},
};

constinit IconElement selectorHandle = {
    .header = {.elementKind = layout::element::kindIcon,
               .resourceId = kFirstPicture,
               .positionX = 1,
               .positionY = 1,
               .gauge = &selectorGauge,
               .failureList = &selectorFailures,
               .drawFlags = 0x0003},
    .valueVar = {.token = layout::kSelectorVariable},
    .valueCallback = selectorPicture,
    .pictureCount = kPictureCount,
};

// The two areas share column 40; the left one is listed first.
alignas(8) constinit MouseArea selectorMouseAreas[] = {
    mouseGroupBegin(),
    mouseArea({1, 1, 40, 60}, layout::kMousePress, onSelectorLeft),
    mouseArea({40, 1, 40, 60}, layout::kMousePress, onSelectorRight),
    mouseGroupEnd(),
    mouseEndOfTable(),
};

extern "C" {
constinit Linkage moduleLinkage = frame::linkageFor(selectorGauge);
}

// The selector's value is the picture number itself; what the host draws for
// a value outside 0-3 is its own affair, so nothing is clamped.
double __stdcall selectorPicture(VarBinding* binding) { return binding->currentValue; }

int32_t __stdcall onSelectorLeft(MousePoint* /*point*/, uint32_t /*mouseFlags*/) {
    return static_cast<int32_t>(frame::sendEvent(layout::kSelectorLeftCommand, 1));
}

int32_t __stdcall onSelectorRight(MousePoint* /*point*/, uint32_t /*mouseFlags*/) {
    return static_cast<int32_t>(frame::sendEvent(layout::kSelectorRightCommand, 1));
}

// Every placement starts with the selector turned to the left.
void sendSelectorLeft() { frame::sendEvent(layout::kSelectorLeftCommand, 1); }
