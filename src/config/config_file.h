// openConfigFile accepts a candidate configuration file only when its
// companion (the same path with ".crc" appended) holds exactly the 4-byte
// little-endian RotXorChecksum of every byte of the file. A file without a
// matching companion counts as missing.
#pragma once

#include "storage/mapped_file.h"

namespace ruvoreviv {

// On true, file holds the candidate mapped for reading; on false it is
// closed. A candidate whose companion path does not fit a path buffer is
// refused.
bool openConfigFile(MappedFile& file, Platform& platform, const char* path);

}  // namespace ruvoreviv
