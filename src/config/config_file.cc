/*
 * Reads the candidate and its companion, and lets the bytes out only if their checksum matches.
 */
#include "config/config_file.h"

#include <stdlib.h>

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"
#include "common/text_field.h"

namespace ruvoreviv {

bool readConfigFile(Files& files, const char* path, FileBytes& out) {
  char companionPath[kPathSize];
  FileBytes companion;
  // Each test relies on the ones before it: loadLittleEndian reads four bytes, so the length is
  // checked first.
  bool accepted = joinPath(companionPath, kPathSize, path, '.', "crc") &&
                  readWholeFile(files, path, kLargestConfigFile, out) &&
                  readWholeFile(files, companionPath, 4, companion) &&
                  companion.length == 4 &&
                  rotXorChecksum(out.bytes, out.length) ==
                      loadLittleEndian(companion.bytes);
  // out may already be filled when a later test fails.
  if (!accepted) {
    free(out.bytes);
    out.bytes = nullptr;
    out.length = 0;
  }
  return accepted;
}

}  // namespace ruvoreviv
