// What every panel host of ours decides the same way, whether it reaches the
// gauge in emulated memory (gaugebench) or natively on Windows (gaugehost):
// the services it offers, what the little simulation does with each command,
// where a slider is drawn, which icon picture is shown and which mouse area
// takes a point. Freestanding C++: no allocation, no library, so the Windows
// host can compile it without a C runtime.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "frame/record_layout.h"

namespace panel {

// The service table both hosts hand out: 64 slots, of which these eleven are
// offered. A call through any other slot is a broken promise and stops the run.
constexpr int kServiceSlots = 64;

struct ServiceInfo {
    uint32_t slot;
    const char* name;
    uint16_t arguments;
};

namespace S = layout::service;
inline constexpr ServiceInfo kServices[] = {
    {S::QueryElementTree, "QueryElementTree", 1},
    {S::InstallElementTree, "InstallElementTree", 2},
    {S::InitializeElementTree, "InitializeElementTree", 1},
    {S::UpdateElementTree, "UpdateElementTree", 1},
    {S::GenerateElementTree, "GenerateElementTree", 2},
    {S::DrawElementTree, "DrawElementTree", 1},
    {S::KillElementTree, "KillElementTree", 1},
    {S::InstallMouseAreas, "InstallMouseAreas", 3},
    {S::RegisterMouseAreas, "RegisterMouseAreas", 2},
    {S::UnregisterMouseAreas, "UnregisterMouseAreas", 2},
    {S::SendEvent, "SendEvent", 2},
};

constexpr const ServiceInfo* findService(uint32_t slot) {
    for (const auto& s : kServices)
        if (s.slot == slot) return &s;
    return nullptr;
}

// The routines of a gauge header, in header order.
enum class Routine { Query, Install, Initialize, Update, Generate, Draw, Kill };
inline constexpr const char* kRoutineNames[7] = {"onQuery",    "onInstall", "onInitialize", "onUpdate",
                                                 "onGenerate", "onDraw",    "onKill"};
constexpr bool takesArgument(Routine r) { return r == Routine::Install || r == Routine::Generate; }

// What SendEvent answers unless a case asks for another value.
constexpr uint32_t kSendEventResult = 1;

// ---- The simulation behind SendEvent --------------------------------------

constexpr int32_t kFullTravel = 16384;

struct CommandInfo {
    uint32_t eventId;
    const char* name;
    uint32_t token;  // the variable it changes
};
inline constexpr CommandInfo kCommands[] = {
    {layout::kThrottleLeverCommand, "ThrottleLeverCommand", layout::kThrottleLeverVariable},
    {layout::kMixtureLeverCommand, "MixtureLeverCommand", layout::kMixtureLeverVariable},
    {layout::kSelectorLeftCommand, "SelectorLeftCommand", layout::kSelectorVariable},
    {layout::kSelectorRightCommand, "SelectorRightCommand", layout::kSelectorVariable},
};

struct VariableInfo {
    uint32_t token;
    const char* name;
    bool lever;  // 0..16384; otherwise the selector's four positions
};
inline constexpr VariableInfo kVariables[] = {
    {layout::kThrottleLeverVariable, "ThrottleLeverVariable", true},
    {layout::kMixtureLeverVariable, "MixtureLeverVariable", true},
    {layout::kSelectorVariable, "SelectorVariable", false},
};

constexpr const CommandInfo* findCommand(uint32_t eventId) {
    for (const auto& c : kCommands)
        if (c.eventId == eventId) return &c;
    return nullptr;
}

constexpr const VariableInfo* findVariable(uint32_t token) {
    for (const auto& v : kVariables)
        if (v.token == token) return &v;
    return nullptr;
}

// What a command does to the simulation: which variable takes which value.
// Lever values outside the travel are clamped, as a simulator would; the
// selector commands turn it to the left (2) or right (3) tank.
struct Effect {
    bool known = false;
    uint32_t token = 0;
    int32_t value = 0;
};

constexpr int32_t clampLever(int32_t v) { return v < 0 ? 0 : v > kFullTravel ? kFullTravel : v; }

constexpr Effect applyCommand(uint32_t eventId, int32_t value) {
    switch (eventId) {
        case layout::kThrottleLeverCommand:
            return {true, layout::kThrottleLeverVariable, clampLever(value)};
        case layout::kMixtureLeverCommand:
            return {true, layout::kMixtureLeverVariable, clampLever(value)};
        case layout::kSelectorLeftCommand:
            return {true, layout::kSelectorVariable, 2};
        case layout::kSelectorRightCommand:
            return {true, layout::kSelectorVariable, 3};
        default:
            return {};
    }
}

// A handful of variables by token; unknown tokens read 0.
struct Variables {
    static constexpr int kCapacity = 16;
    uint32_t tokens[kCapacity] = {};
    int32_t values[kCapacity] = {};
    int count = 0;

