// A gauge library read as a file, never loaded: its PE headers, sections,
// exports and resources, each read bounded by the file's bytes. Private to
// panel/: the gauge-name reader and the still-picture reader share it, so
// both hosts find a library's records the same way without running it.
// Freestanding: no allocation, no library.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace panel::pe {

// Little-endian words at a file offset; `ok` turns false when they do not
// fit the file (and stays false).
uint32_t le32(const uint8_t* b, size_t size, size_t at, bool& ok);
uint16_t le16(const uint8_t* b, size_t size, size_t at, bool& ok);

constexpr uint32_t kExportDirectory = 0, kResourceDirectory = 2;
constexpr uint32_t kResourceTypeBitmap = 2;

enum class Found { Yes, Absent, Damaged };

struct Library {
    const uint8_t* b = nullptr;
    size_t size = 0;
    uint32_t imageBase = 0;
    uint16_t sections = 0;
    size_t opt = 0, table = 0;  // file offsets of the optional header and the section table

    // The MZ and PE signatures and a 32-bit optional header; false for anything else.
    bool open(const uint8_t* bytes, size_t byteCount);

    // A data directory's relative address (0: the library has none).
    uint32_t directory(uint32_t index, bool& ok) const;

    // The file offset of a relative address that lies in a section's raw
    // data, by the first section that holds it.
    bool offset(uint32_t rva, size_t& at, bool& ok) const;

    // The relative address of the export `name` (a nonzero one: an entry of
    // address 0 is passed over, as if the name were not there).
    Found exportRva(const char* name, uint32_t& rva) const;

    // The bytes the loader would map at `rva`: a section's raw data, then
    // zeros up to its virtual size. False outside every section or where the
    // raw data would lie past the end of the file.
    bool imageByte(uint32_t rva, uint8_t& v) const;
    bool imageWord(uint32_t rva, uint32_t& v) const;
    bool imageBytes(uint32_t rva, uint8_t* out, uint32_t n) const;

    // `n` bytes from `rva` that lie wholly in one section's raw data, as one
    // run of the file: where a picture's pixels are read in place.
    bool fileSpan(uint32_t rva, uint32_t n, size_t& at) const;

    // The first language's data of resource (type, id): its relative
    // address and size. Directories must lie in the file.
    Found resource(uint32_t type, uint32_t id, uint32_t& rva, uint32_t& bytes) const;
};

}  // namespace panel::pe
