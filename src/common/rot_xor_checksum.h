// RotXorChecksum: start at 0; per byte, rotate left by 5 bits and
// exclusive-or the (unsigned) byte. It guards the data files, the
// configuration file through its companion, and the page templates.
#pragma once

#include <stdint.h>

namespace ruvoreviv {

uint32_t rotXorChecksum(const void* bytes, uint32_t length);

// The checksum of a text followed by length more bytes, from the checksum
// of the text: how a file's checksum folds piece by piece as it is read.
inline uint32_t rotXorChecksumAppend(uint32_t checksum, const void* bytes,
                                     uint32_t length) {
  // Each byte turns what came before it by 5 bits; 32 bytes by 160, a
  // whole number of turns.
  uint32_t turn = (length % 32) * 5 % 32;
  uint32_t turned =
      turn == 0 ? checksum : (checksum << turn) | (checksum >> (32 - turn));
  return turned ^ rotXorChecksum(bytes, length);
}

}  // namespace ruvoreviv
