// Helpers of the storage tests: CheckedFiles sealed by hand.
#pragma once

#include <stdint.h>

#include "common/rot_xor_checksum.h"
#include "storage/file_layout.h"
#include "support/files.h"

namespace ruvoreviv {

// Header and payload as a valid CheckedFile would hold them.
inline Bytes sealBytes(const char* magic, const Bytes& payload) {
  Bytes file(magic, 4);
  file += littleEndian(
      rotXorChecksum(payload.data(), static_cast<uint32_t>(payload.size())));
  file += littleEndian(
      static_cast<uint32_t>(kCheckedHeaderSize + payload.size()));
  return file + payload;
}

// Seals the file again after its payload was edited.
inline Bytes reseal(const Bytes& file) {
  return sealBytes(file.data(), file.substr(kCheckedHeaderSize));
}

}  // namespace ruvoreviv