    constexpr int32_t get(uint32_t token) const {
        for (int i = 0; i < count; ++i)
            if (tokens[i] == token) return values[i];
        return 0;
    }
    constexpr bool set(uint32_t token, int32_t value) {
        for (int i = 0; i < count; ++i)
            if (tokens[i] == token) {
                values[i] = value;
                return true;
            }
        if (count == kCapacity) return false;
        tokens[count] = token;
        values[count++] = value;
        return true;
    }
    // Applies a command; false for one the simulation does not know.
    constexpr bool apply(uint32_t eventId, int32_t value) {
        const Effect e = applyCommand(eventId, value);
        if (e.known) set(e.token, e.value);
        return e.known;
    }
};

// ---- Drawing ---------------------------------------------------------------

// Rounds half away from zero, like lround, without the maths library.
constexpr int roundHalfAway(double v) { return v < 0 ? -int(-v + 0.5) : int(v + 0.5); }

// The row of a slider's top edge: its position moved by value x scale, the
// shift rounded to the nearest whole pixel, halves away from zero. A slider
// moved along x takes its column by the same rule. False when no int holds
// the row (a damaged library's scale that is not a number, infinite, or so
// large the picture lands past any surface): the slider is then not drawn,
// as the still picture leaves out a slider it cannot place, where converting
// the double would be undefined.
constexpr bool sliderRow(int32_t positionY, int32_t value, double verticalScale, int& row) {
    const double at = double(positionY) + double(value) * verticalScale;
    if (!(at > -2147483647.5 && at < 2147483647.5)) return false;
    row = roundHalfAway(at);
    return true;
}

// The icon picture a value callback's result selects, or -1 when the result is
// not a whole number from 0 to pictureCount - 1 (then nothing is drawn).
constexpr int iconPicture(double k, uint32_t pictureCount) {
    if (!(k >= 0) || !(k < double(pictureCount))) return -1;
    const int whole = int(k);
    return double(whole) == k ? whole : -1;
}

// Colour index 0 of every picture but the background is transparent.
constexpr bool drawsIndex(uint8_t index, bool isBackground) { return isBackground || index != 0; }

// ---- Mouse -----------------------------------------------------------------

constexpr uint32_t kPressBits = layout::kMousePress;
constexpr uint32_t kDragBits = layout::kMouseDrag;

struct AreaBox {
    uint32_t kind = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    uint32_t eventMask = 0;
};

constexpr bool contains(const AreaBox& a, int32_t px, int32_t py) {
    return px >= a.x && py >= a.y && int64_t(px) < int64_t(a.x) + a.width && int64_t(py) < int64_t(a.y) + a.height;
}

// The area that takes a mouse event: the first Area entry, in table order,
// whose event mask has one of the event's bits and whose box holds the point.
// Where two areas overlap, the earlier one wins. Returns its index, or -1.
template <class AreaAt>
constexpr int hitTest(size_t entries, AreaAt areaAt, int32_t x, int32_t y, uint32_t eventBits) {
    for (size_t i = 0; i < entries; ++i) {
        const AreaBox a = areaAt(i);
        if (a.kind == layout::mouseArea::kindArea && (a.eventMask & eventBits) && contains(a, x, y)) return int(i);
    }
    return -1;
}

// The most entries a mouse table may have before the host calls it unterminated.
constexpr size_t kMaxMouseEntries = 256;

}  // namespace panel
