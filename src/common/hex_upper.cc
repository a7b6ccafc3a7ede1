/*
 * Looks each half of a byte up in a digit table: 0x3F becomes 3, F.
 */
#include "common/hex_upper.h"

namespace ruvoreviv {

void hexUpper(const uint8_t* bytes, uint32_t count, char* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (uint32_t i = 0; i < count; ++i) {
    *out++ = kDigits[bytes[i] >> 4];
    *out++ = kDigits[bytes[i] & 15];
  }
}

}  // namespace ruvoreviv
