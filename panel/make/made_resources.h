// The resource section of a made gauge: its pictures as bitmap resources
// (type 2, language 0x0409, by number, as the description's elements give
// them) and a version block naming the gauge (type 16, number 1). Laid out
// in one fixed order, directories first, so the same pictures give the same
// bytes.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "panel/make/gauge_pictures.h"

namespace panel::gaugekit {

struct ResourceSection {
    uint8_t* bytes = nullptr;  // through makeArray; the caller frees it
    size_t length = 0;
};

// False only when there is no memory. `rva` is where the section will be
// mapped: a resource's data entry holds its relative address.
bool buildResources(const GaugeDescription& d, const GaugePictures& p, const char* moduleName, uint32_t rva,
                    ResourceSection& out);

}  // namespace panel::gaugekit
