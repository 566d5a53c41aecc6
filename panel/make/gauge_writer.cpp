/*
 * Makes a gauge library by patching a ready 32-bit template with what a description says; nothing
 * is compiled or linked. A caller judges the pictures with judgePicture and the areas with
 * checkAgainstPictures, then hands the results to writeGauge. That finds the template's records,
 * has the resource section built, and copies both into one new buffer. The fill functions then
 * edit the copy through Made, which also notes the pointer words they zero. dropRelocations works
 * from those notes, so it follows the filling, and the headers and the checksum come last.
 */
#include "panel/make/gauge_writer.h"

#include "panel/basics/bitmap_header.h"
#include "panel/basics/memory.h"
#include "panel/make/made_resources.h"
#include "panel/still/pe_bytes.h"

namespace panel::gaugekit {

namespace {

namespace L = layout;
namespace A = K::action;

// Writes the low byte first whatever the machine's own order: 0x11223344 becomes 44 33 22 11. It
// checks no bounds, so the caller must know that four bytes fit at `at`.
void put32(uint8_t* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The header fields the writer changes, by the format's names.
namespace pe32 {
// Counted from the PE signature: 4 bytes of signature and 20 of file header put the optional
// header at 24.
constexpr size_t NumberOfSections = 6, SizeOfOptionalHeader = 20, optional = 24;
// Counted from the start of the optional header, in its 32-bit form; the 64-bit form has its data
// directory elsewhere.
constexpr size_t SizeOfInitializedData = 8, SectionAlignment = 32, FileAlignment = 36, SizeOfImage = 56,
                 SizeOfHeaders = 60, CheckSum = 64, DataDirectory = 96;
// Indexes into the data directory, whose entries are 8 bytes, an address and then a size. The
// resources' entry is thus at 96 + 8 * 2 = 112 in the optional header.
constexpr uint32_t kExports = 0, kResources = 2, kRelocations = 5;
constexpr size_t exportName = 12;  // IMAGE_EXPORT_DIRECTORY.Name
constexpr uint32_t kResourceSection = 0x40000040;  // initialized data, readable
}  // namespace pe32

// `a` must not be 0, and v + a - 1 must fit 32 bits. With v = 0x1234 and a = 0x200 the sum 0x1433
// holds ten whole units, giving 0x1400; a multiple of `a` stays as it is.
uint32_t alignUp(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

// The made library being filled: the template's bytes, the records' place,
// and the pointer words zeroed, whose relocations must go too.
struct Made {
    // Borrowed: writeGauge allocates the buffer and releases it on failure.
    uint8_t* b;
    size_t size;
    // The same place as recordRva, counted in the file and not in the loaded image. Writes use
    // this one; relocations speak in relative addresses and are matched through the other.
    size_t records;      // file offset of KitRecords
    uint32_t recordRva;  // its relative address
    // Relative addresses, so that dropRelocations can compare them directly with the addresses its
    // entries name.
    uint32_t cleared[64];
    int clearedCount = 0;

    // `off` counts from the start of the records, as the K:: offsets do.
    void word(uint32_t off, uint32_t v) { put32(b, records + off, v); }
    // Zeroing the word is half the work. If its relocation stayed, a library loaded 0x10000 away
    // from its preferred base would find 0x10000 here in place of null.
    void clearPointer(uint32_t off) {
        word(off, 0);
        if (clearedCount < 64) cleared[clearedCount++] = recordRva + off;
    }
};

// Writes the words a description decides; whatever is not written or cleared here keeps the
// template's value, including the pointers that link the slot to the rest of the library.
void fillElement(Made& m, const GaugeDescription& d, uint32_t i) {
    const ElementDescription& e = d.elements[i];
    const uint32_t at = K::slots + i * K::kSlotSize;
    using Kd = ElementDescription::Kind;
    m.word(at + L::element::elementKind, e.kind == Kd::Still    ? L::element::kindStaticImage
                                         : e.kind == Kd::Slider ? L::element::kindSlider
                                                                : L::element::kindIcon);
    m.word(at + L::element::resourceId, e.resource);
    // A negative position goes in as two's complement, so -1 is stored as 0xFFFFFFFF.
    m.word(at + L::element::positionX, uint32_t(e.x));
    m.word(at + L::element::positionY, uint32_t(e.y));
    m.word(at + L::element::drawFlags, e.drawFlags);
    // With failures=yes the template's own pointer is left standing, and its relocation with it.
    if (!e.failures) m.clearPointer(at + L::element::failureList);
    if (e.kind != Kd::Icon) m.clearPointer(at + K::slot::horizontalCallback);
    if (e.kind == Kd::Slider) {
        const bool alongX = e.axis == A::axisX;
        // The binding and the scale must be of the same axis; the other axis's words are left as
        // the template has them.
        m.word(at + (alongX ? L::slider::horizontalVar : L::slider::verticalVar) + L::varBinding::token, e.token);
        uint64_t bits = 0;
        // Takes the float64's bits unchanged, to be stored low half first. A scale of 0.5 is
        // 0x3FE0000000000000, so the words are 0 and then 0x3FE00000.
        __builtin_memcpy(&bits, &e.scale, sizeof bits);
        const uint32_t scale = alongX ? L::slider::horizontalScale : L::slider::verticalScale;
        m.word(at + scale, uint32_t(bits));
        m.word(at + scale + 4, uint32_t(bits >> 32));
    } else if (e.kind == Kd::Icon) {
        m.word(at + L::icon::valueVar + L::varBinding::token, e.token);
        m.word(at + L::icon::pictureCount, e.pictureCount);
        // The ranges lie outside the slot, in a table indexed by the element's number and not by a
        // count of icons: an icon that is element 3 uses entry 3 even if elements 0 to 2 are
        // stills.
        const uint32_t r = K::iconRanges + i * K::ranges::size;
        // A count of 0 stands for an icon without ranges, whose value is itself the picture
        // number.
        m.word(r + K::ranges::count, e.rangeCount);
        for (uint32_t k = 0; k < e.rangeCount; ++k) {
            m.word(r + K::ranges::first + k * K::ranges::rangeSize, uint32_t(e.ranges[k].lo));
            m.word(r + K::ranges::first + k * K::ranges::rangeSize + 4, uint32_t(e.ranges[k].hi));
        }
    }
}

// Where the host keeps a variable's value for the handlers: the binding of
// the first element that shows it.
bool bindingOf(const GaugeDescription& d, uint32_t token, uint32_t& offset) {
    for (uint32_t i = 0; i < d.elementCount; ++i) {
        const ElementDescription& e = d.elements[i];
        // A still shows no variable and its token stays at a default of 0, so it is passed over
        // before tokens are compared.
        if (e.kind == ElementDescription::Kind::Still || e.token != token) continue;
        const uint32_t var = e.kind == ElementDescription::Kind::Icon ? L::icon::valueVar
                             : e.axis == A::axisX                    ? L::slider::horizontalVar
                                                                      : L::slider::verticalVar;
        // An offset from the start of the records, not an address, so it needs no relocation.
        offset = K::slots + i * K::kSlotSize + var + L::varBinding::currentValue;
        return true;
    }
    // `offset` is left untouched, so the caller's starting value stands.
    return false;
}

// Rewrites the whole fixed-size table, so nothing of the template's boxes remains. Two areas give:
// entry 0 group begin, 1 and 2 the areas, 3 group end, 4 end of table, and end-of-table entries
// from 5 on. The table must have room for areaCount + 3 entries.
void fillTable(Made& m, const GaugeDescription& d) {
    auto entry = [&](uint32_t n, uint32_t kind, const AreaDescription* a, int32_t cursor, uint32_t text) {
        const uint32_t at = K::table + n * L::mouseArea::size;
        m.word(at + L::mouseArea::kind, kind);
        m.word(at + L::mouseArea::boxX, a ? uint32_t(a->x) : 0);
        m.word(at + L::mouseArea::boxY, a ? uint32_t(a->y) : 0);
        m.word(at + L::mouseArea::boxWidth, a ? uint32_t(a->width) : 0);
        m.word(at + L::mouseArea::boxHeight, a ? uint32_t(a->height) : 0);
        m.word(at + L::mouseArea::cursor, uint32_t(cursor));
        m.word(at + L::mouseArea::textId, text);
        m.word(at + L::mouseArea::eventMask, a ? a->eventMask : 0);
        // The area's command is not put here; it goes into the action record below.
        m.word(at + L::mouseArea::eventId, 0);
        // Entries 1 to kMaxAreas hold the handlers; one that is no area keeps none.
        if (!a && n >= 1 && n <= K::kMaxAreas) m.clearPointer(at + L::mouseArea::handler);
    };
    entry(0, L::mouseArea::kindGroupBegin, nullptr, -1, d.groupText);
    for (uint32_t i = 0; i < d.areaCount; ++i) entry(i + 1, L::mouseArea::kindArea, &d.areas[i], d.areas[i].cursor, d.areas[i].textId);
    entry(d.areaCount + 1, L::mouseArea::kindGroupEnd, nullptr, -1, 0);
    entry(d.areaCount + 2, L::mouseArea::kindEndOfTable, nullptr, -1, 0);
    for (uint32_t n = d.areaCount + 3; n < K::kTableEntries; ++n) entry(n, L::mouseArea::kindEndOfTable, nullptr, 0, 0);

    for (uint32_t i = 0; i < d.areaCount; ++i) {
        const AreaDescription& a = d.areas[i];
        // Action i belongs to table entry i + 1, because the group's opening takes entry 0.
        const uint32_t at = K::actions + i * A::size;
        uint32_t binding = 0;
        // A token that no element shows leaves the binding 0.
        if (a.action == A::kindStep) bindingOf(d, a.token, binding);
        // The order is the layout: word k lands at byte 4 * k of the action, so `binding`, the
        // eleventh, is at byte 40. Moving, adding or dropping one shifts all those after it and
        // must be matched in the K::action offsets.
        const uint32_t words[] = {a.action,           a.eventId,         uint32_t(a.value),   a.axis,
                                  uint32_t(a.from),   uint32_t(a.to),    uint32_t(a.over),    uint32_t(a.minimum),
                                  uint32_t(a.maximum), a.limited ? 1u : 0u, binding,          a.answerKind,
                                  uint32_t(a.answer)};
        for (uint32_t k = 0; k < sizeof words / sizeof *words; ++k) m.word(at + 4 * k, words[k]);
    }
}

void fillRecords(Made& m, const GaugeDescription& d, const char* moduleName) {
    m.word(K::header + L::gaugeHeader::defaultSize, d.defaultSize);
    // The name is a slice with a length and no closing zero; the bytes after it are zeroed to wipe
    // the template's text.
    for (uint32_t i = 0; i < K::kNameChars; ++i) m.b[m.records + K::name + i] = i < d.name.n ? uint8_t(d.name.p[i]) : 0;
    const size_t moduleLength = lengthOf(moduleName);
    // The last byte is kept zero and a longer name is cut, because the export directory will point
    // at this text, which is read up to its zero.
    for (uint32_t i = 0; i < K::kModuleChars; ++i)
        m.b[m.records + K::moduleName + i] = i < moduleLength && i + 1 < K::kModuleChars ? uint8_t(moduleName[i]) : 0;

    m.word(K::background + L::element::elementKind, L::element::kindStaticImage);
    m.word(K::background + L::element::resourceId, d.backgroundResource);
    m.word(K::background + L::element::drawFlags, d.backgroundFlags);
    if (!d.backgroundFailures) m.clearPointer(K::background + L::element::failureList);
    // Without elements the background must lead to no list of children.
    if (!d.elementCount) m.clearPointer(K::background + L::element::nextList);
    for (uint32_t i = 0; i < d.elementCount; ++i) fillElement(m, d, i);
    // With three elements, words 0 to 2 keep the template's pointers and those from 3 on are
    // zeroed, so the unused slots are not reached through the list.
    for (uint32_t i = d.elementCount; i < K::kMaxElements + 2; ++i) m.clearPointer(K::childList + 4 * i);
    fillTable(m, d);
    m.word(K::startStep + K::start::on, d.start ? 1 : 0);
    m.word(K::startStep + K::start::eventId, d.startEvent);
    m.word(K::startStep + K::start::value, uint32_t(d.startValue));
}

// A pointer word the writer zeroed must not be moved by the loader: its
// relocation becomes padding (type 0), so the table keeps its size.
bool dropRelocations(Made& m, const pe::Library& lib) {
    bool ok = true;
    // The directory is looked up in the template, but entries are read and changed in the copy.
    // Offsets agree because the copy begins with the template's bytes in their old places.
    const uint32_t rva = lib.directory(pe32::kRelocations, ok);
    const uint32_t bytes = pe::le32(lib.b, lib.size, lib.opt + pe32::DataDirectory + 8 * pe32::kRelocations + 4, ok);
    // A template without relocations has nothing to drop, which is a success.
    if (!ok || !rva) return ok;
    size_t at = 0;
    if (!lib.offset(rva, at, ok) || at + bytes > m.size) return false;
    // The table is a run of blocks: a page address, the block's length with these 8 bytes
    // included, then 16-bit entries.
    for (size_t block = at; block + 8 <= at + bytes;) {
        const uint32_t page = pe::le32(m.b, m.size, block, ok), length = pe::le32(m.b, m.size, block + 4, ok);
        // A length under 8 could not cover its own header, and a length of 0 would keep the loop
        // on one block for good.
        if (!ok || length < 8 || block + length > at + bytes) return false;
        for (size_t e = block + 8; e + 2 <= block + length; e += 2) {
            const uint16_t entry = pe::le16(m.b, m.size, e, ok);
            if (entry >> 12 != 3) continue;  // IMAGE_REL_BASED_HIGHLOW
            // The low 12 bits are the place within the page: page 0x3000 and entry 0x3124 name
            // 0x3124. If that word was cleared, the high byte 0x31 becomes 0x01 below, which
            // leaves type 0 and the same place.
            const uint32_t where = page + (entry & 0xFFF);
            for (int i = 0; i < m.clearedCount; ++i)
                if (m.cleared[i] == where) m.b[e + 1] = uint8_t(m.b[e + 1] & 0x0F);
        }
        block += length;
    }
    return true;
}

// The sum Windows keeps in the optional header: the file's 16-bit words
// added with their carries folded back, the sum's own place counted as zero,
// then the file's length.
uint32_t checksum(const uint8_t* b, size_t size, size_t checksumAt) {
    uint64_t sum = 0;
    // Steps by whole words, so checksumAt must be even for its two words to be skipped. In a file
    // of odd length the last byte counts as the low half of a word.
    for (size_t i = 0; i < size; i += 2) {
        if (i == checksumAt || i == checksumAt + 2) continue;
        sum += b[i] | (i + 1 < size ? uint32_t(b[i + 1]) << 8 : 0);
        // Folding at each step keeps the sum small: 0xFFFF + 2 = 0x10001 becomes 1 + 1 = 2.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return uint32_t(sum + size);
}

}  // namespace

bool judgePicture(const char* path, const PictureName& name, const uint8_t* file, size_t length, Dib& out, Text& why) {
    auto fail = [&](const char* what) {
        why.clear();
        why.str(path).str(", line ").dec(name.line).str(": the picture ").str(name.file.p, name.file.n).str(" ").str(what);
        return false;
    };
    BitmapHeader h;
    // Both bitmap checks answer with a text that is empty when nothing is wrong, hence the test of
    // its first character.
    if (const char* bad = bitmapSize(file, length, h); *bad) return fail(bad);
    if (h.tooLarge()) return fail("is larger than the 4096 pixels a side a gauge may have");
    if (const char* bad = bitmapFormat(file, length, h); *bad) return fail(bad);
    if (h.bits != 8 || h.colours != 256)
        return fail("is not 8 bits a pixel with a 256-entry colour table, as a gauge's bitmap must be");
    // Byte 14, straight after the file header, holds the information header's own length.
    if (little32(file, 14) != 40) return fail("has no 40-byte information header (BITMAPINFOHEADER), as a gauge's bitmap must have");
    if (!h.bottomUp) return fail("stores its rows top-down; a gauge's bitmap stores them bottom-up");
    // The file header, which says where the rows start, is not kept in a resource. A reader has to
    // assume they follow the colour table, at 14 + 40 + 1024 = 1078.
    if (h.pixelsAt != 14 + 40 + 4 * 256) return fail("does not hold its rows straight after its colour table");
    // Points into `file`, which must therefore outlive the Dib.
    out.bytes = file + 14;
    // Ends at the last row, so bytes after it in the file are left out. A stride of 12 and 4 rows
    // give 1078 + 48 - 14 = 1112.
    out.length = size_t(h.pixelsAt + h.stride * uint64_t(h.height) - 14);
    out.width = h.width;
    out.height = h.height;
    return true;
}

bool checkAgainstPictures(const char* path, const GaugeDescription& d, const GaugePictures& p, Text& why) {
    // Needs the background already judged, since its size is the gauge's. In one 100 pixels wide
    // an area may start at x = 99 but not at 100.
    const int32_t w = p.background.width, h = p.background.height;
    for (uint32_t i = 0; i < d.areaCount; ++i) {
        const AreaDescription& a = d.areas[i];
        // An area may reach past the right or bottom edge (the mixture's does,
        // so that rows below its picture set cut-off), but it starts inside.
        if (a.x < 0 || a.y < 0 || a.x >= w || a.y >= h) {
            why.clear();
            why.str(path).str(", line ").dec(a.line).str(": the box at ").dec(a.x).ch(',').dec(a.y);
            why.str(" lies outside the gauge, whose background is ").dec(w).str(" x ").dec(h).str(" pixels");
            return false;
        }
    }
    return true;
}

// On success `out` is a new buffer that passes to the caller; on failure it is null and `why`
// holds the sentence. The description and its pictures are taken as already checked.
bool writeGauge(const uint8_t* kit, size_t kitLength, const char* templatePath, const GaugeDescription& d,
                const GaugePictures& p, const char* moduleName, uint8_t*& out, size_t& outLength, Text& why) {
    out = nullptr;
    auto fail = [&](const char* what) {
        why.clear();
        why.str(templatePath).str(": ").str(what);
        return false;
    };
    pe::Library lib;
    // `header` is read as an absolute address, as if loaded at the preferred base; it must not lie
    // below that base or the subtraction that follows would wrap.
    uint32_t linkage = 0, header = 0;
    bool ok = true;
    if (!lib.open(kit, kitLength) || lib.exportRva("Linkage", linkage) != pe::Found::Yes ||
        !lib.imageWord(linkage + L::linkage::gauges, header) || header < lib.imageBase)
        return fail("is not the kit template (no 32-bit library with a gauge in its Linkage)");
    size_t records = 0;
    // For example, 0x10003000 with a base of 0x10000000 gives 0x3000.
    const uint32_t recordRva = header - lib.imageBase;
    // The bounds are tested before the magic number, which is read from inside the records.
    if (!lib.offset(recordRva, records, ok) || records + K::size > kitLength ||
        little32(kit, records + K::magic) != K::kMagic)
        return fail("is not the kit template (its records are not the kit's)");

    const size_t opt = lib.opt;
    const uint32_t fileAlign = little32(kit, opt + pe32::FileAlignment);
    const uint32_t sectionAlign = little32(kit, opt + pe32::SectionAlignment);
    const uint32_t headers = little32(kit, opt + pe32::SizeOfHeaders);
    const uint32_t exportRva = lib.directory(pe32::kExports, ok);
    size_t exportAt = 0;
    if (lib.directory(pe32::kResources, ok) != 0) return fail("already holds resources; the kit template holds none");
    // Zero alignments are refused here because alignUp divides by them.
    if (!exportRva || !lib.offset(exportRva, exportAt, ok) || !fileAlign || !sectionAlign || fileAlign > 0x10000 ||
        sectionAlign > 0x100000)
        return fail("has headers the writer cannot follow");
    // Two ends are sought: the highest address a section takes in memory and the highest byte one
    // takes in the file. In a section header 12 and 8 are the address and size in memory, 20 and
    // 16 those in the file.
    uint32_t imageEnd = 0, rawEnd = 0;
    for (uint16_t i = 0; i < lib.sections; ++i) {
        const size_t s = lib.table + 40 * size_t(i);
        imageEnd = imageEnd > little32(kit, s + 12) + little32(kit, s + 8) ? imageEnd : little32(kit, s + 12) + little32(kit, s + 8);
        rawEnd = rawEnd > little32(kit, s + 20) + little32(kit, s + 16) ? rawEnd : little32(kit, s + 20) + little32(kit, s + 16);
    }
    const size_t newSection = lib.table + 40 * size_t(lib.sections);
    // The new 40-byte section header must fit inside the space the headers already have, or the
    // sections' contents would have to move. The file must also end exactly where its last section
    // does, with nothing appended.
    if (newSection + 40 > headers || rawEnd != kitLength) return fail("leaves no room for a resource section");

    // The resources go in a section of their own after the last one.
    const uint32_t rsrcRva = alignUp(imageEnd, sectionAlign);
    // Memory and file are rounded apart, each to its own unit: ends of 0x5234 and 0x3400 with
    // units of 0x1000 and 0x200 give address 0x6000 and file offset 0x3400.
    const uint32_t rsrcAt = alignUp(rawEnd, fileAlign);
    ResourceSection rsrc;
    // The section's address has to be settled first, since resource data entries hold relative
    // addresses and not offsets within the section.
    if (!buildResources(d, p, moduleName, rsrcRva, rsrc)) {
        why.clear();
        why.str(moduleName).str(": there is no memory to build the library's pictures");
        return false;
    }
    const uint32_t rawSize = alignUp(uint32_t(rsrc.length), fileAlign);
    outLength = size_t(rsrcAt) + rawSize;
    out = makeArray<uint8_t>(outLength);
    if (!out) {
        releaseMemory(rsrc.bytes);
        why.clear();
        why.str(moduleName).str(": there is no memory to make the library");
        return false;
    }
    for (size_t i = 0; i < kitLength; ++i) out[i] = kit[i];
    for (size_t i = 0; i < rsrc.length; ++i) out[rsrcAt + i] = rsrc.bytes[i];
    // The copy is made, so the failure path further down has just `out` to release.
    releaseMemory(rsrc.bytes);

    Made m{out, outLength, records, recordRva, {}, 0};
    fillRecords(m, d, moduleName);
    // Makes the library's exported name the module name that fillRecords wrote. The field is a
    // relative address, so it needs no relocation.
    put32(out, exportAt + pe32::exportName, recordRva + K::moduleName);
    if (!dropRelocations(m, lib)) {
        releaseMemory(out);
        out = nullptr;
        return fail("has a relocation table the writer cannot follow");
    }

    const size_t peAt = lib.opt - pe32::optional;
    // A 16-bit field, written low byte first; put32 would overwrite the two bytes after it.
    out[peAt + pe32::NumberOfSections] = uint8_t(lib.sections + 1);
    out[peAt + pe32::NumberOfSections + 1] = uint8_t((lib.sections + 1) >> 8);
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    for (int i = 0; i < 8; ++i) out[newSection + size_t(i)] = uint8_t(name[i]);
    // The true length goes here, while the size in the file below is the rounded one.
    put32(out, newSection + 8, uint32_t(rsrc.length));
    put32(out, newSection + 12, rsrcRva);
    put32(out, newSection + 16, rawSize);
    put32(out, newSection + 20, rsrcAt);
    put32(out, newSection + 36, pe32::kResourceSection);
    put32(out, opt + pe32::DataDirectory + 8 * pe32::kResources, rsrcRva);
    put32(out, opt + pe32::DataDirectory + 8 * pe32::kResources + 4, uint32_t(rsrc.length));
    // The image's size must be a multiple of the section alignment: 0x6000 + 0x1A30 with a unit of
    // 0x1000 becomes 0x8000.
    put32(out, opt + pe32::SizeOfImage, alignUp(rsrcRva + uint32_t(rsrc.length), sectionAlign));
    put32(out, opt + pe32::SizeOfInitializedData, little32(out, opt + pe32::SizeOfInitializedData) + rawSize);
    // Covers the whole file, so any byte changed after this would make the sum wrong.
    put32(out, opt + pe32::CheckSum, checksum(out, outLength, opt + pe32::CheckSum));
    return true;
}

}  // namespace panel::gaugekit
