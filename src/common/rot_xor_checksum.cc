#include "common/rot_xor_checksum.h"

namespace ruvoreviv {

uint32_t rotXorChecksum(const void* bytes, uint32_t length) {
  const uint8_t* next = static_cast<const uint8_t*>(bytes);
  uint32_t h = 0;
  for (uint32_t i = 0; i < length; ++i) {
    h = ((h << 5) | (h >> 27)) ^ next[i];
  }
  return h;
}

}  // namespace ruvoreviv
