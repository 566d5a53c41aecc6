// Maps a checked library into the emulated address space as the Windows
// loader would: sections with their own protection, base relocations applied
// when it lands away from its preferred base, imports bound to traps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bench/machine.h"
#include "bench/pe_file.h"

namespace bench {

struct LoadedModule {
    const PeFile* file = nullptr;
    uint32_t base = 0, size = 0;
    uint32_t address(uint32_t rva) const { return base + rva; }
    bool contains(uint32_t address, uint32_t length = 1) const {
        return address >= base && uint64_t(address) + length <= uint64_t(base) + size;
    }
    // Address of a named export; throws BadFile when the library lacks it.
    uint32_t exportAddress(const std::string& name) const;
};

LoadedModule loadModule(Machine& machine, const PeFile& file, std::optional<uint32_t> base = {});

}  // namespace bench
