#include "config/config_file.h"

#include "common/rot_xor_checksum.h"
#include "common/text_field.h"

namespace ruvoreviv {

bool openConfigFile(MappedFile& file, Platform& platform, const char* path) {
  file.close();
  char companionPath[kPathSize];
  if (!joinPath(companionPath, kPathSize, path, '.', "crc")) return false;
  if (!file.open(path, MapMode::Read)) {
    file.close();
    return false;
  }
  MappedFile companion(platform);
  bool accepted = false;
  if (companion.open(companionPath, MapMode::Read) && companion.length() == 4) {
    const uint8_t* stored = companion.view();
    uint32_t expected = stored[0] | static_cast<uint32_t>(stored[1]) << 8 |
                        static_cast<uint32_t>(stored[2]) << 16 |
                        static_cast<uint32_t>(stored[3]) << 24;
    accepted = rotXorChecksum(file.view(), file.length()) == expected;
  }
  if (!accepted) file.close();
  return accepted;
}

}  // namespace ruvoreviv
