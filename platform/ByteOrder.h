// Little-endian fields of the files and blocks the editor reads, taken byte
// by byte so that neither alignment nor the machine's own order matters.
#pragma once

#include <cstdint>

namespace platform {

inline uint16_t ReadLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// Two's-complement fields, as the unsigned ones reinterpreted.
inline int16_t ReadSignedLe16(const uint8_t* p) { return int16_t(ReadLe16(p)); }
inline int32_t ReadSignedLe32(const uint8_t* p) { return int32_t(ReadLe32(p)); }

}  // namespace platform

namespace platform {

// The writers return the byte after the field, so that fields chain.
inline uint8_t* WriteLe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  return p + 2;
}
inline uint8_t* WriteLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
  return p + 4;
}

}  // namespace platform
