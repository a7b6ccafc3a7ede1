#include "pages/base64.h"

namespace ruvoreviv {

void base64Encode(const uint8_t* bytes, uint32_t n, char* out) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  uint32_t i = 0;
  for (; n - i >= 3; i += 3) {
    uint8_t b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
    *out++ = kAlphabet[b0 >> 2];
    *out++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *out++ = kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
    *out++ = kAlphabet[b2 & 63];
  }
  if (n - i == 1) {
    uint8_t b0 = bytes[i];
    *out++ = kAlphabet[b0 >> 2];
    *out++ = kAlphabet[(b0 & 3) << 4];
    *out++ = '=';
    *out++ = '=';
  } else if (n - i == 2) {
    uint8_t b0 = bytes[i], b1 = bytes[i + 1];
    *out++ = kAlphabet[b0 >> 2];
    *out++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *out++ = kAlphabet[(b1 & 15) << 2];
    *out++ = '=';
  }
}

}  // namespace ruvoreviv
