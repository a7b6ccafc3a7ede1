// What the file-reading targets share: a CheckedFile sealed around an
// arbitrary payload, so that the fuzzer's bytes pass the header, size,
// magic and checksum checks and reach the readers behind them.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>

#include "common/little_endian.h"
#include "common/rot_xor_checksum.h"
#include "storage/file_layout.h"

namespace ruvoreviv {

inline std::string sealedFile(const char magic[4], const uint8_t* payload,
                              size_t size) {
  std::string file(kCheckedHeaderSize, '\0');
  uint32_t checksum = rotXorChecksum(payload, static_cast<uint32_t>(size));
  uint32_t length = static_cast<uint32_t>(kCheckedHeaderSize + size);
  uint8_t* header = reinterpret_cast<uint8_t*>(&file[0]);
  memcpy(header + kMagicOffset, magic, 4);
  storeLittleEndian(header + kChecksumOffset, checksum);
  storeLittleEndian(header + kFileSizeOffset, length);
  file.append(reinterpret_cast<const char*>(payload), size);
  return file;
}

}  // namespace ruvoreviv
