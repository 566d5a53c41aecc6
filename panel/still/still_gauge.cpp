/*
 * Reads a gauge's resting picture out of a library's bytes into a flat list of elements.
 * readStillGauge() opens the library, allocates the list and calls readTree(), which goes from the
 * Linkage export to the first gauge header and its root element. From there Reader's element() and
 * list() call each other down the tree, while known(), bitmap() and paint() check each element
 * before it is stored. The first failure writes its reason to the shared Text and returns false
 * through every level, after which the list is freed. The root must be stored first, since its
 * bitmap sets the gauge's size.
 */
#include "panel/still/still_gauge.h"

#include "frame/record_layout.h"
#include "panel/basics/memory.h"
#include "panel/basics/panel_rules.h"
#include "panel/still/pe_bytes.h"

namespace panel {

namespace L = layout;

namespace {

constexpr uint32_t kDibHeader = 40;
// element() has a buffer of this size and known() copies whole records into it, so a kind with a
// longer record must raise it.
constexpr uint32_t kLargestRecord = L::slider::size;

// Does no bounds check: the caller must already hold at + 4 bytes.
uint32_t wordAt(const uint8_t* r, uint32_t at) {
    return uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 | uint32_t(r[at + 3]) << 24;
}
uint16_t halfAt(const uint8_t* r, size_t at) { return uint16_t(r[at] | r[at + 1] << 8); }

// Use one Reader for one gauge, since painted_ adds up over the whole tree. It keeps references,
// so the library, the gauge and the text must outlive it.
class Reader {
public:
    Reader(const pe::Library& library, StillGauge& out, Text& why) : lib_(library), out_(out), why_(why) {}

    // The records of a virtual address at the preferred base, copied out.
    bool record(uint32_t va, uint8_t* r, uint32_t n) const {
        // Records store absolute addresses. With imageBase 0x10000000, va 0x10002000 becomes rva
        // 0x2000; an address below the base is refused before the subtraction can wrap.
        return va >= lib_.imageBase && lib_.imageBytes(va - lib_.imageBase, r, n);
    }
    bool word(uint32_t va, uint32_t& v) const {
        uint8_t r[4];
        if (!record(va, r, 4)) return false;
        v = wordAt(r, 0);
        return true;
    }

    // The reporting helpers return false so that a check can write its reason and leave in one
    // statement.
    bool fail(const char* what) {
        why_.str(what);
        return false;
    }
    bool failAt(const char* what, uint32_t va, const char* rest) {
        why_.str(what).hex(va).str(rest);
        return false;
    }
    bool noEnd(const char* what, uint32_t va) {
        why_.str(what).hex(va).str(" has no null end within ").dec(kStillMaxListEntries).str(" entries");
        return false;
    }

    // An element list up to its null end; its elements and theirs, in drawing order.
    bool list(uint32_t va, int depth) {
        for (uint32_t i = 0;; ++i) {
            // Entries 0 to 63 are read, so the longest accepted list has 63 elements and a null in
            // the last place.
            if (i >= uint32_t(kStillMaxListEntries)) return noEnd("the element list at ", va);
            uint32_t entry = 0;
            // 0xFFFFFFFC is the last address where a 4-byte word fits. A list at 0xFFFFFFF8 can be
            // read for i = 0 and 1; i = 2 is refused, not wrapped round to 0.
            if (uint64_t(va) + 4 * i > 0xFFFFFFFCull || !word(va + 4 * i, entry))
                return failAt("the element list at ", va, " lies outside the file");
            if (!entry) return true;
            if (!element(entry, depth)) return false;
        }
    }

