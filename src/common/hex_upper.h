// Bytes as upper-case hexadecimal digits, the form of the machine
// identifier and of the payload's signature.
#pragma once

#include <stdint.h>

namespace ruvoreviv {

// Writes 2 x count digits, high nibble first, digits 0-9 and A-F; no
// terminator.
void hexUpper(const uint8_t* bytes, uint32_t count, char* out);

}  // namespace ruvoreviv
