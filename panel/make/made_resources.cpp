/*
 * Builds a Windows resource section in one allocation: a three-level directory tree (type, number,
 * language), then data entries, then the resource bytes. The version block is composed first,
 * because its length is needed to size the section. Bitmaps and version block are then gathered in
 * one list, and a sizing pass over it fixes the offsets that the writing loop follows. List order
 * decides a resource's place in the section, so the list must be final before any offset is worked
 * out.
 */
#include "panel/make/made_resources.h"

#include "panel/basics/memory.h"

namespace panel::gaugekit {

namespace {

constexpr uint32_t kBitmapType = 2, kVersionType = 16, kVersionNumber = 1, kLanguage = 0x0409;
// Set in an entry's offset, this bit says that the offset leads to another directory and not to a
// data entry.
constexpr uint32_t kSubdirectory = 0x80000000u;
constexpr size_t kDirectory = 16, kEntry = 8, kDataEntry = 16;
// The background, every picture an element can have, and the version block.
constexpr size_t kMaxResources = 1 + K::kMaxElements * K::kMaxPictures + 1;

// A version block as VS_VERSIONINFO lays it out: each block its length, its
// value's length, its type, a UTF-16 key, then its value and children, each
// starting on four bytes.
class VersionBlock {
public:
    static constexpr size_t kCapacity = 2048;
    uint8_t bytes[kCapacity] = {};
    size_t length = 0;

