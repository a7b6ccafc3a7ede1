// readConfigFile accepts a candidate configuration file only when its
// companion (the same path with ".crc" appended) holds exactly the 4-byte
// little-endian RotXorChecksum of every byte of the file. A file without a
// matching companion counts as missing.
#pragma once

#include "platform/file_reader.h"

namespace ruvoreviv {

// Far beyond any configuration a game ships; a larger file counts as
// missing, so that a planted one cannot make the library take its size in
// memory.
constexpr uint32_t kLargestConfigFile = 16u << 20;

// On true, out holds the candidate's bytes; on false it is empty. A
// candidate whose companion path does not fit a path buffer is refused.
bool readConfigFile(Files& files, const char* path, OwnedBytes& out);

}  // namespace ruvoreviv
