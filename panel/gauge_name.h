// The name of a gauge library's first gauge, read from the file's bytes (the
// Linkage export, its first gauge header, the header's name) without running
// any of its code, so both hosts can tell a library by its gauge before they
// load it.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace panel {

// False when the bytes are no 32-bit library with a Linkage export and a
// gauge whose name ends inside the file, or `capacity` is zero.
bool gaugeNameInFile(const uint8_t* b, size_t size, char* out, size_t capacity);

}  // namespace panel
