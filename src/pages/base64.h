// Base64 as RFC 4648 defines it in its basic form: the standard alphabet,
// "=" padding, no line breaks.
#pragma once

#include <stdint.h>

namespace ruvoreviv {

// 4 x ceil(n / 3): the length of the text for n bytes. n must not exceed
// kBase64MaxInput.
constexpr uint32_t kBase64MaxInput = UINT32_MAX / 4 * 3;
inline uint32_t base64Length(uint32_t n) { return (n / 3 + (n % 3 != 0)) * 4; }

// Writes the base64Length(n) characters for the n bytes into out; no
// terminator.
void base64Encode(const uint8_t* bytes, uint32_t n, char* out);

}  // namespace ruvoreviv
