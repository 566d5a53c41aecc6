#include "panel/gauge_name.h"

#include "frame/record_layout.h"

namespace panel {
namespace {

uint32_t le32(const uint8_t* b, size_t size, size_t at, bool& ok) {
    if (at > size || size - at < 4) {
        ok = false;
        return 0;
    }
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const uint8_t* b, size_t size, size_t at, bool& ok) {
    if (at > size || size - at < 2) {
        ok = false;
        return 0;
    }
    return uint16_t(b[at] | b[at + 1] << 8);
}

}  // namespace

bool gaugeNameInFile(const uint8_t* b, size_t size, char* out, size_t capacity) {
    bool ok = true;
    if (size < 64 || b[0] != 'M' || b[1] != 'Z' || !capacity) return false;
    const uint32_t pe = le32(b, size, 0x3C, ok);
    if (!ok || le32(b, size, pe, ok) != 0x00004550 || !ok) return false;
    const uint16_t sections = le16(b, size, pe + 6, ok), optionalSize = le16(b, size, pe + 20, ok);
    const size_t opt = size_t(pe) + 24;
    if (!ok || le16(b, size, opt, ok) != 0x10B) return false;
    const uint32_t imageBase = le32(b, size, opt + 28, ok);
    const uint32_t exportRva = le32(b, size, opt + 96, ok);
    const size_t table = opt + optionalSize;
    if (!ok || !exportRva) return false;
    // A relative address to a file offset, through the section table.
    auto offset = [&](uint32_t rva, size_t& at) {
        for (uint32_t i = 0; i < sections; ++i) {
            const size_t s = table + 40 * size_t(i);
            const uint32_t va = le32(b, size, s + 12, ok), rawSize = le32(b, size, s + 16, ok),
                           raw = le32(b, size, s + 20, ok);
            if (!ok) return false;
            if (rva >= va && rva - va < rawSize) {
                at = size_t(raw) + (rva - va);
                return at < size;
            }
        }
        return false;
    };
    size_t dir = 0;
    if (!offset(exportRva, dir)) return false;
    const uint32_t names = le32(b, size, dir + 24, ok), functionsRva = le32(b, size, dir + 28, ok),
                   namesRva = le32(b, size, dir + 32, ok), ordinalsRva = le32(b, size, dir + 36, ok);
    size_t functions = 0, nameTable = 0, ordinals = 0;
    if (!ok || !offset(functionsRva, functions) || !offset(namesRva, nameTable) || !offset(ordinalsRva, ordinals))
        return false;
    uint32_t linkageRva = 0;
    for (uint32_t i = 0; i < names && i < 4096 && !linkageRva; ++i) {
        size_t name = 0;
        if (!offset(le32(b, size, nameTable + 4 * size_t(i), ok), name) || !ok) return false;
        const char* want = "Linkage";
        size_t k = 0;
        while (want[k] && name + k < size && b[name + k] == uint8_t(want[k])) ++k;
        if (want[k] || name + k >= size || b[name + k]) continue;
        const uint16_t ordinal = le16(b, size, ordinals + 2 * size_t(i), ok);
        linkageRva = le32(b, size, functions + 4 * size_t(ordinal), ok);
        if (!ok) return false;
    }
    size_t linkage = 0, header = 0, name = 0;
    if (!linkageRva || !offset(linkageRva, linkage)) return false;
    const uint32_t headerVa = le32(b, size, linkage + layout::linkage::gauges, ok);
    if (!ok || headerVa < imageBase || !offset(headerVa - imageBase, header)) return false;
    const uint32_t nameVa = le32(b, size, header + layout::gaugeHeader::gaugeName, ok);
    if (!ok || nameVa < imageBase || !offset(nameVa - imageBase, name)) return false;
    size_t n = 0;
    for (; n + 1 < capacity && name + n < size && b[name + n]; ++n) out[n] = char(b[name + n]);
    out[n] = 0;
    return name + n < size && !b[name + n];
}

}  // namespace panel
