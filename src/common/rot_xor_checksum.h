// RotXorChecksum: start at 0; per byte, rotate left by 5 bits and
// exclusive-or the (unsigned) byte. It guards the data files, the
// configuration file through its companion, and the page templates.
#pragma once

#include <stdint.h>

namespace ruvoreviv {

uint32_t rotXorChecksum(const void* bytes, uint32_t length);

}  // namespace ruvoreviv
