// Byte layout of every record that passes between a gauge library and the
// panel host. Both sides address these records by offset, so the numbers here
// are the contract: the 32-bit gauge code checks its structs against them and
// the 64-bit bench reads emulated memory with them.
#pragma once

#include <cstdint>

namespace layout {

// Host-side constants that the records and routines refer to.
constexpr uint32_t kHeaderVersion = 610;
constexpr uint32_t kModuleId = 0x13;
constexpr uint32_t kServicesImportId = 0x0F;
constexpr uint32_t kRecordAlignment = 8;

namespace linkage {
constexpr uint32_t moduleId = 0x00, loadHook = 0x04, unloadHook = 0x08, gauges = 0x18;
constexpr uint32_t size = 32;
}  // namespace linkage

namespace importTable {
constexpr uint32_t entrySize = 8, importId = 0x00, services = 0x04;
constexpr uint32_t size = 16;
}  // namespace importTable

// Slots of the host's service table that gauges call; every other slot is off limits.
namespace service {
constexpr uint32_t QueryElementTree = 24, InstallElementTree = 25, InitializeElementTree = 26, UpdateElementTree = 27,
                   GenerateElementTree = 28, DrawElementTree = 29, KillElementTree = 31, InstallMouseAreas = 32,
                   RegisterMouseAreas = 33, UnregisterMouseAreas = 34, SendEvent = 36;
constexpr uint32_t lowestNamed = 24, highestNamed = 36;
}  // namespace service

namespace gaugeHeader {
constexpr uint32_t headerVersion = 0x00, gaugeName = 0x04, elementList = 0x08, onQuery = 0x0C, onInstall = 0x10,
                   onInitialize = 0x14, onUpdate = 0x18, onGenerate = 0x1C, onDraw = 0x20, onKill = 0x24,
                   defaultSize = 0x2C;
constexpr uint32_t size = 88;
}  // namespace gaugeHeader

namespace element {
constexpr uint32_t elementKind = 0x00, resourceId = 0x04, positionX = 0x08, positionY = 0x0C, gauge = 0x20,
                   nextList = 0x28, failureList = 0x2C, drawFlags = 0x30;
constexpr uint32_t headerSize = 60;
constexpr uint32_t kindStaticImage = 0, kindSlider = 3, kindIcon = 4;
}  // namespace element

namespace staticImage {
constexpr uint32_t image = 0x3C;
constexpr uint32_t size = 80;
}  // namespace staticImage

namespace slider {
constexpr uint32_t verticalVar = 0x68, verticalScale = 0x88;
// A slider moved along x: zero in our three gauges, used by made ones.
constexpr uint32_t horizontalVar = 0x3C, horizontalScale = 0x60;
constexpr uint32_t size = 168;
}  // namespace slider

namespace icon {
constexpr uint32_t valueVar = 0x3C, valueCallback = 0x58, pictureCount = 0x70;
constexpr uint32_t size = 136;
constexpr uint32_t pictureStep = 3;  // picture k is resource resourceId + 3k
}  // namespace icon

namespace varBinding {
constexpr uint32_t token = 0x00, currentValue = 0x0C;
constexpr uint32_t size = 28;
}  // namespace varBinding

namespace failureList {
constexpr uint32_t words = 6, size = 24;
}

namespace mouseArea {
constexpr uint32_t kind = 0x00, boxX = 0x04, boxY = 0x08, boxWidth = 0x0C, boxHeight = 0x10, cursor = 0x14,
                   textId = 0x18, eventMask = 0x1C, eventId = 0x20, handler = 0x24;
constexpr uint32_t size = 44;
constexpr uint32_t kindEndOfTable = 0, kindGroupBegin = 1, kindArea = 2, kindGroupEnd = 3;
}  // namespace mouseArea

namespace mousePoint {
constexpr uint32_t x = 0x00, y = 0x04, size = 8;
}

namespace imageInfo {
constexpr uint32_t width = 0x04, height = 0x08;
}

// Mouse-event bits as the host hands them in an area's event mask.
constexpr uint32_t kMousePress = 1u << 29;
constexpr uint32_t kMouseDrag = 1u << 23;

// Host commands and variables of our three gauges.
constexpr uint32_t kThrottleLeverCommand = 0x100A1;
constexpr uint32_t kMixtureLeverCommand = 0x100ED;
constexpr uint32_t kSelectorLeftCommand = 0x101A5;
constexpr uint32_t kSelectorRightCommand = 0x101A6;
constexpr uint32_t kThrottleLeverVariable = 0x80;
constexpr uint32_t kMixtureLeverVariable = 0x82;
constexpr uint32_t kSelectorVariable = 0x133;

}  // namespace layout
