#include "bench/panel_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

#include "panel/basics/memory.h"

namespace bench {

namespace {

std::atomic<unsigned long> failing{0}, counted{0};
std::atomic<Guard> guarding{Guard::None};

// The mapping of each guarded block, by the block's address.
struct Mapping {
    void* base;
    size_t length;
};
std::mutex mappingsLock;
std::map<void*, Mapping> mappings;

}  // namespace

void failAllocation(unsigned long nth) {
    counted = 0;
    failing = nth;
}

unsigned long allocationsSince() { return counted; }

void guardAllocations(Guard where) { guarding = where; }

void* guardedBlock(size_t bytes, Guard where) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE)), n = bytes ? bytes : 1;
    const size_t dataPages = (n + page - 1) / page, length = (dataPages + 1) * page;
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) return nullptr;
    uint8_t* const first = static_cast<uint8_t*>(base);
    uint8_t* block = nullptr;
    if (where == Guard::Before) {
        mprotect(first, page, PROT_NONE);
        block = first + page;
    } else {
        // Against the guard but for the alignment a block of n bytes needs:
        // an array's size is a multiple of its element's alignment.
        mprotect(first + dataPages * page, page, PROT_NONE);
        size_t align = n & (~n + 1);
        if (align > 16) align = 16;
        block = first + ((dataPages * page - n) & ~(align - 1));
    }
    const std::lock_guard<std::mutex> hold(mappingsLock);
    mappings[block] = {base, length};
    return block;
}

bool releaseGuarded(void* p) {
    const std::lock_guard<std::mutex> hold(mappingsLock);
    const auto it = mappings.find(p);
    if (it == mappings.end()) return false;
    munmap(it->second.base, it->second.length);
    mappings.erase(it);
    return true;
}

}  // namespace bench

namespace panel {

// Zeroed, as gaugehost's process heap gives it.
void* allocateOrNull(size_t bytes) {
    const unsigned long n = ++bench::counted;
    if (n == bench::failing) return nullptr;
    const bench::Guard where = bench::guarding;
    if (where != bench::Guard::None) return bench::guardedBlock(bytes, where);
    return std::calloc(1, bytes ? bytes : 1);
}

void releaseMemory(void* p) {
    if (!bench::releaseGuarded(p)) std::free(p);
}

}  // namespace panel