    bool element(uint32_t va, int depth) {
        if (depth > kStillMaxDepth) {
            why_.str("the element tree is more than ").dec(kStillMaxDepth).str(" lists deep");
            return false;
        }
        // Compares with every element stored so far, not just the parents, so an address may
        // appear once in the whole tree. This also ends any cycle.
        for (int k = 0; k < out_.count; ++k)
            if (out_.elements[k].address == va) return failAt("the element tree loops back on itself at ", va, "");
        if (out_.count == kStillMaxElements) {
            why_.str("the element tree has more than ").dec(kStillMaxElements).str(" elements");
            return false;
        }
        uint8_t r[kLargestRecord];
        // Only the shared head is read at first, because the kind found in it decides how long the
        // whole record is.
        if (!record(va, r, L::element::headerSize)) return failAt("the element at ", va, " lies outside the file");
        StillElement e;
        e.address = va;
        e.depth = depth;
        e.kind = wordAt(r, L::element::elementKind);
        e.resourceId = wordAt(r, L::element::resourceId);
        e.x = int32_t(wordAt(r, L::element::positionX));
        e.y = int32_t(wordAt(r, L::element::positionY));
        const uint32_t nextList = wordAt(r, L::element::nextList);
        // The root's bitmap gives the gauge its width and height and is what paint() clips to, so
        // the root has to be a kind that is always drawn.
        if (depth == 0 && e.kind != L::element::kindStaticImage) {
            why_.str("the root element is of kind ").udec(e.kind).str(", not a static picture");
            return false;
        }
        if (!known(e, r)) return false;
        // Stored before its list is followed: parents then precede their children in drawing
        // order, and a child that points back here is caught by the address check.
        out_.elements[out_.count++] = e;
        return !nextList || list(nextList, depth + 1);
    }

private:
    // The rest of a record of a kind we know, and its picture.
    bool known(StillElement& e, uint8_t* r) {
        uint32_t size = 0;
        switch (e.kind) {
            case L::element::kindStaticImage:
                size = L::staticImage::size;
                break;
            case L::element::kindSlider:
                size = L::slider::size;
                break;
            case L::element::kindIcon:
                size = L::icon::size;
                break;
            default:
                // Returning true still stores the element and follows its list, so elements of
                // known kinds beneath it are not lost.
                ++out_.leftOut;  // its record past the head is another maker's
                return true;
        }
        e.known = true;
        if (!record(e.address, r, size)) return failAt("the element at ", e.address, " ends outside the file");
        if (e.kind == L::element::kindSlider) {
            double scale = 0;
            // Copied bytewise because the record buffer promises no alignment for a double.
            __builtin_memcpy(&scale, r + L::slider::verticalScale, sizeof scale);
            // NaN is not equal to itself, and infinity minus infinity is NaN, so the two tests
            // refuse both.
            if (!(scale == scale) || !(scale - scale == 0))
                return failAt("the slider at ", e.address, " has a scale that is not a finite number");
            // With its variable at 0 every host draws it at sliderRow(y, 0,
            // scale), which is y itself for any finite scale; y is taken as it
            // is, since the rounding of an extreme y would overflow an int.
        }
        if (e.kind == L::element::kindIcon) {
            e.pictureCount = wordAt(r, L::icon::pictureCount);
            // With its variable at 0 an icon shows its first picture, if it has one.
            if (iconPicture(0.0, e.pictureCount) != 0) return true;
        }
        e.drawn = true;
        // paint() needs the size that bitmap() fills in, so the order matters. A bad bitmap fails
        // the whole gauge, not just its element.
        return bitmap(e) && paint(e);
    }

    bool badBitmap(const StillElement& e, const char* what) {
        why_.str("bitmap ").udec(e.resourceId).str(" (").hex(e.resourceId).str(") of the element at ");
        why_.hex(e.address).ch(' ').str(what);
        return false;
    }

