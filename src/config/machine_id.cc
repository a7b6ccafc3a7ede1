#include "config/machine_id.h"

#include "config/registry_key.h"

namespace ruvoreviv {

void appendMachineId(Platform& platform, ByteBuffer& buffer) {
  static const char kDigits[] = "0123456789ABCDEF";
  uint8_t id[16] = {};
  RegistryKey key(platform);
  bool opened = key.openOrCreate(RegistryRoot::CurrentUser, kRegistrySubkey);
  if (!opened || !key.readBinaryExact("DataID", id, sizeof id)) {
    platform.createUuid(id);
    key.writeBinary("DataID", id, sizeof id);
  }
  // The bytes in stored order, high four bits first: the UUID's memory
  // image, not its usual hyphenated form.
  for (uint8_t byte : id) {
    appendByte(buffer, static_cast<uint8_t>(kDigits[byte >> 4]));
    appendByte(buffer, static_cast<uint8_t>(kDigits[byte & 15]));
  }
}

}  // namespace ruvoreviv
