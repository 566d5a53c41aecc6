/*
 * Finds records in a 32-bit Windows library from its raw bytes. open() checks the signatures and
 * notes where the headers and the section table lie; the other Library methods read through those
 * fields, so it must succeed first. Addresses inside the library are relative to its load address,
 * and a walk of the section table turns one into a file offset. offset() and fileSpan() accept raw
 * data alone, while the image readers also give the zeros mapped after it. exportRva() and
 * resource() tell a missing record from a damaged one.
 */
#include "panel/still/pe_bytes.h"

namespace panel::pe {

uint32_t le32(const uint8_t* b, size_t size, size_t at, bool& ok) {
    // Testing the position first keeps size - at from wrapping. With size 10, at 6 passes and at 7
    // fails, 3 bytes being left. A good read leaves ok alone, so a caller can make several reads
    // and test it once.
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

namespace {

// A name of the export table against `want`, both ending in a null inside the file.
bool sameName(const uint8_t* b, size_t size, size_t at, const char* want) {
    // "Linkage" against "Linkage2" stops at k = 7 with want used up, but the file's byte there is
    // not null, so the names differ.
    size_t k = 0;
    while (want[k] && at + k < size && b[at + k] == uint8_t(want[k])) ++k;
    return !want[k] && at + k < size && !b[at + k];
}

// A section's entry: where it is mapped, how far, and its raw data.
struct Section {
    uint32_t va = 0, extent = 0, rawSize = 0, raw = 0;
};

bool sectionAt(const Library& l, uint32_t i, Section& s) {
    bool ok = true;
    const size_t at = l.table + 40 * size_t(i);
    const uint32_t virtualSize = le32(l.b, l.size, at + 8, ok);
    s.va = le32(l.b, l.size, at + 12, ok);
    s.rawSize = le32(l.b, l.size, at + 16, ok);
    s.raw = le32(l.b, l.size, at + 20, ok);
    // A section spans at least its raw data, as the loader maps it.
    s.extent = virtualSize > s.rawSize ? virtualSize : s.rawSize;
    return ok;
}

}  // namespace

bool Library::open(const uint8_t* bytes, size_t byteCount) {
    b = bytes;
    size = byteCount;
    bool ok = true;
    if (size < 64 || b[0] != 'M' || b[1] != 'Z') return false;
    const uint32_t pe = le32(b, size, 0x3C, ok);
    if (!ok || le32(b, size, pe, ok) != 0x00004550 || !ok) return false;
    sections = le16(b, size, pe + 6, ok);
    const uint16_t optionalSize = le16(b, size, pe + 20, ok);
    // The signature takes 4 bytes and the file header 20. The section table follows the optional
    // header at the length the file states, not at a fixed place.
    opt = size_t(pe) + 24;
    if (!ok || le16(b, size, opt, ok) != 0x10B) return false;
    imageBase = le32(b, size, opt + 28, ok);
    table = opt + optionalSize;
    return ok;
}

// Entries are 8 bytes with the address first, so index 2 is read at opt + 112.
uint32_t Library::directory(uint32_t index, bool& ok) const { return le32(b, size, opt + 96 + 8 * index, ok); }

bool Library::offset(uint32_t rva, size_t& at, bool& ok) const {
    for (uint32_t i = 0; i < sections; ++i) {
        const size_t s = table + 40 * size_t(i);
        const uint32_t va = le32(b, size, s + 12, ok), rawSize = le32(b, size, s + 16, ok),
                       raw = le32(b, size, s + 20, ok);
        if (!ok) return false;
        // With va 0x1000 and raw 0x400, rva 0x1010 gives offset 0x410. The first comparison keeps
        // rva - va from wrapping.
        if (rva >= va && rva - va < rawSize) {
            at = size_t(raw) + (rva - va);
            return at < size;
        }
    }
    return false;
}

Found Library::exportRva(const char* name, uint32_t& rva) const {
    bool ok = true;
    rva = 0;
    const uint32_t exportDir = directory(kExportDirectory, ok);
    if (!ok) return Found::Damaged;
    if (!exportDir) return Found::Absent;
    size_t dir = 0;
    if (!offset(exportDir, dir, ok)) return Found::Damaged;
    const uint32_t names = le32(b, size, dir + 24, ok), functionsRva = le32(b, size, dir + 28, ok),
                   namesRva = le32(b, size, dir + 32, ok), ordinalsRva = le32(b, size, dir + 36, ok);
    size_t functions = 0, nameTable = 0, ordinals = 0;
    // Only the start of each table is mapped through the sections; its entries are then stepped
    // through in the file, each read bounded by the file's size.
    if (!ok || !offset(functionsRva, functions, ok) || !offset(namesRva, nameTable, ok) ||
        !offset(ordinalsRva, ordinals, ok))
        return Found::Damaged;
    // A gauge exports two names; thousands are damage, not exports.
    for (uint32_t i = 0; i < names && i < 4096 && !rva; ++i) {
        size_t at = 0;
        if (!offset(le32(b, size, nameTable + 4 * size_t(i), ok), at, ok) || !ok) return Found::Damaged;
        if (!sameName(b, size, at, name)) continue;
        // The name's position picks a 2-byte ordinal, and that ordinal, not the position, picks
        // the 4-byte function address: name 1 with ordinal 0 takes functions[0].
        const uint16_t ordinal = le16(b, size, ordinals + 2 * size_t(i), ok);
        rva = le32(b, size, functions + 4 * size_t(ordinal), ok);
        if (!ok) return Found::Damaged;
    }
    return rva ? Found::Yes : Found::Absent;
}

bool Library::imageByte(uint32_t rva, uint8_t& v) const {
    for (uint32_t i = 0; i < sections; ++i) {
        Section s;
        if (!sectionAt(*this, i, s)) return false;
        if (rva < s.va || rva - s.va >= s.extent) continue;
        const uint32_t into = rva - s.va;
        if (into >= s.rawSize) {
            v = 0;  // the zeros the loader maps past the raw data
            return true;
        }
        // The sum is 64-bit because raw comes from the file and could carry it past 32 bits.
        const uint64_t at = uint64_t(s.raw) + into;
        if (at >= size) return false;
        v = b[size_t(at)];
        return true;
    }
    return false;
}

bool Library::imageBytes(uint32_t rva, uint8_t* out, uint32_t n) const {
    // A range may end exactly at 4 GiB: 0xFFFFFFFC with n = 4 passes, n = 5 fails. Each byte is
    // looked up alone, so a range may cross sections; on failure, out may be partly written.
    if (uint64_t(rva) + n > 0x100000000ull) return false;
    for (uint32_t k = 0; k < n; ++k)
        if (!imageByte(rva + k, out[k])) return false;
    return true;
}

bool Library::imageWord(uint32_t rva, uint32_t& v) const {
    uint8_t w[4];
    if (!imageBytes(rva, w, 4)) return false;
    v = uint32_t(w[0]) | uint32_t(w[1]) << 8 | uint32_t(w[2]) << 16 | uint32_t(w[3]) << 24;
    return true;
}

bool Library::fileSpan(uint32_t rva, uint32_t n, size_t& at) const {
    for (uint32_t i = 0; i < sections; ++i) {
        Section s;
        if (!sectionAt(*this, i, s)) return false;
        if (rva < s.va || rva - s.va >= s.extent) continue;
        // With rawSize 0x200, 8 bytes from 0x1F8 end at 0x200 and pass; 16 would reach the mapped
        // zeros, which have no place in the file, and fail.
        const uint64_t into = rva - s.va, end = into + n, fileEnd = uint64_t(s.raw) + end;
        if (end > s.rawSize || fileEnd > size) return false;
        at = size_t(s.raw) + size_t(into);
        return true;
    }
    return false;
}

Found Library::resource(uint32_t type, uint32_t id, uint32_t& rva, uint32_t& bytes) const {
    bool ok = true;
    const uint32_t base = directory(kResourceDirectory, ok);
    if (!ok) return Found::Damaged;
    if (!base) return Found::Absent;
    // An id entry's name field is the id itself; one with the high bit set names a string.
    if ((type | id) & 0x80000000u) return Found::Absent;
    uint32_t dir = base;
    for (int level = 0; level < 3; ++level) {
        size_t at = 0;
        if (!fileSpan(dir, 16, at)) return Found::Damaged;
        const uint32_t named = le16(b, size, at + 12, ok), ids = le16(b, size, at + 14, ok);
        size_t entries = 0;
        if (!fileSpan(dir + 16, 8 * (named + ids), entries)) return Found::Damaged;
        bool found = false;
        uint32_t target = 0;
        if (level == 2) {
            // The first language the library holds, as the bench's reader takes it.
            if (named + ids == 0) return Found::Absent;
            target = le32(b, size, entries + 4, ok);
            found = true;
        } else {
            const uint32_t want = level == 0 ? type : id;
            // Entries with string names come first, so the search for an id starts after them.
            for (uint32_t i = named; i < named + ids && !found; ++i)
                if (le32(b, size, entries + 8 * size_t(i), ok) == want) {
                    target = le32(b, size, entries + 8 * size_t(i) + 4, ok);
                    found = true;
                }
            if (!found) return Found::Absent;
        }
        // Types and ids lead to directories, languages to the data entry.
        const bool subdirectory = target & 0x80000000u;
        if (!ok || subdirectory != (level < 2)) return Found::Damaged;
        // Directory offsets count from the start of the resource data, not from the current
        // directory: target 0x80000018 leads to base + 0x18.
        const uint64_t next = uint64_t(base) + (target & 0x7FFFFFFFu);
        if (next > 0xFFFFFFFFull) return Found::Damaged;
        dir = uint32_t(next);
    }
    size_t data = 0;
    if (!fileSpan(dir, 16, data)) return Found::Damaged;
    // Unlike those offsets, this address is relative to the library itself. The data it points to
    // is not checked here, so the caller must bound it.
    rva = le32(b, size, data, ok);
    bytes = le32(b, size, data + 4, ok);
    return ok ? Found::Yes : Found::Damaged;
}

}  // namespace panel::pe