    // Writes a zero length that end() fills in once the children are written; the returned offset
    // must be handed to it.
    size_t begin(const char* key, uint16_t valueLength, uint16_t type) {
        align();
        const size_t at = length;
        u16(0);
        u16(valueLength);
        u16(type);
        wide(key);
        align();
        return at;
    }
    // Padding after a block is left out of its own length but falls inside its parent's.
    // FileVersion has 6 bytes of header and 24 of key, padded to 32, then 22 of value: its length
    // is 54, and the next block starts at 56.
    void end(size_t at) {
        bytes[at] = uint8_t(length - at);
        bytes[at + 1] = uint8_t((length - at) >> 8);
    }
    // A value that no longer fits is dropped whole and the length stays as it was.
    void u16(uint16_t v) {
        if (length + 2 > kCapacity) return;
        bytes[length++] = uint8_t(v);
        bytes[length++] = uint8_t(v >> 8);
    }
    void u32(uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void wide(const char* s, size_t n) {
        // Through uint8_t, so that a byte above 127 becomes 0x0080 to 0x00FF and is not
        // sign-extended.
        for (size_t i = 0; i < n; ++i) u16(uint8_t(s[i]));
        u16(0);
    }
    void wide(const char* s) { wide(s, lengthOf(s)); }
    void align() {
        while (length % 4 && length < kCapacity) bytes[length++] = 0;
    }
    // A text value's length counts UTF-16 units with the ending zero, not bytes: "1, 0, 0, 1"
    // gives 11.
    void text(const char* key, const char* value, size_t n) {
        const size_t at = begin(key, uint16_t(n + 1), 1);
        wide(value, n);
        end(at);
    }
};

void versionOf(const GaugeDescription& d, const char* moduleName, VersionBlock& v) {
    // 52 is the size in bytes of the 13 words that follow; binary values are counted in bytes.
    const size_t root = v.begin("VS_VERSION_INFO", 52, 0);
    const uint32_t fixed[13] = {0xFEEF04BD, 0x00010000, 0x00010000, 0x00000001, 0x00010000, 0x00000001, 0x3F,
                                0,          0x40004,    2,          0,          0,          0};
    for (uint32_t w : fixed) v.u32(w);
    const size_t strings = v.begin("StringFileInfo", 0, 1);
    // The key is the language and code page in hex, and must agree with the Translation pair
    // below, by which readers look up the strings.
    const size_t table = v.begin("040904b0", 0, 1);
    static const char kDescription[] = "Flight Simulator 98 gauge made from pictures";
    static const char kVersion[] = "1, 0, 0, 1";
    v.text("FileDescription", kDescription, sizeof kDescription - 1);
    v.text("FileVersion", kVersion, sizeof kVersion - 1);
    v.text("InternalName", d.name.p, d.name.n);
    v.text("OriginalFilename", moduleName, lengthOf(moduleName));
    v.text("ProductName", d.name.p, d.name.n);
    v.text("ProductVersion", kVersion, sizeof kVersion - 1);
    v.end(table);
    v.end(strings);
    const size_t vars = v.begin("VarFileInfo", 0, 1);
    const size_t translation = v.begin("Translation", 4, 0);
    v.u16(uint16_t(kLanguage));
    v.u16(0x04B0);
    v.end(translation);
    v.end(vars);
    v.end(root);
}

// Borrows its bytes: the pictures and the version block must live until they are copied into the
// section.
struct Resource {
    uint32_t type = 0, id = 0;
    const uint8_t* bytes = nullptr;
    size_t length = 0;
};

void put(uint8_t* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Writes only the count of numbered entries; the rest of the header keeps what the array held, so
// it must start zeroed.
void directory(uint8_t* b, size_t at, uint16_t entries) {
    b[at + 14] = uint8_t(entries);
    b[at + 15] = uint8_t(entries >> 8);
}

}  // namespace

bool buildResources(const GaugeDescription& d, const GaugePictures& p, const char* moduleName, uint32_t rva,
                    ResourceSection& out) {
    Owned<VersionBlock> version(make<VersionBlock>());
    if (!version) return false;
    versionOf(d, moduleName, *version);

    // Bitmaps by number, then the version block; on the heap, as gaugehost's
    // stack has no probes for a frame of more than a page.
    OwnedArray<Resource> list(makeArray<Resource>(kMaxResources));
    if (!list.get()) return false;
    Resource* all = list.get();
    size_t n = 0;
    all[n++] = {kBitmapType, d.backgroundResource, p.background.bytes, p.background.length};
    for (uint32_t i = 0; i < d.elementCount; ++i)
        for (uint32_t k = 0; k < d.elements[i].pictureCount; ++k)
            all[n++] = {kBitmapType, d.elements[i].resource + layout::icon::pictureStep * k, p.elements[i][k].bytes,
                        p.elements[i][k].length};
    // Windows expects numbered entries in ascending order, and the numbers of different elements
    // may interleave. The version block is added after the sort, so it stays last.
    for (size_t i = 1; i < n; ++i)
        for (size_t j = i; j > 0 && all[j - 1].id > all[j].id; --j) {
            const Resource t = all[j];
            all[j] = all[j - 1];
            all[j - 1] = t;
        }
    const size_t bitmaps = n;
    all[n++] = {kVersionType, kVersionNumber, version->bytes, version->length};

    // With three bitmaps: the bitmap directory is at 32, the version directory at 72, languages at
    // 96, data entries at 192 and the first data at 256.
    const size_t typeDirs = kDirectory + 2 * kEntry;
    const size_t bitmapDir = typeDirs, versionDir = bitmapDir + kDirectory + bitmaps * kEntry;
    const size_t languages = versionDir + kDirectory + kEntry;
    const size_t dataEntries = languages + n * (kDirectory + kEntry);
    size_t data = dataEntries + n * kDataEntry;
    size_t total = data;
    // Must round exactly as the writing loop does, or the copies would run past the allocation.
    for (size_t i = 0; i < n; ++i) total = ((total + 7) & ~size_t(7)) + all[i].length;

    out.bytes = makeArray<uint8_t>(total);
    if (!out.bytes) return false;
    out.length = total;
    uint8_t* b = out.bytes;
    directory(b, 0, 2);
    put(b, kDirectory, kBitmapType);
    put(b, kDirectory + 4, kSubdirectory | uint32_t(bitmapDir));
    put(b, kDirectory + kEntry, kVersionType);
    put(b, kDirectory + kEntry + 4, kSubdirectory | uint32_t(versionDir));
    directory(b, bitmapDir, uint16_t(bitmaps));
    directory(b, versionDir, 1);
    for (size_t i = 0; i < n; ++i) {
        const size_t idEntry = i < bitmaps ? bitmapDir + kDirectory + i * kEntry : versionDir + kDirectory;
        const size_t language = languages + i * (kDirectory + kEntry);
        const size_t dataEntry = dataEntries + i * kDataEntry;
        put(b, idEntry, all[i].id);
        put(b, idEntry + 4, kSubdirectory | uint32_t(language));
        directory(b, language, 1);
        put(b, language + kDirectory, kLanguage);
        put(b, language + kDirectory + 4, uint32_t(dataEntry));
        data = (data + 7) & ~size_t(7);
        // Directory offsets count from the section's start, but this one is relative to the image,
        // hence the added rva.
        put(b, dataEntry, rva + uint32_t(data));
        put(b, dataEntry + 4, uint32_t(all[i].length));
        for (size_t k = 0; k < all[i].length; ++k) b[data + k] = all[i].bytes[k];
        data += all[i].length;
    }
    return true;
}

}  // namespace panel::gaugekit
