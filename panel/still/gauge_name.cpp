#include "panel/still/gauge_name.h"

#include "frame/record_layout.h"
#include "panel/still/pe_bytes.h"

namespace panel {

namespace {

enum class Entry { Named, End, Unreadable };

// The name of the list's gauge `index`: the list entry as the loader maps it
// (zeros past a section's raw data end the list), the header and its name in
// the file's raw bytes, the name ending in a null within `capacity`.
Entry nameAt(const pe::Library& library, uint32_t linkageRva, int index, char* out, size_t capacity) {
    const uint8_t* b = library.b;
    const size_t size = library.size;
    const uint32_t imageBase = library.imageBase;
    uint32_t headerVa = 0;
    const uint64_t entry = uint64_t(linkageRva) + layout::linkage::gauges + 4 * uint64_t(index);
    if (entry > 0xFFFFFFFCull || !library.imageWord(uint32_t(entry), headerVa))
        return Entry::Unreadable;
    if (!headerVa) return Entry::End;
    bool ok = true;
    size_t header = 0, name = 0;
    if (headerVa < imageBase || !library.offset(headerVa - imageBase, header, ok)) return Entry::Unreadable;
    const uint32_t nameVa = pe::le32(b, size, header + layout::gaugeHeader::gaugeName, ok);
    if (!ok || nameVa < imageBase || !library.offset(nameVa - imageBase, name, ok)) return Entry::Unreadable;
    size_t n = 0;
    for (; n + 1 < capacity && name + n < size && b[name + n]; ++n) out[n] = char(b[name + n]);
    out[n] = 0;
    return name + n < size && !b[name + n] ? Entry::Named : Entry::Unreadable;
}

bool linkageOf(const uint8_t* b, size_t size, pe::Library& library, uint32_t& linkageRva) {
    return library.open(b, size) && library.exportRva("Linkage", linkageRva) == pe::Found::Yes;
}

}  // namespace

bool gaugeNamesInFile(const uint8_t* b, size_t size, GaugeNames& names) {
    names = GaugeNames{};
    pe::Library library;
    uint32_t linkageRva = 0;
    if (!linkageOf(b, size, library, linkageRva)) return false;
    for (int i = 0; i < GaugeNames::kMax; ++i) {
        const Entry e = nameAt(library, linkageRva, i, names.at[i], kGaugeNameChars);
        if (e == Entry::End) return i > 0;
        if (e == Entry::Unreadable) {
            names.at[i][0] = 0;
            names.more = i > 0;
            return i > 0;
        }
        names.count = i + 1;
    }
    // Past the bound: whether the list goes on.
    char past[kGaugeNameChars];
    names.more = nameAt(library, linkageRva, GaugeNames::kMax, past, sizeof past) != Entry::End;
    return true;
}

bool gaugeNameInFile(const uint8_t* b, size_t size, char* out, size_t capacity) {
    pe::Library library;
    uint32_t linkageRva = 0;
    if (!capacity || !linkageOf(b, size, library, linkageRva)) return false;
    return nameAt(library, linkageRva, 0, out, capacity) == Entry::Named;
}

}  // namespace panel
