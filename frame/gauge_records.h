// The records by which a gauge describes itself to the panel host. They are
// plain static data that the host reads and writes in place, so each struct is
// pinned byte for byte to the shared layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/record_layout.h"

static_assert(sizeof(void*) == 4, "gauge records are the host's 32-bit layout");

struct GaugeHeader;
struct MousePoint;
struct VarBinding;

// Everything the host calls uses the Windows standard calling convention.
using GaugeRoutine = void(__stdcall*)();
using GaugeRoutineWithArg = void(__stdcall*)(uint32_t hostValue);
using MouseHandler = int32_t(__stdcall*)(MousePoint* point, uint32_t mouseFlags);
using ValueCallback = double(__stdcall*)(VarBinding* binding);

struct ImageInfo {  // the host's record of a loaded picture; we read the size pair only
    uint32_t hostOwned;
    int32_t width;
    int32_t height;
};

struct VarBinding {
    uint32_t token;
    uint32_t hostOwned0[2];
    int32_t currentValue;  // kept current by the host
    uint32_t hostOwned1[3];
};

struct ElementHeader {
    uint32_t elementKind;
    uint32_t resourceId;
    int32_t positionX;
    int32_t positionY;
    uint32_t hostOwned0[4];
    GaugeHeader* gauge;
    uint32_t hostOwned1;
    struct ElementList* nextList;
    struct FailureList* failureList;
    uint32_t drawFlags;
    uint32_t hostOwned2[2];
};

struct alignas(8) StaticImageElement {
    ElementHeader header;
    ImageInfo* image;  // set by the host while it installs the element tree
    uint32_t hostOwned[4];
};

// Only the vertical axis is used by our sliders; the horizontal binding,
// callback and scale mirror it and stay zero.
struct alignas(8) SliderElement {
    ElementHeader header;
    VarBinding horizontalVar;
    ValueCallback horizontalCallback;
    uint32_t reserved0;
    double horizontalScale;
    VarBinding verticalVar;
    ValueCallback verticalCallback;
    double verticalScale;
    uint32_t hostOwned[6];
};

struct alignas(8) IconElement {
    ElementHeader header;
    VarBinding valueVar;
    ValueCallback valueCallback;
    uint32_t hostOwned0[5];
    uint32_t pictureCount;
    uint32_t hostOwned1[5];
};

struct alignas(8) ElementList {
    ElementHeader* entries[2];  // every list of ours holds one element and the null end
};

struct alignas(8) FailureList {
    uint32_t words[layout::failureList::words];
};

struct MousePoint {
    int32_t x;
    int32_t y;
};

enum MouseAreaKind : uint32_t {
    EndOfTable = layout::mouseArea::kindEndOfTable,
    GroupBegin = layout::mouseArea::kindGroupBegin,
    Area = layout::mouseArea::kindArea,
    GroupEnd = layout::mouseArea::kindGroupEnd,
};

struct MouseBox {
    int32_t x, y, width, height;
};

// 44 bytes, so a table of them is aligned as a whole where it is defined.
struct MouseArea {
    MouseAreaKind kind;
    MouseBox box;
    int32_t cursor;
    uint32_t textId;
    uint32_t eventMask;
    uint32_t eventId;
    MouseHandler handler;
    uint32_t hostOwned;
};

struct alignas(8) GaugeHeader {
    uint32_t headerVersion;
    const char* gaugeName;
    ElementList* elementList;
    GaugeRoutine onQuery;
    GaugeRoutineWithArg onInstall;
    GaugeRoutine onInitialize;
    GaugeRoutine onUpdate;
    GaugeRoutineWithArg onGenerate;
    GaugeRoutine onDraw;
    GaugeRoutine onKill;
    uint32_t hostOwned0;
    uint32_t defaultSize;
    uint32_t hostOwned1[10];
};

// The group markers and the end of a table carry no box and the "no cursor" value.
constexpr MouseArea mouseGroupBegin(uint32_t textId = 0) { return {GroupBegin, {}, -1, textId, 0, 0, nullptr, 0}; }
constexpr MouseArea mouseGroupEnd() { return {GroupEnd, {}, -1, 0, 0, 0, nullptr, 0}; }
constexpr MouseArea mouseEndOfTable() { return {EndOfTable, {}, -1, 0, 0, 0, nullptr, 0}; }
constexpr MouseArea mouseArea(MouseBox box, uint32_t eventMask, MouseHandler handler) {
    return {Area, box, 5, 0, eventMask, 0, handler, 0};
}

