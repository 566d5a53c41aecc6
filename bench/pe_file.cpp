/*
 * Reads a 32-bit Windows DLL into a PeFile: header fields, sections as they lie in memory,
 * relocations, exports, imports, bitmaps and the version block. The raw headers are checked by
 * hand first, then LIEF parses the same bytes and a series of readers copies what is needed out of
 * its model. The header check must come first, because the section reader measures against the
 * image size it stores. Failures found on the way are thrown as BadFile with the path in front.
 */
#include "bench/pe_file.h"

#include <LIEF/PE.hpp>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "bench/bytes.h"
#include "bench/errors.h"

namespace bench {

namespace {

constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kFileIsDll = 0x2000;
constexpr uint16_t kPe32Magic = 0x10B, kPe32PlusMagic = 0x20B;
constexpr uint32_t kSectionExecute = 0x20000000, kSectionRead = 0x40000000, kSectionWrite = 0x80000000;
constexpr uint32_t kResourceTypeBitmap = 2, kResourceTypeVersion = 16;
// 16 MiB, which also bounds how far a section can be padded with zeros in readSections.
constexpr uint32_t kMaxImageSize = 0x01000000;

// The checks of the headers that must hold before any parser may trust the
// file: each failure is one sentence about this file.
void checkHeaders(const std::vector<uint8_t>& b, PeFile& pe) {
    // Throws, so each check below can rely on all those above it having passed.
    auto bad = [&](const std::string& why) { throw BadFile(pe.path + ": " + why); };
    // 64 bytes are required because the PE header's offset is the four bytes at 0x3C, the last of
    // the MZ header.
    if (b.size() < 64 || b[0] != 'M' || b[1] != 'Z') bad("not a Windows executable (no MZ header)");
    const uint32_t peOffset = le32(b, 0x3C);
    // The 24 bytes are the 4-byte signature and the 20-byte file header. The sum is made in 64
    // bits, so an offset near 2^32 cannot wrap round and pass.
    if (uint64_t(peOffset) + 24 > b.size()) bad("truncated: the file ends before its PE header");
    if (std::memcmp(&b[peOffset], "PE\0\0", 4) != 0) bad("not a PE file (no PE signature)");
    pe.machine = le16(b, peOffset + 4);
    const uint16_t sectionCount = le16(b, peOffset + 6);
    pe.timeDateStamp = le32(b, peOffset + 8);
    const uint16_t optionalSize = le16(b, peOffset + 20);
    pe.characteristics = le16(b, peOffset + 22);
    const size_t optional = peOffset + 24;
    if (optional + 2 > b.size()) bad("truncated: the file ends inside its optional header");
    const uint16_t magic = le16(b, optional);
    // Tested before the machine, so a 64-bit library is told that it is 64-bit and not merely that
    // its machine is wrong.
    if (magic == kPe32PlusMagic) bad("a 64-bit library; the host loads only 32-bit gauges");
    if (magic != kPe32Magic) bad("unknown optional header format " + hex(magic));
    if (pe.machine != kMachineI386) bad("built for machine " + hex(pe.machine) + ", not i386");
    if (!(pe.characteristics & kFileIsDll)) bad("not a DLL (the DLL flag of its file header is clear)");
    // 96 bytes is the fixed part of a PE32 optional header, before its data directories; every
    // field read below, the last at offset 70, lies inside it.
    if (optionalSize < 96 || optional + optionalSize > b.size())
        bad("truncated: the file ends inside its optional header");
    const size_t table = optional + optionalSize;
    if (table + size_t(sectionCount) * 40 > b.size()) bad("truncated: the file ends inside its section table");
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const size_t s = table + i * 40;
        const uint32_t rawSize = le32(b, s + 16), rawPointer = le32(b, s + 20);
        // A section with no raw bytes is passed over, since its file pointer then refers to
        // nothing. The number in the message counts from 1.
        if (rawSize && uint64_t(rawPointer) + rawSize > b.size())
            bad("truncated: section " + std::to_string(i + 1) + " extends past the end of the file");
    }
    pe.entryRva = le32(b, optional + 16);
    pe.imageBase = le32(b, optional + 28);
    pe.sectionAlignment = le32(b, optional + 32);
    pe.osMajor = le16(b, optional + 40);
    pe.osMinor = le16(b, optional + 42);
    pe.subsystemMajor = le16(b, optional + 48);
    pe.subsystemMinor = le16(b, optional + 50);
    pe.sizeOfImage = le32(b, optional + 56);
    pe.sizeOfHeaders = le32(b, optional + 60);
    pe.subsystem = le16(b, optional + 68);
    pe.dllCharacteristics = le16(b, optional + 70);
    // A gauge is a few pages; a huge image size is damage, not a gauge.
    if (pe.sizeOfImage == 0 || pe.sizeOfImage > kMaxImageSize)
        bad("an image size of " + hex(pe.sizeOfImage) + " bytes, beyond the " + hex(kMaxImageSize) +
            " a gauge may have");
    // The stated header size may exceed the file, so the copy stops at whichever ends first.
    pe.headers.assign(b.begin(), b.begin() + std::min<size_t>(b.size(), pe.sizeOfHeaders));
}

void readSections(const LIEF::PE::Binary& bin, PeFile& pe) {
    for (const LIEF::PE::Section& s : bin.sections()) {
        PeSection out;
        out.name = s.name();
        out.rva = uint32_t(s.virtual_address());
        // The larger of the two sizes is taken, so no file bytes are cut off: 0x1234 in memory
        // with 0x1400 in the file gives 0x1400, while 0x3000 with 0x200 gives 0x3000, the rest
        // filled with zeros below.
        out.virtualSize = std::max<uint32_t>(s.virtual_size(), uint32_t(s.sizeof_raw_data()));
        out.rawSize = uint32_t(s.sizeof_raw_data());
        out.rawPointer = uint32_t(s.pointerto_raw_data());
        // Done before the data is resized, so a damaged size is refused instead of allocated.
        if (uint64_t(out.rva) + out.virtualSize > pe.sizeOfImage)
            throw BadFile(pe.path + ": section " + out.name + " lies outside the image");
        const auto content = s.content();
        out.data.assign(content.begin(), content.end());
        out.data.resize(out.virtualSize, 0);
        out.readable = s.characteristics() & kSectionRead;
        out.writable = s.characteristics() & kSectionWrite;
        out.executable = s.characteristics() & kSectionExecute;
        if (out.name == ".rsrc") pe.resourceBytes += out.rawSize;
        pe.sections.push_back(std::move(out));
    }
}

// Collects the image-relative address of every 32-bit value to adjust if the library is loaded
// away from its image base. A block at 0x1000 with an entry at position 0x24 gives 0x1024.
void readRelocations(const LIEF::PE::Binary& bin, PeFile& pe) {
    if (!bin.has_relocations()) return;
    // Entries of the ABSOLUTE type are padding that fills out a block and are skipped; any other
    // type but HIGHLOW refuses the file.
    for (const LIEF::PE::Relocation& block : bin.relocations()) {
        for (const LIEF::PE::RelocationEntry& e : block.entries()) {
            if (e.type() == LIEF::PE::RELOCATIONS_BASE_TYPES::IMAGE_REL_BASED_HIGHLOW)
                pe.relocations.push_back(uint32_t(block.virtual_address() + e.position()));
            else if (e.type() != LIEF::PE::RELOCATIONS_BASE_TYPES::IMAGE_REL_BASED_ABSOLUTE)
                throw BadFile(pe.path + ": a base relocation of a type other than 32-bit absolute");
        }
    }
}

void readExportsAndImports(const LIEF::PE::Binary& bin, PeFile& pe) {
    if (bin.has_exports()) {
        const LIEF::PE::Export& exp = bin.get_export();
        pe.exportModuleName = exp.name();
        for (const LIEF::PE::ExportEntry& e : exp.entries()) pe.exports.push_back({e.name(), e.ordinal(), e.address()});
    }
    if (bin.has_imports()) {
        // An import by ordinal has no name, so it is recorded as its number after a hash, such as
        // "#12"; the address kept is that of its slot in the import table.
        for (const LIEF::PE::Import& imp : bin.imports())
            for (const LIEF::PE::ImportEntry& e : imp.entries())
                pe.imports.push_back({imp.name(), e.is_ordinal() ? "#" + std::to_string(e.ordinal()) : e.name(),
                                      uint32_t(e.iat_address())});
    }
}

// Resources form a tree of type, name and language, with the data at the third level. Each
// language of a bitmap becomes an entry of its own under the same id.
void readBitmaps(const LIEF::PE::Binary& bin, PeFile& pe) {
    if (!bin.has_resources()) return;
    for (const LIEF::PE::ResourceNode& type : bin.resources().childs()) {
        if (type.id() != kResourceTypeBitmap) continue;
        for (const LIEF::PE::ResourceNode& name : type.childs()) {
            for (const LIEF::PE::ResourceNode& lang : name.childs()) {
                const auto* data = dynamic_cast<const LIEF::PE::ResourceData*>(&lang);
                // A node at this level that is a folder rather than data is skipped.
                if (!data) continue;
                pe.bitmaps.push_back({name.id(), lang.id(), data->content()});
            }
        }
    }
}

// The version block is read from the raw resource by our own bounded parser.
void readVersion(const LIEF::PE::Binary& bin, PeFile& pe) {
    if (!bin.has_resources()) return;
    for (const LIEF::PE::ResourceNode& type : bin.resources().childs()) {
        if (type.id() != kResourceTypeVersion) continue;
        for (const LIEF::PE::ResourceNode& name : type.childs())
            for (const LIEF::PE::ResourceNode& lang : name.childs())
                if (const auto* data = dynamic_cast<const LIEF::PE::ResourceData*>(&lang)) {
                    // The first version block found is the one used; without any, pe.version stays
                    // as it was constructed.
                    pe.version = parseVersionResource(data->content(), pe.path);
                    return;
                }
    }
}

}  // namespace

