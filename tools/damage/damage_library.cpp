// Makes seeded, damaged copies of gauge libraries, the kinds of damage a file
// meets on its way to a panel builder's disk: flipped bits in the headers,
// random bytes in the sections, a cut-off end, words overwritten with the
// values that break size and pointer arithmetic. The same seed gives the same
// copies on every machine (std::mt19937 is fully specified, and only its raw
// output is used).
//
//   damage-library [--at-records] SEED COUNT OUTDIR LIBRARY...
//
// With --at-records every copy is damaged where the still reader reads it
// (found by that reader in the whole library): its section moved to the
// file's end and cut there inside a record word, a picture's header or its
// last row; a list's null end or entries, an
// element's next list, its place, kind, picture count or scale; a bitmap's
// width, height (and so its orientation), depth or colour count. A library
// whose records cannot be read is damaged at random instead.
//
// Copy i (from 1) is OUTDIR/damaged_IIII.gau, made from LIBRARY number
// (i - 1) modulo their count; a line per copy on standard output names it, its
// source and its damage.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "frame/record_layout.h"
#include "panel/still/pe_bytes.h"
#include "panel/still/still_gauge.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kHeaders = 0x400;  // DOS and PE headers and the section table

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string damage(Bytes& b, std::mt19937& random) {
    const size_t headers = b.size() < kHeaders ? b.size() : kHeaders;
    const int n = 1 + int(random() % 8);
    switch (random() % 4) {
        case 0:
            for (int i = 0; i < n; ++i) b[random() % headers] ^= uint8_t(1u << (random() % 8));
            return std::to_string(n) + " header bits flipped";
        case 1:
            for (int i = 0; i < n * 8; ++i) b[headers + random() % (b.size() - headers)] = uint8_t(random());
            return std::to_string(n * 8) + " section bytes randomised";
        case 2: {
            const size_t keep = 64 + random() % (b.size() - 64);
            b.resize(keep);
            return "cut to " + std::to_string(keep) + " bytes";
        }
        default: {
            const uint32_t values[] = {0, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x1000, uint32_t(random())};
            for (int i = 0; i < n; ++i) {
                const size_t at = (random() % (b.size() / 4)) * 4;
                const uint32_t v = values[random() % 6];
                for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (8 * k));
            }
            return std::to_string(n) + " words overwritten";
        }
    }
}

namespace L = layout;

// Where the still reader reads a library, as file offsets (and, for what a
// pointer may name, the addresses the records use).
struct Records {
    struct Element {
        size_t at, length;
        uint32_t kind, address;
    };
    struct List {
        size_t at;
        uint32_t address;
    };
    std::vector<Element> elements;
    std::vector<List> lists;
    std::vector<size_t> bitmaps, bitmapEnds;         // each drawn picture's header, and the end of its last row
    std::vector<std::pair<size_t, size_t>> records;  // every record the reader reads, where and how long
    size_t table = 0;                                // the section table
    uint16_t sections = 0;
};

bool recordsOf(const Bytes& b, Records& r) {
    panel::StillGauge g;
    panel::Text why;
    panel::pe::Library lib;
    if (!panel::readStillGauge(b.data(), b.size(), g, why) || !lib.open(b.data(), b.size())) return false;
    r.table = lib.table;
    r.sections = lib.sections;
    // The Linkage, the first gauge's header and its root list, as the reader follows them.
    uint32_t rva = 0;
    size_t linkage = 0, header = 0, rootList = 0;
    bool found = true;
    if (lib.exportRva("Linkage", rva) != panel::pe::Found::Yes || !lib.offset(rva, linkage, found) ||
        !lib.offset(panel::pe::le32(b.data(), b.size(), linkage + L::linkage::gauges, found) - lib.imageBase, header,
                    found) ||
        !lib.offset(panel::pe::le32(b.data(), b.size(), header + L::gaugeHeader::elementList, found) - lib.imageBase,
                    rootList, found))
        return false;
    r.records = {{linkage, L::linkage::size}, {header, L::gaugeHeader::size}, {rootList, 8}};
    for (int i = 0; i < g.count; ++i) {
        const panel::StillElement& e = g.elements[i];
        bool ok = true;
        size_t at = 0, list = 0;
        if (!lib.offset(e.address - lib.imageBase, at, ok)) continue;
        const uint32_t length = e.kind == L::element::kindSlider ? L::slider::size
                                : e.kind == L::element::kindIcon ? L::icon::size
                                                                 : L::element::headerSize;
        r.elements.push_back({at, length, e.kind, e.address});
        r.records.push_back({at, length});
        const uint32_t next = panel::pe::le32(b.data(), b.size(), at + L::element::nextList, ok);
        if (ok && next && lib.offset(next - lib.imageBase, list, ok)) {
            r.lists.push_back({list, next});
            r.records.push_back({list, 8});
        }
        if (e.drawn) {
            r.bitmaps.push_back(e.bitmap.paletteAt - 40);
            r.bitmapEnds.push_back(e.bitmap.pixelsAt + e.bitmap.stride * size_t(e.bitmap.height));
        }
    }
    return !r.elements.empty() && !r.bitmaps.empty();
}

