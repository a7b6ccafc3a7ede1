#include "pages/template_check.h"

#include "common/rot_xor_checksum.h"

namespace ruvoreviv {
namespace {

constexpr ResourceType kChecksumResource{0, "CRC"};

}  // namespace

bool loadTemplate(ResourceHolder& holder, uint32_t id, ResourceType type) {
  if (!holder.load(id, type)) return false;
  ResourceHolder checksum(holder.platform());
  if (!checksum.load(id, kChecksumResource) || checksum.size() != 4) {
    return false;
  }
  const uint8_t* stored = checksum.bytes();
  uint32_t expected = static_cast<uint32_t>(stored[0]) |
                      static_cast<uint32_t>(stored[1]) << 8 |
                      static_cast<uint32_t>(stored[2]) << 16 |
                      static_cast<uint32_t>(stored[3]) << 24;
  return rotXorChecksum(holder.bytes(), holder.size()) == expected;
}

}  // namespace ruvoreviv
