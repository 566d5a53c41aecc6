// The library's memory as the native host reads it: addresses are 32-bit
// numbers in this process, as the gauge records hold them.
#pragma once

#include <stdint.h>

namespace native {

inline uint32_t addressOf(const void* p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }
template <class T>
T* at(uint32_t address) {
    return reinterpret_cast<T*>(uintptr_t(address));
}

}  // namespace native
