// Little-endian fields of file data (PE headers, bitmaps, version blocks).
// Callers check bounds first; these only assemble the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

inline uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return le16(b, at) | uint32_t(le16(b, at + 2)) << 16; }

}  // namespace bench
