/*
 * Turns the records of a loaded gauge library into host-side views, checking addresses against the
 * image before reading from them. readGaugeView starts at the exports Linkage and ImportTable,
 * takes the first gauge header and its routines, and lets readElement descend the element tree,
 * decoding pictures on the way. readMouseTable is separate because its address comes from the
 * caller. Both read through RecordReader, which throws BadFile as soon as a record leaves the
 * image. The views are copies, so they do not follow later changes in machine memory; the
 * addresses they keep are what the host uses to read or write the live records.
 */
#include "bench/gauge_view.h"

#include <cstring>
#include <functional>
#include <set>

#include "bench/errors.h"
#include "frame/record_layout.h"

namespace bench {

namespace L = layout;

namespace {

// Counts the null terminator, so a list can hold at most 63 real entries.
constexpr int kMaxListEntries = 64;
constexpr size_t kMaxMouseEntries = panel::kMaxMouseEntries;
// The root is at depth 0, so nine levels, 0 to 8, are accepted.
constexpr int kMaxDepth = 8;

// Reads records of one library, refusing anything that leaves its image.
class RecordReader {
public:
    // Keeps references only; the machine and the module must outlive the reader.
    RecordReader(const Machine& m, const LoadedModule& mod) : machine_(m), module_(mod) {}

