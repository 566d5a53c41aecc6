#include "bench/loader.h"

#include <algorithm>
#include <cstring>

#include "bench/errors.h"

namespace bench {

uint32_t LoadedModule::exportAddress(const std::string& name) const {
    const PeExport* e = file->findExport(name);
    if (!e) throw BadFile(file->path + ": exports no " + name);
    if (e->rva >= size) throw BadFile(file->path + ": export " + name + " points outside the image");
    return address(e->rva);
}

LoadedModule loadModule(Machine& machine, const PeFile& file, std::optional<uint32_t> base) {
    LoadedModule m;
    m.file = &file;
    m.base = base.value_or(file.imageBase);
    m.size = (file.sizeOfImage + 0xFFF) & ~0xFFFu;
    if (m.base % 0x10000 != 0)
        throw BadFile(file.path + ": " + (base ? "a load base" : "its preferred base") + " of " + hex(m.base) +
                      " is not a multiple of 0x10000");
    if (m.base < hostmem::kFirstFree || uint64_t(m.base) + m.size > 0xFFFF0000ull)
        throw BadFile(file.path + ": cannot be placed at " + hex(m.base) + ", where the host's own memory lies");

    // The image as it lies in memory, relocated before any of it is mapped.
    std::vector<uint8_t> image(m.size, 0);
    // Copies, not memcpy: a damaged file's empty section (or headers) has no
    // buffer, and memcpy from a null pointer is undefined even for no bytes.
    std::copy_n(file.headers.begin(), std::min<size_t>(file.headers.size(), image.size()), image.begin());
    for (const auto& s : file.sections) std::copy(s.data.begin(), s.data.end(), image.begin() + s.rva);
    const uint32_t delta = m.base - file.imageBase;
    if (delta != 0) {
        if (file.relocations.empty())
            throw BadFile(file.path + ": has no base relocations, so it cannot load at " + hex(m.base));
        for (uint32_t rva : file.relocations) {
            if (uint64_t(rva) + 4 > m.size) throw BadFile(file.path + ": a base relocation points outside the image");
            uint32_t value;
            std::memcpy(&value, &image[rva], 4);
            value += delta;
            std::memcpy(&image[rva], &value, 4);
        }
    }
    for (const auto& imp : file.imports) {
        if (uint64_t(imp.iatRva) + 4 > m.size) throw BadFile(file.path + ": an import slot lies outside the image");
        const uint32_t trap = machine.addTrap({"import " + imp.library + "!" + imp.function, 0, {}});
        std::memcpy(&image[imp.iatRva], &trap, 4);
    }

    // Each section keeps its own protection, so a write into code or constant
    // data faults as it would under Windows. Sections that share pages (an
    // alignment below the page size) get the union of their rights.
    std::vector<uint32_t> pageAccess(m.size / 0x1000, kRead);
    for (const auto& s : file.sections) {
        const uint32_t access = (s.readable ? uint32_t{kRead} : 0u) | (s.writable ? uint32_t{kWrite} : 0u) |
                                (s.executable ? uint32_t{kExec} : 0u);
        for (uint32_t page = s.rva / 0x1000; page * 0x1000 < s.rva + s.virtualSize && page < pageAccess.size(); ++page)
            pageAccess[page] = (page * 0x1000 < s.rva ? pageAccess[page] : 0) | access | kRead;
    }
    for (uint32_t page = 0; page < pageAccess.size();) {
        uint32_t end = page + 1;
        while (end < pageAccess.size() && pageAccess[end] == pageAccess[page]) ++end;
        machine.map(m.base + page * 0x1000, (end - page) * 0x1000, pageAccess[page]);
        page = end;
    }
    machine.write(m.base, image.data(), image.size());
    machine.watchImage(m.base, m.base + m.size);
    return m;
}

}  // namespace bench