std::string hex(size_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%zX", v);
    return text;
}

void put32(Bytes& b, size_t at, uint32_t v) {
    for (size_t k = 0; k < 4 && at + k < b.size(); ++k) b[at + k] = uint8_t(v >> (8 * k));
}

uint32_t get32(const Bytes& b, size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4 && at + k < b.size(); ++k) v |= uint32_t(b[at + k]) << (8 * k);
    return v;
}

// The section whose raw data holds file offset `at`, moved to the file's end
// (a copy appended, its entry pointing there) so that a cut there leaves the
// rest of the library whole; answers where `at` now lies.
size_t moveLast(Bytes& b, const Records& r, size_t at) {
    for (uint16_t i = 0; i < r.sections; ++i) {
        const size_t entry = r.table + 40 * size_t(i);
        const uint32_t rawSize = get32(b, entry + 16), raw = get32(b, entry + 20);
        if (at < raw || at - raw >= rawSize || size_t(raw) + rawSize > b.size()) continue;
        const size_t moved = b.size();
        const Bytes section(b.begin() + std::ptrdiff_t(raw), b.begin() + std::ptrdiff_t(raw + rawSize));
        b.insert(b.end(), section.begin(), section.end());
        put32(b, entry + 20, uint32_t(moved));
        return moved + (at - raw);
    }
    return at;
}

