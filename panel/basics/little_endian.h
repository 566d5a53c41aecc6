// Numbers as files hold them, least significant byte first (PE headers,
// bitmaps, version blocks, a gauge's records), assembled byte by byte so that
// neither the host's byte order nor an unaligned position matters. Callers
// check the bounds first; these only put the bytes together.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace panel {

inline uint16_t little16(const uint8_t* b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
inline uint32_t little32(const uint8_t* b, size_t at) { return little16(b, at) | uint32_t(little16(b, at + 2)) << 16; }

}  // namespace panel
