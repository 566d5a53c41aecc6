// What a library costs: bytes beyond its pictures, instructions per routine
// on a typical call (counted by the emulator, so the same on every machine),
// imports and the PE flags the host's loaders care about.
#pragma once

#include <string>

#include "bench/describe.h"

namespace bench {

Json costReport(const std::string& path);

}  // namespace bench
