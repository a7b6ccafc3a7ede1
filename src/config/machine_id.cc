#include "config/settings.h"

namespace ruvoreviv {

// Interim: a fresh identifier per call, not yet stored in the registry.
void appendMachineId(Platform& platform, ByteBuffer& buffer) {
  static const char kDigits[] = "0123456789ABCDEF";
  uint8_t id[16];
  platform.createUuid(id);
  for (uint8_t byte : id) {
    appendByte(buffer, static_cast<uint8_t>(kDigits[byte >> 4]));
    appendByte(buffer, static_cast<uint8_t>(kDigits[byte & 15]));
  }
}

}  // namespace ruvoreviv
