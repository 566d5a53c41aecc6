// The kit template: a gauge whose records are a table that `new-gauge`
// fills, and whose routines, mouse handlers and value callback follow that
// table. Built like our three gauges, on the same frame, so a made gauge
// loads wherever ours load; it holds no pictures of its own (the writer adds
// the builder's) and its records as built describe no gauge yet.
#include "frame/gauge_routines.h"
#include "frame/kit_layout.h"

namespace K = layout::kit;

struct KitAction {
    uint32_t kind, eventId;
    int32_t value;
    uint32_t axis;
    int32_t from, to, over, minimum, maximum;
    uint32_t limited, binding, answerKind;
    int32_t answer;
};

struct KitRange {
    int32_t lo, hi;
};

struct KitRanges {
    uint32_t count;
    KitRange range[K::kMaxPictures];
};

struct KitStart {
    uint32_t on, eventId;
    int32_t value;
};

// The background's list of the elements below it: as long as the slots, and
// reached by the host as any element list is.
union alignas(8) KitChildList {
    ElementHeader* entries[K::kMaxElements + 2];
    ElementList list;
};

struct alignas(8) KitRecords {
    GaugeHeader header;
    char name[K::kNameChars];
    ElementList rootList;
    KitChildList childList;
    FailureList failures;
    StaticImageElement background;
    SliderElement slots[K::kMaxElements];
    MouseArea table[K::kTableEntries];
    KitAction actions[K::kMaxAreas];
    KitRanges ranges[K::kMaxElements];
    KitStart start;
    char moduleName[K::kModuleChars];
    uint32_t magic;
};

static_assert(sizeof(KitRecords) == K::size);
static_assert(offsetof(KitRecords, name) == K::name && offsetof(KitRecords, rootList) == K::rootList);
static_assert(offsetof(KitRecords, childList) == K::childList && offsetof(KitRecords, failures) == K::failures);
static_assert(offsetof(KitRecords, background) == K::background && offsetof(KitRecords, slots) == K::slots);
static_assert(offsetof(KitRecords, table) == K::table && offsetof(KitRecords, actions) == K::actions);
static_assert(offsetof(KitRecords, ranges) == K::iconRanges && offsetof(KitRecords, start) == K::startStep);
static_assert(offsetof(KitRecords, moduleName) == K::moduleName && offsetof(KitRecords, magic) == K::magic);
static_assert(sizeof(KitAction) == K::action::size && sizeof(KitRanges) == K::ranges::size);
static_assert(offsetof(KitAction, answer) == K::action::answer && offsetof(KitAction, binding) == K::action::binding);
static_assert(offsetof(SliderElement, horizontalCallback) == K::slot::horizontalCallback);
static_assert(offsetof(IconElement, valueCallback) == K::slot::horizontalCallback);

extern KitRecords kit;
double __stdcall kitPicture(VarBinding* binding);
void kitStart();

namespace {

int32_t follow(const KitAction& a, const MousePoint* point) {
    int64_t v = 0;
    switch (a.kind) {
        case K::action::kindSet:
            v = a.value;
            break;
        case K::action::kindStep: {
            // The variable's value as the host keeps it in an element's binding.
            const char* at = reinterpret_cast<const char*>(&kit) + a.binding;
            v = int64_t(*reinterpret_cast<const volatile int32_t*>(at)) + a.value;
            break;
        }
        case K::action::kindDrag: {
            int64_t over = a.over;
            if (over == K::action::overBackgroundHeight) {
                // A host that broke its promise (no picture, or an empty one)
                // gets no command rather than a lever thrown to one end.
                const ImageInfo* image = kit.background.image;
                if (image == nullptr || image->height <= 0) return a.answer;
                over = image->height;
            }
            const int64_t p = a.axis == K::action::axisX ? point->x : point->y;
            // `from` at the area's edge, `to` after `over` pixels, counted
            // back from `to` so that a whole range truncates as one step.
            v = a.to + (int64_t(a.from) - a.to) * (over - p) / over;
            break;
        }
        default:
            return a.answer;
    }
    if (a.limited) v = v < a.minimum ? a.minimum : v > a.maximum ? a.maximum : v;
    const uint32_t sent = frame::sendEvent(a.eventId, int32_t(uint32_t(uint64_t(v))));
    return a.answerKind == K::action::answerEvent ? int32_t(sent) : a.answer;
}

// One handler an area: a handler is told its point, never its area.
template <uint32_t i>
int32_t __stdcall kitMouse(MousePoint* point, uint32_t /*mouseFlags*/) {
    return follow(kit.actions[i], point);
}

constexpr MouseArea areaSlot(MouseHandler handler) { return {Area, {}, 5, 0, 0, 0, handler, 0}; }

constexpr SliderElement slotFor() {
    SliderElement s{};
    s.header.gauge = &kit.header;
    s.header.failureList = &kit.failures;
    s.horizontalCallback = kitPicture;
    return s;
}

}  // namespace

using KitRoutines = frame::GaugeRoutines<kit.header, kit.background, kit.table, kitStart>;

constinit KitRecords kit = {
    .header = frame::gaugeHeader<KitRoutines>(kit.name, kit.rootList, 0),
    .name = {},
    .rootList = {{&kit.background.header, nullptr}},
    .childList = {{&kit.slots[0].header, &kit.slots[1].header, &kit.slots[2].header, &kit.slots[3].header,
                  &kit.slots[4].header, &kit.slots[5].header, &kit.slots[6].header, &kit.slots[7].header, nullptr,
                   nullptr}},
    .failures = {{2, 0, 0, 0, 0, 0}},
    .background = {.header = {.gauge = &kit.header, .nextList = &kit.childList.list,
                              .failureList = &kit.failures}},
    .slots = {slotFor(), slotFor(), slotFor(), slotFor(), slotFor(), slotFor(), slotFor(), slotFor()},
    .table = {mouseGroupBegin(), areaSlot(kitMouse<0>), areaSlot(kitMouse<1>), areaSlot(kitMouse<2>),
              areaSlot(kitMouse<3>), areaSlot(kitMouse<4>), areaSlot(kitMouse<5>), areaSlot(kitMouse<6>),
              areaSlot(kitMouse<7>), mouseGroupEnd(), mouseEndOfTable()},
    .actions = {},
    .ranges = {},
    .start = {},
    .moduleName = {},
    .magic = K::kMagic,
};

extern "C" {
constinit Linkage moduleLinkage = frame::linkageFor(kit.header);
}

// Picture k of the first range k that holds the value; with no ranges the
// value is the picture number, as the fuel selector's is. A value in no range
// shows nothing.
double __stdcall kitPicture(VarBinding* binding) {
    const uint32_t at = uint32_t(reinterpret_cast<char*>(binding) - reinterpret_cast<char*>(&kit.slots[0]));
    const uint32_t slot = at / K::kSlotSize;
    const int32_t v = binding->currentValue;
    if (slot >= K::kMaxElements) return v;
    const KitRanges& r = kit.ranges[slot];
    if (r.count == 0) return v;
    for (uint32_t k = 0; k < r.count && k < K::kMaxPictures; ++k)
        if (v >= r.range[k].lo && v <= r.range[k].hi) return k;
    return -1;
}

void kitStart() {
    if (kit.start.on) frame::sendEvent(kit.start.eventId, kit.start.value);
}
