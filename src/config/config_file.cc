#include "config/config_file.h"

#include "common/little_endian.h"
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
    accepted = rotXorChecksum(file.view(), file.length()) ==
               loadLittleEndian(companion.view());
  }
  if (!accepted) file.close();
  return accepted;
}

}  // namespace ruvoreviv
