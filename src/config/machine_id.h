// The machine identifier: 16 bytes made once per user and kept as the
// user's value DataID (platform/value_store.h), shown in the score document
// as hexadecimal digits.
#pragma once

#include "common/byte_buffer.h"
#include "platform/platform.h"

namespace ruvoreviv {

// Appends the machine identifier as 32 upper-case hexadecimal digits,
// creating and storing it when it is missing or malformed.
void appendMachineId(Platform& platform, ByteBuffer& buffer);

}  // namespace ruvoreviv