namespace record_checks {
namespace L = layout;
static_assert(sizeof(GaugeHeader) == L::gaugeHeader::size);
static_assert(offsetof(GaugeHeader, gaugeName) == L::gaugeHeader::gaugeName);
static_assert(offsetof(GaugeHeader, elementList) == L::gaugeHeader::elementList);
static_assert(offsetof(GaugeHeader, onQuery) == L::gaugeHeader::onQuery);
static_assert(offsetof(GaugeHeader, onInstall) == L::gaugeHeader::onInstall);
static_assert(offsetof(GaugeHeader, onInitialize) == L::gaugeHeader::onInitialize);
static_assert(offsetof(GaugeHeader, onUpdate) == L::gaugeHeader::onUpdate);
static_assert(offsetof(GaugeHeader, onGenerate) == L::gaugeHeader::onGenerate);
static_assert(offsetof(GaugeHeader, onDraw) == L::gaugeHeader::onDraw);
static_assert(offsetof(GaugeHeader, onKill) == L::gaugeHeader::onKill);
static_assert(offsetof(GaugeHeader, defaultSize) == L::gaugeHeader::defaultSize);

static_assert(sizeof(ElementHeader) == L::element::headerSize);
static_assert(offsetof(ElementHeader, resourceId) == L::element::resourceId);
static_assert(offsetof(ElementHeader, positionX) == L::element::positionX);
static_assert(offsetof(ElementHeader, positionY) == L::element::positionY);
static_assert(offsetof(ElementHeader, gauge) == L::element::gauge);
static_assert(offsetof(ElementHeader, nextList) == L::element::nextList);
static_assert(offsetof(ElementHeader, failureList) == L::element::failureList);
static_assert(offsetof(ElementHeader, drawFlags) == L::element::drawFlags);

static_assert(sizeof(StaticImageElement) == L::staticImage::size);
static_assert(offsetof(StaticImageElement, image) == L::staticImage::image);
static_assert(sizeof(SliderElement) == L::slider::size);
static_assert(offsetof(SliderElement, verticalVar) == L::slider::verticalVar);
static_assert(offsetof(SliderElement, verticalScale) == L::slider::verticalScale);
static_assert(offsetof(SliderElement, horizontalVar) == L::slider::horizontalVar);
static_assert(offsetof(SliderElement, horizontalScale) == L::slider::horizontalScale);
static_assert(sizeof(IconElement) == L::icon::size);
static_assert(offsetof(IconElement, valueVar) == L::icon::valueVar);
static_assert(offsetof(IconElement, valueCallback) == L::icon::valueCallback);
static_assert(offsetof(IconElement, pictureCount) == L::icon::pictureCount);

static_assert(sizeof(VarBinding) == L::varBinding::size);
static_assert(offsetof(VarBinding, currentValue) == L::varBinding::currentValue);
static_assert(sizeof(ElementList) == 8);
static_assert(sizeof(FailureList) == L::failureList::size);

static_assert(sizeof(MouseArea) == L::mouseArea::size);
static_assert(offsetof(MouseArea, box) == L::mouseArea::boxX);
static_assert(offsetof(MouseArea, cursor) == L::mouseArea::cursor);
static_assert(offsetof(MouseArea, textId) == L::mouseArea::textId);
static_assert(offsetof(MouseArea, eventMask) == L::mouseArea::eventMask);
static_assert(offsetof(MouseArea, eventId) == L::mouseArea::eventId);
static_assert(offsetof(MouseArea, handler) == L::mouseArea::handler);
static_assert(sizeof(MousePoint) == L::mousePoint::size);
static_assert(offsetof(MousePoint, y) == L::mousePoint::y);
static_assert(offsetof(ImageInfo, width) == L::imageInfo::width);
static_assert(offsetof(ImageInfo, height) == L::imageInfo::height);

static_assert(alignof(GaugeHeader) == L::kRecordAlignment && alignof(StaticImageElement) == L::kRecordAlignment &&
              alignof(SliderElement) == L::kRecordAlignment && alignof(IconElement) == L::kRecordAlignment &&
              alignof(ElementList) == L::kRecordAlignment && alignof(FailureList) == L::kRecordAlignment);
}  // namespace record_checks
