#include "config/config_file.h"

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"
#include "common/text_field.h"

namespace ruvoreviv {
namespace {

// The reads and checks of readConfigFile, which *part follows, and which
// leave out holding whatever they read.
PlatformResult readPair(Files& files, const char* path, OwnedBytes& out,
                        ConfigPart* part) {
  char companionPath[kPathSize];
  *part = ConfigPart::Companion;
  if (!joinPath(companionPath, kPathSize, path, '.', "crc")) return kRefused;
  *part = ConfigPart::File;
  PlatformResult read = readWholeFile(files, path, kLargestConfigFile, out);
  if (!read.ok) return read;
  *part = ConfigPart::Companion;
  OwnedBytes companion;
  read = readWholeFile(files, companionPath, 4, companion);
  if (!read.ok) return read;
  if (companion.length != 4 || rotXorChecksum(out.bytes, out.length) !=
                                   loadLittleEndian(companion.bytes)) {
    return kRefused;
  }
  return kSucceeded;
}

}  // namespace

PlatformResult readConfigFile(Files& files, const char* path, OwnedBytes& out,
                              ConfigPart* failed) {
  ConfigPart part;
  PlatformResult read = readPair(files, path, out, &part);
  if (!read.ok) {
    clearBytes(out);
    if (failed != nullptr) *failed = part;
  }
  return read;
}

}  // namespace ruvoreviv
