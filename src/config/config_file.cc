#include "config/config_file.h"

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"
#include "common/text_field.h"

namespace ruvoreviv {

bool readConfigFile(Files& files, const char* path, OwnedBytes& out) {
  char companionPath[kPathSize];
  OwnedBytes companion;
  bool accepted = joinPath(companionPath, kPathSize, path, '.', "crc") &&
                  readWholeFile(files, path, kLargestConfigFile, out).ok &&
                  readWholeFile(files, companionPath, 4, companion).ok &&
                  companion.length == 4 &&
                  rotXorChecksum(out.bytes, out.length) ==
                      loadLittleEndian(companion.bytes);
  if (!accepted) clearBytes(out);
  return accepted;
}

}  // namespace ruvoreviv