    // The element's bitmap, an uncompressed 8-bit DIB with the 40-byte
    // header, the only kind the bench decodes.
    bool bitmap(StillElement& e) {
        uint32_t rva = 0, bytes = 0;
        const pe::Found found = lib_.resource(pe::kResourceTypeBitmap, e.resourceId, rva, bytes);
        if (found == pe::Found::Damaged) return fail("the library's resource directory does not fit its file");
        if (found == pe::Found::Absent) return badBitmap(e, "is not among the library's resources");
        size_t at = 0;
        // bytes is the size the resource entry claims; the file itself is checked separately, by
        // fileSpan().
        if (bytes < kDibHeader) return badBitmap(e, "is too short to hold a bitmap header");
        if (!lib_.fileSpan(rva, kDibHeader, at)) return badBitmap(e, "lies outside the file");
        const uint8_t* h = lib_.b + at;
        const int32_t width = int32_t(wordAt(h, 4)), height = int32_t(wordAt(h, 8));
        const uint32_t colorsUsed = wordAt(h, 32);
        if (wordAt(h, 0) != kDibHeader) return badBitmap(e, "does not have the 40-byte information header");
        if (halfAt(h, 12) != 1 || halfAt(h, 14) != 8) return badBitmap(e, "is not one plane of 8 bits per pixel");
        if (wordAt(h, 16) != 0) return badBitmap(e, "is compressed");
        // These limits come before the arithmetic below: they let a negative height be negated,
        // and keep the 32-bit size sum from overflowing, as 4096 x 4096 pixels are only 16,777,216
        // bytes.
        if (width <= 0 || width > kStillMaxPicture || height == 0 || height < -kStillMaxPicture ||
            height > kStillMaxPicture)
            return badBitmap(e, "has an unusable size");
        if (colorsUsed > 256) return badBitmap(e, "claims more than 256 colours");
        StillBitmap& b = e.bitmap;
        b.resourceId = e.resourceId;
        b.width = width;
        // A negative height marks rows stored from the top down; the size is kept positive and the
        // direction goes into bottomUp.
        b.height = height < 0 ? -height : height;
        b.bottomUp = height > 0;
        // A count of zero stands for the full 256 entries of an 8-bit palette.
        b.colours = colorsUsed ? colorsUsed : 256;
        // Rows are padded to a multiple of 4 bytes: a width of 5 gives a stride of 8.
        b.stride = (size_t(width) + 3) & ~size_t(3);
        // A 5 x 3 bitmap with 16 colours needs 40 + 64 + 8 * 3 = 128 bytes. The earlier fileSpan()
        // covered the header alone; the next one covers the palette and pixels in one run.
        const uint32_t needed = kDibHeader + 4 * b.colours + uint32_t(b.stride) * uint32_t(b.height);
        if (bytes < needed) return badBitmap(e, "is truncated");
        if (!lib_.fileSpan(rva, needed, at)) return badBitmap(e, "lies outside the file");
        b.paletteAt = at + kDibHeader;
        b.pixelsAt = b.paletteAt + 4 * size_t(b.colours);
        return true;
    }

    // Counts the pixels the element paints inside the gauge (the root's
    // picture, read first), so that no library makes the drawing long.
    bool paint(const StillElement& e) {
        // While the root itself is being checked nothing is stored yet, so its own bitmap is the
        // limit.
        const StillBitmap& root = out_.count ? out_.elements[0].bitmap : e.bitmap;
        auto span = [](int64_t at, int64_t length, int64_t limit) {
            // At -10 with length 50 and limit 100, the span is 0 to 40, so 40 pixels count; at 120
            // it is empty and counts 0. The 64-bit sums keep an extreme position from overflowing.
            const int64_t from = at < 0 ? 0 : at, to = at + length > limit ? limit : at + length;
            return to > from ? uint64_t(to - from) : 0;
        };
        painted_ += span(e.x, e.bitmap.width, root.width) * span(e.y, e.bitmap.height, root.height);
        if (painted_ <= kStillMaxPainted) return true;
        why_.str("the gauge's pictures paint more than ").udec(kStillMaxPainted).str(" pixels in all");
        return false;
    }

