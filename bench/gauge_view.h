// The gauge as the host finds it in a loaded library: Linkage, the header,
// the element tree with its pictures, and (once installed) the mouse table.
// Every pointer is checked to stay inside the image and every walk is bounded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/loader.h"
#include "bench/machine.h"
#include "bench/picture.h"
#include "panel/basics/panel_rules.h"

namespace bench {

struct ElementView {
    uint32_t address = 0;
    uint32_t kind = 0, resourceId = 0;
    int32_t x = 0, y = 0;
    uint32_t gauge = 0, nextList = 0, failureList = 0, drawFlags = 0;
    uint32_t image = 0;                     // static image: as stored
    uint32_t varAddress = 0, varToken = 0;  // slider: verticalVar; icon: valueVar
    double verticalScale = 0;               // slider
    uint32_t horizontalVarAddress = 0, horizontalToken = 0;  // slider moved along x (no binding: token 0)
    double horizontalScale = 0;
    uint64_t verticalScaleBits = 0;
    uint32_t valueCallback = 0, pictureCount = 0;  // icon
    std::vector<uint32_t> failureWords;
    std::vector<Picture> pictures;      // one, or an icon's pictureCount
    std::vector<ElementView> children;  // the elements of nextList
    std::string kindName() const;
};

struct MouseAreaView {
    uint32_t address = 0, kind = 0;
    int32_t x = 0, y = 0, width = 0, height = 0, cursor = 0;
    uint32_t textId = 0, eventMask = 0, eventId = 0, handler = 0, last = 0;
    std::string kindName() const;
    panel::AreaBox box() const { return {kind, x, y, width, height, eventMask}; }
    bool contains(int32_t px, int32_t py) const { return panel::contains(box(), px, py); }
};

struct GaugeView {
    uint32_t linkage = 0, importTable = 0;
    uint32_t moduleId = 0, loadHook = 0, unloadHook = 0;
    uint32_t linkageReserved[3] = {};
    std::vector<uint32_t> gauges;  // header pointers before the null end
    uint32_t importId = 0, services = 0, importEnd[2] = {};

    uint32_t header = 0;
    uint32_t headerVersion = 0, gaugeNameAddress = 0, elementList = 0, defaultSize = 0;
    std::string gaugeName;
    uint32_t routines[7] = {};  // onQuery .. onKill, in header order
    std::vector<uint32_t> rootList;
    ElementView root;
};

using panel::kRoutineNames;

// Reads the records reachable from Linkage. Throws BadFile on any fault.
GaugeView readGaugeView(const Machine& machine, const LoadedModule& module);

// Reads a mouse-area table up to its EndOfTable entry. Throws BadFile on any fault.
std::vector<MouseAreaView> readMouseTable(const Machine& machine, const LoadedModule& module, uint32_t address);

}  // namespace bench
