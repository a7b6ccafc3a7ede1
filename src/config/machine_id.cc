#include "config/machine_id.h"

#include "common/hex_upper.h"
#include "config/registry_key.h"

namespace ruvoreviv {

void appendMachineId(Platform& platform, ByteBuffer& buffer) {
  uint8_t id[16] = {};
  RegistryKey key(platform);
  bool opened = key.openOrCreate(RegistryRoot::CurrentUser, kRegistrySubkey);
  if (!opened || !key.readBinaryExact("DataID", id, sizeof id)) {
    platform.createUuid(id);
    key.writeBinary("DataID", id, sizeof id);
  }
  // The bytes in stored order, high four bits first: the UUID's memory
  // image, not its usual hyphenated form.
  char digits[2 * sizeof id];
  hexUpper(id, sizeof id, digits);
  appendBytes(buffer, digits, sizeof digits);
}

}  // namespace ruvoreviv