    const pe::Library& lib_;
    StillGauge& out_;
    Text& why_;
    uint64_t painted_ = 0;
};

bool readTree(const pe::Library& lib, StillGauge& out, Text& why) {
    Reader r(lib, out, why);
    uint32_t linkageRva = 0;
    const pe::Found linkage = lib.exportRva("Linkage", linkageRva);
    if (linkage == pe::Found::Absent) return r.fail("the library exports no Linkage");
    if (linkage == pe::Found::Damaged) return r.fail("the library's export table does not fit its file");
    uint8_t l[L::linkage::size], h[L::gaugeHeader::size];
    // The export gives a relative address, so this read skips the base subtraction that record()
    // makes for stored pointers. A Linkage in the zero-filled end of a section reads as zeros and
    // is then reported as listing no gauge.
    if (!lib.imageBytes(linkageRva, l, L::linkage::size)) return r.fail("its Linkage lies outside the file");
    const uint32_t header = wordAt(l, L::linkage::gauges);
    if (!header) return r.fail("its Linkage lists no gauge");
    if (!r.record(header, h, L::gaugeHeader::size))
        return r.failAt("the gauge header at ", header, " lies outside the file");
    const uint32_t version = wordAt(h, L::gaugeHeader::headerVersion);
    if (version != L::kHeaderVersion) {
        why.str("the gauge header has version ").udec(version).str(", not 610");
        return false;
    }
    const uint32_t rootList = wordAt(h, L::gaugeHeader::elementList);
    if (!rootList) return r.fail("the gauge header has no element list");
    // The whole root list must end, as the bench reads it; the first entry is the root.
    uint32_t root = 0;
    for (uint32_t i = 0;; ++i) {
        uint32_t entry = 0;
        if (i >= uint32_t(kStillMaxListEntries)) return r.noEnd("the root element list at ", rootList);
        if (uint64_t(rootList) + 4 * i > 0xFFFFFFFCull || !r.word(rootList + 4 * i, entry))
            return r.failAt("the root element list at ", rootList, " lies outside the file");
        if (!entry) break;
        // Later entries are walked only to find the null end; their elements are not read.
        if (!root) root = entry;
    }
    if (!root) return r.fail("the root element list is empty");
    return r.element(root, 0);
}

}  // namespace

// The element list belongs to the gauge; the library's bytes stay the caller's.
StillGauge::~StillGauge() { releaseMemory(elements); }

bool readStillGauge(const uint8_t* bytes, size_t size, StillGauge& out, Text& why) {
    // Drops the earlier result first, so the same object can be read into again.
    releaseMemory(out.elements);
    out.elements = nullptr;
    out.count = out.leftOut = 0;
    out.outOfMemory = false;
    out.bytes = bytes;
    out.size = size;
    pe::Library lib;
    if (!lib.open(bytes, size)) {
        why.str("it is no 32-bit Windows library");
        return false;
    }
    // Every record read looks through the section table; a bounded table
    // keeps a hostile one from making that slow.
    if (lib.sections > kStillMaxSections) {
        why.str("it has ").udec(lib.sections).str(" sections, more than the ").udec(kStillMaxSections);
        why.str(" a library may have");
        return false;
    }
    // Allocated at its full limit once, so the list never moves while the tree is being read and
    // element() needs only a count check.
    out.elements = makeArray<StillElement>(size_t(kStillMaxElements));
    if (!out.elements) {
        out.outOfMemory = true;
        why.str("there is no memory to read its still picture");
        return false;
    }
    if (readTree(lib, out, why)) return true;
    // With count back at 0, width() and height() return 0 and do not touch the freed list.
    releaseMemory(out.elements);
    out.elements = nullptr;
    out.count = out.leftOut = 0;
    return false;
}

void stillKindName(uint32_t kind, Text& out) {
    switch (kind) {
        case L::element::kindStaticImage:
            out.str("static picture");
            break;
        case L::element::kindSlider:
            out.str("slider");
            break;
        case L::element::kindIcon:
            out.str("icon");
            break;
        default:
            out.str("kind ").udec(kind).str(" (left out)");
    }
}

void describeStillElement(const StillElement& e, Text& line) {
    for (int d = 0; d < e.depth; ++d) line.str("  ");
    stillKindName(e.kind, line);
    line.str(", bitmap ").udec(e.resourceId).str(" (").hex(e.resourceId).str("), at (");
    line.dec(e.x).str(", ").dec(e.y).ch(')');
    // The size is known only for a drawn element, since bitmap() is not run for the others.
    if (e.drawn) line.str(", ").dec(e.bitmap.width).str(" x ").dec(e.bitmap.height);
    if (e.kind == L::element::kindIcon) {
        if (e.drawn)
            line.str(", the first of ").udec(e.pictureCount).str(" pictures");
        else
            line.str(", no picture");
    }
}

}  // namespace panel
