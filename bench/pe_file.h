// A gauge library as read from disk: checked to be a 32-bit i386 DLL, with
// what the host needs from it (sections, relocations, exports, imports,
// bitmaps and the version block) in plain values.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/version_resource.h"

namespace bench {

struct PeSection {
    std::string name;
    uint32_t rva = 0, virtualSize = 0, rawSize = 0, rawPointer = 0;
    std::vector<uint8_t> data;  // raw bytes, zero-filled to virtualSize
    bool readable = false, writable = false, executable = false;
};

struct PeExport {
    std::string name;
    uint32_t ordinal = 0, rva = 0;
};

struct PeImport {
    std::string library, function;
    uint32_t iatRva = 0;  // where the loader stores the function's address
};

struct BitmapResource {
    uint32_t id = 0, language = 0;
    std::vector<uint8_t> dib;  // the DIB as stored: header, colour table, pixels
};

struct PeFile {
    std::string path;
    uint64_t fileSize = 0;
    uint16_t machine = 0, characteristics = 0;
    uint32_t imageBase = 0, sizeOfImage = 0, sizeOfHeaders = 0, entryRva = 0, sectionAlignment = 0;
    uint32_t timeDateStamp = 0;
    uint16_t subsystem = 0, subsystemMajor = 0, subsystemMinor = 0, osMajor = 0, osMinor = 0;
    uint16_t dllCharacteristics = 0;
    std::vector<uint8_t> headers;
    std::vector<PeSection> sections;
    std::vector<uint32_t> relocations;  // RVAs of 32-bit absolute fix-ups
    std::string exportModuleName;
    std::vector<PeExport> exports;
    std::vector<PeImport> imports;
    std::vector<BitmapResource> bitmaps;
    uint64_t resourceBytes = 0;  // raw size of the resource section(s)
    VersionInfo version;

    const PeExport* findExport(const std::string& name) const;
    const BitmapResource* findBitmap(uint32_t id) const;
    const PeSection* sectionAt(uint32_t rva) const;
};

// Reads and checks a library. Throws BadFile with a sentence naming the file.
PeFile readPeFile(const std::string& path);

}  // namespace bench