    // The check behind the other read methods. The text in what ends up in the error message, so
    // it should name the record being read.
    void need(uint32_t address, uint32_t size, const std::string& what) const {
        if (!module_.contains(address, size))
            throw BadFile(module_.file->path + ": " + what + " at " + hex(address) +
                          " lies outside the library's image");
    }
    uint32_t word(uint32_t address, const std::string& what) const {
        need(address, 4, what);
        return machine_.read32(address);
    }
    // A pointer field that must be null or point into the image.
    uint32_t pointer(uint32_t address, const std::string& what, uint32_t targetSize = 1) const {
        // Null is returned rather than refused, so a caller that cannot do without the target has
        // to test for it. Only targetSize bytes of the target are checked; a larger record needs
        // its own need() call.
        const uint32_t p = word(address, what);
        if (p != 0) need(p, targetSize, what + " target");
        return p;
    }
    // Both outputs come from the same eight bytes: bits keeps the exact stored pattern, next to
    // the value used for calculation.
    double float64(uint32_t address, uint64_t& bits, const std::string& what) const {
        need(address, 8, what);
        const auto raw = machine_.read(address, 8);
        std::memcpy(&bits, raw.data(), 8);
        double d;
        std::memcpy(&d, raw.data(), 8);
        return d;
    }
    std::string cString(uint32_t address, const std::string& what) const {
        std::string s;
        for (uint32_t a = address;; ++a) {
            // Checking byte by byte lets a string end on the image's last byte, where checking a
            // fixed length ahead would refuse it.
            need(a, 1, what);
            const char c = char(machine_.read(a, 1)[0]);
            if (c == 0) return s;
            // Reached only for a non-null character, so 256 characters followed by a terminator
            // still pass.
            if (s.size() >= 256)
                throw BadFile(module_.file->path + ": " + what + " is not terminated within 256 bytes");
            s += c;
        }
    }
    // An element list: pointers up to the null entry, bounded.
    std::vector<uint32_t> list(uint32_t address, const std::string& what) const {
        std::vector<uint32_t> out;
        for (int i = 0;; ++i) {
            if (i >= kMaxListEntries)
                throw BadFile(module_.file->path + ": " + what + " at " + hex(address) +
                              " has no null terminator within " + std::to_string(kMaxListEntries) + " entries");
            // Only the slot holding the entry is checked here. Whoever follows the entry must
            // check its target, as readElement does.
            const uint32_t entry = word(address + 4 * i, what);
            if (entry == 0) return out;
            out.push_back(entry);
        }
    }
    const std::string& path() const { return module_.file->path; }
    const LoadedModule& module() const { return module_; }

private:
    const Machine& machine_;
    const LoadedModule& module_;
};

// A missing bitmap is an error rather than an empty picture, so code that uses an element's
// pictures can rely on each one having been decoded.
Picture loadPicture(const RecordReader& r, uint32_t id, const std::string& what) {
    const BitmapResource* bmp = r.module().file->findBitmap(id);
    if (!bmp)
        throw BadFile(r.path() + ": " + what + " names bitmap " + std::to_string(id) + " (" + hex(id) +
                      "), which the library does not hold");
    return decodeDib(bmp->dib, id, r.path());
}

// Reads one element and, through its nextList, everything below it. The header is checked first
// because the kind is stored in it; the kind then decides how large the full record must be, and
// that size is checked before the fields beyond the header are read.
ElementView readElement(const RecordReader& r, uint32_t address, int depth, std::set<uint32_t>& seen) {
    const std::string what = "element at " + hex(address);
    // The set is shared by the whole tree, so an element listed under two parents is refused as
    // well as a true loop. The depth limit stops long chains of distinct elements.
    if (depth > kMaxDepth || !seen.insert(address).second)
        throw BadFile(r.path() + ": the element tree loops back on itself at " + hex(address));
    r.need(address, L::element::headerSize, what);
    ElementView e;
    e.address = address;
    e.kind = r.word(address + L::element::elementKind, what);
    e.resourceId = r.word(address + L::element::resourceId, what);
    e.x = int32_t(r.word(address + L::element::positionX, what));
    e.y = int32_t(r.word(address + L::element::positionY, what));
    e.gauge = r.pointer(address + L::element::gauge, what + " gauge", L::gaugeHeader::size);
    e.nextList = r.pointer(address + L::element::nextList, what + " nextList", 8);
    e.failureList = r.pointer(address + L::element::failureList, what + " failureList", L::failureList::size);
    e.drawFlags = r.word(address + L::element::drawFlags, what);
    switch (e.kind) {
        case L::element::kindStaticImage:
            r.need(address, L::staticImage::size, what);
            // Read as a plain word, not through pointer(): the host stores the address of memory
            // it allocated itself here, which need not lie in the image.
            e.image = r.word(address + L::staticImage::image, what);
            e.pictures.push_back(loadPicture(r, e.resourceId, what));
            break;
        case L::element::kindSlider:
            r.need(address, L::slider::size, what);
            // This is the address of the binding inside the record, not its content, because the
            // host writes the current value there later.
            e.varAddress = address + L::slider::verticalVar;
            e.varToken = r.word(e.varAddress + L::varBinding::token, what);
            e.verticalScale = r.float64(address + L::slider::verticalScale, e.verticalScaleBits, what);
            e.horizontalToken = r.word(address + L::slider::horizontalVar + L::varBinding::token, what);
            // With token 0 the address stays 0, which GaugeHost takes to mean that the slider does
            // not move along x.
            if (e.horizontalToken) {
                uint64_t bits = 0;
                e.horizontalVarAddress = address + L::slider::horizontalVar;
                e.horizontalScale = r.float64(address + L::slider::horizontalScale, bits, what);
            }
            e.pictures.push_back(loadPicture(r, e.resourceId, what));
            break;
        case L::element::kindIcon:
            r.need(address, L::icon::size, what);
            e.varAddress = address + L::icon::valueVar;
            e.varToken = r.word(e.varAddress + L::varBinding::token, what);
            e.valueCallback = r.pointer(address + L::icon::valueCallback, what + " valueCallback");
            e.pictureCount = r.word(address + L::icon::pictureCount, what);
            // Checked before the loop, so a corrupt count cannot set off a long run of picture
            // loads.
            if (e.pictureCount > 64)
                throw BadFile(r.path() + ": " + what + " claims " + std::to_string(e.pictureCount) + " pictures");
            // The pictures' ids are evenly spaced from resourceId: the first is resourceId itself,
            // the third lies two steps above it.
            for (uint32_t k = 0; k < e.pictureCount; ++k)
                e.pictures.push_back(loadPicture(r, e.resourceId + L::icon::pictureStep * k, what));
            break;
        default:
            throw BadFile(r.path() + ": " + what + " is of kind " + std::to_string(e.kind) +
                          ", which no gauge of ours uses (0, 3 or 4)");
    }
    // This list has a fixed number of words and no terminator; pointer() has already checked its
    // extent.
    if (e.failureList)
        for (uint32_t i = 0; i < L::failureList::words; ++i)
            e.failureWords.push_back(r.word(e.failureList + 4 * i, what));
    if (e.nextList)
        for (uint32_t child : r.list(e.nextList, "element list of " + what))
            e.children.push_back(readElement(r, child, depth + 1, seen));
    return e;
}

}  // namespace

std::string ElementView::kindName() const {
    switch (kind) {
        case L::element::kindStaticImage:
            return "StaticImageElement";
        case L::element::kindSlider:
            return "SliderElement";
        case L::element::kindIcon:
            return "IconElement";
        default:
            return "kind " + std::to_string(kind);
    }
}

std::string MouseAreaView::kindName() const {
    switch (kind) {
        case L::mouseArea::kindEndOfTable:
            return "EndOfTable";
        case L::mouseArea::kindGroupBegin:
            return "GroupBegin";
        case L::mouseArea::kindArea:
            return "Area";
        case L::mouseArea::kindGroupEnd:
            return "GroupEnd";
        default:
            return "kind " + std::to_string(kind);
    }
}

// Works from the exports inwards, checking each record's full size before its fields are read. Of
// the gauges and root elements listed, only the first of each is followed; the rest stay as
// addresses in gauges and rootList.
GaugeView readGaugeView(const Machine& machine, const LoadedModule& module) {
    const RecordReader r(machine, module);
    GaugeView g;
    g.linkage = module.exportAddress("Linkage");
    g.importTable = module.exportAddress("ImportTable");
    r.need(g.linkage, L::linkage::size, "Linkage");
    r.need(g.importTable, L::importTable::size, "ImportTable");
    g.moduleId = r.word(g.linkage + L::linkage::moduleId, "Linkage");
    g.loadHook = r.pointer(g.linkage + L::linkage::loadHook, "Linkage load hook");
    g.unloadHook = r.pointer(g.linkage + L::linkage::unloadHook, "Linkage unload hook");
    for (int i = 0; i < 3; ++i) g.linkageReserved[i] = r.word(g.linkage + 12 + 4 * i, "Linkage");
    g.gauges = r.list(g.linkage + L::linkage::gauges, "Linkage gauge list");
    g.importId = r.word(g.importTable + L::importTable::importId, "ImportTable");
    // A plain word again, since bind() puts the address of the host's own table here.
    g.services = r.word(g.importTable + L::importTable::services, "ImportTable");
    g.importEnd[0] = r.word(g.importTable + 8, "ImportTable");
    g.importEnd[1] = r.word(g.importTable + 12, "ImportTable");
    if (g.gauges.empty()) throw BadFile(module.file->path + ": Linkage lists no gauge");

    g.header = g.gauges.front();
    r.need(g.header, L::gaugeHeader::size, "gauge header");
    g.headerVersion = r.word(g.header + L::gaugeHeader::headerVersion, "gauge header");
    g.gaugeNameAddress = r.pointer(g.header + L::gaugeHeader::gaugeName, "gauge name");
    g.gaugeName = g.gaugeNameAddress ? r.cString(g.gaugeNameAddress, "gauge name") : "";
    g.elementList = r.pointer(g.header + L::gaugeHeader::elementList, "root element list", 8);
    // The routine pointers lie next to each other from onQuery on, in the order of kRoutineNames:
    // routine 2 is read 8 bytes after onQuery. pointer() accepts null, so the test below is what
    // makes all seven mandatory.
    for (int i = 0; i < 7; ++i) {
        g.routines[i] = r.pointer(g.header + L::gaugeHeader::onQuery + 4 * i, kRoutineNames[i]);
        if (!g.routines[i]) throw BadFile(module.file->path + ": the gauge header has no " + kRoutineNames[i]);
    }
    g.defaultSize = r.word(g.header + L::gaugeHeader::defaultSize, "gauge header");
    // Has to precede the list() call, which would otherwise start reading at address 0.
    if (!g.elementList) throw BadFile(module.file->path + ": the gauge header has no element list");
    g.rootList = r.list(g.elementList, "root element list");
    if (g.rootList.empty()) throw BadFile(module.file->path + ": the root element list is empty");
    std::set<uint32_t> seen;
    g.root = readElement(r, g.rootList.front(), 0, seen);
    // The host relies on this: it takes the root's first picture as the background, and only a
    // static image is certain to have been read as one.
    if (g.root.kind != L::element::kindStaticImage)
        throw BadFile(module.file->path + ": the root element is a " + g.root.kindName() + ", not a static image");
    return g;
}

// The EndOfTable entry is included as the last element of the result, and it counts towards the
// entry limit.
std::vector<MouseAreaView> readMouseTable(const Machine& machine, const LoadedModule& module, uint32_t address) {
    const RecordReader r(machine, module);
    std::vector<MouseAreaView> table;
    for (size_t i = 0;; ++i) {
        if (i >= kMaxMouseEntries)
            throw BadFile(module.file->path + ": the mouse-area table at " + hex(address) +
                          " has no EndOfTable entry within " + std::to_string(kMaxMouseEntries) + " entries");
        // Entries are stored back to back, so entry i starts i record sizes after the table;
        // messages number them from 1.
        const uint32_t a = address + uint32_t(i) * L::mouseArea::size;
        const std::string what = "mouse-area entry " + std::to_string(i + 1);
        r.need(a, L::mouseArea::size, what);
        MouseAreaView m;
        m.address = a;
        m.kind = r.word(a + L::mouseArea::kind, what);
        m.x = int32_t(r.word(a + L::mouseArea::boxX, what));
        m.y = int32_t(r.word(a + L::mouseArea::boxY, what));
        m.width = int32_t(r.word(a + L::mouseArea::boxWidth, what));
        m.height = int32_t(r.word(a + L::mouseArea::boxHeight, what));
        m.cursor = int32_t(r.word(a + L::mouseArea::cursor, what));
        m.textId = r.word(a + L::mouseArea::textId, what);
        m.eventMask = r.word(a + L::mouseArea::eventMask, what);
        m.eventId = r.word(a + L::mouseArea::eventId, what);
        m.handler = r.pointer(a + L::mouseArea::handler, what + " handler");
        m.last = r.word(a + 0x28, what);
        // Kinds are unsigned, so this one comparison refuses everything above GroupEnd.
        if (m.kind > L::mouseArea::kindGroupEnd)
            throw BadFile(module.file->path + ": " + what + " has unknown kind " + std::to_string(m.kind));
        // A press on an area calls its handler, so a null one is refused while reading. Other
        // kinds may leave it null.
        if (m.kind == L::mouseArea::kindArea && !m.handler)
            throw BadFile(module.file->path + ": " + what + " is an area without a handler");
        table.push_back(m);
        if (m.kind == L::mouseArea::kindEndOfTable) return table;
    }
}

}  // namespace bench
