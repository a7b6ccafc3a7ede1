#include "config/config_file.h"

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"
#include "common/text_field.h"

namespace ruvoreviv {

PlatformResult readConfigFile(Files& files, const char* path, OwnedBytes& out,
                              ConfigPart* failed) {
  char companionPath[kPathSize];
  OwnedBytes companion;
  ConfigPart part = ConfigPart::Companion;
  PlatformResult read = kRefused;
  if (joinPath(companionPath, kPathSize, path, '.', "crc")) {
    part = ConfigPart::File;
    read = readWholeFile(files, path, kLargestConfigFile, out);
  }
  if (read.ok) {
    part = ConfigPart::Companion;
    read = readWholeFile(files, companionPath, 4, companion);
  }
  if (read.ok && (companion.length != 4 ||
                  rotXorChecksum(out.bytes, out.length) !=
                      loadLittleEndian(companion.bytes))) {
    read = kRefused;
  }
  if (!read.ok) {
    clearBytes(out);
    if (failed != nullptr) *failed = part;
  }
  return read;
}

}  // namespace ruvoreviv
