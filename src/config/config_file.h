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

// Which file of the pair a failure is about.
enum class ConfigPart : uint8_t { File, Companion };

// On success, out holds the candidate's bytes; on failure it is empty, and
// *failed, where one is given, says which of the pair the failure is
// about. The companion is read only after the file, and a candidate whose
// companion path does not fit a path buffer is refused before either.
PlatformResult readConfigFile(Files& files, const char* path, OwnedBytes& out,
                              ConfigPart* failed = nullptr);

}  // namespace ruvoreviv