std::string damageRecords(Bytes& b, const Records& r, std::mt19937& random) {
    const auto& e = r.elements[random() % r.elements.size()];
    const size_t bitmap = random() % r.bitmaps.size();
    switch (random() % 5) {
        case 0: {
            // The file's last bytes inside a record word, a header or the last row.
            const auto& record = r.records[random() % r.records.size()];
            size_t from = record.first, span = record.second;
            const char* what = "a record";
            if (random() % 2) {
                from = random() % 2 ? r.bitmaps[bitmap] : r.bitmapEnds[bitmap] - 8;
                span = from == r.bitmaps[bitmap] ? 40 : 8;
                what = span == 40 ? "a bitmap's header" : "a bitmap's last row";
            }
            const size_t keep = moveLast(b, r, from) + random() % (span + 1);
            if (keep >= b.size()) return "its section moved last, not cut (its end is already there)";
            b.resize(keep);
            return "its section moved last and cut to " + std::to_string(keep) + " bytes, inside " + what;
        }
        case 1: {
            // A list longer than it was, or holding another element (or itself).
            if (r.lists.empty()) return "no list to damage";
            const auto& list = r.lists[random() % r.lists.size()];
            size_t end = list.at;
            for (int i = 0; i < 64 && get32(b, end); ++i) end += 4;
            const uint32_t targets[] = {r.elements[random() % r.elements.size()].address, e.address, list.address};
            const uint32_t target = targets[random() % 3];
            const size_t at = random() % 2 ? end : list.at + 4 * (random() % ((end - list.at) / 4 + 1));
            put32(b, at, target);
            return "list entry at " + hex(at) + " now " + hex(target);
        }
        case 2: {
            // An element's next list: another's, the one holding an element, none, or past the file.
            const uint32_t lists[] = {r.lists.empty() ? 0 : r.lists[random() % r.lists.size()].address, e.address, 0,
                                      0xFFFFFFFC, uint32_t(random())};
            const uint32_t target = lists[random() % 5];
            put32(b, e.at + L::element::nextList, target);
            return "next list of the element at " + hex(e.address) + " now " + hex(target);
        }
        case 3: {
            // A bitmap's size (a negative height is top-down), depth or colours.
            const size_t at = r.bitmaps[bitmap];
            const int32_t height = int32_t(get32(b, at + 8));
            const uint32_t values[] = {uint32_t(-height),
                                       0,
                                       1,
                                       uint32_t(-1),
                                       4096,
                                       uint32_t(-4096),
                                       4097,
                                       uint32_t(-4097),
                                       0x80000000,
                                       0xC0000000,
                                       0x7FFFFFFF,
                                       uint32_t(random())};
            const size_t fields[] = {8, 8, 8, 4, 14, 32};  // height thrice as often as width, depth or colours
            const size_t field = fields[random() % 6];
            const uint32_t v = field == 14   ? uint32_t(random() % 33) | (get32(b, at + 14) & 0xFFFF0000u)
                               : field == 32 ? values[random() % 12] % 512
                                             : values[random() % 12];
            put32(b, at + field, v);
            return "bitmap header at " + hex(at) + ", field " + std::to_string(field) + " now " + hex(v);
        }
        default: {
            // An element's place, kind, bitmap, picture count or scale.
            const uint32_t extremes[] = {0x80000000, 0x7FFFFFFF, uint32_t(-1),      uint32_t(-91), uint32_t(-167),
                                         4096,       0,          uint32_t(random())};
            const uint32_t v = extremes[random() % 8];
            const int which = int(random() % 5);
            if (which == 4 && e.kind == L::element::kindSlider) {
                const uint32_t high[] = {0x7FF80000, 0x7FF00000, 0xFFF00000, 0x7FEFFFFF, 0};
                put32(b, e.at + L::slider::verticalScale, 0);
                put32(b, e.at + L::slider::verticalScale + 4, high[random() % 5]);
                return "scale of the slider at " + hex(e.address) + " damaged";
            }
            const size_t fields[] = {L::element::positionX, L::element::positionY, L::element::elementKind,
                                     L::element::resourceId, L::icon::pictureCount};
            const size_t field = which == 4 && e.kind != L::element::kindIcon ? L::element::positionY : fields[which];
            const uint32_t value = field == L::element::elementKind ? v % 6 : v;
            put32(b, e.at + field, value);
            return "field " + hex(field) + " of the element at " + hex(e.address) + " now " + hex(value);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool atRecords = argc > 1 && std::string(argv[1]) == "--at-records";
    if (atRecords) {
        --argc;
        ++argv;
    }
    if (argc < 5) {
        std::cerr << "usage: damage-library [--at-records] SEED COUNT OUTDIR LIBRARY...\n";
        return 3;
    }
    std::mt19937 random(uint32_t(std::stoul(argv[1])));
    const int count = std::stoi(argv[2]);
    const std::string out = argv[3];
    std::vector<Bytes> libraries;
    std::vector<Records> records;
    for (int i = 4; i < argc; ++i) {
        libraries.push_back(readFile(argv[i]));
        records.emplace_back();
        if (atRecords && !recordsOf(libraries.back(), records.back())) records.back() = Records{};
        if (libraries.back().size() < 2 * kHeaders) {
            std::cerr << "damage-library: " << argv[i] << " is missing or too small to be a gauge library\n";
            return 2;
        }
    }
    for (int i = 1; i <= count; ++i) {
        const size_t from = size_t(i - 1) % libraries.size();
        Bytes b = libraries[from];
        const std::string what =
            atRecords && !records[from].elements.empty() ? damageRecords(b, records[from], random) : damage(b, random);
        char name[32];
        std::snprintf(name, sizeof name, "damaged_%04d.gau", i);
        std::ofstream(out + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                                  std::streamsize(b.size()));
        const std::string source = argv[4 + from];
        std::cout << name << " " << source.substr(source.find_last_of('/') + 1) << ": " << what << "\n";
    }
    return 0;
}
