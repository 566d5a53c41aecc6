// Little-endian fields of file data the bench holds in vectors (PE headers,
// bitmaps, version blocks): the shared reading (panel/basics/little_endian.h).
// Callers check bounds first; these only assemble the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "panel/basics/little_endian.h"

namespace bench {

inline uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return panel::little16(b.data(), at); }
inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return panel::little32(b.data(), at); }

}  // namespace bench