// The pointer leads into the `exports` vector, so it holds only while this PeFile lives and that
// vector is unchanged. Null means no such name.
const PeExport* PeFile::findExport(const std::string& name) const {
    for (const auto& e : exports)
        if (e.name == name) return &e;
    return nullptr;
}

// Where a bitmap exists in several languages, the first one read is returned.
const BitmapResource* PeFile::findBitmap(uint32_t id) const {
    for (const auto& b : bitmaps)
        if (b.id == id) return &b;
    return nullptr;
}

const PeSection* PeFile::sectionAt(uint32_t rva) const {
    // The offset is compared by subtraction, which cannot overflow once rva >= s.rva holds. A
    // section at 0x1000 of size 0x200 takes in 0x11FF but not 0x1200.
    for (const auto& s : sections)
        if (rva >= s.rva && rva - s.rva < s.virtualSize) return &s;
    return nullptr;
}

PeFile readPeFile(const std::string& path) {
    PeFile pe;
    // Set before the checks, because their messages begin with it.
    pe.path = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BadFile(path + ": no such file, or it cannot be read");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    pe.fileSize = bytes.size();
    checkHeaders(bytes, pe);
    std::unique_ptr<LIEF::PE::Binary> bin;
    try {
        bin = LIEF::PE::Parser::parse(bytes, path);
    } catch (const std::exception& e) {
        throw BadFile(path + ": the PE parser rejects it (" + e.what() + ")");
    }
    if (!bin) throw BadFile(path + ": the PE parser rejects it");
    try {
        readSections(*bin, pe);
        readRelocations(*bin, pe);
        readExportsAndImports(*bin, pe);
        readBitmaps(*bin, pe);
        readVersion(*bin, pe);
    } catch (const BadFile&) {
        // Already a sentence naming the file, so it passes on unchanged instead of being wrapped
        // as malformed below.
        throw;
    } catch (const std::exception& e) {
        throw BadFile(path + ": malformed (" + e.what() + ")");
    }
    return pe;
}

}  // namespace bench
