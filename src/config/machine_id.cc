#include "config/machine_id.h"

#include "common/hex_upper.h"

namespace ruvoreviv {

// A value that is not 16 bytes stored as bytes is replaced. Neither a new
// identifier made of bytes only unique to this machine (createUuid's
// failure) nor one that could not be stored stops the document: the next
// one then gets another new identifier.
void appendMachineId(Platform& platform, ByteBuffer& buffer) {
  uint8_t id[16] = {};
  uint32_t size = 0;
  if (!platform.values
           ->readValue(ValueScope::User, "DataID", ValueForm::Bytes, id,
                       sizeof id, &size)
           .ok ||
      size != sizeof id) {
    static_cast<void>(platform.host->createUuid(id));
    static_cast<void>(
        platform.values->writeValue(ValueScope::User, "DataID", id, sizeof id));
  }
  // The bytes in stored order, high four bits first: the UUID's memory
  // image, not its usual hyphenated form.
  char digits[2 * sizeof id];
  hexUpper(id, sizeof id, digits);
  appendBytes(buffer, digits, sizeof digits);
}

}  // namespace ruvoreviv
