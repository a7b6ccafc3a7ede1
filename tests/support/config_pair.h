// A configuration file with the companion that holds its checksum, as
// `ruvoreviv sign-config` leaves them.
#pragma once

#include <stdint.h>

#include <string>

#include "common/rot_xor_checksum.h"
#include "support/files.h"

namespace ruvoreviv {

inline uint32_t checksumOf(const Bytes& bytes) {
  return rotXorChecksum(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The file at path (RUvoreViv.ini, say) and path + ".crc" beside it.
inline bool writeConfig(const std::string& path, const Bytes& text) {
  return writeFile(path, text) &&
         writeFile(path + ".crc", littleEndian(checksumOf(text)));
}

}  // namespace ruvoreviv
