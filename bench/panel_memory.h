// The shared code's memory in the bench (panel/basics/memory.h): the C library's
// heap, and a hook for the tests to make one allocation fail, as it would
// on a machine out of memory, so that every way of running out is tried;
// and guard pages, so that a read or write past a block's end (or before its
// start) stops the test at once instead of passing unseen.
#pragma once

#include <cstddef>

namespace bench {

// The Nth allocation of the shared code from now on (1: the next) answers
// null; 0 (as the bench starts) fails none. The count starts again here.
void failAllocation(unsigned long nth);
// The allocations of the shared code since failAllocation() was last called.
unsigned long allocationsSince();

// Where a guarded block's page with no access lies: right after its last
// byte, or right before its first.
enum class Guard { None, After, Before };

// Every allocation of the shared code from now on is a guarded block (None:
// the heap again, as the bench starts). Blocks made either way are freed by
// releaseMemory alike.
void guardAllocations(Guard where);

// `bytes` zeroed bytes with a page of no access against them, aligned as a
// block of that size needs (up to 16); null when the pages cannot be mapped.
// Freed only by releaseGuarded.
void* guardedBlock(size_t bytes, Guard where);
// True when `p` was a guarded block (and is now unmapped).
bool releaseGuarded(void* p);

}  // namespace bench
