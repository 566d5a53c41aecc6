/*
 * Follows the Linkage export through two stored pointers to the text of a gauge's name, with each
 * address turned into a file offset before it is read.
 */
#include "panel/gauge_name.h"

#include "frame/record_layout.h"
#include "panel/pe_bytes.h"

namespace panel {

bool gaugeNameInFile(const uint8_t* b, size_t size, char* out, size_t capacity) {
    pe::Library library;
    uint32_t linkageRva = 0;
    if (!capacity || !library.open(b, size) || library.exportRva("Linkage", linkageRva) != pe::Found::Yes) return false;
    bool ok = true;
    const uint32_t imageBase = library.imageBase;
    size_t linkage = 0, header = 0, name = 0;
    if (!library.offset(linkageRva, linkage, ok)) return false;
    const uint32_t headerVa = pe::le32(b, size, linkage + layout::linkage::gauges, ok);
    // The stored pointers are virtual addresses, so the image base comes off first; one below the
    // base would wrap round as unsigned.
    if (!ok || headerVa < imageBase || !library.offset(headerVa - imageBase, header, ok)) return false;
    const uint32_t nameVa = pe::le32(b, size, header + layout::gaugeHeader::gaugeName, ok);
    if (!ok || nameVa < imageBase || !library.offset(nameVa - imageBase, name, ok)) return false;
    size_t n = 0;
    for (; n + 1 < capacity && name + n < size && b[name + n]; ++n) out[n] = char(b[name + n]);
    out[n] = 0;
    // A name cut short by capacity or by the file's end is refused, though out then holds the part
    // copied.
    return name + n < size && !b[name + n];
}

}  // namespace panel
