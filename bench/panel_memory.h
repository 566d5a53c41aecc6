// The shared code's memory in the bench (panel/basics/memory.h): the C library's
// heap, and a hook for the tests to make one allocation fail, as it would
// on a machine out of memory, so that every way of running out is tried.
#pragma once

namespace bench {

// The Nth allocation of the shared code from now on (1: the next) answers
// null; 0 (as the bench starts) fails none. The count starts again here.
void failAllocation(unsigned long nth);
// The allocations of the shared code since failAllocation() was last called.
unsigned long allocationsSince();

}  // namespace bench
