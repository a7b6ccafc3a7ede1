#include "config/machine_id.h"

#include "common/hex_upper.h"

namespace ruvoreviv {

// A value that is not 16 bytes stored as bytes is replaced; whether the
// new one could be stored is not examined: the next document then gets
// another new identifier.
void appendMachineId(Platform& platform, ByteBuffer& buffer) {
  uint8_t id[16] = {};
  uint32_t size = 0;
  if (!platform.values
           ->readValue(ValueScope::User, "DataID", ValueForm::Bytes, id,
                       sizeof id, &size)
           .ok ||
      size != sizeof id) {
    platform.host->createUuid(id);
    platform.values->writeValue(ValueScope::User, "DataID", id, sizeof id);
  }
  // The bytes in stored order, high four bits first: the UUID's memory
  // image, not its usual hyphenated form.
  char digits[2 * sizeof id];
  hexUpper(id, sizeof id, digits);
  appendBytes(buffer, digits, sizeof digits);
}

}  // namespace ruvoreviv
