#include "pages/template_check.h"

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"

namespace ruvoreviv {
namespace {

constexpr ResourceType kChecksumResource{0, "CRC"};

}  // namespace

bool loadTemplate(ResourceHolder& holder, uint32_t id, ResourceType type) {
  if (!holder.load(id, type)) return false;
  ResourceHolder checksum(holder.platformInUse());
  if (!checksum.load(id, kChecksumResource) || checksum.size() != 4) {
    return false;
  }
  return rotXorChecksum(holder.bytes(), holder.size()) ==
         loadLittleEndian(checksum.bytes());
}

}  // namespace ruvoreviv
