#include "bench/panel_memory.h"

#include <atomic>
#include <cstdlib>

#include "panel/basics/memory.h"

namespace bench {

namespace {

std::atomic<unsigned long> failing{0}, counted{0};

}  // namespace

void failAllocation(unsigned long nth) {
    counted = 0;
    failing = nth;
}

unsigned long allocationsSince() { return counted; }

}  // namespace bench

namespace panel {

// Zeroed, as gaugehost's process heap gives it.
void* allocateOrNull(size_t bytes) {
    const unsigned long n = ++bench::counted;
    if (n == bench::failing) return nullptr;
    return std::calloc(1, bytes ? bytes : 1);
}

void releaseMemory(void* p) { std::free(p); }

}  // namespace panel
